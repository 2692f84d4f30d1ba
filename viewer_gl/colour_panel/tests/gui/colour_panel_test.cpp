// The colour-mapping panel on the private server: the threshold scale's
// positions and decimals, thresholds typed as p-values against scipy, the
// range tables against numpy, building once and "Nothing to do", clipping
// ranges and cluster options, column lists and menus, and column selectors
// that become arrow fields for many columns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "markup/ni_element.h"
#include "surface/colour/overlay_value_vectors.h"
#include "surface/objects/surface_object.h"
#include "tests/support/gui/private_display.h"
#include "tests/support/oracle.h"
#include "viewer/graphs/tests/graph_fixture.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/setup/viewer_registration.h"
#include "viewer/surface_viewer.h"
#include "viewer/wiring/tests/viewer_records.h"
#include "viewer_gl/controllers/list_window.h"

// X and Motif after GoogleTest and the viewer records.
#include <Xm/Label.h>
#include <Xm/RowColumn.h>
#include <Xm/List.h>
#include <Xm/Scale.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>
#include <Xm/Xm.h>

#include "viewer_gl/colour_panel/cmap_panel.h"
#include "viewer_gl/colour_panel/tests/gui/colour_panel_fixture.h"
#include "viewer_gl/controllers/tests/gui/gui_support.h"

using namespace colour_panel_test;

namespace {

TEST(ColourPanel, ThresholdScaleFollowsTheColumnRange) {
  ORNU_REQUIRE_DISPLAY();
  Panel p;
  PLIV_set_cmap_options(p.SO, 1, 0);  // the column block, with the T toggle the scale reads
  pump();
  Widget s = p.P()->ThrScale;
  ASSERT_NE(s, nullptr);
  const struct {
    double lo, hi;
    int mode;
    double T;
    int mn, mx, mult, dec, value;
    const char *cell;
  } cases[] = {
      {5, 5, 1, 5.25, 500, 600, 10, 2, 525, " 5.25"}, {0, 100, 1, 1, 0, 100000, 10000, 3, 1000, "    1"},
      {0, 1000, 1, 2.5, 0, 1000, 100, 0, 3, "    3"}, {-7, 3, 2, 1, 0, 700, 70, 2, 100, "    1"},
      {0, 10, 1, 50, 0, 1000, 100, 2, 1000, "   10"},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(std::to_string(k.lo) + " .. " + std::to_string(k.hi));
    p.plane->OptScl->ThrMode = k.mode;
    p.plane->OptScl->ThreshRange[0] = k.T;
    double range[2] = {k.lo, k.hi};
    PLIV_SetScaleRange(p.SO, range);
    int mn = -1, mx = -1, mult = -1, value = -1;
    short dec = -1;
    XtPointer ud = nullptr;
    XtVaGetValues(s, XmNminimum, &mn, XmNmaximum, &mx, XmNscaleMultiple, &mult, XmNdecimalPoints, &dec, XmNuserData,
                  &ud, XmNvalue, &value, nullptr);
    EXPECT_EQ(mn, k.mn);
    EXPECT_EQ(mx, k.mx);
    EXPECT_EQ(mult, k.mult);
    EXPECT_EQ(dec, k.dec);
    EXPECT_EQ(static_cast<int>(reinterpret_cast<intptr_t>(ud)), k.dec);
    EXPECT_EQ(value, k.value);
    EXPECT_EQ(text_of(p.table("SetThrScaleTable")->Cells[0]), k.cell);
  }
  EXPECT_DOUBLE_EQ(p.plane->OptScl->ThreshRange[0], 10.0);  // the clamped threshold was written back

  // moving the scale: dragging changes the texts only, letting go sets the threshold
  Widget cell = p.table("SetThrScaleTable")->Cells[0];
  XmScaleCallbackStruct cbs{};
  cbs.reason = XmCR_DRAG;
  cbs.value = 300;
  XtCallCallbacks(s, XmNdragCallback, &cbs);
  EXPECT_EQ(text_of(cell), "    3");
  EXPECT_DOUBLE_EQ(p.plane->OptScl->ThreshRange[0], 10.0);
  cbs.reason = XmCR_VALUE_CHANGED;
  cbs.value = 250;
  XtCallCallbacks(s, XmNvalueChangedCallback, &cbs);
  EXPECT_EQ(text_of(cell), "  2.5");
  EXPECT_DOUBLE_EQ(p.plane->OptScl->ThreshRange[0], 2.5);
}

// The brightness column is unset (-1): its selector asks for slot 0, which
// the menu routine refuses with its report, on building and on relabelling,
// and the selector keeps the item it shows.
TEST(ColourPanel, AnUnsetColumnsSelectorIsRefusedSlotZero) {
  ORNU_REQUIRE_DISPLAY();
  Panel p;
  ASSERT_EQ(p.plane->OptScl->bind, -1);
  auto shown = [&] {
    Widget h = nullptr;
    XtVaGetValues(static_cast<Widget>(p.P()->SwitchMenu[2]->mw[0]), XmNmenuHistory, &h, nullptr);
    return h;
  };
  for (int round = 0; round < 2; ++round) {  // built, then relabelled in place
    SCOPED_TRACE(round);
    testing::internal::CaptureStderr();
    PLIV_set_cmap_options(p.SO, 1, 0);
    pump();
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_NE(p.P(), nullptr);
    ASSERT_NE(p.P()->SwitchMenu[2], nullptr);
    EXPECT_NE(err.find("i must be >=1"), std::string::npos) << err;
    EXPECT_EQ(shown(), static_cast<Widget>(p.P()->SwitchMenu[2]->mw[1]));
  }
}

// A new threshold changes what is masked: the pick buffer of a viewer that
// shows the surface is released, and drawn anew at the next pick.  A
// threshold only stored (no recolouring asked for) keeps it.
TEST(ColourPanel, NewThresholdReleasesThePickBuffer) {
  ORNU_REQUIRE_DISPLAY();
  Panel p;
  PLIV_set_cmap_options(p.SO, 1, 0);
  pump();
  wiring_test::ViewerRecords viewers(1);
  PLIV_SurfaceViewer *sv = &viewers[0];
  ASSERT_NE(sv->X, nullptr);
  sv->X->TOPLEVEL = p.holder.top;
  sv->Open = 1;
  // The surface is in the process's object vector and registered with the viewer.
  ASSERT_TRUE(PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, p.SO, SO_type, PLIV_LOCAL));
  const int id = PLIV_whichDO(p.SO->idcode_str, PLIVg_DOv, PLIVg_N_DOv);
  ASSERT_GE(id, 0);
  testing::internal::CaptureStderr();
  const bool registered = PLIV_RegisterDO(id, sv);
  const std::string said = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(registered) << said;
  double range[2] = {0, 10};
  PLIV_SetScaleRange(p.SO, range);
  sv->PickRenderBuffer = static_cast<unsigned char *>(std::calloc(16, 1));
  float thr = 4;
  EXPECT_FALSE(PLIV_SetScaleThr_one(p.SO, nullptr, &thr, 1, 0)) << "set, but nothing redrawn";
  EXPECT_NE(sv->PickRenderBuffer, nullptr);
  XmScaleCallbackStruct cbs{};
  cbs.reason = XmCR_VALUE_CHANGED;
  cbs.value = 250;
  XtCallCallbacks(p.P()->ThrScale, XmNvalueChangedCallback, &cbs);
  EXPECT_DOUBLE_EQ(p.plane->OptScl->ThreshRange[0], 2.5);
  EXPECT_EQ(sv->PickRenderBuffer, nullptr);
  PLIV_UnRegisterDO(id, sv);
  PLIV_RemoveDO(PLIVg_DOv, &PLIVg_N_DOv, p.SO, 0);
}

