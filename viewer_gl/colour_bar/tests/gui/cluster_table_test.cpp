// The cluster table of two hemispheres on the private server: "Clst" turns
// clustering on both and keeps them in one state, the wheel steps the
// values without crossing zero, and typed values reach both planes (the
// twin's controller never opened) while text that is no number and values
// that are not finite are refused, the value in force kept.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/support/gui/private_display.h"
#include "viewer/colour_bar/tests/hemispheres.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/viewer_startup.h"
#include "viewer_gl/viewer_gl_startup.h"

// X and Motif after GoogleTest and the viewer records.
#include <Xm/Xm.h>

#include "viewer_gl/colour_panel/cluster_table_events.h"
#include "viewer_gl/colour_panel/cmap_panel.h"
#include "viewer_gl/controllers/tests/gui/gui_support.h"

namespace {

using colour_bar_test::Hemispheres;
using controllers_test::Holder;
using controllers_test::pump;
using controllers_test::text_of;
using controllers_test::type_into;

void press(XtEventHandler handler, Widget w, PLIV_TABLE_FIELD *TF, unsigned int button) {
  XEvent ev{};
  ev.xbutton.type = ButtonPress;
  ev.xbutton.display = XtDisplay(w);
  ev.xbutton.window = XtWindow(w);
  ev.xbutton.button = button;
  Boolean go_on = False;
  handler(w, TF, &ev, &go_on);
}

// Two hemispheres with twin planes; the left controller's panel is built,
// the right one's only when both is set.
struct Twins {
  // The drawing library starts before the surfaces are made, so that their
  // controllers get their tables.
  struct Started {
    Started() {
      static const bool once = [] {
        const bool ok = PLIV_viewer_startup();
        PLIV_viewer_gl_startup();
        return ok;
      }();
      EXPECT_TRUE(once);
    }
  } started;
  Holder holder;
  Hemispheres h;
  PLIV_OVERLAYS *PL = nullptr, *PR = nullptr;
  explicit Twins(bool both) {
    PLIVg_CF->X->ControllerDisplay = widget_kit_test::display();
    static int n = 0;
    const std::string stem = "clu" + std::to_string(++n);
    PL = Hemispheres::plane(h.L, stem, {"a"}, 'l');
    PR = Hemispheres::plane(h.R, stem, {"a"}, 'r');
    for (PLIV_SurfaceObject *SO : {h.L, h.R}) {
      if (SO == h.R && !both) break;
      PLIV_SurfCont_SetcurDOp(PLIV_ADO_Cont(SO), SO);
      PLIV_CreateThresholdBlock(holder.area, SO);
      PLIV_set_cmap_options(SO, 1, 0);
    }
    pump();
  }
  ~Twins() {
    for (PLIV_SurfaceObject *SO : {h.L, h.R}) {
      PLIV_CmapPanel *P = PLIV_ContCmapPanel(PLIV_ADO_Cont(SO), false);
      if (P && P->opts_form) XtDestroyWidget(P->opts_form);
    }
    pump();
  }
  static PLIV_TABLE_FIELD *table(PLIV_SurfaceObject *SO) { return PLIV_ContTable(PLIV_ADO_Cont(SO), "SetClustTable"); }
};

TEST(ClusterTable, ClstTitlePressGoesToBothHemispheres) {
  ORNU_REQUIRE_DISPLAY();
  Twins t(true);
  ASSERT_NE(t.PL, nullptr);
  ASSERT_NE(t.PR, nullptr);
  PLIV_TABLE_FIELD *TL = Twins::table(t.h.L), *TR = Twins::table(t.h.R);
  ASSERT_NE(TL->Cells, nullptr);
  ASSERT_NE(TR->Cells, nullptr);
  Widget clst = TL->Cells[1];
  const struct {
    unsigned int button;
    int left_before, right_before;  // Clusterize before the press
    int want, want_right;           // afterwards
  } cases[] = {
      {Button1, 0, 0, 1, 1},  // on, on both
      {Button1, 1, 1, 0, 0},  // off again
      {Button1, 0, 1, 1, 0},  // the twin gets the same press: it toggles too
      {Button3, 1, 1, 1, 1},  // a right press changes nothing
      {Button2, 1, 1, 1, 1},  // nor does the middle button
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(std::to_string(k.button) + " from " + std::to_string(k.left_before) + std::to_string(k.right_before));
    t.PL->OptScl->Clusterize = k.left_before;
    t.PR->OptScl->Clusterize = k.right_before;
    PLIV_SetTableTitleButton1(TL, 1, 0, k.left_before);
    PLIV_SetTableTitleButton1(TR, 1, 0, k.right_before);
    press(PLIV_SetClustTableTit_EV, clst, TL, k.button);
    EXPECT_EQ(t.PL->OptScl->Clusterize, k.want);
    EXPECT_EQ(t.PR->OptScl->Clusterize, k.want_right);
    EXPECT_EQ(TL->CellFlags[1], k.want);  // each title shows its plane's state
    EXPECT_EQ(TR->CellFlags[1], k.want_right);
  }
  // The new state is the title's flag inverted: a plane whose state disagrees with its title follows the title.
  for (PLIV_TABLE_FIELD *T : {TL, TR}) PLIV_SetTableTitleButton1(T, 1, 0, 0);
  t.PL->OptScl->Clusterize = t.PR->OptScl->Clusterize = 1;
  press(PLIV_SetClustTableTit_EV, clst, TL, Button1);
  EXPECT_EQ(TL->CellFlags[1], 1);
  EXPECT_EQ(t.PL->OptScl->Clusterize, 1);
  EXPECT_EQ(t.PR->OptScl->Clusterize, 1);
  // The title routines refuse a plane that is not the current one.
  EXPECT_FALSE(PLIV_SetClustTableTit(t.h.L, t.PR, 1, 0, 1));
  EXPECT_FALSE(PLIV_SetClustTableTit_one(t.h.L, t.PR, 1, 0, 1));
}

TEST(ClusterTable, WheelStepsTheValueOnBothPlanesWithoutCrossingZero) {
  ORNU_REQUIRE_DISPLAY();
  Twins t(false);
  ASSERT_NE(t.PL, nullptr);
  PLIV_TABLE_FIELD *TL = Twins::table(t.h.L);
  ASSERT_NE(TL->Cells, nullptr);
  Widget area = TL->Cells[1 + 2 * TL->N_Rows], conn = TL->Cells[1 + 1 * TL->N_Rows];
  const struct {
    Widget cell;
    float start;
    unsigned int button;
    float want;
  } cases[] = {
      {area, 60, Button4, 55},     {area, 60, Button5, 65}, {area, 150, Button4, 140},
      {area, 2000, Button5, 2100}, {area, 30, 6, 29},       {conn, 0.5f, Button4, 0},
      {conn, 0, Button4, 0},       {conn, 3, 7, 4},         {conn, 3, Button1, 3},  // not the wheel: nothing
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(std::to_string(k.start) + " button " + std::to_string(k.button));
    const int cell = k.cell == area ? 1 + 2 * TL->N_Rows : 1 + TL->N_Rows;
    float reset = 0;
    ASSERT_EQ(PLIV_SetClustValue(t.h.L, nullptr, 1, cell / TL->N_Rows, k.start, 0, 1, 0, &reset), 1);
    testing::internal::CaptureStderr();
    press(PLIV_SetClustTableCell_EV, k.cell, TL, k.button);
    testing::internal::GetCapturedStderr();
    const float got_l = k.cell == area ? t.PL->OptScl->ClustOpt->MinArea : t.PL->OptScl->ClustOpt->MinDistance;
    ASSERT_NE(t.PR->OptScl->ClustOpt, nullptr);
    const float got_r = k.cell == area ? t.PR->OptScl->ClustOpt->MinArea : t.PR->OptScl->ClustOpt->MinDistance;
    EXPECT_EQ(got_l, k.want);
    EXPECT_EQ(got_r, k.want);
    EXPECT_EQ(TL->NumValues[cell], k.want);
    EXPECT_EQ(TL->CurrentCell, -1);
  }
}

TEST(ClusterTable, TypedValuesReachBothPlanesAndBadOnesAreRefusedAndRestored) {
  ORNU_REQUIRE_DISPLAY();
  Twins t(false);
  ASSERT_NE(t.PL, nullptr);
  PLIV_TABLE_FIELD *TL = Twins::table(t.h.L);
  ASSERT_NE(TL->Cells, nullptr);
  t.PL->OptScl->Clusterize = 1;
  const struct {
    int col;
    const char *typed;
    float want;           // on both planes afterwards
    const char *message;  // printed, or null
  } cases[] = {
      {1, "3", 3, nullptr},    {2, "25", 25, nullptr},    {1, "-2", -2, nullptr},  // -2: two edges
      {1, "nan", -2, nullptr}, {2, "inf", 25, nullptr},    // no finite number: the table keeps the value
      {2, "abc", 25, nullptr}, {2, "1e39", 25, "finite"},  // no number: the table restores it
      // a node count (a negative area) beyond an int: refused and restored
      {2, "-1e30", 25, "must be at most 2147483647 nodes"},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.typed);
    t.PL->OptScl->RecomputeClust = 0;
    Widget w = TL->Cells[1 + k.col * TL->N_Rows];
    testing::internal::CaptureStderr();
    type_into(w, k.typed);
    pump();
    const std::string err = testing::internal::GetCapturedStderr();
    if (k.message) {
      EXPECT_NE(err.find(k.message), std::string::npos) << err;
    }
    ASSERT_NE(t.PL->OptScl->ClustOpt, nullptr);
    ASSERT_NE(t.PR->OptScl->ClustOpt, nullptr);
    const auto value = [&](PLIV_OVERLAYS *P) {
      return k.col == 1 ? P->OptScl->ClustOpt->MinDistance : P->OptScl->ClustOpt->MinArea;
    };
    EXPECT_EQ(value(t.PL), k.want);
    EXPECT_EQ(value(t.PR), k.want);  // the right controller was never opened
    EXPECT_FLOAT_EQ(std::stof(text_of(w)), k.want);
  }
  // A driver command's value that is no finite number is refused by the
  // setter itself, with the value in force to show again.
  for (const float bad : {NAN, INFINITY}) {
    float reset = 0;
    EXPECT_EQ(PLIV_SetClustValue(t.h.L, nullptr, 1, 1, bad, 0, 1, 1, &reset), -1);
    EXPECT_EQ(reset, -2);
    EXPECT_EQ(PLIV_SetClustValue(t.h.L, nullptr, 1, -1, 4, bad, 1, 1, &reset), -1);
    EXPECT_EQ(t.PL->OptScl->ClustOpt->MinDistance, -2);
    EXPECT_EQ(t.PR->OptScl->ClustOpt->MinArea, 25);
  }
}

}  // namespace
