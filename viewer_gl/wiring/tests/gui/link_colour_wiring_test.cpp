// Node colours that arrive over a link for a surface and for a tract
// object, in a started viewer whose controllers are built: the first
// element of each makes its plane, which becomes the current plane of
// the object's controller; later elements refresh the plane in place.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "markup/ni_columns.h"
#include "markup/ni_element.h"
#include "surface/colour/overlay_planes.h"
#include "surface/colour/overlay_record.h"
#include "surface/link/link_incoming.h"
#include "surface/link/work_procedures.h"
#include "surface/objects/surface_object.h"
#include "surface/objects/tract_objects.h"
#include "surface/tracts/tract_records.h"
#include "tests/support/gui/private_display.h"
#include "tests/support/gui/real_startups.h"
#include "viewer/common_fields.h"
#include "viewer/objects/object_controller.h"
#include "viewer/colour/link_overlay_labels.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/surface_viewer.h"
#include "viewer/viewer_startup.h"

// X and Motif after GoogleTest and the viewer records.
#include <X11/Intrinsic.h>

#include "viewer_gl/controllers/controller_windows.h"
#include "viewer_gl/controllers/tests/gui/gui_support.h"

namespace {

using controllers_test::pump;

// Runs the queued work procedures (the colour bars' redraws) to the end.
void run_pending() {
  for (int i = 0; i < 16 && PLIV_workproc_count() > 0; ++i) (void)PLIV_workproc_callback(nullptr);
}

NI_element *colours(const char *id, std::vector<int> nodes) {
  NI_element *e = NI_new_data_element("Node_RGBAb", static_cast<int>(nodes.size()));
  const std::vector<unsigned char> r(nodes.size(), 200), g(nodes.size(), 100), b(nodes.size(), 50),
      a(nodes.size(), 255);
  NI_add_column(e, NI_INT, nodes.data());
  NI_add_column(e, NI_BYTE, r.data());
  NI_add_column(e, NI_BYTE, g.data());
  NI_add_column(e, NI_BYTE, b.data());
  NI_add_column(e, NI_BYTE, a.data());
  NI_set_attribute(e, "surface_idcode", id);
  return e;
}

// Hands one element to the processor as the listener does; what it
// printed on standard error.
std::string receive(NI_element *nel, PLIV_SurfaceViewer *sv, bool *ok) {
  testing::internal::CaptureStderr();
  *ok = PLIV_process_ZARL_data(nel, sv);
  NI_free_element(nel);
  pump();
  return testing::internal::GetCapturedStderr();
}

class LinkColourWiring : public testing::Test {
 protected:
  void SetUp() override {
    ORNU_REQUIRE_DISPLAY();
    ASSERT_TRUE(ornu_test::run_real_startups());
    PLIVg_CF->X->UseSameSurfCont = false;
    PLIVg_CF->X->ControllerDisplay = widget_kit_test::display();
    started = true;
    testing::internal::CaptureStderr();
    PLIVg_SVv = PLIV_Alloc_SurfaceViewer_Struct(1);
    testing::internal::GetCapturedStderr();
    PLIVg_N_SVv = 1;
    sv = &PLIVg_SVv[0];

    SO = PLIV_Alloc_SurfObject_Struct(1);
    SO->Label = strdup("lh.smoothwm");
    SO->idcode_str = strdup("link-lh");
    SO->Side = PLIV_LEFT;
    SO->LocalDomainParentID = strdup("link-lh");  // its own domain parent
    SO->N_Node = 6;
    SO->NodeDim = 3;
    SO->NodeList = static_cast<float *>(calloc(3 * 6, sizeof(float)));
    SO->SurfCont = reinterpret_cast<PLIV_SurfaceViewerController *>(PLIV_CreateSurfContStruct("link-lh", SO_type));
    PLIV_SurfCont_SetcurDOp(PLIV_ADO_Cont(SO), SO);
    ASSERT_TRUE(PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, SO, SO_type, PLIV_LOCAL));

