#include <cmath>

#include "image/mri_to_float.h"
#include "image/quarter_turns.h"
#include "widgets/imseq/graphs.h"

MRI_IMAGE *ISQ_graph_float_copy(KDX_imseq *seq) {
  if (seq == nullptr || seq->getter == nullptr) return nullptr;
  auto *raw = static_cast<MRI_IMAGE *>(seq->getter(seq->current_index, ISQ_GET_IMAGE, seq->getter_data));
  if (raw == nullptr) return nullptr;
  MRI_IMAGE *f = mri_to_float(raw);
  mri_free(raw);
  if (f == nullptr) return nullptr;
  MRI_IMAGE *turned = mri_flippo(seq->options.rotation, seq->options.flip_lr, f);
  if (turned != f) mri_free(f);
  return turned;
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
