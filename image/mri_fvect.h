// Splitting volumes into slices and converting between float-vector images
// and arrays of float images. Inputs are never changed; results belong to
// the caller (arrays together with their images).
#pragma once

#include "image/mri_image.h"

// One 2-D image per slice (mri_cut_3D of each slice); null for null.
MRI_IMARR *mri_to_imarr(MRI_IMAGE *im);

// One float image per vector component; null unless an MRI_fvect image
// with pixels.
MRI_IMARR *mri_fvect_to_imarr(MRI_IMAGE *im);

// The float image of component k (0 <= k < vdim); null otherwise.
MRI_IMAGE *mri_fvect_to_subimage(MRI_IMAGE *im, int k);

// A float-vector image whose component k comes from slot k (converted to
// float); slot images smaller than slot 0 leave their component zero. Null
// for a null or empty array, or when a slot has no image or pixels.
MRI_IMAGE *mri_imarr_to_fvect(MRI_IMARR *arr);
MRI_IMAGE *mri_pair_to_fvect(MRI_IMAGE *a, MRI_IMAGE *b);
MRI_IMAGE *mri_triple_to_fvect(MRI_IMAGE *a, MRI_IMAGE *b, MRI_IMAGE *c);

// An nx x ny float image from ny row pointers of nx floats, named
// "IM_with_no_name"; null for nx or ny < 1 or a null row array.
MRI_IMAGE *mri_float_array_to_image(float **rows, int nx, int ny);
