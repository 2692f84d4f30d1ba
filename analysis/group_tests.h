// Group tests of per-subject values against zero: a one-sample t test with
// a sign-flip or Student p, and a Wilcoxon signed-rank test with a
// sign-flip or normal-approximation p.  Results follow the THD_rdm_test
// counting and z conventions of the Mantel tests; the null store (nperm
// floats) receives one absolute null statistic per set row.
#pragma once

#include "analysis/mantel.h"

// mean / (s / sqrt n) in single precision; zero spread gives +-1e30 by the
// sign of the mean (0 for a zero mean), and a spread within the rounding of
// the float mean (at most n float epsilons of the largest |value|) is zero.
float THD_onesample_t(int n, const float *values);
// stat = t; p by sign flips (the set's sign rows) or, without a set, the
// two-sided Student p with n - 1 dof.
THD_rdm_test THD_group_signflip_ttest(int n, const float *values, const THD_perm_set *set,
                                      float *null_store);
// stat = W, the sum of signed ranks of |v|; p by sign flips or the normal
// approximation.
THD_rdm_test THD_group_signedrank_test(int n, const float *values, const THD_perm_set *set,
                                       float *null_store);