TEST(ColourPanel, ThresholdTypedAsPvalueGivesTheStatistic) {
  ORNU_REQUIRE_DISPLAY();
  Panel p;
  double range[2] = {-10, 10};
  PLIV_SetScaleRange(p.SO, range);
  const auto r = ornu_test::run_python("from scipy import stats\nprint(stats.t.isf(0.01 / 2, 12))\n");
  ASSERT_TRUE(r.ok()) << r.err;
  const double want = ornu_test::parse_numbers(r.out).at(0);
  Widget cell = p.table("SetThrScaleTable")->Cells[0];
  type_into(cell, "0.01p");
  pump();
  EXPECT_NEAR(p.plane->OptScl->ThreshRange[0], want, 1e-4 * want);
  EXPECT_NEAR(std::atof(text_of(cell).c_str()), want, 1e-3 * want);
  EXPECT_EQ(label_text(p.P()->ThrStatLabel).substr(0, 7), "p=.0100");
  int value = 0;
  XtVaGetValues(p.P()->ThrScale, XmNvalue, &value, nullptr);
  EXPECT_EQ(value, static_cast<int>(want * 100 + 0.5));

  // a percentile of the threshold column: 100% is its largest value (zeros left out)
  ornu_test::TempDir tmp;
  const auto m = ornu_test::run_python(
      "import sys, numpy as np\nx = np.loadtxt(sys.argv[1])[:, 1]; x = x[x != 0]\nprint(x.max())\n", {p.write(tmp)});
  ASSERT_TRUE(m.ok()) << m.err;
  type_into(cell, "100%");
  pump();
  EXPECT_NEAR(p.plane->OptScl->ThreshRange[0], ornu_test::parse_numbers(m.out).at(0), 1e-5);
  type_into(cell, "0.01p");
  pump();

  // a p-value typed for a column without statistic makes the threshold 0,
  // without a pop-up; so does a p-value of 2 on a statistic column
  p.plane->OptScl->tind = 0;
  testing::internal::CaptureStderr();
  type_into(cell, "0.02p");
  pump();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(p.plane->OptScl->ThreshRange[0], 0.0);
  EXPECT_EQ(label_text(p.P()->ThrStatLabel).substr(0, 5), "p=N/A");
  p.plane->OptScl->tind = 1;
  type_into(cell, "0.01p");
  pump();
  type_into(cell, "2p");
  pump();
  EXPECT_EQ(p.plane->OptScl->ThreshRange[0], 0.0);

  // a p-value the column's statistic cannot invert (an F without numerator
  // freedom) is no threshold: the plane's threshold stays
  type_into(cell, "0.01p");
  pump();
  PLIV_AddColAtt_CompString(PLIV_FindDsetAttributeElement(p.D, "COLMS_STATSYM"), 1, "Ftest(0,20)", ";", false);
  type_into(cell, "0.05p");
  pump();
  EXPECT_NEAR(p.plane->OptScl->ThreshRange[0], want, 1e-4 * want);
  EXPECT_FALSE(std::isnan(std::atof(text_of(cell).c_str())));
}

