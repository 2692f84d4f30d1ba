// The memory check of a searchlight run: the peak memory estimated from the
// sizes known before the data are loaded, reported and judged against the
// -memory_limit or the machine's memory.
#pragma once

#include <vector>

#include "programs/Quorrel/run_record.h"

// Estimates, reports and (over the limit, without -memory_override) stops
// the run.  inputs are the opened subject datasets (not yet loaded); nvals
// their sub-brick count.  held_bytes, when not negative, is what the run
// holds of its inputs (a run that reads its features from the datasets and
// deletes them); otherwise the inputs stay resident whole.  Does nothing
// for atlas runs.
void rsa_memory_preflight(const rsa_run &run, const std::vector<THD_3DIM_DATASET *> &inputs, int nvals,
                          double held_bytes = -1.0);

// Before the data are read and any draw is made, in atlas runs (searchlight
// runs weigh their draws in rsa_memory_preflight): the -nperm relabellings
// (or shifts, or paired bootstrap samples) and the -bootstrap samples, one
// entry per subject each, must fit 80% of the machine's memory, and paired
// bootstrap nulls take at most 1073741823 draws.  Fatal otherwise, naming
// the option, its count and the subject count.
void rsa_draws_preflight(const rsa_opts &o);
