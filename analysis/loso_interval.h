// Subject-bootstrap interval of a leave-one-subject-out accuracy.  Every
// draw of the set predicts its drawn subjects again from the draw itself
// (THD_rdm_loo_draw_predictions: a held position from the positions of the
// other subjects, copies of its own left out) and scores the mean over the
// M measures of the comparison of those predictions with the drawn scores.
#pragma once

#include "analysis/mantel.h"
#include "analysis/rdm.h"
#include "analysis/resample_sets.h"

// neural is the location's subject matrix (n subjects), annak selects the
// typicality form (one measure) over the neighbour form, cols the M score
// arrays of n subjects; metric is a THD_rdm_compare code and estimate the
// observed accuracy.  Draws with fewer than three distinct subjects are
// skipped; the bounds are the percentiles at alpha/2 and 1 - alpha/2
// (fractions in double) of the ascending draw values (qsort, a NaN equal to
// everything) by THD_percentile_mix, each moved by the estimate minus the
// draws' 0.5 percentile (not moved when that difference is not finite) and
// kept within -1 and 1.
// Both bounds are 0 when no draw is usable.  The comparison scratch is
// work->vec[0..1].  Returns 0, or 1 on bad arguments or no memory (bounds 0).
int THD_rdm_loo_boot_interval(const THD_rdm *neural, int annak, int M, const float *const *cols, int metric,
                              const THD_boot_set *bs, double alpha, float estimate, THD_rdm_work *work, float *lo,
                              float *hi);