TEST(ColourPanel, BuiltOnceWithRangeTablesMatchingNumpy) {
  ORNU_REQUIRE_DISPLAY();
  Panel p;
  unsetenv("PLIV_ArrowFieldSelectorTrigger");
  PLIV_set_cmap_options(p.SO, 0, 0);
  pump();
  PLIV_CmapPanel *P = p.P();
  ASSERT_NE(P->mapping_rc, nullptr);
  ASSERT_NE(P->range_rc, nullptr);
  Widget first_menu = static_cast<Widget>(P->SwitchMenu[0]->mw[0]);
  EXPECT_EQ(P->SwitchMenu[0]->N_mw, 4);  // three columns and the menu
  EXPECT_EQ(PLIV_CmapPanel_SelectorColumn(p.c, 0), 0);
  EXPECT_EQ(PLIV_CmapPanel_SelectorColumn(p.c, 1), 1);
  testing::internal::CaptureStderr();
  PLIV_set_cmap_options(p.SO, 0, 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Nothing to do"), std::string::npos) << err;
  EXPECT_EQ(static_cast<Widget>(P->SwitchMenu[0]->mw[0]), first_menu);

  ornu_test::TempDir tmp;
  const auto r = ornu_test::run_python(
      "import sys, numpy as np\n"
      "a = np.loadtxt(sys.argv[1])\n"
      "for c in (0, 1, -1):\n"
      "    x = a[:, c]; print(x.min(), np.argmin(x), x.max(), np.argmax(x))\n",
      {p.write(tmp)});
  ASSERT_TRUE(r.ok()) << r.err;
  const std::vector<double> want = ornu_test::parse_numbers(r.out);
  ASSERT_EQ(want.size(), 12u);
  PLIV_TABLE_FIELD *RT = p.table("RangeTable");
  auto cell = [&](int row, int col) { return text_of(RT->Cells[col * 4 + row]); };
  for (int row = 1; row <= 2; ++row) {
    const double *w = &want[static_cast<size_t>(4 * (row - 1))];
    EXPECT_NEAR(std::atof(cell(row, 1).c_str()), w[0], 1e-3);
    EXPECT_EQ(cell(row, 2), std::to_string(static_cast<int>(w[1])));
    EXPECT_NEAR(std::atof(cell(row, 3).c_str()), w[2], 1e-3);
    EXPECT_EQ(cell(row, 4), std::to_string(static_cast<int>(w[3])));
  }
  // no brightness column: the row shows the dataset's last column
  EXPECT_NEAR(std::atof(cell(3, 1).c_str()), want[8], 1e-3);
  EXPECT_NEAR(std::atof(cell(3, 3).c_str()), want[10], 1e-3);
  // the automatic intensity range is the intensity column's range
  PLIV_TABLE_FIELD *SRT = p.table("SetRangeTable");
  EXPECT_NEAR(p.plane->OptScl->IntRange[0], want[0], 1e-5);
  EXPECT_NEAR(p.plane->OptScl->IntRange[1], want[2], 1e-5);
  EXPECT_NEAR(std::atof(text_of(SRT->Cells[1 * 5 + 1]).c_str()), want[0], 1e-3);
  EXPECT_NEAR(std::atof(text_of(SRT->Cells[2 * 5 + 1]).c_str()), want[2], 1e-3);
  // a symmetric range follows the larger magnitude
  p.plane->SymIrange = 1;
  EXPECT_EQ(PLIV_InitRangeTable(p.SO, 0), 1);
  EXPECT_NEAR(p.plane->OptScl->IntRange[1], -p.plane->OptScl->IntRange[0], 1e-9);
  EXPECT_NEAR(std::atof(text_of(SRT->Cells[2 * 5 + 1]).c_str()), std::max(-want[0], want[2]), 1e-3);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_InitRangeTable(p.SO, 3), 0);  // refused request
  EXPECT_NE(testing::internal::GetCapturedStderr().find("what = 3"), std::string::npos);
}

