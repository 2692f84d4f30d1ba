// Rank and correlation measures of single-precision vectors: ranking with
// averaged ties (0-based ranks), Spearman, quadrant, tic-tac-toe,
// binned-rank, median-split, Kendall tau-b and Pearson. Sums run in single
// precision in index order (except the double forms). Routines documented as
// overwriting their inputs do so; the others leave them unchanged. No
// messages, no error codes: degenerate input gives 0 (or no change).
#pragma once

#include <cstdint>

#include "image/mri_image.h"

// a becomes its ranks (ties share the mean position); n = 1 gives 0.
void THD_rank_float_array(int n, float *a);
// Ranks all values of the k arrays as one pooled sequence, in place.
void THD_rank_float_arrays_pooled(int k, const int *nar, float **ar);
void THD_rank_float_pair_pooled(int nx, float *x, int ny, float *y);

// Prepare-once forms: prepare transforms the reference in place and returns
// its sum of squares S_p (count of nonzero codes for the code measures);
// corr_prepared transforms x the same way and returns sum(x*p)/sqrt(S_x*S_p).
float THD_spearman_prepare(int n, float *a);
float THD_spearman_corr_prepared(int n, float *x, const float *p, float sp);
float THD_quadrant_prepare(int n, float *a);
float THD_quadrant_corr_prepared(int n, float *x, const float *p, float sp);
float THD_tictactoe_prepare(int n, float *a);
float THD_tictactoe_corr_prepared(int n, float *x, const float *p, float sp);
void THD_tictactoe_set_thresh(float bot, float top);  // no effect: fixed thresholds
void THD_binned_rank_set_bins(int nb);                // 2..99, else unchanged
float THD_binned_rank_prepare(int n, float *a);
float THD_binned_rank_corr_prepared(int n, float *x, const float *p, float sp);

// Two-vector forms.
float THD_spearman_corr_inplace(int n, float *x, float *y);  // both overwritten
float THD_spearman_corr(int n, const float *x, const float *y);
double THD_spearman_corr_double(int n, const double *x, const double *y);
float THD_spearman_corr_images(MRI_IMAGE *a, MRI_IMAGE *b);
float THD_quadrant_corr_inplace(int n, float *x, float *y);
float THD_tictactoe_corr_inplace(int n, float *x, float *y);
float THD_binned_rank_corr_inplace(int n, float *x, float *y);
float THD_median_split_sine_corr(int n, const float *x, const float *y);
// Pearson in single precision.  Where a sum of squared deviations lies
// outside what a float product of two such sums holds (data in SI units of
// 1e-13, or of 1e9 and more), the sums are formed again on the values
// scaled by powers of two (THD_unit_power_scale), which gives the same
// bits wherever no sum underflows or overflows and the right correlation
// where one would.
float THD_pearson_corr_float(int n, const float *x, const float *y);
double THD_pearson_corr_double(int n, const double *x, const double *y);
// All m(m-1)/2 Pearson correlations of m series of n values (series k at
// x + k*n), pair (a, b) with a < b in row order into out; each result is
// bit-identical to THD_pearson_corr_float(n, series a, series b). Means,
// deviations and sums of squares are formed once per series and the pair
// sums run in index order, side by side across pairs.
void THD_pearson_corr_allpairs(int n, int m, const float *x, float *out);

// True when a float sum of squares s lies where the product of two such sums
// is a normal float and none of its terms has lost bits to underflow:
// 2^-60 <= s <= 2^60, or 0 (a constant series: only deviations below 2^-75,
// far below any measured signal, square to 0).  NaN and infinity are
// outside.
inline bool THD_sum_of_squares_in_range(float s) { return s == 0.0f || (s >= 0x1p-60f && s <= 0x1p60f); }
// The power of two that brings the largest magnitude of x[0..n-1] into
// [0.5, 1): multiplying by it is exact.  1 when every value is 0 or one is
// not finite.
float THD_unit_power_scale(int n, const float *x);

// Kendall tau-b in O(n log n). Both arrays are work space: y ends sorted
// ascending, x holds merge data.
float THD_ktaub_corr(int n, float *x, float *y);
// The same for pairs whose x is already ascending.
float kendall_tau_b_presorted(float *x, float *y, int n);
// Sorts a ascending; the number of inversions (work: n floats).
int64_t merge_sort_count_inversions(float *a, float *work, int n);
// Kendall tau-b by counting every pair; inputs unchanged.
float THD_ktaub_corr_pairwise(const float *x, const float *y, int n);
