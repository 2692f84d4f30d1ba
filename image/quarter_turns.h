// Turning a 2-D image by quarter turns and mirroring it left to right.
#pragma once

#include "image/mri_image.h"

// The image turned by the rotation code (1 none, 2 a quarter turn, 4 a half
// turn, 8 three quarters) and, when mirror is non-zero, then mirrored left
// to right.  A new image (kind, dz and the turned dx/dy of the input), or
// the input itself for rotation 1 without mirror, for a code not listed, and
// (after an error message) for an image that is not 2-D; null for a null
// image or the float-vector kind.  Compare the result with the input before
// releasing either.
MRI_IMAGE *mri_flippo(int rot, int mirror, MRI_IMAGE *im);
