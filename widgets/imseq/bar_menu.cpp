// Callbacks of the colour-bar pop-up menu.
#include <cmath>

#include "runtime/prefilter.h"
#include "widgets/choosers.h"
#include "widgets/imseq/graphs.h"
#include "widgets/imseq/imseq.h"
#include "widgets/imseq/keyboard.h"
#include "widgets/imseq/palette_adjust.h"
#include "widgets/imseq/pointer.h"
#include "widgets/imseq/save_button_label.h"
#include "widgets/imseq/show.h"

namespace {
KDX_imseq *as_seq(void *p) { return static_cast<KDX_imseq *>(p); }
// The menu callbacks draw or open choosers only from state 2 upwards.
bool live(const KDX_imseq *seq) { return seq != nullptr && seq->live_state >= 2; }
}  // namespace

// The extra 0.01 in the factor guards the truncation: 0.6 gives 6.006 and so level 6, even if the
// float lies just below 0.6.
int ISQ_sharpen_level(float factor) { return static_cast<int>(factor * 10.01f); }

int ISQ_vg_level(float factor) { return static_cast<int>(std::log(factor * 100.01f) / 0.24323633f + 1.01f); }

// One callback serves the whole menu and tells the entries apart by widget. Apart from the grey
// map, each entry only opens a chooser; the ISQ_ callback passed to it receives the answer.
void ISQ_wbar_menu_CB(Widget w, XtPointer s, XtPointer) {
  KDX_imseq *seq = as_seq(s);
  if (!live(seq)) return;
  Widget at = seq->image_area;
  if (w == seq->bar_range_button) {
    KDX_choose_string(at, "Display range: bot top [ztop]", nullptr, ISQ_set_rng_CB, seq);
  } else if (w == seq->bar_zero_button) {
    KDX_choose_ovcolor(at, seq->context, seq->zero_colour, ISQ_set_zcol_CB, seq);
  } else if (w == seq->bar_flat_button) {
    KDX_choose_string(at, "Flatten range: bot top", nullptr, ISQ_set_flat_CB, seq);
  } else if (w == seq->bar_sharp_button) {
    KDX_choose_integer(at, "Sharpen Factor", 1, 9, ISQ_sharpen_level(seq->sharpen_factor), ISQ_set_sharp_CB, seq);
  } else if (w == seq->bar_vg_button) {
    KDX_choose_integer(at, "VG Factor", 1, 9, ISQ_vg_level(seq->vg_factor), ISQ_set_vgize_CB, seq);
  } else if (w == seq->graymap_button) {
    ISQ_graymap_draw(seq);
  } else if (w == seq->label_append_button) {
    KDX_choose_string(at, "Overlay Label Append String", seq->label_append, ISQ_overlay_label_CB, seq);
  }
}

void ISQ_wbar_amask_CB(Widget, XtPointer s, XtPointer) {
  KDX_imseq *seq = as_seq(s);
  if (seq == nullptr) return;
  mri_free(seq->automask_image);
  // Cleared at once so that no later call frees or uses the old mask, even when the viewer is not
  // live and no redraw follows.
  seq->automask_image = nullptr;
  if (live(seq)) ISQ_redisplay(seq, -1, ISQ_DRIVE_REDISPLAY);
}

void ISQ_wbar_invrt_CB(Widget, XtPointer s, XtPointer) {
  KDX_imseq *seq = as_seq(s);
  if (live(seq)) ISQ_redisplay(seq, -1, ISQ_DRIVE_REDISPLAY);
}

void ISQ_wbar_crop_CB(Widget, XtPointer s, XtPointer) {
  KDX_imseq *seq = as_seq(s);
  if (!live(seq)) return;
  // Stored before the redisplay, so that the redraw sees the new setting.
  seq->crop_centring = static_cast<int>(KDX_val_bbox(seq->crop_centre_box));
  ISQ_redisplay(seq, -1, ISQ_DRIVE_REDISPLAY);
}

void ISQ_wbar_plots_CB(Widget, XtPointer s, XtPointer) {
  KDX_imseq *seq = as_seq(s);
  if (live(seq)) ISQ_redisplay(seq, -1, ISQ_DRIVE_REDISPLAY);
}

void ISQ_wbar_globrange_CB(KDX_arrowval *av, void *s) {
  KDX_imseq *seq = as_seq(s);
  if (!live(seq) || av == nullptr) return;
  // The range is set before the notice goes out, so whoever receives it finds the new value in
  // force.
  ORNU_set_globalrange(av->int_value);
  KDX_imseq_notice note{};
  note.code = ISQ_NOTE_GLOBAL_RANGE;
  ISQ_send_notice(seq, &note);
}

void ISQ_wbar_label_CB(KDX_arrowval *av, void *s) {
  KDX_imseq *seq = as_seq(s);
  if (!live(seq) || av == nullptr) return;
  // The duplication menu shares this callback, but its value is only handed on; the shown image
  // needs no redraw.
  if (av == seq->anim_dup_menu) {
    ISQ_set_anim_dup(av->int_value);
    return;
  }
  ISQ_redisplay(seq, -1, ISQ_DRIVE_REDISPLAY);
}
