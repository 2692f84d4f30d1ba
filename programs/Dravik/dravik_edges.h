// Edge co-fluctuation analysis of Dravik: node and edge synchrony of atlas
// region pairs (PREFIX.edge.1D, .netcc matrices), the synchrony of the
// global co-fluctuation amplitude and high-amplitude event frames
// (PREFIX.frames.1D), each with an optional circular-shift null.
#pragma once

#include "programs/Dravik/dravik_config.h"
#include "programs/Dravik/dravik_data_subjects.h"
#include "programs/Dravik/dravik_design.h"
#include "programs/Dravik/dravik_inputs.h"

// gaps: the regions (units) and region series (left_out) with a stretch
// without data, each such subject left out of its region.
void isc_edge_analysis(const isc_config &cfg, const isc_design &d, const isc_inputs &in, isc_gap_tally &gaps);
