// The windows a viewer opens beside itself (the recorder viewer and the
// graph windows) close with it.  Internal to the viewer.
#pragma once

#include "widgets/imseq/imseq.h"

// Closes the recorder viewer (freeing the recorded sequence) and the graph
// windows of a viewer whose window is going away.  Safe to call twice.
void ISQ_aux_close(KDX_imseq *seq);
// Closes the row-graph, grey-map and surface-graph windows.
void ISQ_graphs_close(KDX_imseq *seq);
