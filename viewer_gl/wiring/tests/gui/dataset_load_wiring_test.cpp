// Loading a dataset onto a surface of a started viewer remixes the viewers
// that show it, rebuilds the controller's plane-switch list that is up and
// loads the matching file onto the other hemisphere; a node selection runs
// the callbacks that watch the current plane's dataset.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "markup/ni_element.h"
#include "surface/colour/dataset_loading.h"
#include "surface/datasets/dataset_identity.h"
#include "surface/datasets/surface_dataset_attributes.h"
#include "surface/datasets/surface_markup.h"
#include "surface/log/engine_command_codes.h"
#include "surface/objects/surface_object.h"
#include "tests/support/gui/private_display.h"
#include "tests/support/gui/real_startups.h"
#include "tests/support/oracle.h"
#include "viewer/callbacks.h"
#include "viewer/objects/colour_lists.h"
#include "viewer/common_fields.h"
#include "viewer/controllers/scrolled_list.h"
#include "viewer/objects/display_objects.h"
#include "viewer/input/command_list.h"
#include "viewer/objects/object_controller.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/surface_viewer.h"
#include "viewer/viewer_startup.h"
#include "viewer_gl/viewer_gl_startup.h"

// X and Motif after GoogleTest and the viewer records.
#include <X11/Intrinsic.h>

#include "viewer_gl/controllers/dset_list_refresh.h"
#include "viewer_gl/controllers/list_window.h"
#include "viewer_gl/controllers/tests/gui/gui_support.h"
#include "viewer_gl/render/render_loop.h"

namespace {

using controllers_test::pump;

// Nodes per hemisphere, and so also the number of rows in each dataset the tests write.
constexpr int kNodes = 6;

// Builds a bare surface with a controller. The two sides share group and state and differ in side,
// label prefix and id, so they read as a pair. The node list stays zeroed, with all nodes at the
// origin, as these tests check node numbers and columns, not positions.
PLIV_SurfaceObject *hemisphere(const char *id, int side) {
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  SO->Label = strdup(side == PLIV_LEFT ? "lh.smoothwm" : "rh.smoothwm");
  SO->idcode_str = strdup(id);
  SO->Group = strdup("subj");
  SO->State = strdup("smoothwm");
  SO->Side = side;
  SO->N_Node = kNodes;
  SO->NodeDim = 3;
  SO->NodeList = static_cast<float *>(calloc(3 * kNodes, sizeof(float)));
  SO->SurfCont = reinterpret_cast<PLIV_SurfaceViewerController *>(PLIV_CreateSurfContStruct(id, SO_type));
  PLIV_SurfCont_SetcurDOp(PLIV_ADO_Cont(SO), SO);
  return SO;
}

// A started viewer with one window record showing the left hemisphere, and
// both hemispheres registered.
class DatasetLoadWiring : public testing::Test {
 protected:
  void SetUp() override {
    ORNU_REQUIRE_DISPLAY();
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(ornu_test::run_real_startups());
    PLIVg_CF->X->ControllerDisplay = widget_kit_test::display();
    started = true;
    // Whatever the allocation prints is captured and dropped, to keep it out of the test's output.
    testing::internal::CaptureStderr();
    PLIVg_SVv = PLIV_Alloc_SurfaceViewer_Struct(1);
    testing::internal::GetCapturedStderr();
    PLIVg_N_SVv = 1;
    lh = hemisphere("lh-id", PLIV_LEFT);
    rh = hemisphere("rh-id", PLIV_RIGHT);
    // The left surface is added first, so it has index 0 and the right one index 1. The iDO
    // entries and the focus below rely on this order.
    ASSERT_TRUE(PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, lh, SO_type, PLIV_LOCAL));
    ASSERT_TRUE(PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, rh, SO_type, PLIV_LOCAL));
    sv = &PLIVg_SVv[0];
    sv->RegistDO[0].iDO = 0;
    std::snprintf(sv->RegistDO[0].idcode_str, PLIV_DO_REF_IDCODE_LENGTH, "%s", "lh-id");
    sv->RegistDO[1].iDO = 1;
    std::snprintf(sv->RegistDO[1].idcode_str, PLIV_DO_REF_IDCODE_LENGTH, "%s", "rh-id");
    sv->N_DO = 2;
    sv->Focus_DO_ID = 0;
    // The left surface's colour list is filled first and becomes ColList[0], the entry whose Remix
    // flag the load test reads.
    ASSERT_TRUE(PLIV_FillColorList(sv, lh));
    ASSERT_TRUE(PLIV_FillColorList(sv, rh));
    ASSERT_NE(sv->X, nullptr);
    // The shell is borrowed from the holder, which keeps ownership; TearDown clears this pointer
    // before it frees the viewer record.
    sv->X->TOPLEVEL = holder.top;
  }
  void TearDown() override {
    if (!started) return;
    pump();
    sv->X->TOPLEVEL = nullptr;
    PLIV_Free_SurfaceViewer_Struct_Vect(PLIVg_SVv, PLIVg_N_SVv);
    // The vector has just been freed, so the global pointer and count are reset before the
    // shutdown can look at them.
    PLIVg_SVv = nullptr;
    PLIVg_N_SVv = 0;
    PLIV_viewer_shutdown();
  }
  // The plane-switch list of SO's controller, its window up and empty.
  PLIV_ScrolledList *shown_switch_list(PLIV_SurfaceObject *SO) {
    PLIV_X_SurfCont *c = PLIV_ADO_Cont(SO);
    auto *SL = PLIV_AllocateScrolledList("Switch Dset", 1, false, false, nullptr, 6, 0, nullptr, nullptr, nullptr,
                                         nullptr, nullptr, nullptr);
    // The list is hung on the controller before its window is created; a refresh for the surface
    // finds it through this field.
    c->ChooserList = SL;
    PLIV_CreateScrolledList(SL, widget_kit_test::display());
    pump();
    return SL;
  }
  // One value a line, base + i for node i: a base of 10 gives 10 to 15. The two hemispheres' files
  // use different bases, so their contents differ.
  std::string values(double base) const {
    std::string text;
    for (int i = 0; i < kNodes; ++i) text += std::to_string(base + i) + "\n";
    return text;
  }
  ornu_test::TempDir dir{"dset_load_wiring"};
  controllers_test::Holder holder;
  bool started = false;
  PLIV_SurfaceViewer *sv = nullptr;
  PLIV_SurfaceObject *lh = nullptr, *rh = nullptr;
};

