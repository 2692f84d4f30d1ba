// Enlarging colour (rgb) images in bytes: pixel repetition for any factor,
// and bilinear interpolation in fixed point for the factors 2, 3 and 4
// (each channel on its own; the outermost output rows and columns repeat
// their nearest computed neighbour).  Every result is a new image owned by
// the caller, with the source's spacings (not divided by the factor),
// origins, name and comment.
#pragma once

#include "image/mri_image.h"

// out(r, c) = in(r / U, c / U).  Null for a null or non-rgb image, one
// without pixels, or U < 1.
MRI_IMAGE *mri_dup2D_rgb_NN(MRI_IMAGE *im, int U);

// Bilinear enlargement by 2, 3 and 4.  Null for a null or non-rgb image, one
// without pixels, or an image less than 2 pixels wide or tall (no pair of
// input pixels to interpolate between; mri_dup2D then works channel by
// channel).
MRI_IMAGE *mri_dup2D_rgb2(MRI_IMAGE *im);
MRI_IMAGE *mri_dup2D_rgb3(MRI_IMAGE *im);
MRI_IMAGE *mri_dup2D_rgb4(MRI_IMAGE *im);
