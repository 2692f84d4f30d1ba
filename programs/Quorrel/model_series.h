// Model-series manifests: the time-indexed stack of model matrices that
// -model_series names, one matrix file per time point.
#pragma once

#include "programs/Quorrel/options.h"

// Checks the exclusions of -model_series against the other model options,
// then reads its manifest and appends one matrix model per row to the
// -model_mat lists (label "t%04d", resolved path), keeping the time labels.
// Every fault is fatal.  Does nothing without -model_series.
void rsa_read_model_series(rsa_opts &o);