TEST_F(DatasetLoadWiring, LoadRemixesRefreshesTheSwitchListAndLoadsTheOtherHemisphere) {
  PLIV_ScrolledList *SL = shown_switch_list(lh);
  testing::internal::CaptureStderr();
  // With no plane loaded yet the refresh has nothing to list and says so. This also shows that the
  // entries found later come from the load.
  PLIV_RefreshDsetList(lh);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("No Color planes to choose from."), std::string::npos);

  const std::string left = dir.write("lh.thick.1D.dset", values(1.0));
  dir.write("rh.thick.1D.dset", values(10.0));
  // Both flags are cleared first, so that a 1 afterwards can come only from what follows.
  PLIVg_SVv[0].ColList[0]->Remix = 0;
  PLIV_redisplay_flag = 0;
  testing::internal::CaptureStderr();
  // Just the left file is named; the right one, written beside it under the matching name, has to
  // be found by the load itself.
  const bool ok = PLIV_LoadDsetOntoSO(left.c_str(), lh);
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(ok) << err;
  EXPECT_EQ(PLIV_redisplay_flag, 1) << "the other hemisphere's load makes the next redisplay switch contexts";
  pump();

  ASSERT_EQ(lh->N_Overlays, 1) << err;
  EXPECT_EQ(PLIVg_SVv[0].ColList[0]->Remix, 1) << "the viewer showing the surface is remixed";
  ASSERT_NE(SL->Entries, nullptr);
  ASSERT_EQ(SL->Entries->N_Entries, 1);
  // Entries and Objects run in parallel: the text at index 0 is the plane's label after "fg:", and
  // the object at index 0 is the plane itself.
  EXPECT_EQ(std::string(SL->Entries->Entries[0]), std::string("fg:") + lh->Overlays[0]->Label);
  EXPECT_EQ(SL->Entries->Objects[0], lh->Overlays[0]);
  EXPECT_EQ(SL->Hidden, 0);

  // The right hemisphere got the matching file, with its own values.
  ASSERT_EQ(rh->N_Overlays, 1) << err;
  const char *fname = NI_get_attribute(rh->Overlays[0]->dset_link->ngr, "filename");
  ASSERT_NE(fname, nullptr);
  EXPECT_NE(std::string(fname).find("rh.thick.1D.dset"), std::string::npos) << fname;
}

// What the watching callback saw when it ran.
std::vector<std::string> seen_nodes;
// The callback is a plain function pointer that cannot capture the test's variables, so it reports
// through seen_nodes. A run without a node adds "(none)", which keeps it distinct from no run at
// all.
void watching_callback(void *callback) {
  auto *cb = static_cast<PLIV_Callback *>(callback);
  NI_element *ep = PLIV_FindNgrNamedElement(cb->function_input, "event_parameters");
  const char *node = ep != nullptr ? NI_get_attribute(ep, "event.new_node") : nullptr;
  seen_nodes.push_back(node != nullptr ? node : "(none)");
}

