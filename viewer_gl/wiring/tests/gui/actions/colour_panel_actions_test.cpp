// The colour-mapping panel of the surface controller as a user drives it,
// seen in the viewer's picture: the typed clipping ranges, the threshold
// cell, the "|T|" switch, the T and B "v" switches, the cluster table and
// the colour-map menu, each changing the colours drawn as the map and the
// data say they must.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "surface/colour/colour_database.h"
#include "surface/colour/colour_map_record.h"
#include "surface/colour/dataset_loading.h"
#include "surface/colour/overlay_record.h"
#include "viewer/controllers/remix.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/surface_viewer.h"
#include "viewer_gl/wiring/tests/gui/actions/actions_support.h"
#include "viewer_gl/controllers/controller_windows.h"
#include "viewer_gl/colour_panel/cmap_panel.h"

// X and the toolkit after GoogleTest and the viewer records.
#include <Xm/Scale.h>
#include <Xm/TextF.h>

using namespace viewer_actions;

namespace {

// The pixels that show colour rgb (0..1) lit: the colour times one factor
// per pixel (the lighting), each channel clipped at 255.
std::vector<std::array<int, 3>> lit_as(const std::vector<std::array<int, 3>> &pixels, const float *rgb) {
  std::vector<std::array<int, 3>> out;
  for (const auto &p : pixels) {
    bool hit = false;
    for (int step = 1; step <= 120 && !hit; ++step) {
      const double k = step * 0.025 * 255;
      int worst = 0;
      for (int c = 0; c < 3; ++c)
        worst = std::max(worst, std::abs(p[c] - static_cast<int>(std::lround(std::min(255.0, k * rgb[c])))));
      hit = worst <= 10;
    }
    if (hit) out.push_back(p);
  }
  return out;
}

// Their share of the picture.  The surface fills most of it; the other
// objects of the viewer (the cross-hair, what earlier tests added) take
// the rest.
double share_lit_as(const std::vector<std::array<int, 3>> &pixels, const float *rgb) {
  return pixels.empty() ? 0 : static_cast<double>(lit_as(pixels, rgb).size()) / pixels.size();
}

// Types text into cell (row, col) of table and presses Return.
void type_cell(PLIV_TABLE_FIELD *TF, int row, int col, const char *text) {
  ASSERT_NE(TF, nullptr);
  ASSERT_NE(TF->Cells, nullptr);
  Widget cell = TF->Cells[row + col * TF->N_Rows];
  ASSERT_NE(cell, nullptr);
  XmTextFieldSetString(cell, const_cast<char *>(text));
  XmAnyCallbackStruct enter{};
  enter.reason = XmCR_ACTIVATE;
  XtCallCallbacks(cell, XmNactivateCallback, &enter);
  settle();
}

// The mean of channel k over the pixels.
double channel_mean(const std::vector<std::array<int, 3>> &pixels, int k) {
  double sum = 0;
  for (const auto &p : pixels) sum += p[k];
  return pixels.empty() ? 0 : sum / pixels.size();
}

PLIV_COLOR_MAP *map_named(const char *name) {
  PLIV_ORNU_COLORS *db = PLIV_ColorDb_Get();
  for (int i = 0; db != nullptr && name != nullptr && i < db->N_maps; ++i)
    if (std::string(db->CMv[i]->Name) == name) return db->CMv[i];
  return nullptr;
}

const float kGrey[3] = {1, 1, 1};

// The surface of the README's viewer with a dataset of three columns, the
// same on every node: I 5, T -3, B 0, its controller open on that plane.
struct SignsPlane {
  ReadmeViewer *v = nullptr;
  PLIV_X_SurfCont *c = nullptr;
  PLIV_CmapPanel *P = nullptr;
  PLIV_OVERLAYS *plane = nullptr;
  std::string made;

