// The result bucket of Dravik: one float brick per output map, labelled,
// painted back onto the grid; and the closing report.
#pragma once

#include <string>

#include "dataset/records.h"
#include "programs/Dravik/dravik_config.h"
#include "programs/Dravik/dravik_design.h"
#include "programs/Dravik/dravik_inputs.h"
#include "programs/Dravik/dravik_loop.h"

// Makes the empty output dataset and refuses an existing one now, before
// the computation.
THD_3DIM_DATASET *isc_prepare_output(const std::string &prefix, THD_3DIM_DATASET *ref);
// Labels, paints and writes the bucket; a refused or failed write exits 1.
void isc_write_result(const isc_config &cfg, const isc_design &d, const isc_inputs &in, isc_results &res,
                      THD_3DIM_DATASET *out, int argc, char **argv);
// With -save_pairwise: the Fisher-z pair-map bucket and the group-model
// tables that list every map.
void isc_write_pairwise(const isc_config &cfg, const isc_design &d, const isc_inputs &in, isc_results &res,
                        int argc, char **argv);
void isc_closing_report(const isc_config &cfg, const isc_design &d, const isc_inputs &in, const isc_results &res);
