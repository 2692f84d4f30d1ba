// Conversion to a datum kind held in a variable.
#pragma once

#include "image/mri_image.h"

// A new image of kind `kind` (byte, short, float, complex, rgb, rgba, or a
// copy for the image's own kind); other targets print
// "Unsupported mri_to_mri conversion!" and give null.
MRI_IMAGE *mri_to_mri(int kind, MRI_IMAGE *im);
// The same with a caller's scale (byte, short, float and complex targets).
MRI_IMAGE *mri_to_mri_scl(int kind, double scl, MRI_IMAGE *im);
