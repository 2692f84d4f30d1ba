// Axis flips of 3-D images and float-to-integer scaling with a factor.
#pragma once

#include "image/mri_image.h"

// Output axis x/y/z = input axis |outx|/|outy|/|outz| (1..3), reversed when
// negative; null for an invalid axis set. The caller frees the result.
MRI_IMAGE *mri_flip3D(int outx, int outy, int outz, MRI_IMAGE *inim);
// A byte (0), short (1) or int (2) image with stored * *sfac = value; *sfac
// is the smallest accepted factor on input and the factor used on output.
MRI_IMAGE *mri_scalize(MRI_IMAGE *inim, int kind, float *sfac);
