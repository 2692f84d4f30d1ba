// The display-options panel: what opening it does, how its toggles change
// the options (and which changes redraw), the clipped fallback, the save
// toggles, Reset and Done, the caller's transform menu, and where a dialog
// is placed.
// clang-format off
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/support/env_guard.h"
#include "tests/support/gui/private_display.h"

#include <X11/Intrinsic.h>
#include <Xm/ToggleB.h>
#include <Xm/Xm.h>

#include "widgets/arrow_value.h"
#include "widgets/button_box.h"
#include "widgets/choosers.h"
#include "widgets/imseq/display_options.h"
#include "widgets/imseq/palette_adjust.h"
#include "widgets/imseq/imseq.h"
#include "widgets/imseq/save_filters.h"
#include "widgets/imseq/tests/gui/viewer_support.h"
// clang-format on

namespace {

using namespace imseq_test;

// Presses toggle i of a box as the user would: the toolkit sets the box
// (a radio box: that toggle alone), then the box's callback runs with a
// disarm reason.
void press(KDX_bbox *box, int i, bool radio) {
  Widget t = box->buttons[i];
  if (radio)
    KDX_set_bbox(box, 1u << i);
  else
    XmToggleButtonSetState(t, !XmToggleButtonGetState(t), False);
  XmToggleButtonCallbackStruct cbs{};
  cbs.reason = XmCR_DISARM;
  cbs.set = XmToggleButtonGetState(t);
  XtCallCallbacks(t, XmNdisarmCallback, &cbs);
}

void action(KDX_imseq *seq, const char *name, int reason) {
  Widget w = XtNameToWidget(seq->dialog, (std::string("*") + name).c_str());
  ASSERT_NE(w, nullptr) << name;
  XmAnyCallbackStruct cbs{};
  cbs.reason = reason;
  ISQ_disp_act_CB(w, seq, &cbs);
}

int g_transform_calls = 0, g_setup_calls = 0;
void negate_setup() { ++g_setup_calls; }
void negate(int n, float *v) {
  ++g_transform_calls;
  for (int i = 0; i < n; ++i) v[i] = -v[i];
}

TEST(ImseqDisplayOptions, PanelEditsTheOptions) {
  ORNU_REQUIRE_DISPLAY();
  caller c(5);
  const char *labels[] = {"Negate"};
  void *funcs[] = {reinterpret_cast<void *>(&negate)};
  KDX_imseq_setup setups[] = {negate_setup};
  KDX_imseq_funcs pointwise{1, labels, funcs, setups};
  c.info.pointwise_funcs = &pointwise;
  KDX_imseq *seq = open_shown(c);
  ASSERT_NE(seq, nullptr);
  seq->clip_level = 0;
  ISQ_but_disp_CB(seq->disp_button, seq, nullptr);
  pump();
  ASSERT_NE(seq->dialog, nullptr);
  EXPECT_EQ(seq->dialog_kind, 0);
  char *title = nullptr;
  XtVaGetValues(seq->dialog, XmNtitle, &title, nullptr);
  EXPECT_STREQ(title, "Display Options");
  EXPECT_FALSE(XtIsSensitive(seq->disp_button));
  EXPECT_FALSE(XtIsSensitive(seq->mont_button));
  // A second press does nothing while the panel is open.
  Widget first = seq->dialog;
  ISQ_but_disp_CB(seq->disp_button, seq, nullptr);
  EXPECT_EQ(seq->dialog, first);

  KDX_bbox *rot = ISQ_disp_box(seq, 0), *range = ISQ_disp_box(seq, 3), *save = ISQ_disp_box(seq, 6);
  ASSERT_NE(rot, nullptr);
  ASSERT_NE(range, nullptr);
  ASSERT_NE(save, nullptr);
  EXPECT_EQ(KDX_val_bbox(rot), 1u);
  EXPECT_EQ(KDX_val_bbox(range), static_cast<uint32_t>(seq->options.scaling_range));
  // Without a clip level the clipped choice cannot be taken.
  EXPECT_FALSE(XtIsSensitive(range->buttons[2]));
  EXPECT_FALSE(XtIsManaged(ISQ_disp_box(seq, 4)->top));  // the scope box is hidden
  EXPECT_FALSE(XtIsManaged(ISQ_disp_box(seq, 8)->top));  // complex choices only for complex images
  const KDX_imseq_options opened = seq->options;

  // Rotation redraws; the size-saving toggle alone does not count as a change.
  c.fetches = 0;
  press(rot, 2, true);
  EXPECT_EQ(seq->options.rotation, 4);
  EXPECT_GT(c.fetches, 0);
  ASSERT_NE(seq->dialog, nullptr);  // a toggle keeps the panel open
  c.fetches = 0;
  press(save, 0, true);
  EXPECT_EQ(seq->options.save_natural, 1);
  EXPECT_EQ(c.fetches, 0);
  // The filter toggle of the second save filter.
  const ISQ_save_table *table = ISQ_save_filters();
  ASSERT_GE(table->count, 2);
  press(save, 3, true);
  EXPECT_EQ(seq->options.save_format, 1);
  EXPECT_EQ(seq->options.save_natural, 0);

  // "Clipped" reached while the clip level is gone (the caller dropped it
  // after the panel opened) falls back to 2%-to-98%.
  XtSetSensitive(range->buttons[2], True);
  press(range, 2, true);
  EXPECT_EQ(seq->options.scaling_range, 2);
  EXPECT_EQ(KDX_val_bbox(range), 2u);
  EXPECT_FALSE(XtIsSensitive(range->buttons[2]));

  // Reset restores everything, the save fields included, and keeps the
  // panel open when pressed.
  action(seq, "Reset", XmCR_ACTIVATE);
  EXPECT_EQ(seq->options.rotation, opened.rotation);
  EXPECT_EQ(seq->options.save_format, opened.save_format);
  EXPECT_EQ(seq->options.save_natural, opened.save_natural);
  EXPECT_EQ(KDX_val_bbox(rot), 1u);
  ASSERT_NE(seq->dialog, nullptr);

  // The caller's pointwise transform from the "Tran 0D" menu turns the
  // rising gradient into a falling one.
  KDX_arrowval *tran = ISQ_disp_transform_menu(seq, 0);
  ASSERT_NE(tran, nullptr);
  EXPECT_EQ(ISQ_disp_transform_menu(seq, 2), nullptr);  // the caller gave no global list
  g_transform_calls = 0;
  AV_assign_ival(tran, 1);
  ISQ_transform_CB(tran, seq);
  pump();
  EXPECT_EQ(seq->shown.transform0d, &negate);
  EXPECT_GT(g_transform_calls, 0);
  EXPECT_EQ(g_setup_calls, 1);  // the chosen function's set-up ran once
  EXPECT_GT(shown(seq, 0.02, 0.5), shown(seq, 0.98, 0.5));
  AV_assign_ival(tran, 0);
  ISQ_transform_CB(tran, seq);
  EXPECT_EQ(seq->shown.transform0d, nullptr);
  EXPECT_EQ(g_setup_calls, 1);  // none for "-none-"

  // Done closes the panel and gives the buttons back.
  action(seq, "Done", XmCR_ACTIVATE);
  EXPECT_EQ(seq->dialog, nullptr);
  EXPECT_EQ(seq->dialog_kind, -1);
  EXPECT_TRUE(XtIsSensitive(seq->disp_button));
  EXPECT_TRUE(XtIsSensitive(seq->mont_button));
  EXPECT_EQ(seq->shown.panel, nullptr);
  EXPECT_FALSE(ISQ_disp_options(seq, True));  // nothing to read once closed
  close_viewer(seq);
}

TEST(ImseqDisplayOptions, DialogsArePlacedBesideTheWindowAndOnScreen) {
  struct place {
    int mx, my, mw, dw, dh, x, y;
  } cases[] = {
      {100, 50, 400, 200, 300, 508, 46},   // to the right
      {1500, 50, 400, 200, 300, 1292, 46},  // no room on the right: to the left
      {10, 50, 1900, 200, 300, 0, 46},     // no room either side: never negative
      {100, 900, 400, 200, 300, 508, 780},  // would pass the bottom
  };
  for (const place &p : cases) {
    int x = -1, y = -1;
    ISQ_dialog_position(p.mx, p.my, p.mw, 300, p.dw, p.dh, 1920, 1080, &x, &y);
    EXPECT_EQ(x, p.x) << p.mx;
    EXPECT_EQ(y, p.y) << p.my;
  }
}

}  // namespace

