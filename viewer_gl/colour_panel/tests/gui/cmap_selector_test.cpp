// The colour-mapping area on the private server: the area is built once,
// the "Cmp" menu lists every map of the colour database and follows a map
// file loaded through the "New" button's dialog, the shared chooser
// switches both hemispheres, "switch_cmode" sets the mode menu, and the
// widgets carry their help.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "markup/ni_element.h"
#include "surface/colour/colour_database.h"
#include "surface/colour/standard_colour_maps.h"
#include "surface/objects/volume_objects.h"
#include "tests/support/gui/private_display.h"
#include "tests/support/oracle.h"
#include "viewer/colour_bar/colour_map_loading.h"
#include "viewer/colour_bar/controller_command.h"
#include "viewer/colour_bar/tests/hemispheres.h"
#include "viewer/objects/object_accessors.h"
#include "viewer_gl/viewer_gl_startup.h"

// X and Motif after GoogleTest and the viewer records.
#include <Xm/List.h>
#include <Xm/RowColumn.h>
#include <Xm/Xm.h>

#include "viewer_gl/colour_panel/cmap_panel.h"
#include "viewer_gl/controllers/tests/gui/gui_support.h"
#include "viewer_gl/controls/widget_help.h"
#include "viewer_gl/masks/file_dialogs.h"

namespace {

using colour_bar_test::Hemispheres;
using controllers_test::Holder;
using controllers_test::pump;

// Two hemispheres whose current planes are twins, each controller with its
// colour-mapping area built in a shell of its own, its mapping block filled
// for the plane as the colour-plane page fills it.
struct Area {
  Hemispheres h;
  Holder left, right;
  PLIV_OVERLAYS *PL = nullptr, *PR = nullptr;
  Area() {
    static const bool started = [] {
      PLIV_viewer_gl_startup();
      return true;
    }();
    EXPECT_TRUE(started);
    PLIVg_CF->X->ControllerDisplay = widget_kit_test::display();
    static int areas = 0;
    const std::string stem = "area" + std::to_string(++areas);  // datasets of their own
    PL = Hemispheres::plane(h.L, stem, {"a", "b"}, 'l');
    PR = Hemispheres::plane(h.R, stem, {"a", "b"}, 'r');
    EXPECT_NE(PL, nullptr);
    EXPECT_NE(PR, nullptr);
    if (PLIV_ColorDb_Get() == nullptr) PLIV_ColorDb_Set(PLIV_Build_Color_maps());
    cont(h.L)->TLS = left.top;
    cont(h.R)->TLS = right.top;
    testing::internal::CaptureStderr();
    PLIV_CreateCmapWidgets(left.area, h.L);
    PLIV_CreateCmapWidgets(right.area, h.R);
    PLIV_RefreshCmapWidgets(h.L, PL);
    PLIV_RefreshCmapWidgets(h.R, PR);
    testing::internal::GetCapturedStderr();
    pump();
  }
  ~Area() {
    PLIV_CloseCmapChooser();
    for (PLIV_SurfaceObject *SO : {h.L, h.R}) {
      PLIV_CmapPanel *P = PLIV_ContCmapPanel(cont(SO), false);
      if (P != nullptr && P->opts_form != nullptr) XtDestroyWidget(P->opts_form);
      cont(SO)->TLS = nullptr;
    }
    pump();
  }
  static PLIV_X_SurfCont *cont(PLIV_SurfaceObject *SO) { return PLIV_ADO_Cont(SO); }
  static PLIV_CmapPanel *panel(PLIV_SurfaceObject *SO) { return PLIV_ContCmapPanel(cont(SO), false); }
  static Widget shown_map(PLIV_SurfaceObject *SO) {
    Widget hist = nullptr;
    XtVaGetValues(static_cast<Widget>(cont(SO)->SwitchCmapMenu->mw[0]), XmNmenuHistory, &hist, nullptr);
    return hist;
  }
};

// The menu's buttons are the database's maps in order, named by their
// first 9 characters.
void expect_menu_lists_the_database(PLIV_SurfaceObject *SO) {
  const PLIV_ORNU_COLORS *db = PLIV_ColorDb_Get();
  const PLIV_MENU_WIDGET *m = Area::cont(SO)->SwitchCmapMenu;
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->N_mw, db->N_maps + 1);
  EXPECT_STREQ(XtName(static_cast<Widget>(m->mw[0])), "Cmp");
  for (int k = 0; k < db->N_maps; ++k)
    EXPECT_EQ(XtName(static_cast<Widget>(m->mw[k + 1])), std::string(db->CMv[k]->Name).substr(0, 9)) << k;
}

