// Pammick's result: the test families (six maps each) and the float bucket
// dataset they become, on the grid of the first input.
#pragma once

#include <memory>
#include <vector>

#include "dataset/records.h"
#include "programs/Pammick/pammick_engine.h"
#include "programs/Pammick/pammick_opts.h"

using pammick_families = std::vector<std::unique_ptr<pammick_family>>;

// One family per one-sample or paired test, three per two-sample contrast
// (group A, group B, contrast), with their names; zero-filled maps.
pammick_families pammick_allocate_families(const pammick_opts &opts, int64_t nvox);

// The empty output dataset named by -prefix.  Fatal when that output
// already exists and overwriting is not allowed, so that nothing is
// computed for a result that could not be written.
THD_3DIM_DATASET *pammick_prepare_output(const pammick_opts &opts, THD_3DIM_DATASET *tmpl);

// Fills the output with the families' maps (the dataset takes the arrays),
// labels and statistic codes, the history, and writes it.  Fatal when the
// writer refuses or fails.
void pammick_write_result(THD_3DIM_DATASET *out, THD_3DIM_DATASET *tmpl, pammick_families &families, int argc,
                          char **argv);
