/*
 * Helpers for the graph windows: they track which graphs want the float copy, zero the panel's
 * menus and look up the crosshair and marker state.
 */
#include "widgets/imseq/display_options.h"
#include "widgets/imseq/graphs.h"

void ISQ_graph_need(KDX_imseq *seq, int bit, bool on) {
  if (seq == nullptr) return;
  ISQ_display_state &st = seq->shown;
  if (on) {
    st.need_float_copy |= bit;
    return;
  }
  st.need_float_copy &= ~bit;
  // The graphs share one copy, so it goes only with the last bit: 5 less 4 leaves 1 and keeps it.
  if (st.need_float_copy == 0) {
    mri_free(st.float_copy);
    st.float_copy = nullptr;
  }
}

void ISQ_graph_menu_reset(KDX_imseq *seq, int which) {
  if (KDX_arrowval *av = ISQ_disp_graph_menu(seq, which)) AV_assign_ival(av, 0);
}

bool ISQ_graph_crosshair(KDX_imseq *seq, int *x, int *y) {
  int at[3];
  ISQ_query_focus(seq, at);
  if (at[0] < 0 || at[1] < 0) return false;
  *x = at[0];
  *y = at[1];
  ISQ_unflipxy(seq, x, y);
  return true;
}

bool ISQ_graph_marker_on(const KDX_imseq *seq) {
  return seq->options.hide_overlay == 0 && seq->overlay_opacity != 0.0f && seq->mix_mode <= 0;
}
