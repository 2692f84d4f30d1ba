// Bias-corrected bootstrap estimates and percentile intervals, bootstrap
// intervals for Spearman and line-fit statistics, and the bootstrap
// correlation of two vector sets.
#pragma once

#include "numeric/numeric_types.h"  // float_triple

float_triple THD_bootstrap_confinv(int nboot, float *rboot, float estim, float alpha);
float THD_bootstrap_biascorr(int nboot, float *rboot, float estim);
float THD_spearman_corr_indexed(int n, const int *idx, const float *x, const float *y);
void THD_spearman_corr_boot(int n, const float *x, const float *y, float_triple *out);
float_triple THD_linear_fit_indexed(int n, const int *idx, const float *x, const float *y);
void THD_pearson_corr_boot(int n, const float *x, const float *y, float_triple *rr, float_triple *aa, float_triple *bb);
// Sets given as pointer lists (xtyp > 0) or contiguous arrays (xtyp <= 0).
float THD_bootstrap_vectcorr(int nlen, int nboot, int use_pv, int xtyp, int nx, void *xx, int ny, void *yy);
