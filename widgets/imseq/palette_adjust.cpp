/*
 * Applies palette and display settings chosen on the viewer's buttons and menus. The button
 * callbacks change the palette of the viewer's display context and then announce it through
 * ISQ_palette_changed. The chooser callbacks store a value in the viewer first and then ask for a
 * redisplay, which picks it up.
 */
#include "widgets/imseq/palette_adjust.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "widgets/choosers.h"
#include "widgets/imseq/save_button_label.h"

namespace {

bool live(const KDX_imseq *seq) { return seq != nullptr && seq->live_state >= 2; }

// The chooser callbacks serve a viewer on screen called from a widget.
bool chooser_ok(Widget w, const KDX_imseq *seq, const KDX_choose_cbs *cbs) {
  // The null tests come first because XtIsWidget needs a real widget pointer.
  return w != nullptr && live(seq) && cbs != nullptr && XtIsWidget(w);
}

KDX_imseq *as_seq(void *s) { return static_cast<KDX_imseq *>(s); }

}  // namespace

void ISQ_but_color_CB(Widget, XtPointer s, XtPointer) {
  KDX_imseq *seq = as_seq(s);
  if (!live(seq)) return;
  if (seq->context->use_color_ramp)
    DC_use_gray_palette(seq->context);
  else
    DC_use_color_palette(seq->context);
  ISQ_palette_changed(seq);
}

void ISQ_but_cswap_CB(Widget, XtPointer s, XtPointer) {
  KDX_imseq *seq = as_seq(s);
  if (!live(seq)) return;
  DC_reverse_palette(seq->context);
  ISQ_palette_changed(seq);
}

void ISQ_but_cnorm_CB(Widget, XtPointer s, XtPointer) {
  KDX_imseq *seq = as_seq(s);
  if (!live(seq)) return;
  DC_reset_palette(seq->context, 0.0);
  // The viewer's gamma goes back together with the palette, so the two agree.
  seq->colour_gamma = 1.0f;
  ISQ_palette_changed(seq);
}

void ISQ_set_rng_CB(Widget w, void *s, KDX_choose_cbs *cbs) {
  KDX_imseq *seq = as_seq(s);
  if (!chooser_ok(w, seq, cbs)) return;
  seq->display_bottom = seq->display_top = seq->display_third = 0;
  seq->shown.range_is_global = 0;
  float a = 0, b = 0, c = 0;
  const char *text = static_cast<const char *>(cbs->value_ptr);
  // Numbers missing from the text stay 0, so "5" gives a bottom of 5 and a top of 0.
  if (text != nullptr) std::sscanf(text, "%f%f%f", &a, &b, &c);
  seq->display_bottom = a;
  seq->display_top = b;
  ISQ_redisplay(seq, -1, ISQ_DRIVE_NEW_IMAGE);
}

void ISQ_set_zcol_CB(Widget w, void *s, KDX_choose_cbs *cbs) {
  KDX_imseq *seq = as_seq(s);
  if (!chooser_ok(w, seq, cbs)) return;
  seq->zero_colour = cbs->int_value;
  ISQ_redisplay(seq, -1, ISQ_DRIVE_NEW_IMAGE);
}

void ISQ_flatten_range(const char *text, float *bot, float *top) {
  float a = 0, b = 0;
  if (text != nullptr) std::sscanf(text, "%f%f", &a, &b);
  if (a < 0) a = 0;
  if (b < 0) b = 0;
  // Scaling is decided for each number by itself: "20 80" gives 0.2 and 0.8, but in "1 99" the 1
  // stays 1, so the pair is out of order and both become 0.
  if (a > 1) a *= 0.01f;
  if (b > 1) b *= 0.01f;
  if (a >= b || b > 1) a = b = 0;
  *bot = a;
  *top = b;
}

void ISQ_set_flat_CB(Widget w, void *s, KDX_choose_cbs *cbs) {
  KDX_imseq *seq = as_seq(s);
  if (!chooser_ok(w, seq, cbs)) return;
  ISQ_flatten_range(static_cast<const char *>(cbs->value_ptr), &seq->flatten_bottom, &seq->flatten_top);
  ISQ_redisplay(seq, -1, ISQ_DRIVE_NEW_IMAGE);
}

void ISQ_set_sharp_CB(Widget w, void *s, KDX_choose_cbs *cbs) {
  KDX_imseq *seq = as_seq(s);
  if (!chooser_ok(w, seq, cbs)) return;
  seq->sharpen_factor = 0.1f * static_cast<float>(cbs->int_value);
  ISQ_redisplay(seq, -1, ISQ_DRIVE_NEW_IMAGE);
}

void ISQ_set_vgize_CB(Widget w, void *s, KDX_choose_cbs *cbs) {
  KDX_imseq *seq = as_seq(s);
  if (!chooser_ok(w, seq, cbs)) return;
  // Equal menu steps multiply the strength by the same ratio: 1 gives 0.01, 2 about 0.0128 and 3
  // about 0.0163.
  seq->vg_factor = static_cast<float>(0.01 * std::pow(1.27537, cbs->int_value - 1));
  ISQ_redisplay(seq, -1, ISQ_DRIVE_NEW_IMAGE);
}

void ISQ_overlay_label_CB(Widget, void *s, KDX_choose_cbs *cbs) {
  KDX_imseq *seq = as_seq(s);
  if (!live(seq) || cbs == nullptr) return;
  // The text is held as an Xt allocation because the next call releases it with XtFree. While
  // label_append is null, ISQ_getlabel falls back to the environment string.
  XtFree(seq->label_append);
  seq->label_append = nullptr;
  const char *text = static_cast<const char *>(cbs->value_ptr);
  if (cbs->reason == 203 && text != nullptr && strcasecmp(text, "NULL") != 0) seq->label_append = XtNewString(text);
  ISQ_redisplay(seq, -1, ISQ_DRIVE_REDISPLAY);
}

void ISQ_remove_onoff(KDX_imseq *seq, Widget w) {
  if (seq == nullptr || w == nullptr || seq->live_state < 1) return;
  XtUnmanageChild(w);
  // Slots are emptied and not closed up, so the other controls keep their index. Removing B from
  // A, B, C leaves a gap and a count of 3; removing C after that shortens the count to 1.
  for (int i = 0; i < seq->onoff_count; ++i)
    if (seq->onoff_widgets[i] == w) seq->onoff_widgets[i] = nullptr;
  while (seq->onoff_count > 1 && seq->onoff_widgets[seq->onoff_count - 1] == nullptr) --seq->onoff_count;
}
