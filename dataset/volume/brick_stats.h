// Voxelwise summary bricks: one float value per voxel summarising the
// series of a dataset's sub-bricks (scaled, non-finite values as 0). Each
// result is a new float image on the grid of sub-brick 0 (or an image array
// of two: location in slot 0, spread in slot 1) owned by the caller; null
// for an invalid or not fully loadable dataset.
#pragma once

#include "dataset/records.h"

MRI_IMAGE *THD_median_brick(THD_3DIM_DATASET *dset);
MRI_IMAGE *THD_mad_brick(THD_3DIM_DATASET *dset);         // null for one sub-brick
MRI_IMARR *THD_medmad_bricks(THD_3DIM_DATASET *dset);     // null for one sub-brick
MRI_IMARR *THD_meansigma_bricks(THD_3DIM_DATASET *dset);  // null for one sub-brick
MRI_IMAGE *THD_mean_brick(THD_3DIM_DATASET *dset);
MRI_IMAGE *THD_rms_brick(THD_3DIM_DATASET *dset);
MRI_IMAGE *THD_aveabs_brick(THD_3DIM_DATASET *dset);
MRI_IMAGE *THD_maxabs_brick(THD_3DIM_DATASET *dset);
MRI_IMAGE *THD_avepos_brick(THD_3DIM_DATASET *dset);
// Median and MAD over a stack of at least two float images (each holding at
// least as many voxels as the first); null otherwise.
MRI_IMARR *IMARR_medmad_bricks(MRI_IMARR *imar);
