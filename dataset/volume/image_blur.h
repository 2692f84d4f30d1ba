// Gaussian blur of image records by direct convolution (gaussian_blur_fir.h),
// sigma in pixels (spacings 1).  Each routine returns a new image that the
// caller frees with mri_free, leaving the input untouched; null when the
// image is missing, sigma is not above 0, the kind is not the one named,
// or the blur failed (non-finite pixels, memory; a message says which).
#pragma once

#include "image/mri_image.h"

// Float image; the first slice blurred in x and y, other slices copied.
MRI_IMAGE *mri_float_blur2D(float sigma, MRI_IMAGE *im);
// Float image blurred in x, y and z.
MRI_IMAGE *mri_float_blur3D(float sigma, MRI_IMAGE *im);
// Byte image, first slice blurred in x and y, rounded back to bytes; keeps
// the input's spacings, origins, name and comment.
MRI_IMAGE *mri_byte_blur2D(float sigma, MRI_IMAGE *im);
// Rgb image, each channel blurred in x and y and truncated back to bytes;
// keeps the input's spacings, origins, name and comment.
MRI_IMAGE *mri_rgb_blur2D(float sigma, MRI_IMAGE *im);
