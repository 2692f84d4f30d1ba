// Subject-bootstrap interval of a leave-one-subject-out accuracy.  The
// predictions of the full data are held fixed (nothing is refitted): draw b
// of the set evaluates the mean over the M measures of the comparison of the
// resampled predictions with the resampled scores.
#pragma once

#include "analysis/mantel.h"
#include "analysis/resample_sets.h"

// preds holds M x n predictions (measure-major), cols the M score arrays of
// n subjects; metric is a THD_rdm_compare code.  Draws with fewer than three
// distinct subjects are skipped; the bounds are the percentiles at alpha/2
// and 1 - alpha/2 (fractions in double) of the ascending draw values (qsort,
// a NaN equal to everything) by THD_percentile_mix.  Both bounds are 0 when
// no draw is usable.  The comparison scratch is work->vec[0..1].  Returns 0,
// or 1 on bad arguments or no memory (bounds 0).
int THD_rdm_loo_boot_interval(int n, int M, const float *preds, const float *const *cols, int metric,
                              const THD_boot_set *bs, double alpha, THD_rdm_work *work, float *lo, float *hi);