TEST(ColourPanel, RangeBlockStacksTableModesMapsAndTogglesAndVariantsCheckTheirKind) {
  ORNU_REQUIRE_DISPLAY();
  Panel p;
  PLIV_set_cmap_options(p.SO, 1, 0);
  pump();
  PLIV_CmapPanel *P = p.P();
  ASSERT_NE(P->range_rc, nullptr);
  WidgetList kids = nullptr;
  Cardinal n = 0;
  XtVaGetValues(P->range_rc, XmNchildren, &kids, XmNnumChildren, &n, nullptr);
  auto index_of = [&](Widget w) {
    for (Cardinal k = 0; k < n; ++k)
      if (kids[k] == w) return static_cast<int>(k);
    return -1;
  };
  Widget mode_row = XtParent(static_cast<Widget>(P->CmapModeMenu->mw[0]));
  const int modes = index_of(mode_row), maps = index_of(P->cmap_rc), toggles = index_of(XtParent(P->AbsThresh_tb));
  ASSERT_GE(modes, 0);
  EXPECT_LT(modes, maps);  // "Col" and "Bias" above "Cmp" and "New"
  EXPECT_LT(maps, toggles);  // "|T|", "sym I", "shw 0" at the bottom
  EXPECT_EQ(XtParent(static_cast<Widget>(P->CoordBiasMenu->mw[0])), mode_row);
  Dimension height = 0;
  XtVaGetValues(P->switch_rc, XmNheight, &height, nullptr);
  EXPECT_EQ(height, 105);
  // Each variant serves its own kind only.
  int volume = 15, surface = 1;
  testing::internal::CaptureStderr();
  PLIV_set_cmap_options_SO(&volume, 1, 1);
  PLIV_set_cmap_options_VO(&surface, 1, 1);
  PLIV_set_cmap_options_CO(&surface);
  const std::string err = testing::internal::GetCapturedStderr();
  size_t count = 0;
  for (size_t at = err.find("Should not be here"); at != std::string::npos; at = err.find("Should not be here", at + 1))
    ++count;
  EXPECT_EQ(count, 3u) << err;
}

TEST(ColourPanel, ManyColumnsGetAnArrowField) {
  ORNU_REQUIRE_DISPLAY();
  setenv("PLIV_ArrowFieldSelectorTrigger", "4", 1);
  {
    Panel few(3);
    PLIV_set_cmap_options(few.SO, 1, 0);
    EXPECT_EQ(few.P()->SwitchField[0], nullptr);
  }
  Panel p(4);
  p.plane->OptScl->find = 2;
  PLIV_set_cmap_options(p.SO, 1, 0);
  pump();
  PLIV_CmapPanel *P = p.P();
  ASSERT_NE(P->SwitchField[0], nullptr);
  EXPECT_EQ(static_cast<Widget>(P->SwitchMenu[0]->mw[0]), static_cast<Widget>(P->SwitchField[0]->rc));
  EXPECT_EQ(PLIV_CmapPanel_SelectorColumn(p.c, 0), 2);
  EXPECT_EQ(text_of(static_cast<Widget>(P->SwitchField[0]->textfield)).substr(0, 1), "2");
  unsetenv("PLIV_ArrowFieldSelectorTrigger");
}

