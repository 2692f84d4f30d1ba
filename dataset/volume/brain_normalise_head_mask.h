// The head mask of a short image for the brain normalisation.
#pragma once

#include <cstdint>

#include "image/mri_image.h"

// A malloc'ed byte mask of nx*ny*nz voxels (the caller frees it): 1 where
// the value reaches the interpolated octant clip level, keeping only
// face-connected pieces of at least 2% of the volume (all pieces when that
// is below 2 voxels). Null for a missing, non-short or pixel-less image
// and when no octant levels exist (no positive voxel).
uint8_t *mri_short2mask(MRI_IMAGE *im);
