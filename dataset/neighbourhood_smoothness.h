// Smoothness (FWHM of an equivalent Gaussian, per grid axis) of a float
// image around one voxel, from the voxels of a neighbourhood list that lie
// inside the grid and the mask (null: every voxel).  Widths are in the
// image's voxel-size units (dx, dy, dz); -1 for an axis that cannot be
// estimated, all -1 for a rejected voxel.
#pragma once

#include <cstdint>

#include "dataset/editing/clusters.h"
#include "image/mri_image.h"

struct THD_fvec3;

// From first differences against the local variance (19 points at least).
THD_fvec3 mri_nbhd_FWHM_diff1(int i, int j, int k, MRI_IMAGE *im, const uint8_t *mask, const KDX_CLUSTER *nbhd);
// From the MADs of one-step and two-step differences (9 points at least);
// ws is a work buffer of 6 x num_pt floats or null.
THD_fvec3 mri_nbhd_FWHM_diffmad(int i, int j, int k, MRI_IMAGE *im, const uint8_t *mask, const KDX_CLUSTER *nbhd,
                                float *ws);
// The means of the positive components of the two (0 when none is).
float mri_nbhd_FWHM_diff1_mean(int i, int j, int k, MRI_IMAGE *im, const uint8_t *mask, const KDX_CLUSTER *nbhd);
float mri_nbhd_FWHM_diffmad_mean(int i, int j, int k, MRI_IMAGE *im, const uint8_t *mask, const KDX_CLUSTER *nbhd,
                                 float *ws);