namespace {

using namespace imseq_test;

TEST(ImseqPaletteAdjust, ChooserAnswersSetTheViewer) {
  ORNU_REQUIRE_DISPLAY();
  struct flat {
    const char *text;
    float bot, top;
  } flats[] = {{"2 98", 0.02f, 0.98f}, {"0.5 0.2", 0, 0}, {"-1 0.5", 0, 0.5f}, {"", 0, 0}, {"0.1 150", 0, 0}};
  for (const flat &f : flats) {
    float b = -1, t = -1;
    ISQ_flatten_range(f.text, &b, &t);
    EXPECT_FLOAT_EQ(b, f.bot) << f.text;
    EXPECT_FLOAT_EQ(t, f.top) << f.text;
  }

  caller c(4);
  KDX_imseq *seq = open_shown(c);
  ASSERT_NE(seq, nullptr);
  Widget w = seq->colour_bar;
  KDX_choose_cbs cbs{};
  cbs.reason = 203;
  char range[] = "5 20 7";
  cbs.value_ptr = range;
  seq->shown.range_is_global = 1;
  ISQ_set_rng_CB(w, seq, &cbs);
  EXPECT_FLOAT_EQ(seq->display_bottom, 5);
  EXPECT_FLOAT_EQ(seq->display_top, 20);
  EXPECT_EQ(seq->shown.range_is_global, 0);
  EXPECT_STREQ(seq->range_label, "[User]");  // the redraw used the range

  struct vg {
    int k;
    double factor;
  } vgs[] = {{1, 0.01}, {9, 0.01 * std::pow(1.27537, 8)}};
  for (const vg &v : vgs) {
    cbs.int_value = v.k;
    ISQ_set_vgize_CB(w, seq, &cbs);
    EXPECT_NEAR(seq->vg_factor, v.factor, 1e-7);
  }
  // The label text: any case of "null" clears it.
  struct label {
    const char *text;
    const char *kept;
  } labels[] = {{"abc", "abc"}, {"NuLl", nullptr}, {"xyz", "xyz"}, {"null", nullptr}};
  for (const label &l : labels) {
    std::string text = l.text;
    cbs.value_ptr = text.data();
    ISQ_overlay_label_CB(w, seq, &cbs);
    if (l.kept == nullptr)
      EXPECT_EQ(seq->label_append, nullptr) << l.text;
    else
      EXPECT_STREQ(seq->label_append, l.kept);
  }

  // Removing from the on/off set: [A, empty, B] less B leaves [A].
  const int keep = seq->onoff_count;
  Widget saved[ISQ_ONOFF_MAX];
  std::copy(seq->onoff_widgets, seq->onoff_widgets + keep, saved);
  Widget a = XtVaCreateWidget("a", xmToggleButtonWidgetClass, seq->form, nullptr);
  Widget b = XtVaCreateWidget("b", xmToggleButtonWidgetClass, seq->form, nullptr);
  seq->onoff_widgets[0] = a;
  seq->onoff_widgets[1] = nullptr;
  seq->onoff_widgets[2] = b;
  seq->onoff_count = 3;
  ISQ_remove_onoff(seq, b);
  EXPECT_EQ(seq->onoff_count, 1);
  EXPECT_EQ(seq->onoff_widgets[0], a);
  std::copy(saved, saved + keep, seq->onoff_widgets);
  seq->onoff_count = keep;
  close_viewer(seq);
}

}  // namespace