TEST(ColourPanel, TypedClippingRangesAndClusterOptions) {
  ORNU_REQUIRE_DISPLAY();
  Panel p;
  PLIV_set_cmap_options(p.SO, 1, 0);
  pump();
  PLIV_TABLE_FIELD *SRT = p.table("SetRangeTable");
  ASSERT_NE(SRT->Cells, nullptr);
  auto cell = [&](int row, int col) { return SRT->Cells[col * 5 + row]; };
  ornu_test::TempDir tmp;
  const auto r = ornu_test::run_python(
      "import sys, numpy as np\n"
      "x = np.loadtxt(sys.argv[1])[:, 0]; x = x[x != 0]\n"
      "print(x.min(), x.max())\n",
      {p.write(tmp)});
  ASSERT_TRUE(r.ok()) << r.err;
  const std::vector<double> mm = ornu_test::parse_numbers(r.out);
  ASSERT_EQ(mm.size(), 2u);
  const struct {
    int row, col;
    const char *typed;
    double want0, want1;  // IntRange afterwards
    const char *message;
  } cases[] = {
      {1, 1, "1", 1, mm[1], nullptr},
      {1, 1, "100", 1, mm[1], "Lower bound > Upper bound!"},  // refused, the value in force shown again
      {1, 2, "0.5", 1, mm[1], "Upper bound < Lower bound!"},
      {1, 2, "150%", 1, mm[1], nullptr},      // percentages are capped at 100
      {1, 1, "-20%", mm[0], mm[1], nullptr},  // and at 0
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.typed);
    testing::internal::CaptureStderr();
    type_into(cell(k.row, k.col), k.typed);
    pump();
    const std::string err = testing::internal::GetCapturedStderr();
    if (k.message) {
      EXPECT_NE(err.find(k.message), std::string::npos) << err;
    }
    EXPECT_NEAR(p.plane->OptScl->IntRange[0], k.want0, 1e-4);
    EXPECT_NEAR(p.plane->OptScl->IntRange[1], k.want1, 1e-4);
    EXPECT_NEAR(std::atof(text_of(cell(1, 1)).c_str()), k.want0, 1e-3);
  }
  // A percentage typed into another row takes its value from the intensity column too.
  p.plane->OptScl->BrightRange[1] = 1e6;
  type_into(cell(2, 1), "50%");
  pump();
  const float median = PLIV_OverlayPercentile(p.plane, 'V', 50);
  EXPECT_GT(median, mm[0]);
  EXPECT_NEAR(p.plane->OptScl->BrightRange[0], median, 1e-4);
  EXPECT_NEAR(std::atof(text_of(cell(2, 1)).c_str()), median, 1e-3);
  EXPECT_EQ(SRT->ValueUnits, PLIV_NO_UNITS);
  PLIV_TABLE_FIELD *CT = p.table("SetClustTable");
  ASSERT_NE(CT->Cells, nullptr);
  p.plane->OptScl->Clusterize = 1;
  p.plane->OptScl->RecomputeClust = 0;
  p.plane->ShowMode = 4;  // not shown: no recolouring consumes the request
  type_into(CT->Cells[1 * 2 + 1], "3");
  pump();
  ASSERT_NE(p.plane->OptScl->ClustOpt, nullptr);
  EXPECT_EQ(p.plane->OptScl->ClustOpt->MinDistance, 3.0f);
  EXPECT_EQ(p.plane->OptScl->RecomputeClust, 1);
}

TEST(ColourPanel, ColumnListsListEveryColumnAndSwitchOnChoice) {
  ORNU_REQUIRE_DISPLAY();
  setenv("PLIV_ArrowFieldSelectorTrigger", "200", 1);
  Panel p(250);  // an arrow-field selector, and its list
  PLIV_set_cmap_options(p.SO, 1, 0);
  pump();
  ASSERT_NE(p.P()->SwitchField[0], nullptr);
  ASSERT_TRUE(PLIV_DsetColSelectList(p.SO, 0, 0, 1));
  pump();
  auto *SL = static_cast<PLIV_ScrolledList *>(p.P()->SwitchMenu[0]->lw);
  ASSERT_NE(SL, nullptr);
  Widget list = static_cast<Widget>(SL->ListWidget);
  int count = 0;
  XmStringTable items = nullptr;
  XtVaGetValues(list, XmNitemCount, &count, XmNitems, &items, nullptr);
  ASSERT_EQ(count, 250);
  auto item_text = [&](int k) {
    char *t = static_cast<char *>(
        XmStringUnparse(items[k], nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0, XmOUTPUT_ALL));
    std::string out = t ? t : "";
    XtFree(t);
    return out;
  };
  EXPECT_EQ(item_text(0), "0: c0");  // the columns in ascending order
  EXPECT_EQ(item_text(249), "249: c249");
  XmListSelectPos(list, 18, True);  // the row of column 17
  pump();
  EXPECT_EQ(p.plane->OptScl->find, 17);
  EXPECT_EQ(PLIV_CmapPanel_SelectorColumn(p.c, 0), 17);
  EXPECT_EQ(SL->LastPosition, 18);
  // Shown again, the list selects the row chosen last.
  PLIV_HideScrolledList(SL);
  ASSERT_TRUE(PLIV_DsetColSelectList(p.SO, 0, 0, 1));
  int *selected = nullptr, n_selected = 0;
  ASSERT_TRUE(XmListGetSelectedPos(list, &selected, &n_selected));
  ASSERT_EQ(n_selected, 1);
  EXPECT_EQ(selected[0], 18);
  XtFree(reinterpret_cast<char *>(selected));
  EXPECT_FALSE(PLIV_DsetColSelectList(p.SO, 3, 0, 0));
  unsetenv("PLIV_ArrowFieldSelectorTrigger");
}

