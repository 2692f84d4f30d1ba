// Contrast inversion of an image inside its foreground, for display.
#pragma once

#include <cstdint>

#include "image/mri_image.h"

// Inside the mask (null: the image's automatic mask) a value v > 0 becomes
// max(cut - v, 0), where cut is the masked value at the upper percentile
// (clamped to 90..100); values outside the mask and values of 0 or less
// become 0.  Short, float and rgb images (rgb: each pixel's brightness is
// scaled to the new value).  Nothing for a null image, a single row or
// fewer than 100 masked pixels; another kind is warned about and left.
void mri_invertcontrast_inplace(MRI_IMAGE *im, float uperc, const uint8_t *mask);
