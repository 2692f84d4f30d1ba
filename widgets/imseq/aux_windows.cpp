#include "widgets/imseq/aux_windows.h"

#include "widgets/imseq/recorder.h"
#include "widgets/plot_window.h"

void ISQ_aux_close(KDX_imseq *seq) {
  if (seq == nullptr) return;
  ISQ_record_close(seq);
  ISQ_graphs_close(seq);
  XtFree(seq->aux.saver_prefix);
  seq->aux.saver_prefix = nullptr;
}

void ISQ_graphs_close(KDX_imseq *seq) {
  if (seq == nullptr) return;
  // Each window's kill callback forgets the window in the viewer.
  for (memplot_window **w : {&seq->aux.rowgraph_window, &seq->aux.graymap_window, &seq->aux.surfgraph_window}) {
    memplot_window *open = *w;
    *w = nullptr;
    if (open != nullptr) memplot_window_delete(open);
  }
  seq->graymap_window = nullptr;
}
