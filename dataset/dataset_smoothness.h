// Smoothness of whole datasets and image arrays: the FWHM estimators of one
// image (numeric/fwhm_estimates.h) and the autocorrelation (image_acf.h)
// applied to every sub-brick or image, optionally after each voxel's
// series is centred on its median (demed) and scaled by its MAD (unif).
#pragma once

#include <cstdint>

#include "dataset/editing/clusters.h"
#include "dataset/records.h"
#include "numeric/fwhm_estimates.h"

// A new 3 x nvals float image (row i: FWHM x, y, z of sub-brick i; an
// all-zero sub-brick gives 0, 0, 0) from the selected estimator, or null
// for an invalid or not fully loaded dataset.
MRI_IMAGE *THD_estimate_FWHM_all(THD_3DIM_DATASET *dset, const uint8_t *mask, int demed, int unif);
// The mean of the first-difference estimates above 0 over the images, per
// axis (-1 where none); with unif and at least 3 images the images are
// normalised in place first.
float_triple mriarr_estimate_FWHM_diff1(MRI_IMARR *imar, const uint8_t *mask, int unif);
// The estimator THD_estimate_FWHM_all applies (null: first differences).
void mri_fwhm_set_estimator(mri_fwhm_estimator est);
// The mean ACF over the sub-bricks at the offsets of a ball of the radius
// (mm); a new list the caller frees, or null ("ACF estimation fails :-("
// when no sub-brick gives one).
KDX_CLUSTER *THD_estimate_ACF(THD_3DIM_DATASET *dset, const uint8_t *mask, int demed, int unif, float radius);
// The FWHM of the ACF model fitted to the mean ACF of the images; 0 for a
// null array or when no image gives an ACF, -1 when the fit fails.
float mriarr_estimate_FWHM_acf(MRI_IMARR *imar, const uint8_t *mask, int unif, float radius);
