// The square root of a square matrix held as a float image (element (i, j)
// at i + j*nx, as in dataset/matrix.h), by the Denman-Beavers iteration on
// the pseudo-inverse, and the square root of a 4x4 affine transform.
#pragma once

#include "image/mri_image.h"
#include "nifti2_io.h"  // mat44: float m[row][col]

// A new n x n matrix Y with Y*Y close to A (mean absolute residual at most
// 5e-5 times A's mean absolute value), freed by the caller with mri_free.
// Null, with no message, for a null, non-float or non-square A, a negative
// 1x1 value, or no convergence in 50 iterations; null with the error
// "mri_matrix_sqrt() fails at ite=%d" when a pseudo-inverse fails.  An
// all-zero A gives the zero matrix.
MRI_IMAGE *mri_matrix_sqrt(MRI_IMAGE *A);

// The square root of the affine transform M (rows 0-2 the 3x4 transform;
// row 3 is taken as 0 0 0 1 whatever M holds).  Row 3 of the result is
// 0 0 0 1; rows 0-2 are all zero when the root cannot be found.
mat44 mri_matrix_sqrt_affine(mat44 M);

// The mean of |a| over A's nx*ny values, summed in single precision in
// index order; -1 for a null or non-float A.
float mri_matrix_mean_abs(MRI_IMAGE *A);
