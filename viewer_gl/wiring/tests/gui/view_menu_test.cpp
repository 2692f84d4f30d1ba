// A created viewer with an icosphere: the View menu's items open the main,
// object and viewer controllers (titles and widget trees checked), closing
// and reopening keeps their settings, placement puts each next to the
// viewer, and a graph link registers in the same viewer with its graph's
// colour list.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "surface/objects/box_ball_surfaces.h"
#include "surface/objects/surface_object.h"
#include "tests/support/gui/private_display.h"
#include "viewer/objects/colour_lists.h"
#include "viewer/common_fields.h"
#include "viewer/objects/display_objects.h"
#include "viewer/graphs/graph_link_objects.h"
#include "viewer/graphs/tests/graph_fixture.h"
#include "viewer/objects/mappable_surface.h"
#include "viewer/objects/graph_links.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/surface_viewer.h"
#include "viewer/setup/viewer_registration.h"
#include "viewer/viewer_startup.h"
#include "viewer_gl/controllers/controller_parts.h"
#include "viewer_gl/controllers/controller_windows.h"
#include "viewer_gl/controllers/main_controller.h"
#include "viewer_gl/controllers/viewer_controller.h"
#include "viewer_gl/render/render_loop.h"
#include "viewer_gl/viewer_gl_startup.h"
#include "viewer_gl/windows/viewer_menus.h"
#include "viewer_gl/windows/viewer_window.h"
#include "viewer_gl/controls/window_placement.h"

// The X and toolkit headers come after GoogleTest's and the viewer records.
#include <X11/Intrinsic.h>
#include <Xm/ToggleB.h>
#include <Xm/Xm.h>

