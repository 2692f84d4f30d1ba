// A surface controller opened for a surface that has no colour planes of
// its own fills its dataset controls from the planes of the surface's local
// domain parent; without a parent it says so.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "markup/ni_element.h"
#include "surface/colour/overlay_planes.h"
#include "surface/datasets/surface_dataset.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_column_types.h"
#include "surface/datasets/surface_dataset_list.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/objects/surface_object.h"
#include "tests/support/gui/private_display.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/objects/object_controller.h"
#include "viewer/viewer.h"
#include "viewer/viewer_startup.h"
#include "viewer_gl/controllers/controller_windows.h"
#include "viewer_gl/viewer_gl_startup.h"

// Motif after GoogleTest and the viewer records.
#include <Xm/Xm.h>

#include "viewer_gl/controllers/tests/gui/gui_support.h"

namespace {

// Registers a bare four-node surface in PLIVg_DOv, with its own controller record already
// attached. Each string field gets its own strdup copy, since the literals passed in must not be
// shared or freed. Passing the same text as id and parent makes a surface its own domain parent,
// as P is below. The check is an EXPECT because a fatal ASSERT needs a function returning void.
PLIV_SurfaceObject *surface(const char *id, const char *parent) {
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  SO->idcode_str = ::strdup(id);
  SO->Label = ::strdup(id);
  SO->LocalDomainParentID = ::strdup(parent);
  SO->N_Node = 4;
  SO->Side = PLIV_LEFT;
  SO->SurfCont = reinterpret_cast<PLIV_SurfaceViewerController *>(PLIV_CreateSurfContStruct(id, SO_type));
  EXPECT_TRUE(PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, SO, SO_type, PLIV_LOCAL));
  return SO;
}

TEST(ParentPlanes, AControllerOfASurfaceWithoutPlanesTakesItsParents) {
  ORNU_REQUIRE_DISPLAY();
  ASSERT_TRUE(PLIV_viewer_startup());
  PLIV_viewer_gl_startup();
  controllers_test::Holder holder;
  PLIVg_CF->X->UseSameSurfCont = 0;
  PLIVg_CF->X->ControllerDisplay = widget_kit_test::display();
  testing::internal::CaptureStderr();
  PLIVg_SVv = PLIV_Alloc_SurfaceViewer_Struct(1);
  testing::internal::GetCapturedStderr();
  PLIVg_N_SVv = 1;
  PLIV_SurfaceObject *P = surface("P", "P");
  PLIV_SurfaceObject *C = surface("C", "P");
  // The last argument, 4, matches N_Node of the surfaces and the four values in col; the three
  // must change together.
  PLIV_DSET *d = PLIV_CreateDsetPointer("lh.thick.niml.dset", PLIV_NODE_BUCKET, "D", "P", 4);
  ASSERT_NE(d, nullptr);
  const float col[4] = {1.f, 2.f, 3.f, 4.f};
  ASSERT_TRUE(PLIV_AddDsetNelCol(d, "thick", PLIV_NODE_FLOAT, col, nullptr, 1));
  ASSERT_TRUE(PLIV_InsertDsetPointer(&d, PLIVg_CF->DsetList, 0));
  PLIV_OVERLAYS *plane = PLIV_CreateOverlayPointer("lh.thick.niml.dset", d, P->idcode_str, nullptr);
  ASSERT_NE(plane, nullptr);
  // The slot and the count are set by hand as a pair, so P owns exactly one plane and C none.
  P->Overlays[0] = plane;
  P->N_Overlays = 1;
  PLIV_ADO_Cont(P)->curColPlane = plane;
  PLIV_ADO_Cont(C)->curColPlane = plane;  // the current plane is the parent's
  // C already points at a plane but lists none, so the count of 1 checked later can only come from
  // opening its controller.
  ASSERT_EQ(C->N_Overlays, 0);
  testing::internal::CaptureStderr();
  PLIV_cb_createSurfaceCont(holder.area, C, nullptr);
  // Events are run before the capture ends, so messages printed while the window comes up are in
  // err too.
  controllers_test::pump();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(C->N_Overlays, 1) << err;
  EXPECT_EQ(err.find("Failed to copy overlays!"), std::string::npos) << err;
  // A surface whose parent is not loaded: the error, and no planes.
  PLIV_SurfaceObject *O = surface("O", "missing");
  // O gets a current plane as C did, so the only difference left is that no surface called
  // "missing" is registered.
  PLIV_ADO_Cont(O)->curColPlane = plane;
  testing::internal::CaptureStderr();
  PLIV_cb_createSurfaceCont(holder.area, O, nullptr);
  controllers_test::pump();
  const std::string err2 = testing::internal::GetCapturedStderr();
  EXPECT_NE(err2.find("Failed to find parent, should not be."), std::string::npos) << err2;
  EXPECT_NE(err2.find("Failed to copy overlays!"), std::string::npos) << err2;
  EXPECT_EQ(O->N_Overlays, 0);
  // Only C and O had controllers opened, so P is left out. A shell may be null if its controller
  // was not made, hence the test before destroying it.
  for (PLIV_SurfaceObject *s : {C, O}) {
    PLIV_X_SurfCont *c = PLIV_ADO_Cont(s);
    if (c->TLS != nullptr) XtDestroyWidget(static_cast<Widget>(c->TLS));
  }
  controllers_test::pump();
  // O ended with no planes of its own, so its borrowed pointer to P's plane is cleared before the
  // shutdown.
  PLIV_ADO_Cont(O)->curColPlane = nullptr;
  PLIV_Free_SurfaceViewer_Struct_Vect(PLIVg_SVv, PLIVg_N_SVv);
  PLIVg_SVv = nullptr;
  PLIVg_N_SVv = 0;
  PLIV_viewer_shutdown();
}

}  // namespace
