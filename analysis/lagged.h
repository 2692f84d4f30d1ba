// Pair similarities at every circular lag, so that each draw of a
// circular time-shift null only looks values up instead of recomputing
// n(n-1)/2 correlations.  The table entry (pair*T + L) pairs x_i[t] with
// x_j[(t + L) mod T]; pairs i < j are numbered in row order.
#pragma once

#include "analysis/rdm.h"

// Builds the lag table (n(n-1)/2 x T floats) of n series of T points by the
// neural metric (1 corr, 2 scorr, 3 cosine, 4 euclid).  A lag mask (same
// layout, or null for all) limits the entries computed; others are left as
// they were.  work holds n x T floats and ss n floats.  0 on success; 1 on
// bad arguments, non-finite series, or a non-finite entry (table partly
// written).
int THD_rdm_lagged_pairs(int n, int T, const float *series, int metric, const unsigned char *mask,
                         float *table, float *work, float *ss);
// Fills rdm (its n subjects) for one draw of per-subject shifts: pair (i, j)
// takes the table value at lag (shift[j] - shift[i]) mod T.  The diagonal
// follows rdm->is_dist.  0 on success, 1 on bad arguments.
int THD_rdm_from_lagged_pairs(THD_rdm *rdm, int T, const float *table, const int *shift);
