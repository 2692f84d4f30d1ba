// Zero tests, non-zero counts and column subsets.
#pragma once

#include <cstdint>

#include "image/mri_image.h"

// 1 when the image is null, has no pixels, or every byte is 0; else 0.
int mri_allzero(MRI_IMAGE *im);
// Number of values that are not 0 (as floats; NaN counts as non-zero).
int64_t mri_nonzero_count(MRI_IMAGE *im);
// The same inside the mask (nvox bytes, non-zero = inside; null = all).
int64_t mri_nonzero_count_inmask(MRI_IMAGE *im, const uint8_t *mask);
// A new 2-D image of nxout columns: column i is input column ind[i] (zero
// when out of range). Null for nxout < 1, null ind or image.
MRI_IMAGE *mri_subset_x2D(int nxout, const int *ind, MRI_IMAGE *im);
