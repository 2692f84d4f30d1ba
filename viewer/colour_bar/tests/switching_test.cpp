// Column and colour-map switching of colour planes: next and previous
// columns, the threshold links, the twin plane of the other hemisphere,
// the threshold scale left alone by brightness switches, and the toggles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "surface/colour/colour_database.h"
#include "surface/colour/colour_map_files.h"
#include "surface/colour/standard_colour_maps.h"
#include "tests/support/oracle.h"
#include "viewer/colour_bar/colour_map_switching.h"
#include "viewer/colour_bar/column_switching.h"
#include "viewer/colour_bar/tests/hemispheres.h"
#include "viewer/colour_bar/widget_ops.h"
#include "viewer/objects/object_accessors.h"

namespace {

using colour_bar_test::Hemispheres;

// Window operations that count bells, scale fittings and cross-hair label
// refreshes and name widgets by their address text.
int bells = 0, scale_fits = 0;
std::vector<void *> xhair_labels;
std::vector<std::pair<void *, int>> menu_items;
struct RecordingOps {
  RecordingOps() {
    bells = scale_fits = 0;
    menu_items.clear();
    xhair_labels.clear();
    PLIV_ColourBarWidgetOps ops = {};
    ops.bell = [] { ++bells; };
    ops.update_crosshair_labels = [](void *ado) { xhair_labels.push_back(ado); };
    ops.set_scale_range = [](void *, const double *) { ++scale_fits; };
    ops.set_menu = [](PLIV_MENU_WIDGET *m, int i) { menu_items.emplace_back(m, i); };
    ops.widget_name = [](PLIV_Widget w) { return reinterpret_cast<const char *>(w); };
    ops.menu_history = [](PLIV_Widget w) { return w; };
    ops.set_menu_history = [](PLIV_Widget, PLIV_Widget b) { menu_items.emplace_back(b, -1); };
    scope.set(ops);
  }
  PLIV_ColourBarWidgetOpsScope scope;
};

TEST(ColumnSwitching, NextAndPreviousIntensityColumns) {
  RecordingOps ops;
  Hemispheres h;
  ASSERT_NE(h.L, nullptr);
  PLIV_OVERLAYS *P = Hemispheres::plane(h.L, "steps", {"a", "b", "c"}, 'l');
  ASSERT_NE(P, nullptr);
  const struct {
    int find, c, result, expected, bell;
  } cases[] = {
      {0, PLIV_NEXT_COLUMN, 1, 1, 0},
      {1, PLIV_NEXT_COLUMN, 1, 2, 0},
      {2, PLIV_NEXT_COLUMN, 1, 2, 1},
      {-1, PLIV_NEXT_COLUMN, 1, 0, 0},
      {2, PLIV_PREVIOUS_COLUMN, 1, 1, 0},
      {0, PLIV_PREVIOUS_COLUMN, 1, 0, 1},
      {-1, PLIV_PREVIOUS_COLUMN, 1, -1, 1},
      {0, -7, 0, 0, 0},
      {0, 3, 0, 0, 0},
      {2, 0, 1, 0, 0},
  };
  for (const auto &c : cases) {
    P->OptScl->find = c.find;
    bells = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_SwitchColPlaneIntensity(h.L, P, c.c, 1), c.result) << c.find << " " << c.c;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(P->OptScl->find, c.expected) << c.find << " " << c.c;
    EXPECT_EQ(bells, c.bell) << c.find << " " << c.c;
    if (c.c == 3) {
      EXPECT_NE(err.find("Col. Index of 3 exceeds maximum of 2 for this dset."), std::string::npos) << err;
    }
  }
}

