// The option menus, fields and buttons of the surface, graph and tract
// controllers and of the colour-mapping panel on the README's viewer, each
// with the effect it announces or the message it must give, and the
// controller's WHelp opening its help page in the browser.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "surface/colour/colour_database.h"
#include "surface/colour/dataset_loading.h"
#include "surface/colour/overlay_record.h"
#include "surface/colour/standard_colour_maps.h"
#include "surface/datasets/object_type_names.h"
#include "surface/objects/tract_objects.h"
#include "surface/tracts/tract_records.h"
#include "tests/support/gui/private_display.h"
#include "tests/support/oracle.h"
#include "viewer/common_fields.h"
#include "viewer/graphs/graph_link_objects.h"
#include "viewer/graphs/tests/graph_fixture.h"
#include "viewer/masks/mask_list.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/objects/object_lookups.h"
#include "viewer/setup/viewer_registration.h"
#include "viewer/surface_viewer.h"
#include "viewer_gl/colour_panel/cmap_panel.h"
#include "viewer_gl/controllers/controller_windows.h"
#include "viewer_gl/controls/widget_help.h"
#include "viewer_gl/masks/file_dialogs.h"
#include "viewer_gl/wiring/tests/gui/actions/actions_support.h"

// X and the toolkit after GoogleTest and the viewer records.
#include <X11/extensions/XTest.h>
#include <X11/Intrinsic.h>
#include <Xm/Text.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>
#include <Xm/RowColumn.h>
#include <Xm/Xm.h>

using namespace viewer_actions;

