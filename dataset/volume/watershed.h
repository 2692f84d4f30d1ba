// Watershed segmentation of the positive voxels of a short image.
#pragma once

#include "image/mri_image.h"

// Floods the positive voxels from the brightest down: each voxel joins the
// brightest basin among its already flooded face neighbours or starts a
// basin; a neighbouring basin whose peak lies at most prefac * (highest
// value) above the current level merges into the brightest one. Returns a
// new short image (the caller frees it with mri_free) with the input's
// sizes, spacings, origins, name and comments: 0 where the input is <= 0,
// else the basin's size rank plus 1 (1 = largest basin, at most 32767).
// Null for a missing, non-short or pixel-less image or fewer than 1000
// positive voxels; null after an error message when memory runs out.
// Progress goes to standard error at verbosity 1 and above.
MRI_IMAGE *watershedize(MRI_IMAGE *im, float prefac);