TEST(ColumnSwitching, ThresholdFollowsTheCurrentPlanesLinkMode) {
  RecordingOps ops;
  Hemispheres h;
  PLIV_OVERLAYS *P = Hemispheres::plane(
      h.L, "links", {"A_Coef", "A_Tstat", "B_mean", "B_Zscr", "C", "C t", "D_mean", "D_Tstat", "E"}, 'l');
  ASSERT_NE(P, nullptr);
  const struct {
    int mode, c, tind_before, tind_after;
  } cases[] = {
      {PLIV_LINK_NONE, 2, 5, 5}, {PLIV_LINK_PLUS1, 2, 5, 3}, {PLIV_LINK_PLUS1, 8, 5, 5},  // last column: T stays
      {PLIV_LINK_SAME, 4, 0, 4}, {PLIV_LINK_STAT, 0, 5, 1},  {PLIV_LINK_STAT, 2, 0, 3},   // _mean without _Tstat: _Zscr
      {PLIV_LINK_STAT, 6, 0, 7}, {PLIV_LINK_STAT, 4, 0, 5},  {PLIV_LINK_STAT, 8, 2, 2},   // no candidate: T stays
  };
  for (const auto &c : cases) {
    P->LinkMode = c.mode;
    P->OptScl->find = -1;
    P->OptScl->tind = c.tind_before;
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_SwitchColPlaneIntensity_one(h.L, P, c.c, 1), 1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(P->OptScl->find, c.c);
    EXPECT_EQ(P->OptScl->tind, c.tind_after) << "mode " << c.mode << " column " << c.c;
  }
}

// The statistic link refreshes the threshold selector and scale only when
// the controller has a threshold selector; the column is linked either way.
TEST(ColumnSwitching, StatisticLinkRefreshesOnlyAThresholdSelector) {
  RecordingOps ops;
  Hemispheres h;
  PLIV_OVERLAYS *P = Hemispheres::plane(h.L, "stat", {"A_Coef", "A_Tstat"}, 'l');
  ASSERT_NE(P, nullptr);
  P->LinkMode = PLIV_LINK_STAT;
  PLIV_X_SurfCont *K = PLIV_ADO_Cont(h.L);
  ASSERT_NE(K, nullptr);
  PLIV_MENU_WIDGET *kept = K->SwitchThrMenu;
  PLIV_MENU_WIDGET stand_in{};
  for (PLIV_MENU_WIDGET *menu : {static_cast<PLIV_MENU_WIDGET *>(nullptr), &stand_in}) {
    K->SwitchThrMenu = menu;
    P->OptScl->find = -1;
    P->OptScl->tind = -1;
    scale_fits = 0;
    menu_items.clear();
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_SwitchColPlaneIntensity_one(h.L, P, 0, 0), 1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(P->OptScl->tind, 1);
    EXPECT_EQ(scale_fits, menu ? 1 : 0);
    const bool shown = std::find(menu_items.begin(), menu_items.end(), std::pair<void *, int>(menu, 2)) !=
                       menu_items.end();
    EXPECT_EQ(shown, menu != nullptr);
  }
  K->SwitchThrMenu = kept;
}

// With PLIV_pval_at_switch set, a linked threshold column takes the
// threshold of that p-value; a failed setting fails the switch.
double asked_p = -1.0, given_thr = 0.0;
std::vector<float> set_thresholds;
bool set_ok = true;
TEST(ColumnSwitching, LinkedThresholdTakesThePvalueAtSwitch) {
  RecordingOps ops;
  PLIV_ColourBarWidgetOps more = PLIV_colour_bar_widget_ops();
  more.pval_to_threshold = [](void *, double p, double *thr) {
    asked_p = p;
    *thr = given_thr;
    return true;
  };
  more.set_threshold_one = [](void *, PLIV_OVERLAYS *, float *thr) {
    set_thresholds.push_back(*thr);
    return set_ok;
  };
  PLIV_install_colour_bar_widget_ops(more);  // restored by the scope of ops
  Hemispheres h;
  PLIV_OVERLAYS *P = Hemispheres::plane(h.L, "pvals", {"a", "b", "c"}, 'l');
  ASSERT_NE(P, nullptr);
  P->LinkMode = PLIV_LINK_SAME;
  const struct {
    const char *pval;
    double thr;
    bool ok;
    int result;
    std::vector<float> applied;
  } cases[] = {
      {nullptr, 3.0, true, 1, {}},       // not set: no p-value step
      {"-1", 3.0, true, 1, {}},          // negative: none either
      {"0.01", 0.0, true, 1, {}},        // a threshold of 0 is not applied
      {"0.01", 2.5, true, 1, {2.5f}},
      {"0.01", 2.5, false, 0, {2.5f}},
  };
  for (const auto &c : cases) {
    if (c.pval) {
      setenv("PLIV_pval_at_switch", c.pval, 1);
    } else {
      unsetenv("PLIV_pval_at_switch");
    }
    asked_p = -1.0;
    given_thr = c.thr;
    set_ok = c.ok;
    set_thresholds.clear();
    P->OptScl->find = -1;
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_SwitchColPlaneIntensity_one(h.L, P, 1, 1), c.result) << (c.pval ? c.pval : "unset");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(set_thresholds, c.applied);
    if (c.pval && c.pval[0] != '-') {
      EXPECT_NEAR(asked_p, 0.01, 1e-7);
    }
    EXPECT_EQ(err.find("Error in PLIV_set_threshold_one") != std::string::npos, !c.ok) << err;
  }
  // A threshold switch ends with the same step.
  setenv("PLIV_pval_at_switch", "0.01", 1);
  given_thr = 2.5;
  for (const bool ok : {true, false}) {
    set_ok = ok;
    set_thresholds.clear();
    P->OptScl->tind = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_SwitchColPlaneThreshold_one(h.L, P, 2, 1), ok ? 1 : 0);
    (void)testing::internal::GetCapturedStderr();
    EXPECT_EQ(set_thresholds, std::vector<float>{2.5f});
  }
  unsetenv("PLIV_pval_at_switch");
}

