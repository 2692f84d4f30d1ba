// The masks table under real pointer events (XTest): wheel steps and
// presses on the A, T, D, size and centre cells, text typed into the A, T
// and D cells, and the "v" switches.  What the cells show is compared with
// the one-digit scale computed here from the mask (trunc(9 x) for alpha and
// dimming, modes in pairs for transparency).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/support/gui/private_display.h"
#include "tests/support/gui/real_startups.h"
#include "viewer/common_fields.h"
#include "viewer/controllers/table_field.h"
#include "viewer/masks/mask_list.h"
#include "viewer/masks/mask_switches.h"
#include "viewer/objects/display_objects.h"
#include "viewer/viewer_startup.h"
#include "viewer_gl/masks/mask_controller.h"
#include "viewer_gl/viewer_gl_startup.h"

// X and Motif after GoogleTest and the viewer records.
#include <X11/extensions/XTest.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>
#include <Xm/Xm.h>

#include "widgets/tests/gui/widget_kit_support.h"

namespace {

using widget_kit_test::pump;

std::string text_of(Widget w) {
  char *t = XmTextFieldGetString(w);
  std::string s = t ? t : "";
  XtFree(t);
  return s;
}

int digit(float x) { return static_cast<int>(std::floor(std::min(std::max(static_cast<double>(x), 0.0), 1.0) * 9.0)); }
int trans_digit(int mode) { return mode >= 1 && mode <= 17 ? (mode + 1) / 2 : 0; }

class MaskTableEvents : public testing::Test {
 protected:
  void SetUp() override {
    ORNU_REQUIRE_DISPLAY();
    ASSERT_TRUE(ornu_test::run_real_startups());
    top = widget_kit_test::shell(10, 10, 200, 100);
    XtRealizeWidget(top);
    PLIV_FreeSurfContStruct(PLIV_GlobalMaskContStruct("masks"));
    sc = PLIVg_CF->X->AllMaskCont;
    ASSERT_GE(PLIV_NewSymMaskDO(nullptr), 0);
    mask = PLIV_MasksInVector(nullptr, 0, false).at(0);
    PLIV_cb_createSurfaceCont_MDO(top, mask, nullptr);
    ASSERT_NE(sc->TLS, nullptr);
    TF = PLIV_MaskContTable("MaskTable");
    ASSERT_EQ(TF->N_Rows, 2);
    ASSERT_TRUE(ornu_test::wait_until([&] { return viewable(cell(1, 7)); }, 5000, nullptr, pump));
  }
  void TearDown() override {
    if (sc == nullptr) return;
    PLIV_DestroyMaskController();
    if (top) XtDestroyWidget(top);
    pump();
    PLIV_FreeSurfContStruct(sc);
    PLIVg_CF->X->AllMaskCont = nullptr;
    PLIV_viewer_shutdown();
  }
  Widget cell(int row, int col) { return static_cast<Widget>(TF->Cells[row + col * TF->N_Rows]); }
  static bool viewable(Widget w) {
    XWindowAttributes a;
    return XtWindow(w) && XGetWindowAttributes(XtDisplay(w), XtWindow(w), &a) && a.map_state == IsViewable;
  }
  // A real press and release of button on the middle of w.
  void click(Widget w, unsigned button) {
    Display *dpy = XtDisplay(w);
    Window child = 0;
    int x = 0, y = 0;
    XTranslateCoordinates(dpy, XtWindow(w), DefaultRootWindow(dpy), 3, 3, &x, &y, &child);
    const int before = PLIVg_CF->X->MaskChangeCount;
    (void)before;
    XTestFakeMotionEvent(dpy, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(dpy, button, True, CurrentTime);
    XTestFakeButtonEvent(dpy, button, False, CurrentTime);
    XSync(dpy, False);
    // Events reach the handlers within the pump; a release follows each press.
    ornu_test::wait_until([] { return false; }, 150, nullptr, pump);
  }
  void type(Widget w, const char *text) {
    XmTextFieldSetString(w, const_cast<char *>(text));
    for (int k = 0; k < TF->N_Rows * TF->N_Cols; ++k)
      if (TF->Cells[k] == w) TF->CurrentCell = k;
    XtCallCallbacks(w, XmNactivateCallback, nullptr);
  }
  void expect_digits_follow_mask(const char *when) {
    EXPECT_EQ(text_of(cell(1, 7)), std::to_string(digit(mask->init_col[3]))) << when;
    EXPECT_EQ(text_of(cell(1, 8)), std::to_string(trans_digit(mask->trans))) << when;
    EXPECT_EQ(text_of(cell(1, 9)), std::to_string(digit(mask->dim))) << when;
  }
  Widget top = nullptr;
  PLIV_X_SurfCont *sc = nullptr;
  PLIV_MaskDO *mask = nullptr;
  PLIV_TABLE_FIELD *TF = nullptr;
};

TEST_F(MaskTableEvents, DigitsShownAndTypedFollowTheScale) {
  expect_digits_follow_mask("new mask");

  // Typed digits, read back through the inverse of the scale.
  type(cell(1, 8), "5");
  EXPECT_EQ(mask->trans, 9);
  type(cell(1, 7), "4");
  EXPECT_FLOAT_EQ(mask->init_col[3], 4.0f / 9.0f);
  type(cell(1, 9), "12");  // clamped to 9
  EXPECT_FLOAT_EQ(mask->dim, 1.0f);
  type(cell(1, 8), "0");
  EXPECT_EQ(mask->trans, 0);
  expect_digits_follow_mask("typed");

  // Wheel steps (button 5 up, 4 down) on A, T and D.
  type(cell(1, 8), "5");
  ASSERT_EQ(mask->trans, 9);
  ASSERT_NE(mask->SO, nullptr);
  EXPECT_EQ(mask->SO->TransMode, 9);
  click(cell(1, 8), 5);
  EXPECT_EQ(mask->trans, 11);
  click(cell(1, 7), 4);
  EXPECT_FLOAT_EQ(mask->init_col[3], 3.0f / 9.0f);
  click(cell(1, 9), 5);  // already 9: unchanged
  EXPECT_FLOAT_EQ(mask->dim, 1.0f);
  click(cell(1, 9), 4);
  EXPECT_FLOAT_EQ(mask->dim, 8.0f / 9.0f);
  expect_digits_follow_mask("wheel");
  type(cell(1, 8), "9");
  click(cell(1, 8), 5);  // beyond 9: unchanged
  EXPECT_EQ(mask->trans, 17);
}

TEST_F(MaskTableEvents, SizeStepsAndResets) {
  const float h0 = mask->init_hdim[0];
  const int count = PLIVg_CF->X->MaskChangeCount;
  click(cell(1, 5), 5);
  click(cell(1, 5), 5);
  EXPECT_FLOAT_EQ(mask->hdim[0], static_cast<float>(h0 + 2 * 0.2 * h0));
  EXPECT_GT(PLIVg_CF->X->MaskChangeCount, count);
  click(cell(1, 5), 3);
  EXPECT_FLOAT_EQ(mask->hdim[0], h0);
  const float c0[3] = {mask->init_cen[0], mask->init_cen[1], mask->init_cen[2]};
  type(cell(1, 4), "5,6,7");
  EXPECT_FLOAT_EQ(mask->cen[2], 7.0f);
  click(cell(1, 4), 1);  // a press redraws, nothing changes
  EXPECT_FLOAT_EQ(mask->cen[2], 7.0f);
  click(cell(1, 4), 3);
  for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(mask->cen[k], c0[k]);
}

TEST_F(MaskTableEvents, CornerAddsAndSwitchesFollowTheRecord) {
  click(cell(0, 0), 3);  // button 3 on the corner does nothing
  EXPECT_EQ(TF->N_Rows, 2);
  click(cell(0, 0), 1);
  EXPECT_EQ(TF->N_Rows, 3);
  Widget v = XtNameToWidget(static_cast<Widget>(sc->TLS), "*v");
  ASSERT_NE(v, nullptr);
  const int count = PLIVg_CF->X->MaskChangeCount;
  click(v, 1);
  EXPECT_EQ(sc->UseMaskEval, 1);
  EXPECT_GT(PLIVg_CF->X->MaskChangeCount, count);
  // The record set from elsewhere (a loaded file, an expression error):
  // the toggle follows.
  PLIV_Set_UseMaskEval(0, 0, 1);
  EXPECT_FALSE(XmToggleButtonGetState(v));
  EXPECT_EQ(sc->UseMaskEval, 0);
  // The two "v" toggles are the record's: the tract-length one follows too.
  EXPECT_EQ(static_cast<Widget>(sc->MaskEvalToggle), v);
  ASSERT_NE(sc->MaskLenToggle, nullptr);
  ASSERT_NE(sc->MasksFrame, nullptr);
  EXPECT_EQ(XtParent(XtParent(static_cast<Widget>(sc->MaskLenToggle))), static_cast<Widget>(sc->MasksBox));
  PLIV_Set_UseMaskLen(1, 0, 1);
  EXPECT_TRUE(XmToggleButtonGetState(static_cast<Widget>(sc->MaskLenToggle)));
  PLIV_Set_UseMaskLen(0, 0, 1);
  EXPECT_FALSE(XmToggleButtonGetState(static_cast<Widget>(sc->MaskLenToggle)));
}

}  // namespace
