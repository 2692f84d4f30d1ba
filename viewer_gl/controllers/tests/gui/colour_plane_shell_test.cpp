// The colour-plane blocks of built controllers filled from a plane: the
// dataset and parent labels, the arrow fields, the view-mode menu and the
// one-only toggle of a surface; a blank shell; long labels; the volume's
// alpha threshold; the kinds with nothing to fill or refresh.
#include <gtest/gtest.h>
// GoogleTest first: the X headers define names that it uses.

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "markup/ni_element.h"
#include "surface/colour/overlay_record.h"
#include "surface/datasets/surface_dataset.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/objects/surface_object.h"
#include "surface/objects/volume_objects.h"
#include "tests/support/gui/private_display.h"
#include "viewer/input/brush_strokes.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/viewer.h"
#include "viewer/viewer_startup.h"
#include "viewer_gl/colour_panel/cmap_panel.h"
#include "viewer_gl/controllers/colour_plane_shell.h"
#include "viewer_gl/controllers/controller_windows.h"
#include "viewer_gl/viewer_gl_startup.h"

// X and Motif after GoogleTest and the viewer records.
#include <Xm/RowColumn.h>
#include <Xm/TextF.h>
#include <Xm/Xm.h>

#include "viewer_gl/controllers/tests/gui/gui_support.h"