    // Two tracts of three points each in one bundle.
    std::vector<VANDREL_TRACT> tracts(2);
    for (int i = 0; i < 2; ++i) tracts[i] = {i, static_cast<int>(pts[i].size()), pts[i].data()};
    VANDREL_BUNDLE *bundle = AppCreateBundle(nullptr, 2, tracts.data());
    testing::internal::CaptureStderr();
    TDO = PLIV_Net2TractDO(AppAddBundleToNetwork(nullptr, &bundle, 0, -1, nullptr, "0<->1"), "net", nullptr);
    testing::internal::GetCapturedStderr();
    ASSERT_NE(TDO, nullptr);
    ASSERT_NE(PLIV_ADO_Cont(TDO), nullptr);
    PLIV_SurfCont_SetcurDOp(PLIV_ADO_Cont(TDO), TDO);
    ASSERT_TRUE(PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, TDO, TRACT_type, PLIV_LOCAL));

    // A controller is built showing a plane: a placeholder until the
    // link's plane arrives.
    placeholder.Label = strdup("placeholder");
    placeholder.cmapname = strdup("explicit");
    testing::internal::CaptureStderr();
    for (void *ado : {static_cast<void *>(SO), static_cast<void *>(TDO)}) {
      PLIV_ADO_Cont(ado)->curColPlane = &placeholder;
      PLIV_cb_createSurfaceCont(holder.area, ado, nullptr);
    }
    pump();
    made = testing::internal::GetCapturedStderr();
  }
  void TearDown() override {
    if (!started) return;
    // The colour bars' pending redraws run while their objects live.
    run_pending();
    for (void *ado : {static_cast<void *>(SO), static_cast<void *>(TDO)}) {
      PLIV_X_SurfCont *c = ado != nullptr ? PLIV_ADO_Cont(ado) : nullptr;
      if (c != nullptr && c->TLS != nullptr) XtDestroyWidget(static_cast<Widget>(c->TLS));
    }
    pump();
    run_pending();
    PLIV_Free_SurfaceViewer_Struct_Vect(PLIVg_SVv, PLIVg_N_SVv);
    PLIVg_SVv = nullptr;
    PLIVg_N_SVv = 0;
    PLIV_viewer_shutdown();
    free(placeholder.Label);
    free(placeholder.cmapname);
  }
  std::vector<std::vector<float>> pts = {{0, 0, 0, 10, 0, 0, 20, 0, 0}, {0, 20, 0, 20, 20, 0, 40, 20, 0}};
  controllers_test::Holder holder;
  bool started = false;
  std::string made;  // what building the controllers printed
  PLIV_SurfaceViewer *sv = nullptr;
  PLIV_SurfaceObject *SO = nullptr;
  PLIV_TractDO *TDO = nullptr;
  PLIV_OVERLAYS placeholder{};
};

TEST_F(LinkColourWiring, NewPlanesBecomeTheCurrentPlanesOfTheControllers) {
  struct Case {
    void *ado;
    const char *id;
    std::vector<int> first, again;
  } cases[] = {
      {SO, "link-lh", {1, 3}, {2}},
      {TDO, PLIV_ADO_idcode(TDO), {0, 4}, {5}},
  };
  for (const Case &c : cases) {
    const std::string name = PLIV_OrnuOverlayLabel(c.ado, 0);
    ASSERT_NE(PLIV_ADO_Cont(c.ado)->TLS, nullptr) << name << "\n" << made;
    EXPECT_EQ(PLIV_ADO_CurColPlane(c.ado), &placeholder) << name;
    bool ok = false;
    std::string err = receive(colours(c.id, c.first), sv, &ok);
    ASSERT_TRUE(ok) << name << "\n" << err;
    int ind = -1;
    PLIV_OVERLAYS *plane = PLIV_Fetch_OverlayPointer(c.ado, name.c_str(), &ind);
    ASSERT_NE(plane, nullptr) << name << "\n" << err;
    EXPECT_EQ(PLIV_ADO_CurColPlane(c.ado), plane) << name << "\n" << err;
    EXPECT_EQ(plane->N_NodeDef, static_cast<int>(c.first.size())) << name;

    // The same plane refreshed: its controller keeps it.
    err = receive(colours(c.id, c.again), sv, &ok);
    ASSERT_TRUE(ok) << name << "\n" << err;
    EXPECT_EQ(PLIV_Fetch_OverlayPointer(c.ado, name.c_str(), &ind), plane) << name;
    EXPECT_EQ(PLIV_ADO_CurColPlane(c.ado), plane) << name;
    EXPECT_EQ(plane->N_NodeDef, 1) << name;
  }
}

}  // namespace