XEvent press(Widget w, unsigned int button, int x) {
  XEvent ev{};
  ev.xbutton.type = ButtonPress;
  ev.xbutton.display = XtDisplay(w);
  ev.xbutton.window = XtWindow(w);
  ev.xbutton.button = button;
  ev.xbutton.x = x;
  ev.xbutton.y = 2;
  return ev;
}

TEST(CmapSelector, MenuFollowsTheDatabaseAndLoadedFiles) {
  ORNU_REQUIRE_DISPLAY();
  Area a;
  ASSERT_NE(Area::cont(a.h.L)->SwitchCmapMenu, nullptr);
  expect_menu_lists_the_database(a.h.L);
  Widget holder = Area::panel(a.h.L)->CmapMenuHolder;

  // "New" opens the map file dialog; the chosen file becomes a map of the
  // database, listed and shown in the loading object's menu and used on its
  // current plane; the other hemisphere keeps its menu and its map.
  ornu_test::TempDir tmp;
  const std::string path = tmp.write("ornu_long_test_map.1D.cmap", "0 0 1\n1 1 1\n1 0 0\n");
  XtCallCallbacks(Area::panel(a.h.L)->CmapLoad_pb, XmNactivateCallback, nullptr);
  pump();
  Widget dialog = PLIV_FileSelectionDialog();
  ASSERT_NE(dialog, nullptr);
  char *title = nullptr;
  XtVaGetValues(XtParent(dialog), XmNtitle, &title, nullptr);
  EXPECT_STREQ(title, "Select Cmap File");
  XmString pattern = nullptr;
  XtVaGetValues(dialog, XmNpattern, &pattern, nullptr);
  char *pat =
      static_cast<char *>(XmStringUnparse(pattern, nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0, XmOUTPUT_ALL));
  EXPECT_STREQ(pat, "*.*.cmap");  // the names the loader takes
  XtFree(pat);
  XmStringFree(pattern);
  const std::string right_map = a.PR->cmapname;
  const int right_items = Area::cont(a.h.R)->SwitchCmapMenu->N_mw;
  const int before = PLIV_ColorDb_Get()->N_maps;
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_FileSelection_Accept(path.c_str()));
  testing::internal::GetCapturedStderr();
  pump();
  const PLIV_ORNU_COLORS *db = PLIV_ColorDb_Get();
  ASSERT_EQ(db->N_maps, before + 1);
  EXPECT_STREQ(db->CMv[before]->Name, "ornu_long_test_map.1D");
  expect_menu_lists_the_database(a.h.L);
  EXPECT_STREQ(XtName(Area::shown_map(a.h.L)), "ornu_long");
  EXPECT_EQ(Area::panel(a.h.L)->CmapMenuHolder, holder);  // rebuilt in the same place
  EXPECT_STREQ(a.PL->cmapname, "ornu_long_test_map.1D");
  EXPECT_EQ(a.PR->cmapname, right_map);
  EXPECT_EQ(Area::cont(a.h.R)->SwitchCmapMenu->N_mw, right_items);

  // the same file again replaces the map: one map of that name
  testing::internal::CaptureStderr();
  PLIV_LoadCmapFile(path.c_str(), a.h.L);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(PLIV_ColorDb_Get()->N_maps, before + 1);
  expect_menu_lists_the_database(a.h.L);

  // a menu item switches both hemispheres to its map
  const int gray = PLIV_Find_ColorMap("gray20", db->CMv, db->N_maps, -2) >= 0
                       ? PLIV_Find_ColorMap("gray20", db->CMv, db->N_maps, -2)
                       : 0;
  Widget item = static_cast<Widget>(Area::cont(a.h.L)->SwitchCmapMenu->mw[gray + 1]);
  XmPushButtonCallbackStruct cbs{};
  cbs.reason = XmCR_ACTIVATE;
  XtCallCallbacks(item, XmNactivateCallback, &cbs);
  pump();
  EXPECT_STREQ(a.PL->cmapname, db->CMv[gray]->Name);
  EXPECT_STREQ(a.PR->cmapname, db->CMv[gray]->Name);
}

