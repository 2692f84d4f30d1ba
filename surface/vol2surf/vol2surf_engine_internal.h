// What the mapping engine's modules share among themselves (not for
// callers): the result record's allocation and compaction, and the pass
// over the nodes.
#pragma once

#include "surface/vol2surf/vol2surf_options.h"

namespace vol2surf_engine_internal {

inline const char *surf_label(const PLIV_surface *s) { return s->label[0] != '\0' ? s->label : "<empty>"; }

// A new result record sized for the options' node range (corrected here)
// and the columns to keep; null after a message.
tvk_results *allocate_output_mem(tvk_opts_t *sopt, const tvk_param_t *p);
// Shrinks the record's arrays to the rows in use; 1 after a message.
int compact_results(tvk_results *r, int skip, int debug);
// Fills the result rows node by node (and writes the segment coordinate
// file the options name).
void map_nodes(tvk_opts_t *sopt, tvk_param_t *p, tvk_results *r);

}  // namespace vol2surf_engine_internal
