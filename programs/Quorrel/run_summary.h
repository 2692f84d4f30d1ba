// The lines Quorrel prints at the end of stage 3, after every shared set is
// drawn and before the location loop: the run summary, the warning of a run
// without null draws, and the list of fixed-model contrasts with the null
// each is tested against.
#pragma once

#include "programs/Quorrel/run_record.h"

// IS-RSA: the run summary (unless -quiet; run-resolved runs print their own)
// and, with -nperm 0, the no-inference warning (also under -quiet; again
// left to run-resolved runs), then the contrast list.
void rsa_print_isrsa_summary(const rsa_run &run);

// Classic RSA: the run summary (matrices, models or time points, the
// permutations and the way models are tested) unless -quiet, then the
// contrast list.
void rsa_print_classic_summary(const rsa_run &run);

// One "contrast" line per fixed-model contrast, unless -quiet.
void rsa_print_contrast_list(const rsa_run &run);
