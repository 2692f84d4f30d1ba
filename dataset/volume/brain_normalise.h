// Brain normalisation: a 3-D head image of any datum kind and orientation
// becomes a byte image of the brain on the standard grid of the chosen
// species (see brain_normalise_settings.h: set the species and run
// mri_brainormalize_initialize first).
#pragma once

#include "dataset/records.h"
#include "image/mri_image.h"

// Orientation codes of the image axes: 0 R-L, 1 L-R, 2 P-A, 3 A-P, 4 I-S,
// 5 S-I. The result is a new byte image on the standard grid (the caller
// frees it with mri_free); the input is never changed. When back is given
// it receives a new short image of the processed brain warped back onto
// the grid of the input reoriented to R-L, A-P, I-S order; when second is
// given it receives null. Null on failure (after an error message for a
// missing image, a bad code, fewer than 16 slices on an axis, an rgba or
// vector image, non-finite values or missing presets); *back is then
// untouched.
// At verbosity 2 the intermediate images are written as datasets whose
// prefixes begin with "sim" and "tim", under names that exist nowhere yet.
// Leaves the warp kernel code at cubic (no back) or linear (back).
MRI_IMAGE *mri_brainormalize(MRI_IMAGE *im, int xcode, int ycode, int zcode, MRI_IMAGE **back, MRI_IMAGE **second);

// The index maps of the last normalisation: standard-grid voxel (a, b, c)
// to the position in the reoriented input, and the reverse.
void brainorm_warp_forward(float a, float b, float c, float *x, float *y, float *z);
void brainorm_warp_inverse(float a, float b, float c, float *x, float *y, float *z);

// For standard-grid voxel (a, b, c) of the last normalisation: the index
// position (i, j, k) in the dataset's grid and the coordinates (x, y, z)
// in DICOM order. Nothing for a null dataset.
void brainorm_std_to_dicom(float a, float b, float c, THD_3DIM_DATASET *dset, float *i, float *j, float *k, float *x,
                           float *y, float *z);