  SignsPlane() {
    ReadmeViewer &rv = ReadmeViewer::get();
    if (rv.sv == nullptr || rv.SO == nullptr) return;
    std::string rows;
    for (int i = 0; i < rv.SO->N_Node; ++i) rows += "5 -3 0\n";
    const std::string dset = rv.dir + "/signs.1D.dset";
    ornu_test::write_file(dset, rows);
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    const bool loaded = PLIV_LoadDsetOntoSO(dset.c_str(), rv.SO) && PLIV_OpenCloseSurfaceCont(nullptr, rv.SO, rv.sv);
    settle();
    (void)testing::internal::GetCapturedStdout();
    made = testing::internal::GetCapturedStderr();
    if (!loaded) return;
    c = PLIV_ADO_Cont(rv.SO);
    P = PLIV_ContCmapPanel(c, false);
    plane = c != nullptr ? static_cast<PLIV_OVERLAYS *>(c->curColPlane) : nullptr;
    if (plane == nullptr || std::string(plane->Name).find("signs") == std::string::npos || P == nullptr) return;
    v = &rv;
  }
  static SignsPlane &get() {
    static SignsPlane s;
    return s;
  }
  PLIV_HUEMARK_OPT *O() const { return plane->OptScl; }
  PLIV_COLOR_MAP *map() const { return map_named(plane->cmapname); }
  std::vector<std::array<int, 3>> pixels() const { return surface_pixels(v->sv); }
};

#define REQUIRE_SIGNS(s)                     \
  ORNU_REQUIRE_DISPLAY();                    \
  SignsPlane &s = SignsPlane::get();         \
  ASSERT_NE(s.v, nullptr) << s.made;         \
  ASSERT_NE(s.map(), nullptr) << s.plane->cmapname

// The typed intensity range, "sym I", "shw 0", the I column and the
// colour-map menu: every
// node is drawn in the map's colour that the value's place in the range
// gives (at or above the top: the last row; at or below the bottom: the
// first), and in the new map's colour once another map is chosen.
// Types a range into row of the clipping table, in the order in which
// neither bound passes the other (max: the maximum in force).
void type_range(PLIV_TABLE_FIELD *TF, int row, const char *lo, const char *hi, double max) {
  const bool max_first = std::atof(lo) > max;
  type_cell(TF, row, max_first ? 2 : 1, max_first ? hi : lo);
  type_cell(TF, row, max_first ? 1 : 2, max_first ? lo : hi);
}

TEST(ColourPanelActions, TypedRangesColumnsAndMapsChangeTheColoursDrawn) {
  REQUIRE_SIGNS(s);
  PLIV_HUEMARK_OPT *O = s.O();
  testing::internal::CaptureStderr();
  switch_toggle(s.P->SymIrange_tb, false);
  EXPECT_EQ(s.plane->SymIrange, 0);
  press_item(s.P->SwitchMenu[0], 1);
  ASSERT_EQ(O->find, 0);
  PLIV_TABLE_FIELD *SRT = PLIV_ContTable(s.c, "SetRangeTable");
  // I from -3 to 5: the values 5 at the top.
  type_range(SRT, 1, "-3", "5", O->IntRange[1]);
  EXPECT_DOUBLE_EQ(O->IntRange[0], -3);
  EXPECT_DOUBLE_EQ(O->IntRange[1], 5);
  PLIV_COLOR_MAP *m = s.map();
  const float *top = m->M[m->N_Col - 1], *bottom = m->M[0];
  auto px = s.pixels();
  ASSERT_GT(px.size(), 1000u);
  EXPECT_GT(share_lit_as(px, top), 0.85);
  EXPECT_LT(share_lit_as(px, bottom), 0.05);
  // The I column -3: at the bottom; back to column 0.
  press_item(s.P->SwitchMenu[0], 2);
  EXPECT_EQ(O->find, 1);
  EXPECT_GT(share_lit_as(s.pixels(), bottom), 0.85);
  press_item(s.P->SwitchMenu[0], 1);
  EXPECT_GT(share_lit_as(s.pixels(), top), 0.85);
  // I from 10 to 20: the values 5 below it, drawn in the first row.
  type_range(SRT, 1, "10", "20", O->IntRange[1]);
  EXPECT_DOUBLE_EQ(O->IntRange[0], 10);
  EXPECT_DOUBLE_EQ(O->IntRange[1], 20);
  px = s.pixels();
  EXPECT_GT(share_lit_as(px, bottom), 0.85);
  EXPECT_LT(share_lit_as(px, top), 0.05);
  // A minimum above the maximum is refused and the cell shows the minimum
  // in force again.
  type_cell(SRT, 1, 1, "30");
  EXPECT_DOUBLE_EQ(O->IntRange[0], 10);
  EXPECT_FLOAT_EQ(SRT->NumValues[1 + 1 * SRT->N_Rows], 10);
  // "sym I": the range made (-20, 20), which puts 5 inside it, above its
  // bottom.
  switch_toggle(s.P->SymIrange_tb, true);
  EXPECT_DOUBLE_EQ(O->IntRange[0], -20);
  EXPECT_DOUBLE_EQ(O->IntRange[1], 20);
  EXPECT_LT(share_lit_as(s.pixels(), bottom), 0.05);
  // The table shows the range in force.
  EXPECT_FLOAT_EQ(SRT->NumValues[1 + 1 * SRT->N_Rows], -20);
  EXPECT_FLOAT_EQ(SRT->NumValues[1 + 2 * SRT->N_Rows], 20);
  switch_toggle(s.P->SymIrange_tb, false);
  type_range(SRT, 1, "10", "20", O->IntRange[1]);
  EXPECT_DOUBLE_EQ(O->IntRange[0], 10);
  // "shw 0" on the I column of zeros: off, the zeros get no colour.
  press_item(s.P->SwitchMenu[0], 3);
  ASSERT_EQ(O->find, 2);
  switch_toggle(s.P->ShowZero_tb, true);
  EXPECT_GT(share_lit_as(s.pixels(), bottom), 0.85);
  switch_toggle(s.P->ShowZero_tb, false);
  EXPECT_TRUE(O->MaskZero);
  EXPECT_GT(share_lit_as(s.pixels(), kGrey), 0.85);
  switch_toggle(s.P->ShowZero_tb, true);
  EXPECT_GT(share_lit_as(s.pixels(), bottom), 0.85);
  press_item(s.P->SwitchMenu[0], 1);
  // The "Cmp" menu: a map whose first row is another colour.
  PLIV_ORNU_COLORS *db = PLIV_ColorDb_Get();
  int pick = -1;
  for (int i = 0; i < db->N_maps && pick < 0; ++i) {
    const float *b = db->CMv[i]->M[0];
    const double d = std::abs(b[0] - bottom[0]) + std::abs(b[1] - bottom[1]) + std::abs(b[2] - bottom[2]);
    if (d > 0.6 && b[0] + b[1] + b[2] > 0.3 && db->CMv[i]->idvec == nullptr) pick = i;
  }
  ASSERT_GE(pick, 0);
  const std::string was = s.plane->cmapname;
  press_item(s.c->SwitchCmapMenu, pick + 1);
  ASSERT_NE(s.plane->cmapname, nullptr);
  EXPECT_STREQ(s.plane->cmapname, db->CMv[pick]->Name);
  px = s.pixels();
  EXPECT_GT(share_lit_as(px, db->CMv[pick]->M[0]), 0.85) << db->CMv[pick]->Name;
  EXPECT_LT(share_lit_as(px, bottom), 0.05) << db->CMv[pick]->Name;
  for (int i = 0; i < db->N_maps; ++i)
    if (was == db->CMv[i]->Name) press_item(s.c->SwitchCmapMenu, i + 1);
  EXPECT_EQ(std::string(s.plane->cmapname), was);
  EXPECT_GT(share_lit_as(s.pixels(), bottom), 0.85);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Lower bound > Upper bound!"), std::string::npos) << err;
  EXPECT_FALSE(says_missing(err)) << err;
}

// The T column -3 under a typed threshold of 2: "|T|" off hides the
// colours (the surface's own grey shows), "|T|" on compares |-3| and shows
// them; the "Thr." scale sets the threshold as it slides; T's "v" off shows them whatever the threshold; I's "v" off hides
// the plane and on shows it again.
TEST(ColourPanelActions, ThresholdSwitchesAndCellHideTheColours) {
  REQUIRE_SIGNS(s);
  PLIV_HUEMARK_OPT *O = s.O();
  testing::internal::CaptureStderr();
  press_item(s.P->SwitchMenu[1], 2);
  ASSERT_EQ(O->tind, 1);
  switch_toggle(s.P->Thr_tb, true);
  EXPECT_TRUE(O->UseThr);
  type_cell(PLIV_ContTable(s.c, "SetThrScaleTable"), 0, 0, "2");
  EXPECT_DOUBLE_EQ(O->ThreshRange[0], 2);
  switch_toggle(s.P->AbsThresh_tb, false);
  EXPECT_EQ(O->ThrMode, 1);
  EXPECT_GT(share_lit_as(s.pixels(), kGrey), 0.85);
  switch_toggle(s.P->AbsThresh_tb, true);
  EXPECT_EQ(O->ThrMode, 2);
  EXPECT_LT(share_lit_as(s.pixels(), kGrey), 0.05);
  switch_toggle(s.P->AbsThresh_tb, false);
  EXPECT_GT(share_lit_as(s.pixels(), kGrey), 0.85);
  // The "Thr." scale, fitted to the T column (-3 alone: from -3 to about
  // -2 in this mode): slid to its top, -3 is below the threshold; to its
  // bottom, it is not.
  ASSERT_NE(s.P->ThrScale, nullptr);
  int lo = 0, hi = 0;
  short decimals = 0;
  XtVaGetValues(s.P->ThrScale, XmNminimum, &lo, XmNmaximum, &hi, XmNdecimalPoints, &decimals, nullptr);
  auto slide = [&](int pos) {
    XmScaleSetValue(s.P->ThrScale, pos);
    XmScaleCallbackStruct moved{};
    moved.reason = XmCR_VALUE_CHANGED;
    moved.value = pos;
    XtCallCallbacks(s.P->ThrScale, XmNvalueChangedCallback, &moved);
    settle();
  };
  const double per_step = std::pow(10.0, -decimals);
  slide(hi);
  EXPECT_NEAR(O->ThreshRange[0], hi * per_step, 1e-4) << lo << " " << hi << " " << decimals;
  EXPECT_GT(O->ThreshRange[0], -3);
  EXPECT_GT(share_lit_as(s.pixels(), kGrey), 0.85);
  slide(lo);
  EXPECT_NEAR(O->ThreshRange[0], lo * per_step, 1e-4);
  EXPECT_LE(O->ThreshRange[0], -3);
  EXPECT_LT(share_lit_as(s.pixels(), kGrey), 0.05);
  type_cell(PLIV_ContTable(s.c, "SetThrScaleTable"), 0, 0, "2");
  switch_toggle(s.P->Thr_tb, false);
  EXPECT_FALSE(O->UseThr);
  EXPECT_LT(share_lit_as(s.pixels(), kGrey), 0.05);
  // The "Dsp" menu shows what the switch chose: "XXX"; switched on again the
  // plane stays at "XXX" until the menu's "Col" is chosen.
  PLIV_MENU_WIDGET *dsp = s.c->ModeMenus[PLIV_CONT_MODE_DSET_VIEW];
  ASSERT_NE(dsp, nullptr);
  auto shown_item = [&] {
    Widget h = nullptr;
    XtVaGetValues(static_cast<Widget>(dsp->mw[0]), XmNmenuHistory, &h, nullptr);
    for (int i = 1; i < dsp->N_mw; ++i)
      if (dsp->mw[i] == h) return i;
    return -1;
  };
  switch_toggle(s.P->Int_tb, false);
  EXPECT_EQ(s.plane->ShowMode, 4);
  EXPECT_EQ(shown_item(), 4);
  EXPECT_GT(share_lit_as(s.pixels(), kGrey), 0.85);
  switch_toggle(s.P->Int_tb, true);
  EXPECT_EQ(s.plane->ShowMode, 4);
  EXPECT_EQ(shown_item(), 4);
  EXPECT_GT(share_lit_as(s.pixels(), kGrey), 0.85);
  press_item(dsp, 1);  // the menu's own "Col"
  settle();
  EXPECT_EQ(s.plane->ShowMode, 1);
  EXPECT_LT(share_lit_as(s.pixels(), kGrey), 0.05);
  switch_toggle(s.P->AbsThresh_tb, true);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(says_missing(err)) << err;
}

// The B column 0 with B's "v" on: each colour is multiplied by the factor
// the typed brightness range gives, from the bottom of the factor range
// (B below the range) to its middle (B in the middle of the range).
TEST(ColourPanelActions, BrightnessSwitchAndRangesDimTheColours) {
  REQUIRE_SIGNS(s);
  PLIV_HUEMARK_OPT *O = s.O();
  testing::internal::CaptureStderr();
  switch_toggle(s.P->Thr_tb, false);
  switch_toggle(s.P->Brt_tb, false);
  EXPECT_FALSE(O->UseBrt);
  // I from 10 to 20 on the map from red to blue: the surface in its first
  // row, whose red stays below the clipping.
  PLIV_ORNU_COLORS *db = PLIV_ColorDb_Get();
  const std::string was = s.plane->cmapname;
  auto choose_map = [&](const std::string &name) {
    for (int i = 0; i < db->N_maps; ++i)
      if (name == db->CMv[i]->Name) press_item(s.c->SwitchCmapMenu, i + 1);
    EXPECT_EQ(std::string(s.plane->cmapname), name);
  };
  choose_map("Spectrum:red_to_blue");
  press_item(s.P->SwitchMenu[0], 1);
  PLIV_TABLE_FIELD *SRT = PLIV_ContTable(s.c, "SetRangeTable");
  type_range(SRT, 1, "10", "20", O->IntRange[1]);
  const float *bottom = s.map()->M[0];
  int k = -1;
  for (int j = 0; j < 3; ++j)
    if (bottom[j] > 0.05f && (k < 0 || bottom[j] < bottom[k])) k = j;
  ASSERT_GE(k, 0);
  ASSERT_LT(bottom[k], 0.5f);
  auto mean_drawn = [&] { return channel_mean(lit_as(s.pixels(), bottom), k); };
  const double full = mean_drawn();
  ASSERT_GT(full, 10);
  press_item(s.P->SwitchMenu[2], 3);
  ASSERT_EQ(O->bind, 2);
  switch_toggle(s.P->Brt_tb, true);
  EXPECT_TRUE(O->UseBrt);
  const struct {
    const char *lo, *hi, *f_lo, *f_hi;
    double factor;
  } rows[] = {{"1", "2", "0.3", "0.8", 0.3}, {"-1", "1", "0.3", "0.8", 0.55}, {"-1", "1", "0.6", "1", 0.8}};
  for (const auto &r : rows) {
    type_range(SRT, 2, r.lo, r.hi, O->BrightRange[1]);
    type_range(SRT, 3, r.f_lo, r.f_hi, O->BrightMap[1]);
    EXPECT_DOUBLE_EQ(O->BrightRange[0], std::atof(r.lo));
    EXPECT_DOUBLE_EQ(O->BrightRange[1], std::atof(r.hi));
    EXPECT_FLOAT_EQ(O->BrightMap[0], static_cast<float>(std::atof(r.f_lo)));
    EXPECT_NEAR(mean_drawn() / full, r.factor, 0.04) << r.lo << " " << r.hi << " " << r.f_lo;
  }
  switch_toggle(s.P->Brt_tb, false);
  EXPECT_NEAR(mean_drawn() / full, 1.0, 0.01);
  choose_map(was);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(says_missing(err)) << err;
}

// The cluster table: the typed distance and least area, and a press on
// "Clst" turning clustering on: no cluster of the surface is as large as
// 100000 mm2, so nothing is coloured; with a least area of 0 all is.
TEST(ColourPanelActions, ClusterTableKeepsClustersOfTheTypedArea) {
  REQUIRE_SIGNS(s);
  PLIV_HUEMARK_OPT *O = s.O();
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  switch_toggle(s.P->Thr_tb, false);
  switch_toggle(s.P->Brt_tb, false);
  EXPECT_LT(share_lit_as(s.pixels(), kGrey), 0.05);
  PLIV_TABLE_FIELD *CT = PLIV_ContTable(s.c, "SetClustTable");
  ASSERT_NE(CT, nullptr);
  ASSERT_NE(CT->Cells, nullptr);
  type_cell(CT, 1, 1, "1");
  type_cell(CT, 1, 2, "100000");
  ASSERT_NE(O->ClustOpt, nullptr);
  EXPECT_FLOAT_EQ(O->ClustOpt->MinDistance, 1);
  EXPECT_FLOAT_EQ(O->ClustOpt->MinArea, 100000);
  EXPECT_EQ(O->Clusterize, 0);
  Widget title = CT->Cells[1];
  XEvent press{};
  press.xbutton.type = ButtonPress;
  press.xbutton.display = XtDisplay(title);
  press.xbutton.window = XtWindow(title);
  press.xbutton.button = Button1;
  XtDispatchEvent(&press);
  settle();
  EXPECT_EQ(O->Clusterize, 1);
  EXPECT_GT(share_lit_as(s.pixels(), kGrey), 0.85);
  type_cell(CT, 1, 2, "0");
  EXPECT_FLOAT_EQ(O->ClustOpt->MinArea, 0);
  EXPECT_LT(share_lit_as(s.pixels(), kGrey), 0.05);
  type_cell(CT, 1, 2, "100000");
  XtDispatchEvent(&press);
  settle();
  EXPECT_EQ(O->Clusterize, 0);
  EXPECT_LT(share_lit_as(s.pixels(), kGrey), 0.05);
  (void)testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(says_missing(err)) << err;
}

}  // namespace
