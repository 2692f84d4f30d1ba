// Conversion of images of any datum kind to float images. Results are new
// images with the source's seven lengths, spacings, origins, name and
// comments; non-finite results become 0.
#pragma once

#include "image/mri_image.h"

// Plain conversion: complex by magnitude, rgb/rgba by brightness
// 0.299 r + 0.587 g + 0.114 b, a float-vector image by its component 0.
// Null for a null image or one without pixels.
MRI_IMAGE *mri_to_float(MRI_IMAGE *im);

// The conversion times fac (fac 0 or 1: plain conversion). Null for a null
// image or one without pixels. A float-vector image with another factor
// ends the program.
MRI_IMAGE *mri_scale_to_float(float fac, MRI_IMAGE *im);

// The conversion times fac[i] for pixel i (an entry 0 means 1); fac holds at
// least nvox entries. Kinds byte..complex; others end the program.
MRI_IMAGE *mri_mult_to_float(const float *fac, MRI_IMAGE *im);
