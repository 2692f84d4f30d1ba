// The spatial autocorrelation of the noise in one 3-D image, sampled at the
// grid offsets of a ball (all of them for a small ball; the 111 nearest and
// an even thinning of the rest for a large one).
#pragma once

#include <cstdint>

#include "dataset/editing/clusters.h"
#include "image/mri_image.h"

// A new offset list (caller frees with KDX_free_cluster) of the ball of the
// radius (mm) on the grid of the voxel sizes, sorted by distance, the zero
// offset first.  Balls of 666 points or more are thinned (values 0; with
// the 2-D flag set, offsets with a nonzero k are left out).
KDX_CLUSTER *mri_ACF_offset_list(float dx, float dy, float dz, float radius);

// Sets the list's values to the autocorrelation of the image at each offset
// (1 at the first, the zero offset; 0 where fewer than 6 pairs exist) over
// the voxels in the mask (null: all).  0, or -1 for a null or all-zero
// image, a list of fewer than 5 points, fewer than 9 voxels or no variance.
int mri_estimate_ACF(MRI_IMAGE *im, const uint8_t *mask, KDX_CLUSTER *list);

// Sets the 2-D flag (leave out-of-plane offsets from thinned lists).
void mri_ACF_set_2D(int flag);
