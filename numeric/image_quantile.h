#pragma once
// Order statistics of image pixels: interpolated quantiles, percentile
// tables, a quantile of non-zero magnitudes, and histogram flattening.

#include "image/mri_image.h"
#include "numeric/numeric_types.h"

// The alpha quantile of the pixels (alpha <= 0: minimum, >= 1: maximum);
// 0 for a null image.
float mri_quantile(MRI_IMAGE* im, float alpha);
// Two quantiles from one sort; (0, 0) for a null image.
float_pair mri_twoquantiles(MRI_IMAGE* im, float alpha, float beta);
// perc[0..nper] = values at 0, 1/nper, ..., 1 of the way through the
// sorted pixels.  Nothing for nper < 2 or null arguments.
void mri_percentile_table(MRI_IMAGE* im, int nper, float* perc);
// Quantile of |a| over the non-zero entries (a fraction above 1 is read as
// a percentage); 0 for n < 9.
float nonzero_abs_quantile(int n, const float* a, float frac);
// New float image of smoothed ranks in [0, 1]; null for a null image or one
// whose values other than the largest are all 0.  Caller frees it.
MRI_IMAGE* mri_flatten(MRI_IMAGE* im);
// Flattening of the brightness of an rgb image, applied to all three
// channels as one factor (a copy when at most one level is not 0); a non-rgb
// image gives mri_flatten's result.
MRI_IMAGE* mri_flatten_rgb(MRI_IMAGE* im);
// Linear weight g of the flattening curve ((u(-1/3) + 1/2)(6(1-g)u) + g)u.
void mri_flatten_set_linear_weight(float x);
