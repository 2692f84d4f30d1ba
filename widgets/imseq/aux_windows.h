// The windows a viewer opens beside itself (the recorder viewer and the
// graph windows) close with it.  Internal to the viewer.
#pragma once

#include "widgets/imseq/imseq.h"

// Closes the graph windows and the recorder viewer (freeing the recorded
// sequence and its plot copies) of a viewer whose window is going away, and
// drops the saver's prefix.  Called by ISQ_free_alldata; safe to call twice.
void ISQ_aux_close(KDX_imseq *seq);
// Closes the row-graph, grey-map and surface-graph windows (and the
// surface graph's arrow pad) without calling their kill callbacks.
void ISQ_graphs_close(KDX_imseq *seq);
