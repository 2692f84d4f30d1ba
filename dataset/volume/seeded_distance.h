// Face-step distances from seed voxels through a byte mask.
#pragma once

#include <cstdint>

// Breadth-first walk from all seeds at once through the face neighbours of
// the mask (voxel (i,j,k) at i + nx*(j + ny*k)). The result, a malloc'ed
// array of nx*ny*nz values that the caller frees, holds 1 at a seed, s + 1
// at a mask voxel first reached after s steps, -1 at a mask voxel never
// reached and 0 elsewhere. Seeds need not lie in the mask. The mask is
// reduced to the voxels with a positive result (seeds included).
// Null, with the mask unchanged, when an array is missing or there is no
// seed, and (after an error message) when a size is not positive or a
// distance would exceed 32766.
int16_t *mask_seed_distance(int nx, int ny, int nz, uint8_t *mask, const uint8_t *seeds);
