// The graph window of a colour plane under the private X server: the
// first graph opens it, later graphs redraw the same window with the new
// plot, closing it frees the plane for a new one; without a display
// nothing is shown and nothing fails.  The live window follows the node
// selected through the engine; Freeze keeps a frozen copy that later
// selections leave alone and opens a new live window.
#include "viewer_gl/keys/node_graph_window.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "surface/colour/overlay_planes.h"
#include "surface/colour/plane_order.h"
#include "surface/datasets/column_types.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_list.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/objects/icosahedron.h"
#include "tests/support/gui/private_display.h"
#include "tests/support/oracle.h"
#include "viewer/objects/display_objects.h"
#include "viewer/engine/engine.h"
#include "viewer/objects/mappable_surface.h"
#include "viewer/objects/object_controller.h"
#include "viewer/surface_viewer.h"
#include "viewer/viewer.h"
#include "viewer/setup/viewer_registration.h"
#include "viewer_gl/keys/key_window_gl.h"
#include "viewer_gl/windows/selection_commands.h"

// The X headers and the plot window come after GoogleTest's.
#include <X11/Intrinsic.h>
#include <X11/keysym.h>
#include <Xm/DrawingA.h>
#include <Xm/Xm.h>

#include "widgets/plot_window.h"

namespace {

TEST(NodeGraphWindow, OneLiveWindowPerPlaneRedrawnUntilClosed) {
  ASSERT_TRUE(PLIV_viewer_startup());
  PLIV_SurfaceObject *so = PLIV_Bexalite(50.0f, 1, nullptr, "y", 1);
  ASSERT_NE(so, nullptr);
  testing::internal::CaptureStderr();
  ASSERT_TRUE(PLIV_PrepAddmappableSO(so, PLIVg_DOv, &PLIVg_N_DOv, 0, PLIVg_CF->DsetList));
  testing::internal::GetCapturedStderr();
  PLIV_DSET *d = PLIV_CreateDsetPointer("lh.ts.zarl.dset", PLIV_NODE_BUCKET, nullptr, so->idcode_str, so->N_Node);
  std::vector<float> col(static_cast<size_t>(so->N_Node), 1.0f);
  for (int k = 0; k < 3; ++k) ASSERT_EQ(PLIV_AddDsetNelCol(d, "c", Generic_Float, col.data(), nullptr, 1), 1);
  ASSERT_EQ(PLIV_InsertDsetPointer(&d, PLIVg_CF->DsetList, 0), 1);
  PLIV_OVERLAYS *plane = PLIV_CreateOverlayPointer("lh.ts.zarl.dset", d, so->idcode_str, nullptr);
  ASSERT_TRUE(PLIV_AddNewPlane(so, plane, PLIVg_DOv, PLIVg_N_DOv, 0));

  PLIV_NodeGraph g;
  g.values = {0.0f, 2.0f, 1.0f, 3.0f};
  g.title = "lh.ts, node 3 on sphere";
  g.xlabel = "TR (2.00s) step";
  g.node = 3;
  // No display open: nothing shown, not a failure.
  EXPECT_TRUE(PLIV_ShowNodeGraph(plane, so, &g));
  EXPECT_EQ(plane->rowgraph_mtd, nullptr);

  ORNU_REQUIRE_DISPLAY();
  XtToolkitInitialize();
  XtAppContext app = XtCreateApplicationContext();
  int argc = 0;
  Display *dpy =
      XtOpenDisplay(app, ornu_test::private_display_name().c_str(), "graphs", "Graphs", nullptr, 0, &argc, nullptr);
  ASSERT_NE(dpy, nullptr);
  PLIVg_CF->X->ControllerDisplay = dpy;

  ASSERT_TRUE(PLIV_ShowNodeGraph(plane, so, &g));
  auto *w = static_cast<memplot_window *>(plane->rowgraph_mtd);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->alive, 1);
  memplot_record *first = w->plot;
  ASSERT_NE(first, nullptr);
  g.values = {5.0f, 4.0f, 6.0f, 2.0f};
  ASSERT_TRUE(PLIV_ShowNodeGraph(plane, so, &g));
  EXPECT_EQ(plane->rowgraph_mtd, w) << "the live window is reused";
  EXPECT_NE(w->plot, nullptr);