TEST(ColumnSwitching, TwinPlaneSwitchesEvenWhenAnotherPlaneIsShown) {
  RecordingOps ops;
  Hemispheres h;
  ASSERT_NE(h.R, nullptr);
  PLIV_OVERLAYS *P = Hemispheres::plane(h.L, "twin", {"a", "b", "c"}, 'l');
  PLIV_OVERLAYS *P2 = Hemispheres::plane(h.R, "twin", {"a", "b", "c"}, 'r');
  PLIV_OVERLAYS *other = Hemispheres::plane(h.R, "other", {"x", "y", "z"}, 'q');
  ASSERT_TRUE(P && P2 && other);
  ASSERT_EQ(PLIV_SO_SurfCont(h.R)->curColPlane, other);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_SwitchColPlaneIntensity(h.L, P, 2, 1), 1);
  EXPECT_EQ(PLIV_SwitchColPlaneThreshold(h.L, P, 1, 1), 1);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(P2->OptScl->find, 2);
  EXPECT_EQ(P2->OptScl->tind, 1);
  EXPECT_TRUE(P2->OptScl->UseThr);
  EXPECT_EQ(other->OptScl->find, 0);

  // the map goes to the plane the twin shows; the matching plane only has
  // to exist
  PLIV_COLOR_MAP *CM = PLIV_FindNamedColMap("byr64");
  ASSERT_NE(CM, nullptr);
  const std::string matching = P2->cmapname;
  ASSERT_NE(matching, "byr64");
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_SwitchCmap(h.L, CM, 0), 1);
  testing::internal::GetCapturedStderr();
  EXPECT_STREQ(P->cmapname, "byr64");
  EXPECT_STREQ(other->cmapname, "byr64");
  EXPECT_EQ(P2->cmapname, matching);
}

TEST(ColumnSwitching, BrightnessLeavesTheThresholdScaleAndRepeatsAreRefused) {
  RecordingOps ops;
  Hemispheres h;
  PLIV_OVERLAYS *P = Hemispheres::plane(h.L, "bright", {"a", "b", "c"}, 'l');
  ASSERT_NE(P, nullptr);
  P->OptScl->bind = -1;
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_SwitchColPlaneBrightness(h.L, P, 2, 1), 1);
  EXPECT_EQ(scale_fits, 0);
  EXPECT_EQ(P->OptScl->bind, 2);
  EXPECT_TRUE(P->OptScl->UseBrt);
  EXPECT_EQ(PLIV_SwitchColPlaneBrightness(h.L, P, 2, 1), 0);  // already set
  EXPECT_EQ(PLIV_SwitchColPlaneThreshold(h.L, P, 1, 1), 1);
  EXPECT_EQ(scale_fits, 1);
  EXPECT_EQ(PLIV_SwitchColPlaneThreshold(h.L, P, -1, 1), 1);  // -1 switches thresholding off
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(P->OptScl->UseThr);
  EXPECT_EQ(P->OptScl->tind, 1);
}

