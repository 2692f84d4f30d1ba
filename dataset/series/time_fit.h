// Time fits of every voxel of a 3-D+time dataset by caller reference arrays,
// and detrending / retrending of datasets from such a fit. A fit is an image
// array of nref coefficient images and one residual-scale image.
#pragma once

#include "dataset/records.h"

// meth 1: least absolute deviation; otherwise least squares.
MRI_IMARR *THD_time_fit_dataset(THD_3DIM_DATASET *dset, int nref, float **ref, int meth, const uint8_t *mask);
void THD_extract_detrended_array(THD_3DIM_DATASET *dset, int nref, float **ref, MRI_IMARR *imar, int iv, int scl,
                                 float *far);
THD_3DIM_DATASET *THD_detrend_dataset(THD_3DIM_DATASET *dset, int nref, float **ref, int meth, int scl,
                                      const uint8_t *mask, MRI_IMARR **imar_out);
int THD_retrend_dataset(THD_3DIM_DATASET *dset, int nref, float **ref, int scl, const uint8_t *mask, MRI_IMARR *imar);
