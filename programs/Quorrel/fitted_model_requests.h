// Stage-2 requests of fitted component models: the -fit_condfold file, the
// -model_fit records, and the contrasts between two fitted models.
#pragma once

#include "programs/Quorrel/run_record.h"

// Reads the -fit_condfold file for ncond conditions into run.fitted.condfold
// (fatal on every defect).
void rsa_read_condfold(rsa_run &run, int ncond);
// Resolves every -model_fit request against the model list.
void build_fits(rsa_run &run);
// Resolves one -model_contrast request over models and fitted models: a
// pair of fitted models joins run.fitted.contrasts and gives true; a fixed pair
// gives false and the (a, b) indices; no pair or a mixed pair is fatal.
bool rsa_resolve_contrast(rsa_run &run, const char *req, int *a, int *b);
// The notes and rules that follow the contrast list when only fitted-model
// contrasts exist (the fixed-contrast code covers the other case).
void rsa_fitted_contrast_notes(rsa_run &run);