namespace {

TEST(Actions, SurfaceControllerMenusAndButtonsActOnTheSurface) {
  ORNU_REQUIRE_DISPLAY();
  ReadmeViewer &v = ReadmeViewer::get();
  ASSERT_NE(v.sv, nullptr);
  ASSERT_TRUE(PLIV_OpenCloseSurfaceCont(nullptr, v.SO, v.sv));
  settle();
  PLIV_X_SurfCont *c = PLIV_ADO_Cont(v.SO);
  ASSERT_NE(c, nullptr);
  // "Drw", "Trn" and "Dsp" can be torn off.
  for (PLIV_MENU_WIDGET *menu : {c->ModeMenus[PLIV_CONT_MODE_RENDER], c->PanelMenus[PLIV_CONT_MENU_TRANS],
                                 c->ModeMenus[PLIV_CONT_MODE_DSET_VIEW]}) {
    Widget pane = nullptr;
    unsigned char model = XmTEAR_OFF_DISABLED;
    XtVaGetValues(static_cast<Widget>(menu->mw[0]), XmNsubMenuId, &pane, nullptr);
    ASSERT_NE(pane, nullptr);
    XtVaGetValues(pane, XmNtearOffModel, &model, nullptr);
    EXPECT_EQ(model, XmTEAR_OFF_ENABLED) << XtName(static_cast<Widget>(menu->mw[0]));
  }
  testing::internal::CaptureStderr();
  // "Drw": item k is render mode k-1.  Drawn as its edges ("Line") the
  // surface covers a small part of what it filled ("Fill"); "Hide" draws
  // nothing of it (what stays is the viewer's other objects).  "Trn": item
  // k is level k-2; level "16" draws nothing of it either.
  auto drawn = [&] { return static_cast<long>(surface_pixels(v.sv).size()); };
  press_item(c->ModeMenus[PLIV_CONT_MODE_RENDER], 5);
  EXPECT_EQ(v.SO->PolyMode, 4);
  const long others = drawn();
  press_item(c->ModeMenus[PLIV_CONT_MODE_RENDER], 2);
  EXPECT_EQ(v.SO->PolyMode, 1);
  const long filled = drawn() - others;
  ASSERT_GT(filled, 5000);
  press_item(c->ModeMenus[PLIV_CONT_MODE_RENDER], 3);
  EXPECT_EQ(v.SO->PolyMode, 2);
  EXPECT_LT(drawn() - others, filled / 4);
  EXPECT_GT(drawn() - others, 0);
  press_item(c->ModeMenus[PLIV_CONT_MODE_RENDER], 2);
  press_item(c->PanelMenus[PLIV_CONT_MENU_TRANS], 3);
  EXPECT_EQ(v.SO->TransMode, 2);
  press_item(c->PanelMenus[PLIV_CONT_MENU_TRANS], 18);
  EXPECT_EQ(v.SO->TransMode, 17);
  EXPECT_LT(drawn() - others, filled / 10);
  press_item(c->PanelMenus[PLIV_CONT_MENU_TRANS], 1);
  EXPECT_GT(drawn() - others, filled * 9 / 10);
  press_item(c->ModeMenus[PLIV_CONT_MODE_RENDER], 1);
  // "Dsp" item 2: the dataset's colours as contours.
  auto *plane = static_cast<PLIV_OVERLAYS *>(c->curColPlane);
  ASSERT_NE(plane, nullptr);
  const int shown = plane->ShowMode;
  press_item(c->ModeMenus[PLIV_CONT_MODE_DSET_VIEW], 2);
  EXPECT_NE(plane->ShowMode, shown);
  press_item(c->ModeMenus[PLIV_CONT_MODE_DSET_VIEW], 1);
  // "Load Dset" and "Load Col": their file dialogs.
  XtCallCallbacks(find_child(static_cast<Widget>(c->MainForm), "Load Dset"), XmNactivateCallback, nullptr);
  settle();
  EXPECT_EQ(dialog_title(), "Select LH Dset File");
  PLIV_FileSelection_Cancel();
  XtCallCallbacks(find_child(static_cast<Widget>(c->MainForm), "Load Col"), XmNactivateCallback, nullptr);
  settle();
  EXPECT_EQ(dialog_title(), "Select Node Color File");
  PLIV_FileSelection_Cancel();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(says_missing(err)) << err;
}

// The colour-mapping panel of the surface controller, on a dataset of three
// columns loaded onto the surface: the I, T and B menus switch their
// columns, IxT, Col and Bias set the plane's modes, the map menu switches
// the colour map, the switches set their options and "New" asks for a map
// file.
TEST(Actions, ColourPanelMenusAndButtonsActOnThePlane) {
  ORNU_REQUIRE_DISPLAY();
  ReadmeViewer &v = ReadmeViewer::get();
  ASSERT_NE(v.sv, nullptr);
  ASSERT_NE(v.SO, nullptr);
  std::string rows;
  for (int i = 0; i < v.SO->N_Node; ++i)
    rows += std::to_string(i * 0.5 - 2.0) + " " + std::to_string((i * 7) % 12 - 6) + " " + std::to_string(i % 3) + "\n";
  const std::string dset = v.dir + "/three.1D.dset";
  ornu_test::write_file(dset, rows);
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  const bool loaded = PLIV_LoadDsetOntoSO(dset.c_str(), v.SO);
  ASSERT_TRUE(PLIV_OpenCloseSurfaceCont(nullptr, v.SO, v.sv));
  settle();
  PLIV_X_SurfCont *c = PLIV_ADO_Cont(v.SO);
  ASSERT_NE(c, nullptr);
  PLIV_CmapPanel *P = PLIV_ContCmapPanel(c, false);
  auto *plane = static_cast<PLIV_OVERLAYS *>(c->curColPlane);
  (void)testing::internal::GetCapturedStdout();
  const std::string made = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(loaded) << made;
  ASSERT_NE(P, nullptr) << made;
  ASSERT_NE(plane, nullptr);
  ASSERT_NE(plane->dset_link, nullptr);
  EXPECT_NE(std::string(plane->Name).find("three"), std::string::npos) << plane->Name;
  PLIV_HUEMARK_OPT *O = plane->OptScl;
  testing::internal::CaptureStderr();
  // I, T, B: item k is column k-1.
  ASSERT_NE(P->SwitchMenu[0], nullptr);
  ASSERT_EQ(P->SwitchMenu[0]->N_mw, 4);
  press_item(P->SwitchMenu[0], 3);
  EXPECT_EQ(O->find, 2);
  // A new threshold column switches thresholding on.
  O->UseThr = false;
  const int t = O->tind == 1 ? 0 : 1;
  press_item(P->SwitchMenu[1], t + 1);
  EXPECT_EQ(O->tind, t);
  EXPECT_TRUE(O->UseThr);
  press_item(P->SwitchMenu[2], 2);
  EXPECT_EQ(O->bind, 1);
  // IxT "Same", Col "NN", Bias "x" and back to "-".
  press_item(P->LinkModeMenu, 3);
  EXPECT_EQ(plane->LinkMode, 3);
  press_item(P->CmapModeMenu, 2);
  EXPECT_EQ(O->interpmode, 2);
  ASSERT_NE(P->CoordBiasMenu, nullptr);
  press_item(P->CoordBiasMenu, 2);
  EXPECT_EQ(O->BiasMode, 2);
  press_item(P->CoordBiasMenu, 1);
  EXPECT_EQ(O->BiasMode, 1);
  // The map menu: item k is the k-th map of the database.
  ASSERT_NE(c->SwitchCmapMenu, nullptr);
  PLIV_ORNU_COLORS *db = PLIV_ColorDb_Get();
  ASSERT_NE(db, nullptr);
  ASSERT_GT(db->N_maps, 2);
  const std::string was = plane->cmapname != nullptr ? plane->cmapname : "";
  const int pick = was == db->CMv[1]->Name ? 3 : 2;
  press_item(c->SwitchCmapMenu, pick);
  ASSERT_NE(plane->cmapname, nullptr);
  EXPECT_EQ(std::string(plane->cmapname), db->CMv[pick - 1]->Name);
  // The switches: thresholding, brightness modulation, symmetric range,
  // zeros shown (its record is the masking of zeros).
  ASSERT_NE(P->Thr_tb, nullptr);
  for (bool on : {false, true}) {
    switch_toggle(P->Thr_tb, on);
    EXPECT_EQ(O->UseThr, on);
    switch_toggle(P->Brt_tb, on);
    EXPECT_EQ(O->UseBrt, on);
    switch_toggle(P->SymIrange_tb, on);
    EXPECT_EQ(plane->SymIrange != 0, on);
    switch_toggle(P->ShowZero_tb, on);
    EXPECT_EQ(O->MaskZero, !on);
  }
  // "New": the colour-map file dialog.
  ASSERT_NE(P->CmapLoad_pb, nullptr);
  XtCallCallbacks(P->CmapLoad_pb, XmNactivateCallback, nullptr);
  settle();
  EXPECT_EQ(dialog_title(), "Select Cmap File");
  PLIV_FileSelection_Cancel();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(says_missing(err)) << err;
}

// The graph controller, opened on the 3-D link of a graph dataset: each
// option menu sets its code on the graph's plane (item k, code k; the
// stipple menu's first item has a code of its own, so items 3 and 2 there);
// its two switches show the bundles and the unconnected nodes.
TEST(Actions, GraphControllerOptionMenusAndSwitchesSetThePlane) {
  ORNU_REQUIRE_DISPLAY();
  ReadmeViewer &v = ReadmeViewer::get();
  ASSERT_NE(v.sv, nullptr);
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  PLIV_DSET *d = graph_fixture::make_graph(3, 0);
  const bool made = d != nullptr && PLIV_CreateGraphDOs(d);
  PLIV_GraphLinkDO *link = made ? PLIV_find_Dset_GLDO(d, "G3D", nullptr) : nullptr;
  const bool opened = link != nullptr && PLIV_OpenCloseSurfaceCont(nullptr, link, v.sv);
  settle();
  (void)testing::internal::GetCapturedStdout();
  const std::string setup = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(opened) << setup;
  PLIV_X_SurfCont *c = PLIV_ADO_Cont(link);
  ASSERT_NE(c, nullptr);
  PLIV_OVERLAYS *plane = PLIV_ADO_GSaux(d)->Overlay;
  ASSERT_NE(plane, nullptr);
  testing::internal::CaptureStderr();
  const struct {
    int menu, item;
    int PLIV_OVERLAYS::*field;
    const char *name;
  } rows[] = {
      {PLIV_CONT_MENU_FONT, 2, &PLIV_OVERLAYS::Font, "Fo"},
      {PLIV_CONT_MENU_NODE_COL, 2, &PLIV_OVERLAYS::NodeCol, "Cl"},
      {PLIV_CONT_MENU_TXT_SHAD, 2, &PLIV_OVERLAYS::TxtShad, "Sh"},
      {PLIV_CONT_MENU_GMAT_BORD, 2, &PLIV_OVERLAYS::GmatBord, "Br"},
      {PLIV_CONT_MENU_NODE_RAD, 2, &PLIV_OVERLAYS::NodeRad, "Rd"},
      {PLIV_CONT_MENU_THROUGH, 2, &PLIV_OVERLAYS::Through, "CN"},
      {PLIV_CONT_MENU_EDGE_THICK, 2, &PLIV_OVERLAYS::EdgeThick, "Th"},
      {PLIV_CONT_MENU_EDGE_STIP, 3, &PLIV_OVERLAYS::EdgeStip, "St"},
  };
  for (const auto &r : rows) {
    PLIV_MENU_WIDGET *m = c->PanelMenus[r.menu];
    ASSERT_NE(m, nullptr) << r.name;
    for (int item : {r.item, r.item - 1}) {
      press_item(m, item);
      EXPECT_EQ(plane->*r.field, item) << r.name << " item " << item;
    }
  }
  // "Bundles" and "Uncon": the graph's switches, on and off.
  PLIV_GRAPH_AUX *G = PLIV_ADO_GSaux(d);
  ASSERT_NE(c->ShowBundlesToggle, nullptr);
  ASSERT_NE(c->ShowUnconToggle, nullptr);
  for (int on : {1, 0}) {
    XmToggleButtonSetState(static_cast<Widget>(c->ShowBundlesToggle), on ? True : False, True);
    settle();
    EXPECT_EQ(G->ShowBundles, on);
    XmToggleButtonSetState(static_cast<Widget>(c->ShowUnconToggle), on ? True : False, True);
    settle();
    EXPECT_EQ(G->ShowUncon, on);
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(says_missing(err)) << err;
}

// The tract controller's "Masks": the first press makes a mask near the
// tracts and makes the masked-tract menu usable.
TEST(Actions, TractControllerMasksButtonMakesTheFirstMask) {
  ORNU_REQUIRE_DISPLAY();
  ReadmeViewer &v = ReadmeViewer::get();
  ASSERT_NE(v.sv, nullptr);
  std::vector<float> pts = {0, 0, 0, 10, 0, 0, 20, 0, 0, 30, 0, 0};
  VANDREL_TRACT tr[1] = {{0, 12, pts.data()}};
  VANDREL_BUNDLE *bun = AppCreateBundle(nullptr, 1, tr);
  testing::internal::CaptureStderr();
  PLIV_TractDO *TDO = PLIV_Net2TractDO(AppAddBundleToNetwork(nullptr, &bun, 0, -1, nullptr, "t"), "t", nullptr);
  const bool added =
      TDO && PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, TDO, TRACT_type, PLIV_LOCAL) && PLIV_RegisterDO(PLIVg_N_DOv - 1, v.sv);
  const bool opened = added && PLIV_OpenCloseSurfaceCont(nullptr, TDO, v.sv);
  settle();
  const std::string made = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(opened) << made;
  PLIV_X_SurfCont *c = PLIV_ADO_Cont(TDO);
  ASSERT_NE(c, nullptr);
  ASSERT_NE(c->TractMaskButton, nullptr);
  int id = -1;
  ASSERT_EQ(PLIV_findanyMDOp_inDOv(PLIVg_DOv, PLIVg_N_DOv, &id), nullptr);
  testing::internal::CaptureStderr();
  XtCallCallbacks(static_cast<Widget>(c->TractMaskButton), XmNactivateCallback, nullptr);
  settle();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(PLIV_findanyMDOp_inDOv(PLIVg_DOv, PLIVg_N_DOv, &id), nullptr) << err;
  PLIV_MENU_WIDGET *menu = c->PanelMenus[PLIV_CONT_MENU_TRACT_MASK];
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(XtIsSensitive(static_cast<Widget>(menu->mw[0])));
  // Expected pending: the colour mixing of tracts (colour lists), which
  // says it keeps their colours, is not this button's.
  std::string own = err;
  for (size_t at; (at = own.find("Mixing of TRACT objects is not available")) != std::string::npos;)
    own.erase(at, own.find('\n', at) - at);
  EXPECT_FALSE(says_missing(own)) << err;
}

// A press on WHelp lets the user click a control; this click (real, on
// WHelp itself) comes once the button waits for it.
Widget g_whelp_target = nullptr;
void click_whelp_target(XtPointer, XtIntervalId *) {
  Widget w = g_whelp_target;
  Display *dpy = XtDisplay(w);
  Dimension wd = 0, ht = 0;
  XtVaGetValues(w, XmNwidth, &wd, XmNheight, &ht, nullptr);
  Position x = 0, y = 0;
  XtTranslateCoords(w, static_cast<Position>(wd / 2), static_cast<Position>(ht / 2), &x, &y);
  XTestFakeMotionEvent(dpy, -1, x, y, CurrentTime);
  XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
  XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
  XFlush(dpy);
}

// WHelp opens the browser with the clicked control's help page (here
// WHelp's own), as Help > Web does.
TEST(Actions, WHelpOpensTheHelpPageInTheBrowser) {
  ORNU_REQUIRE_DISPLAY();
  ReadmeViewer &v = ReadmeViewer::get();
  ASSERT_NE(v.sv, nullptr);
  ASSERT_TRUE(PLIV_OpenCloseSurfaceCont(nullptr, v.SO, v.sv));
  settle();
  PLIV_X_SurfCont *c = PLIV_ADO_Cont(v.SO);
  ASSERT_NE(c, nullptr);
  ASSERT_NE(c->TLS, nullptr);
  const std::string browser = v.dir + "/browser", seen = v.dir + "/browsed";
  ornu_test::write_file(browser, "#!/bin/sh\necho \"$1\" > " + seen + "\n");
  chmod(browser.c_str(), 0700);
  setenv("ORNU_WEB_BROWSER", browser.c_str(), 1);
  Widget whelp = find_child(static_cast<Widget>(c->MainForm), "WHelp");
  ASSERT_NE(whelp, nullptr);
  XRaiseWindow(XtDisplay(whelp), XtWindow(static_cast<Widget>(c->TLS)));
  g_whelp_target = whelp;
  XtAppAddTimeOut(XtWidgetToApplicationContext(whelp), 0, click_whelp_target, nullptr);
  XtCallCallbacks(whelp, XmNactivateCallback, nullptr);
  EXPECT_TRUE(ornu_test::wait_until([&] { return !ornu_test::read_file(seen).empty(); }, 10000));
  EXPECT_EQ(ornu_test::read_file(seen), PLIV_WebHelpAddress("SurfCont->WHelp") + "\n");
}

}  // namespace