// Column -1 on the current plane turns its toggle off through the
// toggle's callback, which takes the twin's current plane along; on another
// plane only that plane's flag goes.
TEST(ColumnSwitching, NoColumnTurnsTheToggleOffThroughItsCallback) {
  RecordingOps ops;
  Hemispheres h;
  PLIV_OVERLAYS *other = Hemispheres::plane(h.L, "offother", {"a", "b"}, 'l');
  PLIV_OVERLAYS *P = Hemispheres::plane(h.L, "off", {"a", "b"}, 'l');
  PLIV_OVERLAYS *P2 = Hemispheres::plane(h.R, "off", {"a", "b"}, 'r');
  ASSERT_TRUE(other && P && P2);
  ASSERT_EQ(PLIV_ADO_CurColPlane(h.L), P);
  for (PLIV_OVERLAYS *Q : {other, P, P2}) {
    Q->OptScl->tind = Q->OptScl->bind = 1;
    Q->OptScl->UseThr = Q->OptScl->UseBrt = true;
  }
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_SwitchColPlaneThreshold_one(h.L, P, -1, 1), 1);
  EXPECT_EQ(PLIV_SwitchColPlaneBrightness_one(h.L, P, -1, 1), 1);
  EXPECT_FALSE(P->OptScl->UseThr);
  EXPECT_FALSE(P->OptScl->UseBrt);
  EXPECT_FALSE(P2->OptScl->UseThr);  // the twin, through the callback
  EXPECT_FALSE(P2->OptScl->UseBrt);
  EXPECT_EQ(P->OptScl->tind, 1);
  EXPECT_EQ(P->OptScl->bind, 1);
  P2->OptScl->UseThr = P2->OptScl->UseBrt = true;
  EXPECT_EQ(PLIV_SwitchColPlaneThreshold_one(h.L, other, -1, 1), 1);
  EXPECT_EQ(PLIV_SwitchColPlaneBrightness_one(h.L, other, -1, 1), 1);
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(other->OptScl->UseThr);
  EXPECT_FALSE(other->OptScl->UseBrt);
  EXPECT_TRUE(P2->OptScl->UseThr);
  EXPECT_TRUE(P2->OptScl->UseBrt);
}