namespace {

std::string title_of(PLIV_Widget shell) {
  char *t = nullptr;
  XtVaGetValues(static_cast<Widget>(shell), XmNtitle, &t, nullptr);
  return t != nullptr ? t : "";
}

bool on_screen(PLIV_Widget shell) {
  Widget w = static_cast<Widget>(shell);
  if (w == nullptr || !XtIsRealized(w)) return false;
  XWindowAttributes a;
  return XGetWindowAttributes(XtDisplay(w), XtWindow(w), &a) && a.map_state == IsViewable;
}

int root_x(PLIV_Widget shell) {
  Widget w = static_cast<Widget>(shell);
  Window child = 0;
  int x = 0, y = 0;
  XTranslateCoordinates(XtDisplay(w), XtWindow(w), DefaultRootWindow(XtDisplay(w)), 0, 0, &x, &y, &child);
  return x;
}

// Presses View menu entry slot of viewer sv as the user does.
void press_view_item(PLIV_SurfaceViewer *sv, int slot) {
  Widget item = static_cast<Widget>(sv->X->ViewMenu->mw[slot]);
  ASSERT_NE(item, nullptr) << slot;
  XtCallCallbacks(item, XmNactivateCallback, nullptr);
}

void settle() {
  for (int i = 0; i < 5; ++i) PLIV_viewer_process_pending();
}

// One viewer window showing an icosphere in focus, made once for the
// program (the icosphere's identifier code follows from its mesh).
struct IcosphereViewer {
  PLIV_SurfaceViewer *sv = nullptr;
  PLIV_SurfaceObject *SO = nullptr;
  int dov_index = -1;
  IcosphereViewer() {
    static const bool started = [] {
      const bool ok = PLIV_viewer_startup();
      PLIV_viewer_gl_startup();
      return ok;
    }();
    EXPECT_TRUE(started);
    if (!PLIV_X_SurfaceViewer_Create()) return;
    for (int i = 0; i < PLIVg_N_SVv; ++i)
      if (PLIVg_SVv[i].Open) sv = &PLIVg_SVv[i];
    const float radius[3] = {50.0f, 0.0f, 0.0f};
    SO = PLIV_ball_surface(radius, nullptr, nullptr, 1);
    if (SO == nullptr) return;
    std::free(SO->Label);
    SO->Label = strdup("ico");
    SO->State = strdup("std");
    SO->Group = strdup("grp");
    SO->AnatCorrect = 1;
    // As a surface is loaded: a controller and a "Convexity" colour plane.
    testing::internal::CaptureStderr();
    const bool prepared = PLIV_PrepAddmappableSO(SO, PLIVg_DOv, &PLIVg_N_DOv, 0, PLIVg_CF->DsetList);
    (void)testing::internal::GetCapturedStderr();
    if (!prepared) return;
    dov_index = PLIVg_N_DOv - 1;
    if (!PLIV_RegisterDO(dov_index, sv)) return;
    sv->Focus_DO_ID = dov_index;
    settle();
  }
  static IcosphereViewer &get() {
    static IcosphereViewer v;
    return v;
  }
};

TEST(ViewMenu, OpensTheControllersAndReopeningKeepsTheirSettings) {
  ORNU_REQUIRE_DISPLAY();
  IcosphereViewer &v = IcosphereViewer::get();
  ASSERT_NE(v.sv, nullptr);
  ASSERT_GE(v.dov_index, 0);
  PLIV_SurfaceViewer *sv = v.sv;

  // Object Controller: the surface's own window, next to the viewer.
  press_view_item(sv, 2);
  settle();
  PLIV_X_SurfCont *c = PLIV_ADO_Cont(v.SO);
  ASSERT_NE(c, nullptr);
  ASSERT_NE(c->TLS, nullptr);
  EXPECT_EQ(title_of(c->TLS), "[ico] Surface Controller");
  EXPECT_TRUE(on_screen(c->TLS));
  EXPECT_EQ(c->IsOpen, 1);
  EXPECT_NE(c->PropertiesFrame, nullptr);
  EXPECT_NE(c->ColPlaneFrame, nullptr);
  EXPECT_EQ(c->PlaceRef, sv->X->TOPLEVEL);
  EXPECT_GT(root_x(c->TLS), root_x(sv->X->TOPLEVEL));
  // Its option menus act on the object: "Trn" item 3 is transparency
  // level 1 of the surface.
  PLIV_MENU_WIDGET *trans = c->PanelMenus[PLIV_CONT_MENU_TRANS];
  ASSERT_NE(trans, nullptr);
  ASSERT_GT(trans->N_mw, 3);
  XtCallCallbacks(static_cast<Widget>(trans->mw[3]), XmNactivateCallback, nullptr);
  EXPECT_EQ(v.SO->TransMode, 2);

  // Viewer Controller, and Pliv Controller.
  press_view_item(sv, 3);
  press_view_item(sv, 1);
  settle();
  PLIV_X_ViewCont *vc = sv->X->ViewCont;
  ASSERT_NE(vc->TopLevelShell, nullptr);
  const char letter = static_cast<char>('A' + (sv - PLIVg_SVv));
  EXPECT_EQ(title_of(vc->TopLevelShell), std::string("[") + letter + "] Viewer Controller");
  EXPECT_TRUE(on_screen(vc->TopLevelShell));
  EXPECT_NE(vc->ViewerInfo_pb, nullptr);
  PLIV_X_PlivCont *pc = PLIVg_CF->X->PlivCont;
  ASSERT_NE(pc->AppShell, nullptr);
  EXPECT_EQ(title_of(pc->AppShell), "Pliv Controller");
  EXPECT_TRUE(on_screen(pc->AppShell));
  ASSERT_NE(pc->Lock_rbg, nullptr);
  ASSERT_NE(pc->Lock_rbg->ToggleButtons, nullptr);

  // A setting in each, then close them all and open them from the menu.
  Widget lock = static_cast<Widget>(pc->Lock_rbg->ToggleButtons[pc->Lock_rbg->N_Buttons - 1]);
  XmToggleButtonSetState(lock, True, False);
  auto *plane = static_cast<PLIV_OVERLAYS *>(c->curColPlane);
  const PLIV_Widget shells[] = {c->TLS, vc->TopLevelShell, pc->AppShell};
  PLIV_cb_closeSurfaceCont(nullptr, v.SO, nullptr);
  PLIV_cb_closeViewerCont(nullptr, sv, nullptr);
  PLIV_cb_closePlivCont(nullptr, nullptr, nullptr);
  settle();
  for (PLIV_Widget s : shells) EXPECT_FALSE(on_screen(s)) << title_of(s);
  EXPECT_EQ(c->IsOpen, 0);
  for (int slot : {1, 2, 3}) press_view_item(sv, slot);
  settle();
  EXPECT_EQ(c->TLS, shells[0]);
  EXPECT_EQ(vc->TopLevelShell, shells[1]);
  EXPECT_EQ(pc->AppShell, shells[2]);
  for (PLIV_Widget s : shells) EXPECT_TRUE(on_screen(s)) << title_of(s);
  EXPECT_EQ(c->IsOpen, 1);
  EXPECT_EQ(c->curColPlane, plane);
  EXPECT_TRUE(XmToggleButtonGetState(lock));
}

TEST(ViewMenu, AGraphLinkRegistersInACreatedViewer) {
  ORNU_REQUIRE_DISPLAY();
  IcosphereViewer &v = IcosphereViewer::get();
  ASSERT_NE(v.sv, nullptr);
  PLIV_DSET *d = graph_fixture::make_graph(3, 0);
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(PLIV_CreateGraphDOs(d));
  int ind = -1;
  ASSERT_NE(PLIV_find_Dset_GLDO(d, "GMATRIX", &ind), nullptr);
  int at = -1;
  for (int i = 0; i < PLIVg_N_DOv; ++i)
    if (PLIVg_DOv[i].OP == PLIV_find_Dset_GLDO(d, "GMATRIX", &ind)) at = i;
  ASSERT_GE(at, 0);
  ASSERT_TRUE(PLIV_RegisterDO(at, v.sv));
  PLIV_ColorListStruct *cl = PLIV_GetColorListStruct(v.sv, PLIV_sdset_id(d));
  ASSERT_NE(cl, nullptr);
  EXPECT_EQ(cl->N_glar_floats, 4 * 9);
  // The viewer's redraw mixes the graph's list with the link among its
  // objects (the drawing of the fixture itself is checked elsewhere).
  EXPECT_NE(cl->Remix, 0);
  testing::internal::CaptureStderr();
  PLIV_display(v.sv, PLIVg_DOv);
  settle();
  const std::string err = testing::internal::GetCapturedStderr();
  for (const char *bad : {"Not ready for type", "Why are you here", "Failed in PLIV_Overlays_2_GLCOLAR4", "GSaux"})
    EXPECT_EQ(err.find(bad), std::string::npos) << err;
  EXPECT_EQ(cl->Remix, 0);
}

TEST(WindowPlacement, RightOfTheReferenceOrLeftOrBelowWhenItWouldNotFit) {
  ORNU_REQUIRE_DISPLAY();
  IcosphereViewer &v = IcosphereViewer::get();
  ASSERT_NE(v.sv, nullptr);
  Widget ref = static_cast<Widget>(v.sv->X->TOPLEVEL);
  Widget shell = XtVaAppCreateShell("placed", "Pliv", topLevelShellWidgetClass, XtDisplay(ref), XmNwidth, 100,
                                    XmNheight, 80, nullptr);
  XtRealizeWidget(shell);
  const int W = WidthOfScreen(XtScreen(ref));
  struct {
    int ref_x, code, want_x;
  } cases[] = {{10, 1, -1}, {10, 8, -1}, {W - 150, 8, -2}, {W - 150, 1, -3}};  // -3: below, never over it
  for (const auto &k : cases) {
    XtVaSetValues(ref, XmNx, static_cast<Position>(k.ref_x), nullptr);
    XMoveWindow(XtDisplay(ref), XtWindow(ref), k.ref_x, 20);
    XSync(XtDisplay(ref), False);
    settle();
    const int rx = root_x(ref);
    Dimension rw = 0;
    XtVaGetValues(ref, XmNwidth, &rw, nullptr);
    ASSERT_TRUE(PLIV_PositionWindowRelative_current(shell, ref, k.code));
    XSync(XtDisplay(ref), False);
    Position x = 0;
    XtVaGetValues(shell, XmNx, &x, nullptr);
    const int want = k.want_x == -1 ? rx + rw + 5 : k.want_x == -2 ? rx - 100 - 5 : k.want_x == -3 ? rx : k.want_x;
    EXPECT_EQ(x, want) << "code " << k.code << " at " << k.ref_x;
    if (k.want_x == -3) {
      Position y = 0;
      Dimension rh = 0;
      XtVaGetValues(shell, XmNy, &y, nullptr);
      XtVaGetValues(ref, XmNheight, &rh, nullptr);
      int ref_root_x = 0, ry = 0;
      Window child = 0;
      XTranslateCoordinates(XtDisplay(ref), XtWindow(ref), DefaultRootWindow(XtDisplay(ref)), 0, 0, &ref_root_x, &ry,
                            &child);
      EXPECT_EQ(y, ry + rh + 5) << "code " << k.code << " at " << k.ref_x;
    }
  }
  EXPECT_FALSE(PLIV_PositionWindowRelative_current(shell, nullptr, 1));
  EXPECT_FALSE(PLIV_PositionWindowRelative_current(shell, ref, 3));
  EXPECT_FALSE(PLIV_PositionWindowRelative_current(nullptr, ref, 1));
  XtDestroyWidget(shell);
}

}  // namespace