TEST(ColourPanel, RightPressOpensTheListAndModeNamesPickItems) {
  ORNU_REQUIRE_DISPLAY();
  Panel p;
  PLIV_set_cmap_options(p.SO, 1, 0);
  pump();
  Widget menu = static_cast<Widget>(p.P()->SwitchMenu[1]->mw[0]);
  ASSERT_TRUE(XtIsRealized(menu));
  XEvent ev{};
  ev.xbutton.type = ButtonPress;
  ev.xbutton.display = XtDisplay(menu);
  ev.xbutton.window = XtWindow(menu);
  ev.xbutton.button = Button3;
  ev.xbutton.x = 1;  // on the title
  PLIV_optmenu_EV(menu, p.SO, &ev, nullptr);
  pump();
  auto *SL = static_cast<PLIV_ScrolledList *>(p.P()->SwitchMenu[1]->lw);
  ASSERT_NE(SL, nullptr);
  EXPECT_EQ(SL->Hidden, 0);
  EXPECT_EQ(SL->Entries->N_Entries, 3);

  p.plane->OptScl->interpmode = 3;
  const struct {
    const char *name;
    bool ok;
    int mode;
  } cases[] = {{"NN", true, 2},   {"nn", true, 2},     {"dir", true, 1},
               {"Col", false, 1}, {"Bogus", false, 1}, {nullptr, false, 1}};
  for (const auto &k : cases) {
    SCOPED_TRACE(k.name ? k.name : "null");
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_SetCmodeMenuChoice(p.SO, k.name), k.ok);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(p.plane->OptScl->interpmode, k.mode);
  }
  Widget hist = nullptr;
  XtVaGetValues(static_cast<Widget>(p.P()->CmapModeMenu->mw[0]), XmNmenuHistory, &hist, nullptr);
  EXPECT_STREQ(XtName(hist), "Dir");
}

XEvent press(Widget w, unsigned int button) {
  XEvent ev{};
  ev.xbutton.type = ButtonPress;
  ev.xbutton.display = XtDisplay(w);
  ev.xbutton.window = XtWindow(w);
  ev.xbutton.button = button;
  return ev;
}