TEST(CmapSelector, ChooserOpensOnTheTitleAndSwitchesBothHemispheres) {
  ORNU_REQUIRE_DISPLAY();
  Area a;
  Widget cmp = static_cast<Widget>(Area::cont(a.h.L)->SwitchCmapMenu->mw[0]);
  Widget label = XtNameToWidget(cmp, "OptionLabel");
  ASSERT_NE(label, nullptr);
  Dimension width = 0;
  XtVaGetValues(label, XmNwidth, &width, nullptr);
  // a middle press, or a right press past the title, opens nothing
  for (const auto &[button, x] : {std::pair<unsigned, int>{Button2, 1}, {Button3, width + 1}}) {
    XEvent ev = press(cmp, button, x);
    Boolean go_on = False;
    PLIV_optmenu_EV(cmp, a.h.L, &ev, &go_on);
    EXPECT_TRUE(go_on);
    EXPECT_FALSE(PLIV_CmapChooserShown()) << button << " at " << x;
  }
  XEvent ev = press(cmp, Button3, width);
  Boolean go_on = False;
  PLIV_optmenu_EV(cmp, a.h.L, &ev, &go_on);
  pump();
  PLIV_ScrolledList *SL = PLIV_CmapChooser();
  ASSERT_NE(SL, nullptr);
  EXPECT_TRUE(PLIV_CmapChooserShown());
  const PLIV_ORNU_COLORS *db = PLIV_ColorDb_Get();
  ASSERT_EQ(SL->Entries->N_Entries, db->N_maps);
  int items = 0;
  XtVaGetValues(static_cast<Widget>(SL->ListWidget), XmNitemCount, &items, nullptr);
  EXPECT_EQ(items, db->N_maps);

  // choosing a row: both hemispheres' twin planes take the map, the menu
  // shows it and the chooser stays up (a single selection)
  const int row = db->N_maps - 1;  // the last map, shown at the top
  XmListSelectPos(static_cast<Widget>(SL->ListWidget), 1, True);
  pump();
  EXPECT_STREQ(a.PL->cmapname, db->CMv[row]->Name);
  EXPECT_STREQ(a.PR->cmapname, db->CMv[row]->Name);
  EXPECT_EQ(std::string(XtName(Area::shown_map(a.h.L))), std::string(db->CMv[row]->Name).substr(0, 9));
  EXPECT_TRUE(PLIV_CmapChooserShown());
  // a row outside the list switches nothing, and closes when asked
  EXPECT_TRUE(PLIV_SelectSwitchCmap(a.h.L, SL, -1, true));
  EXPECT_STREQ(a.PL->cmapname, db->CMv[row]->Name);
  EXPECT_FALSE(PLIV_CmapChooserShown());
  // the list's own close action (the window manager's close) withdraws it
  ASSERT_TRUE(PLIV_CmapSelectList(a.h.L, 0, 1));
  pump();
  EXPECT_TRUE(PLIV_CmapChooserShown());
  ASSERT_NE(SL->OnClose, nullptr);
  SL->OnClose(nullptr, SL->OnCloseData, nullptr);
  EXPECT_FALSE(PLIV_CmapChooserShown());

  // a map file loaded while the chooser is up: without an object the
  // chooser closes; with one it comes back with a row for the new map
  ornu_test::TempDir tmp;
  const struct {
    const char *file;
    bool with_object;
  } loads[] = {{"chooser_a.1D.cmap", false}, {"chooser_b.1D.cmap", true}};
  for (const auto &l : loads) {
    SCOPED_TRACE(l.file);
    ASSERT_TRUE(PLIV_CmapSelectList(a.h.L, 0, 1));
    pump();
    ASSERT_TRUE(PLIV_CmapChooserShown());
    testing::internal::CaptureStderr();
    PLIV_LoadCmapFile(tmp.write(l.file, "1 0 0\n0 1 0\n").c_str(), l.with_object ? a.h.L : nullptr);
    testing::internal::GetCapturedStderr();
    pump();
    EXPECT_EQ(PLIV_CmapChooserShown(), l.with_object);
  }
  db = PLIV_ColorDb_Get();
  EXPECT_EQ(SL->Entries->N_Entries, db->N_maps);
  EXPECT_STREQ(SL->Entries->Entries[db->N_maps - 1], "chooser_b.1D");  // the list names it as loaded
  XtVaGetValues(static_cast<Widget>(SL->ListWidget), XmNitemCount, &items, nullptr);
  EXPECT_EQ(items, db->N_maps);
}