  // A series the plot can't be made of is refused and the window keeps its
  // plot.
  PLIV_NodeGraph one = g;
  one.values = {1.0f};
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_ShowNodeGraph(plane, so, &one));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("can't make plot_ts_mem"), std::string::npos);
  EXPECT_EQ(plane->rowgraph_mtd, w);

  // Keys typed in the window: w writes the graphed series into the working
  // directory, q closes the window.
  ornu_test::TempDir dir("graphwin");
  ASSERT_TRUE(dir.ok());
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  g.file_name = "lh.ts.00003.1D";
  ASSERT_TRUE(PLIV_ShowNodeGraph(plane, so, &g));
  auto press = [&](KeySym sym) {
    XEvent ev{};
    ev.xkey.type = KeyPress;
    ev.xkey.display = dpy;
    ev.xkey.window = XtWindow(w->drawing);
    ev.xkey.keycode = XKeysymToKeycode(dpy, sym);
    XmDrawingAreaCallbackStruct cbs{};
    cbs.reason = XmCR_INPUT;
    cbs.event = &ev;
    XtCallCallbacks(w->drawing, XmNinputCallback, &cbs);  // as the drawing area does
  };
  testing::internal::CaptureStderr();
  press(XK_w);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(
      dir.read("lh.ts.00003.1D").rfind("# Output from PLIV_write_plotmem_ts, 4 values (1 per line).\n5.000000   ", 0),
      0u);
  // A cleared graph has nothing to write: w writes nothing and says nothing.
  PLIV_clear_mpud_contents(static_cast<PLIV_NodeGraph *>(w->userdata));
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_write_plotmem_ts(w));
  press(XK_w);
  EXPECT_FALSE(PLIV_write_plotmem_ts(nullptr));  // no window: false, silently
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said, "");
  press(XK_q);
  ASSERT_EQ(chdir(here), 0);
  EXPECT_EQ(plane->rowgraph_mtd, nullptr);
  ASSERT_TRUE(PLIV_ShowNodeGraph(plane, so, &g));
  w = static_cast<memplot_window *>(plane->rowgraph_mtd);
  ASSERT_NE(w, nullptr);
  memplot_window_kill(nullptr, w, nullptr);

  PLIVg_CF->X->ControllerDisplay = nullptr;
  PLIV_viewer_shutdown();
  // The connection stays open to the end of the process, as the plot
  // windows' own tests keep theirs (the toolkit's shared GCs live with it).
}

// The graph record of a window: node graphed and values.
const PLIV_NodeGraph &graph_of(const memplot_window *w) { return *static_cast<const PLIV_NodeGraph *>(w->userdata); }