// Every switch refreshes the cross-hair labels of the viewers showing the
// object, on the twin too; a column that fails refreshes none.
TEST(ColumnSwitching, SwitchesRefreshTheCrossHairLabels) {
  RecordingOps ops;
  Hemispheres h;
  PLIV_OVERLAYS *P = Hemispheres::plane(h.L, "labels", {"a", "b", "c"}, 'l');
  PLIV_OVERLAYS *P2 = Hemispheres::plane(h.R, "labels", {"a", "b", "c"}, 'r');
  ASSERT_TRUE(P && P2);
  P->OptScl->bind = -1;
  const struct {
    int (*all_linked)(void *, PLIV_OVERLAYS *, int, int);
    int c;
    std::vector<void *> refreshed;
  } cases[] = {
      {PLIV_SwitchColPlaneIntensity, 2, {h.L, h.R}},
      {PLIV_SwitchColPlaneThreshold, 1, {h.L, h.R}},
      {PLIV_SwitchColPlaneBrightness, 0, {h.L, h.R}},
      {PLIV_SwitchColPlaneIntensity, 5, {}},
  };
  for (const auto &c : cases) {
    xhair_labels.clear();
    testing::internal::CaptureStderr();
    c.all_linked(h.L, P, c.c, 1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(xhair_labels, c.refreshed) << "column " << c.c;
  }
}

// The show-mode menus of the object and of its twin follow the intensity
// toggle: a menu left alone would name a mode its plane no longer has.
TEST(ColumnSwitching, IntensityToggleSetsBothShowModeMenus) {
  RecordingOps ops;
  Hemispheres h;
  PLIV_OVERLAYS *P = Hemispheres::plane(h.L, "viewmenu", {"a"}, 'l');
  PLIV_OVERLAYS *P2 = Hemispheres::plane(h.R, "viewmenu", {"a"}, 'r');
  ASSERT_TRUE(P && P2);
  PLIV_MENU_WIDGET *own = PLIV_ADO_Cont(h.L)->ModeMenus[PLIV_CONT_MODE_DSET_VIEW];
  PLIV_MENU_WIDGET *twins = PLIV_ADO_Cont(h.R)->ModeMenus[PLIV_CONT_MODE_DSET_VIEW];
  ASSERT_TRUE(own && twins);
  testing::internal::CaptureStderr();
  PLIV_SwitchIntToggled(h.L, false);
  testing::internal::GetCapturedStderr();
  const auto chosen = [&](PLIV_MENU_WIDGET *m) {
    return std::count_if(menu_items.begin(), menu_items.end(), [&](const auto &c) { return c.first == m; });
  };
  EXPECT_EQ(chosen(own), 1);
  EXPECT_EQ(chosen(twins), 1);
}

TEST(ColumnSwitching, ThresholdToggleOnTwinWithoutColumnGoesBackOff) {
  RecordingOps ops;
  Hemispheres h;
  PLIV_OVERLAYS *P = Hemispheres::plane(h.L, "toggle", {"a", "b"}, 'l');
  PLIV_OVERLAYS *P2 = Hemispheres::plane(h.R, "toggle", {"a", "b"}, 'r');
  ASSERT_TRUE(P && P2);
  P->OptScl->tind = 1;
  P2->OptScl->tind = -1;
  P2->OptScl->UseThr = false;
  testing::internal::CaptureStderr();
  PLIV_SwitchThrToggled(h.L, true);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(P->OptScl->UseThr);
  EXPECT_TRUE(P2->OptScl->UseThr);  // the state is set first; the toggle goes back off
  EXPECT_NE(err.find("no threshold column set"), std::string::npos) << err;
  EXPECT_EQ(bells, 1);
  // on the object itself without a column: refused the same way
  P->OptScl->tind = -1;
  P->OptScl->UseThr = false;
  testing::internal::CaptureStderr();
  PLIV_SwitchThrToggled(h.L, true);
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(P->OptScl->UseThr);
  // turning it off without a column rings and says so too
  const int rung = bells;
  testing::internal::CaptureStderr();
  PLIV_SwitchThrToggled(h.L, false);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("no threshold column set"), std::string::npos);
  EXPECT_EQ(bells, rung + 1);
  // the intensity toggle hides with 4 and shows again with the magnitude
  P->ShowMode = -3;
  testing::internal::CaptureStderr();
  PLIV_SwitchIntToggled(h.L, true);
  EXPECT_EQ(P->ShowMode, 3);
  PLIV_SwitchIntToggled(h.L, false);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(P->ShowMode, 4);
  EXPECT_EQ(P2->ShowMode, 4);
  // switched on again, a plane at 4 stays there until the show-mode menu changes it
  testing::internal::CaptureStderr();
  PLIV_SwitchIntToggled(h.L, true);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(P->ShowMode, 4);
  EXPECT_EQ(P2->ShowMode, 4);
}

TEST(ColourMapSwitching, ContoursOffForUnequalPanesAndBarReset) {
  RecordingOps ops;
  ornu_test::TempDir tmp;
  Hemispheres h;
  PLIV_OVERLAYS *P = Hemispheres::plane(h.L, "cmap", {"a"}, 'l');
  ASSERT_NE(P, nullptr);
  // rows r g b fraction, fractions decreasing down the file
  PLIV_COLOR_MAP *uneven =
      Hemispheres::register_map(tmp.write("uneven.1D.cmap", "1 0 0 1\n0 1 0 0.7\n0 0 1 0.1\n"), "uneven");
  ASSERT_NE(uneven, nullptr);
  PLIV_X_SurfCont *K = PLIV_SO_SurfCont(h.L);
  std::string notices;
  for (int round = 0; round < 2; ++round) {
    P->ShowMode = 3;
    K->CmapRender->FOV = 5.0f;
    K->CmapRender->translateVec[1] = 40.0f;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(PLIV_SwitchColPlaneCmap(h.L, uneven));
    notices += testing::internal::GetCapturedStderr();
    EXPECT_EQ(P->ShowMode, 1);
    EXPECT_FLOAT_EQ(K->CmapRender->FOV, 28.072490692f);
    EXPECT_FLOAT_EQ(K->CmapRender->translateVec[1], 0.0f);
  }
  const std::string notice = "Cannot do contouring with colormaps";
  const size_t first = notices.find(notice);
  EXPECT_NE(first, std::string::npos) << notices;
  EXPECT_EQ(notices.find(notice, first + 1), std::string::npos) << "notice shown twice";
  // colours only: nothing but the map changes
  PLIV_COLOR_MAP *CM = PLIV_FindNamedColMap("byr64");
  P->ShowMode = 1;
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_SwitchColPlaneCmap(h.L, CM));
  testing::internal::GetCapturedStderr();
  EXPECT_STREQ(P->cmapname, "byr64");
}