TEST(CmapSelector, SwitchCmodeSetsTheModeMenu) {
  ORNU_REQUIRE_DISPLAY();
  Area a;
  const PLIV_MENU_WIDGET *m = Area::panel(a.h.L)->CmapModeMenu;
  ASSERT_NE(m, nullptr);
  const struct {
    const char *value;
    int button;  // shown afterwards (1 Dir, 2 NN, 3 Int)
    int mode;
    bool refused;
  } cases[] = {
      {"nn", 2, 2, false}, {"Dir", 1, 1, false}, {"Col", 1, 1, true}, {"cubic", 1, 1, true}, {"INT", 3, 3, false}};
  for (const auto &k : cases) {
    SCOPED_TRACE(k.value);
    NI_group *ngr = NI_new_group_element();
    NI_set_attribute(ngr, "switch_cmode", k.value);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(PLIV_ApplyControllerOptions(ngr, a.h.L, nullptr));
    const std::string err = testing::internal::GetCapturedStderr();
    NI_free_element(ngr);
    Widget hist = nullptr;
    XtVaGetValues(static_cast<Widget>(m->mw[0]), XmNmenuHistory, &hist, nullptr);
    EXPECT_EQ(hist, static_cast<Widget>(m->mw[k.button]));
    EXPECT_EQ(a.PL->OptScl->interpmode, k.mode);
    EXPECT_EQ(err.find("Failed in PLIV_SetCmodeMenuChoice") != std::string::npos, k.refused) << err;
  }
}