TEST(NodeGraphWindow, LiveWindowFollowsTheSelectionAndFreezeKeepsACopy) {
  ORNU_REQUIRE_DISPLAY();
  ASSERT_TRUE(PLIV_viewer_startup());
  PLIV_install_key_window_hooks();
  PLIV_install_selection_commands();
  PLIV_SurfaceObject *so = PLIV_Bexalite(50.0f, 1, nullptr, "y", 1);
  ASSERT_NE(so, nullptr);
  testing::internal::CaptureStderr();
  ASSERT_TRUE(PLIV_PrepAddmappableSO(so, PLIVg_DOv, &PLIVg_N_DOv, 0, PLIVg_CF->DsetList));
  testing::internal::GetCapturedStderr();
  // Column k holds 10 n + k at node n: every node has its own series.
  constexpr int kCols = 4;
  PLIV_DSET *d = PLIV_CreateDsetPointer("lh.ts.zarl.dset", PLIV_NODE_BUCKET, nullptr, so->idcode_str, so->N_Node);
  for (int k = 0; k < kCols; ++k) {
    std::vector<float> col(static_cast<size_t>(so->N_Node));
    for (int n = 0; n < so->N_Node; ++n) col[static_cast<size_t>(n)] = 10.0f * n + k;
    ASSERT_EQ(PLIV_AddDsetNelCol(d, "c", Generic_Float, col.data(), nullptr, 1), 1);
  }
  ASSERT_EQ(PLIV_InsertDsetPointer(&d, PLIVg_CF->DsetList, 0), 1);
  PLIV_OVERLAYS *plane = PLIV_CreateOverlayPointer("lh.ts.zarl.dset", d, so->idcode_str, nullptr);
  ASSERT_TRUE(PLIV_AddNewPlane(so, plane, PLIVg_DOv, PLIVg_N_DOv, 0));
  auto row = [](int n) {
    std::vector<float> v;
    for (int k = 0; k < kCols; ++k) v.push_back(10.0f * n + k);
    return v;
  };

  PLIVg_SVv = PLIV_Alloc_SurfaceViewer_Struct(1);
  PLIVg_N_SVv = 1;
  PLIV_SurfaceViewer *sv = &PLIVg_SVv[0];
  const int id = PLIV_whichDO(so->idcode_str, PLIVg_DOv, PLIVg_N_DOv);
  ASSERT_GE(id, 0);
  ASSERT_TRUE(PLIV_RegisterDO(id, sv));
  sv->Focus_DO_ID = id;
  // A node picked in the viewer: the engine's SetSelectedNode.
  auto select = [&](int node) {
    DList *list = PLIV_CreateList();
    EngineData *ED = PLIV_InitializeEngineListData(SE_SetSelectedNode);
    DListElmt *el = PLIV_RegisterEngineListCommand(list, ED, SEF_i, &node, SES_Pliv, sv, false, SEI_AtHead, nullptr);
    PLIV_RegisterEngineListCommand(list, ED, SEF_ngr, nullptr, SES_Pliv, sv, false, SEI_In, el);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(PLIV_Engine(&list));
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(so->SelectedNode, node);
  };

  XtToolkitInitialize();
  XtAppContext app = XtCreateApplicationContext();
  int argc = 0;
  Display *dpy =
      XtOpenDisplay(app, ornu_test::private_display_name().c_str(), "graphs", "Graphs", nullptr, 0, &argc, nullptr);
  ASSERT_NE(dpy, nullptr);
  PLIVg_CF->X->ControllerDisplay = dpy;

  // The G key's graph opens the live window.
  select(3);
  EXPECT_EQ(plane->rowgraph_mtd, nullptr) << "a selection opens no window";
  ASSERT_TRUE(PLIV_OverlayGraphAtNode(plane, so, so->SelectedNode));
  auto *live = static_cast<memplot_window *>(plane->rowgraph_mtd);
  ASSERT_NE(live, nullptr);
  ASSERT_NE(live->clone_button, nullptr);
  EXPECT_TRUE(XtIsManaged(live->clone_button));
  EXPECT_EQ(graph_of(live).values, row(3));

  // Selecting another node redraws the same window with that node's row.
  select(7);
  ASSERT_EQ(plane->rowgraph_mtd, live);
  EXPECT_EQ(graph_of(live).node, 7);
  EXPECT_EQ(graph_of(live).values, row(7));
  EXPECT_EQ(graph_of(live).file_name, "lh.ts.00007.1D");
  testing::internal::CaptureStdout();
  PLIV_Show_Rowgraph_MTD(live);
  const std::string shown = testing::internal::GetCapturedStdout();
  EXPECT_NE(shown.find("   tsa (1x4) at "), std::string::npos) << shown;
  EXPECT_NE(shown.find("      row 0: [70.000000 .. 73.000000]\n   tsnode 7\n   Sover (lh.ts.zarl.dset) "),
            std::string::npos)
      << shown;

  // Freeze: the live window becomes a frozen copy; a new live window opens
  // at the selected node beside it.
  Position fx = 0, fy = 0;
  XtVaGetValues(live->top, XmNx, &fx, XmNy, &fy, nullptr);
  XtCallCallbacks(live->clone_button, XmNactivateCallback, nullptr);
  memplot_window *frozen = live;
  EXPECT_EQ(frozen->cloned, 1);
  EXPECT_EQ(frozen->clone_func, nullptr);
  EXPECT_FALSE(XtIsManaged(frozen->clone_button));
  live = static_cast<memplot_window *>(plane->rowgraph_mtd);
  ASSERT_NE(live, nullptr);
  ASSERT_NE(live, frozen);
  EXPECT_EQ(live->cloned, 0);
  EXPECT_NE(live->clone_func, nullptr);
  EXPECT_EQ(graph_of(live).values, row(7));
  Position lx = 0, ly = 0;
  XtVaGetValues(live->top, XmNx, &lx, XmNy, &ly, nullptr);
  EXPECT_EQ(lx, fx + 10);
  EXPECT_EQ(ly, fy + 10);

  // Later selections move only the live window.
  memplot_record *frozen_plot = frozen->plot;
  select(2);
  EXPECT_EQ(graph_of(live).values, row(2));
  EXPECT_EQ(graph_of(frozen).node, 7);
  EXPECT_EQ(graph_of(frozen).values, row(7));
  EXPECT_EQ(frozen->plot, frozen_plot);

  // Freezing the new live window leaves two frozen copies.
  XtCallCallbacks(live->clone_button, XmNactivateCallback, nullptr);
  memplot_window *frozen2 = live;
  live = static_cast<memplot_window *>(plane->rowgraph_mtd);
  ASSERT_NE(live, nullptr);
  ASSERT_NE(live, frozen2);
  ASSERT_NE(live, frozen);
  // A frozen copy that has lost its graph record is told, and nothing moves.
  void *record = frozen2->userdata;
  frozen2->userdata = nullptr;
  testing::internal::CaptureStderr();
  PLIV_memplot_clone(frozen2);
  const std::string hell = testing::internal::GetCapturedStderr();
  EXPECT_NE(hell.find("What the hell"), std::string::npos) << hell;
  EXPECT_EQ(plane->rowgraph_mtd, live);
  frozen2->userdata = record;

  // Closing a frozen copy (Q, as q) leaves the plane's live window; it
  // still follows.
  XEvent ev{};
  ev.xkey.type = KeyPress;
  ev.xkey.display = dpy;
  ev.xkey.window = XtWindow(frozen->drawing);
  ev.xkey.keycode = XKeysymToKeycode(dpy, XK_Q);
  ev.xkey.state = ShiftMask;
  XmDrawingAreaCallbackStruct cbs{};
  cbs.reason = XmCR_INPUT;
  cbs.event = &ev;
  const Window frozen_window = XtWindow(frozen->top);
  XtCallCallbacks(frozen->drawing, XmNinputCallback, &cbs);
  EXPECT_EQ(XtWindowToWidget(dpy, frozen_window), nullptr) << "Q closes the frozen copy";
  EXPECT_EQ(plane->rowgraph_mtd, live);
  select(4);
  EXPECT_EQ(graph_of(live).values, row(4));
  EXPECT_EQ(graph_of(frozen2).values, row(2));

  // Closing the live window empties the plane; the next selection opens
  // nothing, the next G opens a new live window.
  memplot_window_kill(nullptr, live, nullptr);
  EXPECT_EQ(plane->rowgraph_mtd, nullptr);
  EXPECT_EQ(plane->rowgraph_num, 0);
  select(5);
  EXPECT_EQ(plane->rowgraph_mtd, nullptr);
  ASSERT_TRUE(PLIV_OverlayGraphAtNode(plane, so, so->SelectedNode));
  live = static_cast<memplot_window *>(plane->rowgraph_mtd);
  ASSERT_NE(live, nullptr);
  EXPECT_EQ(graph_of(live).values, row(5));

  // A controller that shows one plane only (graphs not hidden) moves only
  // the current plane's graph; with graphs hidden, every plane's.
  PLIV_OVERLAYS *other = PLIV_CreateOverlayPointer("lh.other.zarl.dset", d, so->idcode_str, nullptr);
  ASSERT_TRUE(PLIV_AddNewPlane(so, other, PLIVg_DOv, PLIVg_N_DOv, 0));
  ASSERT_TRUE(PLIV_OverlayGraphAtNode(other, so, so->SelectedNode));
  auto *other_window = static_cast<memplot_window *>(other->rowgraph_mtd);
  ASSERT_NE(other_window, nullptr);
  PLIV_X_SurfCont *cont = PLIV_SO_SurfCont(so);
  ASSERT_NE(cont, nullptr);
  cont->curColPlane = plane;
  cont->ShowOneOnly = 1;
  cont->GraphHidden = 0;
  select(6);
  EXPECT_EQ(graph_of(live).values, row(6));
  EXPECT_EQ(graph_of(other_window).values, row(5));
  cont->GraphHidden = 1;
  select(8);
  EXPECT_EQ(graph_of(live).values, row(8));
  EXPECT_EQ(graph_of(other_window).values, row(8));

  // The planes and their surface go while live windows and a frozen copy
  // are still open: closing them afterwards touches nothing released.
  PLIV_Free_SurfaceViewer_Struct_Vect(PLIVg_SVv, PLIVg_N_SVv);
  PLIVg_SVv = nullptr;
  PLIVg_N_SVv = 0;
  PLIVg_CF->X->ControllerDisplay = nullptr;
  PLIV_viewer_shutdown();
  testing::internal::CaptureStdout();
  PLIV_Show_Rowgraph_MTD(live);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Sover (NULL) "), std::string::npos);
  memplot_window_kill(nullptr, frozen2, nullptr);
  memplot_window_kill(nullptr, live, nullptr);
  memplot_window_kill(nullptr, other_window, nullptr);
}

}  // namespace