namespace {

using controllers_test::Holder;
using controllers_test::pump;

std::string text_of(PLIV_Widget w) {
  char *t = XmTextFieldGetString(static_cast<Widget>(w));
  std::string s = t != nullptr ? t : "";
  XtFree(t);
  return s;
}

std::string cell(void *ado, int row) {
  PLIV_TABLE_FIELD *TF = PLIV_ContTable(PLIV_ADO_Cont(ado), "ColPlaneLabelTable");
  return text_of(TF->Cells[1 * TF->N_Rows + row]);
}

std::string field(void *ado, int slot) { return text_of(PLIV_ADO_Cont(ado)->ArrowFields[slot]->textfield); }

// Two surfaces (the second the parent of the plane's dataset) and a volume,
// each with a built controller, and a plane on a dataset of the parent.
struct Shells {
  Holder holder;
  std::vector<PLIV_DO> dov;
  PLIV_DO *saved_dov = nullptr;
  int saved_n = 0;
  PLIV_SurfaceObject *SO = nullptr, *parent = nullptr;
  PLIV_VolumeObject *VO = nullptr;
  PLIV_DSET *dset = nullptr;
  PLIV_OVERLAYS plane{}, other{};
  PLIV_SurfaceObject *surface(const char *label, const char *id) {
    PLIV_SurfaceObject *S = PLIV_Alloc_SurfObject_Struct(1);
    S->Label = strdup(label);
    S->idcode_str = strdup(id);
    S->N_Node = 12;
    S->N_FaceSet = 20;
    S->SurfCont = reinterpret_cast<PLIV_SurfaceViewerController *>(PLIV_CreateSurfContStruct(id, SO_type));
    return S;
  }
  Shells() {
    static const bool started = [] {
      const bool ok = PLIV_viewer_startup();
      PLIV_viewer_gl_startup();
      return ok;
    }();
    EXPECT_TRUE(started);
    PLIVg_CF->X->UseSameSurfCont = false;
    PLIVg_CF->X->ControllerDisplay = widget_kit_test::display();
    testing::internal::CaptureStderr();
    PLIVg_SVv = PLIV_Alloc_SurfaceViewer_Struct(1);
    testing::internal::GetCapturedStderr();
    PLIVg_N_SVv = 1;
    SO = surface("lh.smoothwm", "surf-one");
    parent = surface("lh.pial", "surf-parent");
    VO = PLIV_CreateVolumeObject("anat");
    saved_dov = PLIVg_DOv;
    saved_n = PLIVg_N_DOv;
    dov = {{SO, SO_type, PLIV_LOCAL}, {parent, SO_type, PLIV_LOCAL}, {VO, VO_type, PLIV_LOCAL}};
    PLIVg_DOv = dov.data();
    PLIVg_N_DOv = 3;
    dset = PLIV_CreateDsetPointer("thick.niml.dset", PLIV_NODE_BUCKET, "DSETTHICK", "surf-parent", 12);
    plane.Label = strdup("thick.niml.dset");
    plane.dset_link = dset;
    plane.cmapname = strdup("explicit");  // no colour-mapping block to rebuild
    plane.PlaneOrder = 2;
    plane.GlobalOpacity = 0.5f;
    plane.DimFact = 0.8f;
    plane.AlphaThresh = 0.3f;
    plane.ShowMode = 2;
    plane.isBackGrnd = 1;
    other.Label = strdup("other");
    other.ShowMode = 1;
    for (void *ado : {static_cast<void *>(SO), static_cast<void *>(parent), static_cast<void *>(VO)})
      PLIV_ADO_Cont(ado)->curColPlane = &other;
    testing::internal::CaptureStderr();
    for (void *ado : {static_cast<void *>(SO), static_cast<void *>(VO)})
      PLIV_cb_createSurfaceCont(holder.area, ado, nullptr);
    pump();
    testing::internal::GetCapturedStderr();
  }
  // The parent gets a controller too, the smoothed surface becomes its
  // child (close kin), and both controllers show the plane.
  bool kin_show_the_plane() {
    testing::internal::CaptureStderr();
    PLIV_cb_createSurfaceCont(holder.area, parent, nullptr);
    pump();
    testing::internal::GetCapturedStderr();
    free(SO->LocalDomainParentID);
    SO->LocalDomainParentID = strdup("surf-parent");
    return PLIV_ADO_Cont(parent)->ColPlaneFrame != nullptr && PLIV_InitializeColPlaneShell(SO, &plane) == 1 &&
           PLIV_InitializeColPlaneShell(parent, &plane) == 1;
  }
  ~Shells() {
    for (void *ado : {static_cast<void *>(SO), static_cast<void *>(parent), static_cast<void *>(VO)}) {
      PLIV_X_SurfCont *c = PLIV_ADO_Cont(ado);
      if (c->TLS != nullptr) XtDestroyWidget(static_cast<Widget>(c->TLS));
    }
    pump();
    PLIVg_DOv = saved_dov;
    PLIVg_N_DOv = saved_n;
    PLIV_Free_Surface_Object(SO);
    PLIV_Free_Surface_Object(parent);
    PLIV_FreeVolumeObject(VO);
    PLIV_FreeDset(dset);
    for (PLIV_OVERLAYS *p : {&plane, &other}) {
      free(p->Label);
      free(p->cmapname);
    }
    PLIV_Free_SurfaceViewer_Struct_Vect(PLIVg_SVv, PLIVg_N_SVv);
    PLIVg_SVv = nullptr;
    PLIVg_N_SVv = 0;
  }
};

TEST(ColourPlaneShell, SurfaceShowsThePlaneSettings) {
  ORNU_REQUIRE_DISPLAY();
  Shells s;
  PLIV_X_SurfCont *K = PLIV_ADO_Cont(s.SO);
  ASSERT_NE(K->ColPlaneFrame, nullptr);
  ASSERT_EQ(PLIV_InitializeColPlaneShell(s.SO, &s.plane), 1);
  EXPECT_EQ(K->curColPlane, &s.plane);
  EXPECT_EQ(cell(s.SO, 0), "thick.niml.dset");
  EXPECT_EQ(cell(s.SO, 1), "lh.pial");  // the dataset's parent surface
  EXPECT_EQ(field(s.SO, PLIV_CONT_ARROW_ORDER), "2");
  EXPECT_EQ(field(s.SO, PLIV_CONT_ARROW_OPACITY), "0.5");
  EXPECT_EQ(field(s.SO, PLIV_CONT_ARROW_DIM), "0.8");
  EXPECT_FLOAT_EQ(K->ArrowFields[PLIV_CONT_ARROW_OPACITY]->value, 0.5f);
  // "Con" for show mode 2, and no one-only toggle for a background plane.
  Widget chosen = nullptr;
  XtVaGetValues(static_cast<Widget>(K->ModeMenus[PLIV_CONT_MODE_DSET_VIEW]->mw[0]), XmNmenuHistory, &chosen, nullptr);
  ASSERT_NE(chosen, nullptr);
  EXPECT_STREQ(XtName(chosen), "Con");
  ASSERT_NE(K->ShowOneForeToggle, nullptr);
  EXPECT_FALSE(XtIsSensitive(static_cast<Widget>(K->ShowOneForeToggle)));
  s.other.isBackGrnd = 0;
  testing::internal::CaptureStderr();  // a plane without a dataset has no parent surface
  ASSERT_EQ(PLIV_InitializeColPlaneShell(s.SO, &s.other), 1);
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(XtIsSensitive(static_cast<Widget>(K->ShowOneForeToggle)));
  ASSERT_EQ(PLIV_InitializeColPlaneShell(s.SO, &s.plane), 1);

  // A blank shell: "-" everywhere, the current plane kept.
  ASSERT_EQ(PLIV_InitializeColPlaneShell(s.SO, nullptr), 1);
  EXPECT_EQ(K->curColPlane, &s.plane);
  EXPECT_EQ(cell(s.SO, 0), "-");
  EXPECT_EQ(cell(s.SO, 1), "-");
  for (int slot : {PLIV_CONT_ARROW_ORDER, PLIV_CONT_ARROW_OPACITY, PLIV_CONT_ARROW_DIM})
    EXPECT_EQ(field(s.SO, slot), "-") << slot;
  EXPECT_FLOAT_EQ(K->ArrowFields[PLIV_CONT_ARROW_OPACITY]->value, 0.5f);
}

TEST(ColourPlaneShell, LabelLengthsAndMissingParents) {
  ORNU_REQUIRE_DISPLAY();
  Shells s;
  const struct {
    int plane_chars, parent_chars;
    const char *parent_id;
    std::string label, parent;  // expected cells
    const char *warning;
  } cases[] = {
      {200, 76, "surf-parent", "Surface Labels too long!", "Surface Labels too long!", "Surface Labels too long!"},
      {200, 75, "surf-parent", std::string(200, 'p'), std::string(37, 'q') + "...", nullptr},
      {10, 41, "surf-parent", std::string(10, 'p'), std::string(37, 'q') + "...", nullptr},
      {10, 40, "surf-parent", std::string(10, 'p'), std::string(40, 'q'), nullptr},
      {10, 5, "nobody", std::string(10, 'p'), "lh.smoothwm", "No domain parent for dset"},
  };
  for (const auto &c : cases) {
    free(s.plane.Label);
    s.plane.Label = strdup(std::string(c.plane_chars, 'p').c_str());
    free(s.parent->Label);
    s.parent->Label = strdup(std::string(c.parent_chars, 'q').c_str());
    NI_set_attribute(s.dset->ngr, "domain_parent_idcode", c.parent_id);
    testing::internal::CaptureStderr();
    ASSERT_EQ(PLIV_InitializeColPlaneShell(s.SO, &s.plane), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(cell(s.SO, 0), c.label) << c.plane_chars << "+" << c.parent_chars;
    EXPECT_EQ(cell(s.SO, 1), c.parent) << c.plane_chars << "+" << c.parent_chars;
    if (c.warning != nullptr)
      EXPECT_NE(err.find(c.warning), std::string::npos) << err;
    else
      EXPECT_EQ(err.find("oo     Warning"), std::string::npos) << err;
  }
}

TEST(ColourPlaneShell, VolumeAndTheOtherKinds) {
  ORNU_REQUIRE_DISPLAY();
  Shells s;
  PLIV_X_SurfCont *K = PLIV_ADO_Cont(s.VO);
  ASSERT_EQ(PLIV_InitializeColPlaneShell(s.VO, &s.plane), 1);
  EXPECT_EQ(K->curColPlane, &s.plane);
  EXPECT_EQ(cell(s.VO, 0), "thick.niml.dset");
  EXPECT_EQ(field(s.VO, PLIV_CONT_ARROW_ALPHA_THRESH), "0.3");
  EXPECT_FLOAT_EQ(K->ArrowFields[PLIV_CONT_ARROW_ALPHA_THRESH]->value, 0.3f);
  ASSERT_EQ(PLIV_InitializeColPlaneShell(s.VO, nullptr), 1);
  EXPECT_EQ(field(s.VO, PLIV_CONT_ARROW_ALPHA_THRESH), "-");
  EXPECT_EQ(cell(s.VO, 0), "-");
  EXPECT_EQ(K->curColPlane, &s.plane);

  // A controller whose dataset block is not built only records the plane.
  ASSERT_EQ(PLIV_ADO_Cont(s.parent)->ColPlaneFrame, nullptr);
  EXPECT_TRUE(PLIV_InitializeColPlaneShell_SO(s.parent, &s.plane));
  EXPECT_EQ(PLIV_ADO_Cont(s.parent)->curColPlane, &s.plane);

  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_InitializeColPlaneShell_CO(s.SO, &s.plane));
  EXPECT_FALSE(PLIV_InitializeColPlaneShell_VO(nullptr, &s.plane));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Place Holder, nothing yet."), std::string::npos) << err;
  EXPECT_NE(err.find("NULL input, what gives?"), std::string::npos) << err;

  // Refreshing related shells: nothing for a volume; for a surface, the
  // unrelated surface's controller is left alone.
  EXPECT_TRUE(PLIV_UpdateColPlaneShellAsNeeded(s.VO));
  PLIV_ADO_Cont(s.parent)->curColPlane = &s.plane;
  PLIV_ADO_Cont(s.SO)->curColPlane = &s.plane;
  EXPECT_TRUE(PLIV_UpdateColPlaneShellAsNeeded(s.SO));
  EXPECT_FALSE(PLIV_UpdateColPlaneShellAsNeeded(nullptr));
}

TEST(ColourPlaneShell, RelatedSurfacesShowingThePlaneAreRefreshed) {
  ORNU_REQUIRE_DISPLAY();
  Shells s;
  ASSERT_TRUE(s.kin_show_the_plane());
  const struct {
    const char *parent_of_SO;  // the child's local domain parent
    const char *renamed;
    const char *parent_cell;  // what the pial surface's controller shows after
  } cases[] = {{"surf-parent", "renamed.dset", "renamed.dset"}, {"elsewhere", "again.dset", "renamed.dset"}};
  for (const auto &c : cases) {
    free(s.SO->LocalDomainParentID);
    s.SO->LocalDomainParentID = strdup(c.parent_of_SO);
    free(s.plane.Label);
    s.plane.Label = strdup(c.renamed);
    testing::internal::CaptureStderr();
    ASSERT_EQ(PLIV_InitializeColPlaneShell(s.SO, &s.plane), 1);
    EXPECT_TRUE(PLIV_UpdateColPlaneShellAsNeeded(s.SO));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(cell(s.SO, 0), c.renamed);
    EXPECT_EQ(cell(s.parent, 0), c.parent_cell) << c.parent_of_SO;
  }
  // A controller that shows another plane is left alone.
  PLIV_ADO_Cont(s.parent)->curColPlane = &s.other;
  free(s.SO->LocalDomainParentID);
  s.SO->LocalDomainParentID = strdup("surf-parent");
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_UpdateColPlaneShellAsNeeded(s.SO));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(cell(s.parent, 0), "renamed.dset");
}

// After a brush-stroke fill the start-up's refresh shows the ROI's plane
// again in the surface's controller and in a related surface's that shows
// the same plane.
TEST(ColourPlaneShell, FilledRoiPlaneRefreshesRelatedControllers) {
  ORNU_REQUIRE_DISPLAY();
  Shells s;
  ASSERT_TRUE(s.kin_show_the_plane());
  s.plane.Name = strdup("roi_plane");
  free(s.plane.Label);
  s.plane.Label = strdup("filled.dset");
  s.SO->Overlays[0] = &s.plane;
  s.SO->N_Overlays = 1;
  testing::internal::CaptureStderr();
  PLIV_brush_stroke_hooks().refresh_roi_plane(s.SO, "roi_plane");
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(cell(s.SO, 0), "filled.dset");
  EXPECT_EQ(cell(s.parent, 0), "filled.dset");
  s.SO->Overlays[0] = nullptr;  // the fixture's own plane
  s.SO->N_Overlays = 0;
  free(s.plane.Name);
  s.plane.Name = nullptr;
}

}  // namespace
