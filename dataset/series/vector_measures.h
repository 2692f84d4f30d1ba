// Measures between paired float vectors that are not rank-based: weighted
// Pearson, partial correlation, covariance, the least-absolute-deviation
// line, L1 and Euclidean distances, eta-squared and the Dice overlap of
// nonzero patterns.  No messages, no state; degenerate input gives 0.
#pragma once

#include <cstdint>

#include "numeric/numeric_types.h"

// Weighted Pearson correlation (null w: the plain one); 0 for n < 1 with
// weights, n < 2 without, or a zero weighted sum of squares.
float THD_pearson_corr_weighted_float(int n, const float *x, const float *y, const float *w);
double THD_pearson_corr_weighted_double(int n, const double *x, const double *y, const float *w);

// Partial correlation of x and y given z; 0 for n < 2.
float THD_partial_corr_float(int n, const float *x, const float *y, const float *z);
double THD_partial_corr_double(int n, const double *x, const double *y, const double *z);

// Sample covariance (divisor n - 1); 0 for n < 2.
float THD_covariance_float(int n, const float *x, const float *y);

// The line y ~ slope*x + intercept with the least sum of absolute
// residuals, as (slope, intercept); (0, 0) for null arrays, n < 3 or a
// failed solve.
float_pair THD_l1_line_fit(int n, const float *x, const float *y);

// kind != 0: sum |x - y|; kind 0: the Euclidean distance; 0 for n <= 0.
float THD_vector_distance(int n, const float *x, const float *y, int kind);

// Eta-squared similarity 1 - S_within / S_total (0 when S_total is 0 or not
// larger than S_within); the masked form uses the entries whose mask byte
// is nonzero (null mask: all).
float THD_eta2_float(int n, const float *x, const float *y);
double THD_eta2_masked(int n, const float *x, const float *y, const uint8_t *mask);

// Dice overlap 2c/(a + b) of the nonzero patterns (NaN counts as nonzero)
// over the masked entries; 0 when neither has a nonzero entry.
float THD_dice_nonzero(int n, const float *x, const float *y, const uint8_t *mask);
