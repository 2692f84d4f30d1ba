// Pearson correlation of two float series with double sums, as the
// synchrony programs store it.
//
// It differs from the library's THD_pearson_corr_float
// (dataset/series/correlation.h) in three ways that change the stored values:
// the sums run in double (the library's in float), a non-finite value or a
// series without spread gives NaN (the library's gives 0, which cannot be
// told from no correlation), and the result is limited to [-1, 1] before it
// is rounded to float.  THD_pearson_corr_double gives the same sums but
// needs double copies of the series.
#pragma once

// r of x and y (n values each): means first, then the centred cross and
// square sums in index order; NaN when n < 1, an array is null, a value is
// not finite or either series is constant.
float THD_pearson_corr_dsum(int n, const float *x, const float *y);