TEST(CmapSelector, AreaIsBuiltOnceWithItsHelp) {
  ORNU_REQUIRE_DISPLAY();
  Area a;
  PLIV_CmapPanel *P = Area::panel(a.h.L);
  PLIV_X_SurfCont *c = Area::cont(a.h.L);
  ASSERT_NE(P->opts_rc, nullptr);
  // threshold column, colour-bar column, mapping block, in that order
  WidgetList kids = nullptr;
  Cardinal n = 0;
  XtVaGetValues(P->opts_rc, XmNchildren, &kids, XmNnumChildren, &n, nullptr);
  ASSERT_EQ(n, 3u);
  for (Cardinal i = 0; i < n; ++i) {
    EXPECT_STREQ(XtName(kids[i]), "rowcolumn");
    EXPECT_TRUE(XtIsSubclass(kids[i], xmRowColumnWidgetClass));
    EXPECT_TRUE(XtIsManaged(kids[i]));
  }
  // The debugging list names them, through the children walker.
  testing::internal::CaptureStderr();
  PLIV_PrintWidgetChildren(P->opts_rc);
  const std::string listed = testing::internal::GetCapturedStderr();
  EXPECT_NE(listed.find("0.2: rowcolumn"), std::string::npos) << listed;
  EXPECT_NE(listed.find("has (3) children"), std::string::npos) << listed;
  ASSERT_NE(c->CmapArea, nullptr);
  EXPECT_STREQ(XtName(static_cast<Widget>(c->CmapArea)), "glxarea");
  EXPECT_EQ(XtParent(XtParent(static_cast<Widget>(c->CmapArea))), P->cbar_rc);
  EXPECT_STREQ(XtName(static_cast<Widget>(c->AlphaOpacityFalloffToggle)), "A");
  EXPECT_STREQ(XtName(static_cast<Widget>(c->BoxOutlineThreshToggle)), "B");
  EXPECT_TRUE(XtIsSensitive(static_cast<Widget>(c->AlphaOpacityFalloffToggle)));
  EXPECT_STREQ(XtName(P->ThrStatLabel), "font8");
  EXPECT_EQ(XtParent(P->CmapMenuHolder), P->cmap_rc);

  Widget form = P->opts_form;
  testing::internal::CaptureStderr();
  PLIV_CreateCmapWidgets(a.left.area, a.h.L);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Non null opts_rc\nThis should not be."), std::string::npos) << err;
  EXPECT_EQ(P->opts_form, form);
  testing::internal::CaptureStderr();
  PLIV_CreateCmapWidgets(a.left.area, nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("NULL input"), std::string::npos);

  const struct {
    const char *name, *hint;
  } entries[] = {
      {"SurfCont->AlphaOpacityFalloff_tb", "Alpha: use transparent threshold"},
      {"SurfCont->BoxOutlineThresh_tb", "'Boxes: outline threshold regions"},
      {"SurfCont->Dset_Mapping->Cmap->scale", "Set the threshold for 'T' values"},
      {"SurfCont->Dset_Mapping->Cmap->pval", "Nominal p-value per node; FDR q-value"},
      {"SurfCont->Dset_Mapping->Cmap->bar", "Colorbar for 'I' values"},
      {"SurfCont->Dset_Mapping->Cmp", "Switch between available color maps. (BHelp for more)"},
      {"SurfCont->Dset_Mapping->Cmp->New", "Load new colormap"},
      {"SurfCont->Dset_Mapping->T", "Select Threshold (T) column, aka sub-brick. (BHelp for more)"},
      {"SurfCont->Dset_Mapping->I->v", "View (ON)/Hide Dset node colors"},
      {"SurfCont->Dset_Mapping->sym_I", "Intensity range symmetry about 0 "},
      {"SurfCont->Dset_Mapping->Col", "Switch between color mapping modes."},
  };
  for (const auto &e : entries) {
    int kind = 0;
    const char *hint = nullptr, *help = nullptr;
    ASSERT_TRUE(PLIV_Widget_Help_Entry(e.name, &kind, &hint, &help)) << e.name;
    EXPECT_STREQ(hint, e.hint) << e.name;
    EXPECT_NE(help, nullptr) << e.name;
  }
  // names per kind: graph links map "GDset_Mapping", volumes "VolCont"
  int graph = 24;
  EXPECT_EQ(PLIV_MappingHelpName(&graph, "Cmap->bar"), "GraphCont->GDset_Mapping->Cmap->bar");
  // the colour-map menu of any other kind has the catch-all name
  int volume = 15, tract = 23;
  EXPECT_EQ(PLIV_MappingHelpName(&graph, "Cmp"), "GraphCont->GDset_Mapping->Cmp");
  EXPECT_EQ(PLIV_MappingHelpName(&volume, "Cmp"), "VolCont->Dset_Mapping->Cmp");
  EXPECT_EQ(PLIV_MappingHelpName(&tract, "Cmp"), "WhatIsThisFor->Cmp");

  // a volume's area: its A and B toggles are insensitive
  PLIV_VolumeObject *VO = PLIV_CreateVolumeObject("area_vol");
  PLIV_X_SurfCont *vc = PLIV_ADO_Cont(VO);
  ASSERT_NE(vc, nullptr);
  Holder vol;
  vc->TLS = vol.top;
  testing::internal::CaptureStderr();
  PLIV_CreateCmapWidgets(vol.area, VO);
  testing::internal::GetCapturedStderr();
  pump();
  ASSERT_NE(vc->AlphaOpacityFalloffToggle, nullptr);
  EXPECT_FALSE(XtIsSensitive(static_cast<Widget>(vc->AlphaOpacityFalloffToggle)));
  EXPECT_FALSE(XtIsSensitive(static_cast<Widget>(vc->BoxOutlineThreshToggle)));
  const char *hint = nullptr;
  EXPECT_TRUE(PLIV_Widget_Help_Entry("VolCont->Dset_Mapping->Cmap->scale", nullptr, &hint, nullptr));
  EXPECT_STREQ(hint, "Set the threshold for 'T' values");
  XtDestroyWidget(PLIV_ContCmapPanel(vc, false)->opts_form);
  pump();
  vc->TLS = nullptr;
  PLIV_FreeVolumeObject(VO);
}

TEST(CmapSelector, MenuVectorsAndTheirRelease) {
  PLIV_COLOR_MAP a{}, b{};
  a.Name = const_cast<char *>("first");
  b.Name = const_cast<char *>("second");
  PLIV_COLOR_MAP *maps[] = {&a, &b};
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_FormSwitchCmapMenuVector(nullptr, 2), nullptr);
  EXPECT_EQ(PLIV_FormSwitchCmapMenuVector(maps, 0), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("NULL CMv"), std::string::npos);
  EXPECT_NE(err.find("N_maps <=0"), std::string::npos);
  PLIV_MENU_ITEM *v = PLIV_FormSwitchCmapMenuVector(maps, 2);
  ASSERT_NE(v, nullptr);
  EXPECT_STREQ(v[0].label, "first");
  EXPECT_STREQ(v[1].label, "second");
  EXPECT_NE(v[0].label, a.Name);  // a copy
  EXPECT_EQ(v[1].callback_data, 1);
  EXPECT_EQ(v[2].label, nullptr);
  EXPECT_EQ(PLIV_FreeMenuVector(v, 2), nullptr);
  EXPECT_EQ(PLIV_FreeMenuVector(nullptr, 3), nullptr);
}

}  // namespace