// A map switch repaints the X11 colour bar only when controllers are built
// for snapshots.
TEST(ColourMapSwitching, TheSnapshotBarIsRepaintedWhenControllersHaveOne) {
  RecordingOps ops;
  static std::vector<void *> repainted;
  PLIV_ColourBarWidgetOps more = PLIV_colour_bar_widget_ops();
  more.repaint_x11_colour_bar = [](void *ado) { repainted.push_back(ado); };
  PLIV_install_colour_bar_widget_ops(more);  // restored by the scope of ops
  Hemispheres h;
  ASSERT_NE(Hemispheres::plane(h.L, "snapbar", {"a"}, 'l'), nullptr);
  PLIV_COLOR_MAP *CM = PLIV_FindNamedColMap("byr64");
  ASSERT_NE(CM, nullptr);
  const unsigned char kept = PLIVg_CF->X11CmapForSnapshots;
  for (const bool snapshots : {false, true}) {
    repainted.clear();
    PLIVg_CF->X11CmapForSnapshots = snapshots;
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_SwitchCmap_one(h.L, CM, 0), 1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(repainted, snapshots ? std::vector<void *>{h.L} : std::vector<void *>{}) << snapshots;
  }
  PLIVg_CF->X11CmapForSnapshots = kept;
}

TEST(ColourMapSwitching, MenuChoiceByButtonNames) {
  RecordingOps ops;
  Hemispheres h;
  PLIV_X_SurfCont *K = PLIV_SO_SurfCont(h.L);
  ASSERT_NE(K, nullptr);
  K->SwitchCmapMenu = PLIV_Alloc_MenuWidget(4);
  char option[] = "Cmp", b1[] = "byr64", b2[] = "roi_i25", b3[] = "gray";
  K->SwitchCmapMenu->mw[0] = reinterpret_cast<PLIV_Widget>(option);
  K->SwitchCmapMenu->mw[1] = reinterpret_cast<PLIV_Widget>(b1);
  K->SwitchCmapMenu->mw[2] = reinterpret_cast<PLIV_Widget>(b2);
  K->SwitchCmapMenu->mw[3] = reinterpret_cast<PLIV_Widget>(b3);
  const struct {
    const char *name;
    bool found;
    void *button;
  } cases[] = {
      {"gray", true, b3},      {"roi_i256", true, b2},    // longer than a button name: its prefix matches
      {"gra", false, nullptr}, {"Cmpx", false, nullptr},  // the option menu itself is never chosen
      {"byr64", true, b1},
  };
  for (const auto &c : cases) {
    menu_items.clear();
    EXPECT_EQ(PLIV_SetCmapMenuChoice(h.L, c.name), c.found) << c.name;
    if (c.found) {
      ASSERT_EQ(menu_items.size(), 1u) << c.name;
      EXPECT_EQ(menu_items[0].first, c.button) << c.name;
    }
  }
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_SetCmapMenuChoice(h.L, nullptr));
  EXPECT_FALSE(PLIV_SetCmapMenuChoice(nullptr, "gray"));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("NULL str"), std::string::npos) << err;
  EXPECT_NE(err.find("NULL input"), std::string::npos) << err;
  for (auto &w : {0, 1, 2, 3}) K->SwitchCmapMenu->mw[w] = nullptr;
}

}  // namespace
