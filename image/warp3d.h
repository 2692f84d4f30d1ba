// Resampling of 3-D images through an index map, with nearest, trilinear,
// cubic (four-point) and quintic (six-point) interpolation.
//
// The index map receives an output voxel (i, j, k) as floats and stores the
// position in the input grid, in index units (integers are voxel centres).
// Three process-wide settings shape every warp: the kernel code, an output
// mask and the zero-outside flag. Every warp returns a new image of the
// input's datum kind that the caller frees with mri_free; the input is never
// changed. Failures print "** ERROR: " with the routine's name and return
// null: a missing image or map, an image without pixels, non-finite input
// values, an output of more values than an image may hold, or an output
// mask smaller than the output.
#pragma once

#include "image/mri_image.h"

// An index map: (a, b, c) output index -> (*x, *y, *z) input position.
typedef void (*warp3D_point_map)(float a, float b, float c, float *x, float *y, float *z);

// Kernel codes of mri_warp3D_set_kernel (any other code selects cubic).
enum { WARP3D_NEAREST = 0, WARP3D_LINEAR = 1, WARP3D_CUBIC = 2, WARP3D_QUINTIC = 4 };

// ---------------------------------------------------------------- settings
// Stores the kernel code used by mri_warp3D (initially WARP3D_LINEAR).
void mri_warp3D_set_kernel(int code);
// The stored kernel code.
int mri_warp3D_get_kernel(void);
// A byte image becomes the output mask (borrowed, never freed; output
// voxels whose byte is 0 stay 0 and the map is not called for them); null
// or any other kind removes the mask.
void mri_warp3D_set_output_mask(MRI_IMAGE *mask);
// Non-zero (the initial state): positions beyond the outer voxel faces
// (below -0.5 or above n - 0.5 on an axis) give 0. Zero: edge values repeat.
void mri_warp3D_set_zero_outside(int flag);

// ---------------------------------------------------------------- kernels
// New image of nxout x nyout x nzout voxels (a size below 1 stands for the
// input's size on that axis); null on failure (see above).
MRI_IMAGE *mri_warp3D_NN(MRI_IMAGE *im, int nxout, int nyout, int nzout, warp3D_point_map map);
MRI_IMAGE *mri_warp3D_linear(MRI_IMAGE *im, int nxout, int nyout, int nzout, warp3D_point_map map);
// The cubic and quintic results are clipped to the input's value range.
MRI_IMAGE *mri_warp3D_cubic(MRI_IMAGE *im, int nxout, int nyout, int nzout, warp3D_point_map map);
MRI_IMAGE *mri_warp3D_quintic(MRI_IMAGE *im, int nxout, int nyout, int nzout, warp3D_point_map map);
// The kernel of the stored kernel code.
MRI_IMAGE *mri_warp3D(MRI_IMAGE *im, int nxout, int nyout, int nzout, warp3D_point_map map);

// ---------------------------------------------------------------- scaling
// Resamples by pure scaling: step n_in/n_new on every axis given a size of
// at least 1; a missing axis takes the larger of the other steps and the
// size n_in/step rounded. Null for a null image or when no size is given.
MRI_IMAGE *mri_warp3D_to_size(MRI_IMAGE *im, int nxnew, int nynew, int nznew);
// The image resampled to its own size with the steps of the last
// mri_warp3D_to_size (0, 0, 0 before any). Null for a null image.
MRI_IMAGE *mri_warp3D_repeat_scale(MRI_IMAGE *im);
// The scaling index map: (a*sx, b*sy, c*sz) with the stored steps.
void warp3D_scale_map(float a, float b, float c, float *x, float *y, float *z);
