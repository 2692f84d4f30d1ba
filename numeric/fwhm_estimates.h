// Smoothness of the noise in one 3-D image as the FWHM of an equivalent
// Gaussian kernel along each grid axis (x, y, z in the unit of the voxel
// sizes), from neighbour differences: first differences, the ratio of
// two-step to one-step differences (plain or through median absolute
// deviations), or mean absolute differences with a bias correction.  -1 for
// an axis that cannot be estimated; (-1, -1, -1) for a rejected image.  The
// mask (one byte per voxel, nonzero = in) may be null.  Nothing is printed.
#pragma once

#include <cstdint>

#include "image/mri_image.h"
#include "numeric/numeric_types.h"

float_triple mri_estimate_FWHM_diff1(MRI_IMAGE *im, const uint8_t *mask);
float_triple mri_estimate_FWHM_diff2(MRI_IMAGE *im, const uint8_t *mask);
float_triple mri_estimate_FWHM_diffmad(MRI_IMAGE *im, const uint8_t *mask);
float_triple mri_estimate_FWHM_diffabs(MRI_IMAGE *im, const uint8_t *mask);

// The common signature of the four estimators.
typedef float_triple (*mri_fwhm_estimator)(MRI_IMAGE *im, const uint8_t *mask);

// Nonzero: the first- and absolute-difference estimators use a pair whose
// first voxel is in the mask even when its partner is not.
void mri_fwhm_set_unmasked_partner(int flag);
// The starting multiplier of the absolute-difference bias correction (1).
void mri_fwhm_set_abs_bias(double factor);