TEST(ColourPanel, PressesOnRangeTitlesAndNodeCells) {
  ORNU_REQUIRE_DISPLAY();
  Panel p;
  PLIV_set_cmap_options(p.SO, 1, 0);
  pump();
  PLIV_TABLE_FIELD *RT = p.table("RangeTable"), *SRT = p.table("SetRangeTable");
  // a press on the node of the intensity maximum: with no viewer showing the object nothing moves
  const int node = std::atoi(text_of(RT->Cells[4 * 4 + 1]).c_str());
  ASSERT_GT(node, 0);
  const int unmoved = PLIV_ADO_SelectedDatum(p.SO, nullptr, nullptr);
  ASSERT_NE(unmoved, node);
  XEvent ev = press(RT->Cells[4 * 4 + 1], Button3);
  PLIV_RangeTableCell_EV(RT->Cells[4 * 4 + 1], p.SO, &ev, nullptr);
  EXPECT_EQ(PLIV_ADO_SelectedDatum(p.SO, nullptr, nullptr), unmoved);
  {
    // a viewer showing it jumps there
    wiring_test::ViewerRecords viewers(1);
    PLIV_SurfaceViewer *sv = &viewers[0];
    sv->X->TOPLEVEL = p.holder.top;
    sv->Open = 1;
    std::free(p.SO->Group);
    p.SO->Group = strdup("grp");
    std::free(sv->CurGroupName);
    sv->CurGroupName = strdup("grp");
    ASSERT_TRUE(PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, p.SO, SO_type, PLIV_LOCAL));
    const int id = PLIV_whichDO(p.SO->idcode_str, PLIVg_DOv, PLIVg_N_DOv);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(PLIV_RegisterDO(id, sv));
    sv->Focus_DO_ID = id;
    PLIV_RangeTableCell_EV(RT->Cells[4 * 4 + 1], p.SO, &ev, nullptr);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(PLIV_ADO_SelectedDatum(p.SO, nullptr, nullptr), node) << said;
    ev = press(RT->Cells[1 * 4 + 1], Button3);  // a value cell: nothing
    PLIV_RangeTableCell_EV(RT->Cells[1 * 4 + 1], p.SO, &ev, nullptr);
    EXPECT_EQ(PLIV_ADO_SelectedDatum(p.SO, nullptr, nullptr), node);
    // a node cell whose text is no node still makes the object the viewer's focus before the jump
    sv->Focus_DO_ID = -1;
    ASSERT_NE(RT->TextValues, nullptr);
    std::free(RT->TextValues[4 * 4 + 1]);
    RT->TextValues[4 * 4 + 1] = strdup("-");
    ev = press(RT->Cells[4 * 4 + 1], Button3);
    testing::internal::CaptureStderr();
    PLIV_RangeTableCell_EV(RT->Cells[4 * 4 + 1], p.SO, &ev, nullptr);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(sv->Focus_DO_ID, id);
    EXPECT_EQ(PLIV_ADO_SelectedDatum(p.SO, nullptr, nullptr), node);
    PLIV_UnRegisterDO(id, sv);
    PLIV_RemoveDO(PLIVg_DOv, &PLIVg_N_DOv, p.SO, 0);
  }

  // the "I" title: a right press gives the automatic range once, a left press locks and unlocks
  PLIV_HUEMARK_OPT *O = p.plane->OptScl;
  const double lo = O->IntRange[0], hi = O->IntRange[1];
  O->AutoIntRange = 0;
  O->IntRange[0] = 0, O->IntRange[1] = 1;
  Widget title = SRT->Cells[1];
  ev = press(title, Button3);
  PLIV_SetRangeTableTit_EV(title, SRT, &ev, nullptr);
  EXPECT_EQ(O->IntRange[0], lo);
  EXPECT_EQ(O->IntRange[1], hi);
  EXPECT_EQ(O->AutoIntRange, 0);
  Pixel before = 0, after = 0;
  XtVaGetValues(title, XmNbackground, &before, nullptr);
  ev = press(title, Button1);
  PLIV_SetRangeTableTit_EV(title, SRT, &ev, nullptr);
  XtVaGetValues(title, XmNbackground, &after, nullptr);
  EXPECT_EQ(O->AutoIntRange, 1);
  EXPECT_EQ(p.P()->IntRangeLocked, 0);  // was locked: the range was decided manual at the first build
  EXPECT_NE(before, after);
  PLIV_set_cmap_options(p.SO, 1, 0);  // a refresh keeps the title as the click left it
  Pixel again = 0;
  XtVaGetValues(title, XmNbackground, &again, nullptr);
  EXPECT_EQ(again, after);
}

// The menus of the panel chosen with real presses: the I, T and B
// selectors switch their columns (T also switches thresholding on, B
// leaves modulation as it was), choosing the column in force does
// nothing, and the IxT and Col menus set the current plane's modes.
TEST(ColourPanel, MenusSwitchColumnsAndModes) {
  ORNU_REQUIRE_DISPLAY();
  Panel p(3);
  PLIV_set_cmap_options(p.SO, 1, 0);
  // Room for the whole panel, so that presses land on its menus.
  XtVaSetValues(p.holder.top, XmNwidth, 1000, XmNheight, 900, nullptr);
  XRaiseWindow(XtDisplay(p.holder.top), XtWindow(p.holder.top));
  pump();
  PLIV_CmapPanel *P = p.P();
  auto menu = [&](PLIV_MENU_WIDGET *m) { return static_cast<Widget>(m->mw[0]); };
  auto item = [&](PLIV_MENU_WIDGET *m, int k) { return static_cast<Widget>(m->mw[k]); };
  PLIV_HUEMARK_OPT *O = p.plane->OptScl;
  ASSERT_EQ(P->SwitchMenu[0]->N_mw, 4);
  EXPECT_EQ(controllers_test::label_text(item(P->SwitchMenu[0], 3)), "2: c2");

  ASSERT_TRUE(controllers_test::xtest_choose(menu(P->SwitchMenu[0]), item(P->SwitchMenu[0], 3)));
  EXPECT_EQ(O->find, 2);
  EXPECT_EQ(PLIV_CmapPanel_SelectorColumn(p.c, 0), 2);
  O->UseThr = false;
  ASSERT_TRUE(controllers_test::xtest_choose(menu(P->SwitchMenu[1]), item(P->SwitchMenu[1], 1)));
  EXPECT_EQ(O->tind, 0);
  EXPECT_TRUE(O->UseThr);
  ASSERT_TRUE(controllers_test::xtest_choose(menu(P->SwitchMenu[2]), item(P->SwitchMenu[2], 2)));
  EXPECT_EQ(O->bind, 1);
  EXPECT_FALSE(O->UseBrt);
  // The column in force: nothing happens (the range tables are not refilled).
  O->find = 2;
  O->RecomputeClust = 0;
  O->Clusterize = 1;
  ASSERT_TRUE(controllers_test::xtest_choose(menu(P->SwitchMenu[0]), item(P->SwitchMenu[0], 3)));
  EXPECT_EQ(O->RecomputeClust, 0);
  O->Clusterize = 0;

  ASSERT_TRUE(controllers_test::xtest_choose(menu(P->LinkModeMenu), item(P->LinkModeMenu, 3)));
  EXPECT_EQ(p.plane->LinkMode, 3);  // Same
  ASSERT_TRUE(controllers_test::xtest_choose(menu(P->CmapModeMenu), item(P->CmapModeMenu, 2)));
  EXPECT_EQ(O->interpmode, 2);  // NN
  // Same link: the next intensity switch puts T on the new column.
  ASSERT_TRUE(controllers_test::xtest_choose(menu(P->SwitchMenu[0]), item(P->SwitchMenu[0], 2)));
  EXPECT_EQ(O->find, 1);
  EXPECT_EQ(O->tind, 1);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_SetCmapMode(p.SO, 0));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_SetCmapMode(p.SO, 4));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Error PLIV_SetCmapMode: Unexpected widget index."),
            std::string::npos);
}

