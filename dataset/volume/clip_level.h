// Clip levels: the intensity that separates the dim background of a head
// image from the object, found by iterating "fraction times the median of
// the values above the trial level" on a histogram of the positive values.
// All routines are stateless; they report failure by a level of 0 (or null).
#pragma once

#include "image/mri_image.h"

// The clip level of an image of any kind; 0 when there is no image, fewer
// than 223 positive voxels, or no usable maximum. A fraction >= 0.99 or
// <= 0 acts as 0.5.
float THD_cliplevel(MRI_IMAGE *im, float mfrac);
// The clip level of the absolute values; with mfrac < 0 (|mfrac| is used)
// the level is limited by the 90th percentile of the absolute values.
float THD_cliplevel_abs(MRI_IMAGE *im, float mfrac);
// The clip level of the inclusive index box (clamped to the grid); 0 when
// the box is empty.
float THD_cliplevel_partial(MRI_IMAGE *im, float mfrac, int xa, int xb, int ya, int yb, int za, int zb);
// A new float image with the input's axis lengths holding, per voxel, a clip
// level blended trilinearly from the eight octants about the centre of mass;
// null for null. The caller frees it.
MRI_IMAGE *THD_cliplevel_gradual(MRI_IMAGE *im, float mfrac);
// min(image maximum, 3.11 * clip level at fraction 0.511). im must be present.
float mri_topclip(MRI_IMAGE *im);
