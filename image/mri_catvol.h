// Concatenation of the images of an array along one axis.
#pragma once

#include "image/mri_image.h"

// Joins images ibot..itop of the array along x (dir <= 1), y (2) or z (>= 3)
// into a new 3-D image; null for an empty range or a size/kind mismatch.
MRI_IMAGE *mri_catvol_1D_ab(MRI_IMARR *arr, int dir, int ibot, int itop);
// The same over the whole array.
MRI_IMAGE *mri_catvol_1D(MRI_IMARR *arr, int dir);