// With 200 columns or more the selector is an arrow field: a typed index
// and an arrow press switch the column.
TEST(ColourPanel, ColumnFieldOfManyColumnsSwitches) {
  ORNU_REQUIRE_DISPLAY();
  unsetenv("PLIV_ArrowFieldSelectorTrigger");
  Panel p(200);
  PLIV_set_cmap_options(p.SO, 1, 0);
  pump();
  PLIV_ARROW_TEXT_FIELD *F = p.P()->SwitchField[0];
  ASSERT_NE(F, nullptr);
  controllers_test::type_into(static_cast<Widget>(F->textfield), "17");
  EXPECT_EQ(p.plane->OptScl->find, 17);
  Widget up = static_cast<Widget>(F->up);
  ASSERT_TRUE(ornu_test::wait_until([&] { return controllers_test::viewable(up); }, 5000, nullptr, pump));
  controllers_test::xtest_click(up);
  ASSERT_TRUE(ornu_test::wait_until([&] { return p.plane->OptScl->find == 18; }, 5000, nullptr, pump));
  F = p.P()->SwitchField[1];
  ASSERT_NE(F, nullptr);
  p.plane->OptScl->UseThr = false;
  controllers_test::type_into(static_cast<Widget>(F->textfield), "150");
  EXPECT_EQ(p.plane->OptScl->tind, 150);
  EXPECT_TRUE(p.plane->OptScl->UseThr);
}

}  // namespace

namespace {

// The T column's "v" toggle is the one thresholding switch: turned off by a
// press, moving the threshold scale leaves it off.
TEST(ColourPanel, ThresholdScaleKeepsThresholdingOffOnceTurnedOff) {
  ORNU_REQUIRE_DISPLAY();
  Panel p(3);
  PLIV_set_cmap_options(p.SO, 1, 0);
  XtVaSetValues(p.holder.top, XmNwidth, 1000, XmNheight, 900, nullptr);
  XRaiseWindow(XtDisplay(p.holder.top), XtWindow(p.holder.top));
  pump();
  PLIV_CmapPanel *P = p.P();
  ASSERT_NE(P->Thr_tb, nullptr);
  EXPECT_EQ(static_cast<Widget>(p.c->ThrToggle), P->Thr_tb);
  PLIV_HUEMARK_OPT *O = p.plane->OptScl;
  O->tind = 0;
  O->UseThr = 1;
  XmToggleButtonSetState(P->Thr_tb, True, False);
  ASSERT_TRUE(ornu_test::wait_until([&] { return controllers_test::viewable(P->Thr_tb); }, 5000, nullptr, pump));
  controllers_test::xtest_click(P->Thr_tb);
  ASSERT_TRUE(ornu_test::wait_until([&] { return O->UseThr == 0; }, 5000, nullptr, pump));
  XmScaleCallbackStruct cbs{};
  cbs.reason = XmCR_VALUE_CHANGED;
  cbs.value = 1;
  testing::internal::CaptureStderr();
  XtCallCallbacks(P->ThrScale, XmNvalueChangedCallback, &cbs);
  testing::internal::GetCapturedStderr();
  pump();
  EXPECT_EQ(O->UseThr, 0);
}

}  // namespace
