// Centres of mass of images in voxel index units.
#pragma once

#include "dataset/records.h"
#include "image/mri_image.h"

// Centre of mass of a 3-D image with |value| as weights (a non-float image
// is read through a float copy); the grid centre (n-1)/2 per axis when the
// weights sum to 0. Writes nothing when any argument is null.
void mri_get_cmass_3D(MRI_IMAGE *im, float *xcm, float *ycm, float *zcm);
// The same for the first nx*ny pixels of a 2-D image.
void mri_get_cmass_2D(MRI_IMAGE *im, float *xcm, float *ycm);

// The centre of the grid box in DICOM mm; (0,0,0) for an invalid dataset.
THD_fvec3 THD_dataset_center(THD_3DIM_DATASET *dset);
// Centre of mass of sub-brick ival inside the mask (null: everywhere):
// voxel indices with result_mode 1, else DICOM mm.
THD_fvec3 THD_roi_cmass_brick(THD_3DIM_DATASET *dset, int ival, const uint8_t *mask, int result_mode);
// Centres of the regions equal to each listed value (3 floats each, the
// caller frees); null for bad arguments or an invalid sub-brick.
float *THD_roi_cmass(THD_3DIM_DATASET *dset, int ival, const int *rois, int N, int result_mode);
THD_fvec3 THD_roi_voxel_nearest_point(THD_3DIM_DATASET *dset, int ival, const uint8_t *mask, int result_mode,
                                      THD_fvec3 point);
double mri_mean_sqdist_to_nonzero(THD_3DIM_DATASET *dset, MRI_IMAGE *im, double x, double y, double z);
THD_fvec3 THD_roi_most_central_voxel(THD_3DIM_DATASET *dset, int ival, const uint8_t *mask, int result_mode);