TEST_F(DatasetLoadWiring, NodeSelectionRunsTheCallbacksWatchingTheCurrentPlane) {
  const std::string left = dir.write("lh.thick.1D.dset", values(1.0));
  testing::internal::CaptureStderr();
  ASSERT_TRUE(PLIV_LoadDsetOntoSO(left.c_str(), lh));
  PLIV_OVERLAYS *plane = lh->Overlays[0];
  // Registered for the plane's dataset id and the left surface's id, so a selection on that
  // surface, with this plane current, is what should set it off.
  PLIV_Callback *cb =
      PLIV_NewCallback("watching_callback", 1, watching_callback, PLIV_sdset_id(plane->dset_link), "lh-id", nullptr);
  testing::internal::GetCapturedStderr();
  ASSERT_NE(cb, nullptr);
  seen_nodes.clear();

  // The callback runs only when it is active and clicks are not held back. The last case repeats
  // the first setting with another node, to show that neither block outlasts its case.
  const struct {
    int active;
    unsigned char held_back;
    int node;
    std::vector<std::string> seen;
  } cases[] = {
      {1, 0, 4, {"4"}},
      {0, 0, 2, {}},  // inactive
      {1, 1, 3, {}},  // click callbacks held back
      {1, 0, 5, {"5"}},
  };
  for (const auto &c : cases) {
    cb->active = c.active;
    PLIVg_CF->SuspendClickCallbacks = c.held_back;
    seen_nodes.clear();
    PLIV_CommandList cl;
    DListElmt *el = cl.add(sv, SE_SetSelectedNode, SEF_i, &c.node, SEI_AtTail);
    // The null group goes into the same element as the node, so the selection is a single command
    // with both parts.
    ASSERT_TRUE(el != nullptr && cl.into(sv, el, SEF_ngr, nullptr));
    testing::internal::CaptureStderr();
    cl.run();
    const std::string err = testing::internal::GetCapturedStderr();
    // The node is selected in every case, including those where the callback must stay silent:
    // blocking the callback does not block the selection.
    EXPECT_EQ(lh->SelectedNode, c.node);
    EXPECT_EQ(seen_nodes, c.seen) << "node " << c.node << "\n" << err;
    // A callback left pending would run later, outside the case that caused it.
    EXPECT_EQ(cb->pending, 0) << "node " << c.node;
  }
  PLIVg_CF->SuspendClickCallbacks = 0;
}

// A selection made with Control moves the intensity column to the node's
// own column: with two columns per node, node n shows column 2n.
TEST_F(DatasetLoadWiring, AControlSelectionYokesTheIntensityColumnToTheNode) {
  // Six rows, one a node, of twelve columns. Each value names its place as 100 * row + column, so
  // row 3 of column 6 holds 306.
  std::string text;
  for (int r = 0; r < kNodes; ++r) {
    for (int c = 0; c < 2 * kNodes; ++c) text += std::to_string(100 * r + c) + " ";
    text += "\n";
  }
  const std::string left = dir.write("lh.series.1D.dset", text);
  testing::internal::CaptureStderr();
  ASSERT_TRUE(PLIV_LoadDsetOntoSO(left.c_str(), lh));
  testing::internal::GetCapturedStderr();
  PLIV_OVERLAYS *plane = lh->Overlays[0];
  // Twelve columns are needed for the largest case: node 5 yokes to column 10.
  ASSERT_EQ(plane->dset_link->dnel->vec_num, 2 * kNodes);
  // The cases share one plane, so the order counts. Node 3 sets column 6; node 1 without the
  // switch must leave it at 6, not move it to 2; node 5 gives 10, and node 0 brings it back to 0.
  const struct {
    unsigned char yoke;
    int node;
    int column;  // the intensity column after the selection
  } cases[] = {{1, 3, 6}, {0, 1, 6}, {1, 5, 10}, {1, 0, 0}};
  for (const auto &c : cases) {
    // Set again for each case, because the selection that follows clears it.
    PLIVg_CF->YokeIntToNode = c.yoke;
    PLIV_CommandList cl;
    DListElmt *el = cl.add(sv, SE_SetSelectedNode, SEF_i, &c.node, SEI_AtTail);
    ASSERT_TRUE(el != nullptr && cl.into(sv, el, SEF_ngr, nullptr));
    testing::internal::CaptureStderr();
    cl.run();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(plane->OptScl->find, c.column) << "node " << c.node << "\n" << err;
    EXPECT_EQ(PLIVg_CF->YokeIntToNode, 0) << "the switch is used once";
  }
}

}  // namespace
