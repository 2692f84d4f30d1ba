#include "widgets/imseq/aux_windows.h"

#include "widgets/arrow_pad.h"
#include "widgets/imseq/recorder.h"
#include "widgets/plot_window.h"

void ISQ_aux_close(KDX_imseq *seq) {
  if (seq == nullptr) return;
  ISQ_graphs_close(seq);
  ISQ_record_close(seq);
  XtFree(seq->aux.saver_prefix);
  seq->aux.saver_prefix = nullptr;
}

void ISQ_graphs_close(KDX_imseq *seq) {
  if (seq == nullptr) return;
  // The kill callbacks are cleared first: closing a window here does not
  // call back into the viewer.
  for (memplot_window **w : {&seq->aux.rowgraph_window, &seq->aux.graymap_window, &seq->aux.surfgraph_window}) {
    memplot_window *open = *w;
    *w = nullptr;
    if (open == nullptr) continue;
    open->killfunc = nullptr;
    memplot_window_delete(open);
  }
  seq->graymap_window = nullptr;
  KDX_free_arrowpad(seq->aux.surfgraph_pad);
  seq->aux.surfgraph_pad = nullptr;
}
