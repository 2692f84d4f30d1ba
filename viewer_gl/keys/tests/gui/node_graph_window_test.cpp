// The graph window of a colour plane under the private X server: the
// first graph opens it, later graphs redraw the same window with the new
// plot, closing it frees the plane for a new one; without a display
// nothing is shown and nothing fails.
#include "viewer_gl/keys/node_graph_window.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "surface/colour/overlay_planes.h"
#include "surface/colour/plane_order.h"
#include "surface/datasets/column_types.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_list.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/mapping/icosahedron.h"
#include "tests/support/gui/private_display.h"
#include "tests/support/oracle.h"
#include "viewer/mappable_surface.h"
#include "viewer/viewer.h"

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

}  // namespace
