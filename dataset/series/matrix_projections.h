// Projections onto a matrix's column space, pseudo-inverse pairs for
// regressions, summaries of a matrix's singular spectrum, and the in-place
// removal of a regression fit.  Matrices are float images as in
// dataset/matrix.h (element (i, j) at i + j*nx); every result is new and
// the caller frees it (image arrays with mri_imarr_destroy).  Null for a
// null or non-float argument.
#pragma once

#include "image/mri_image.h"

// A*A+ (m x m), or I - A*A+ when pout is non-zero.
MRI_IMAGE *mri_matrix_ortproj(MRI_IMAGE *A, int pout);
// Element 0 the pseudo-inverse A+ (n x m), element 1 the projection above.
MRI_IMARR *mri_matrix_psinv_ortproj(MRI_IMAGE *A, int pout);
// Element 0 the pseudo-inverse of X (n x m, by the SVD with ridge alpha),
// element 1 the n x n inverse of X'X; null when the SVD breaks down.
MRI_IMARR *mri_matrix_psinv_pair(MRI_IMAGE *X, float alpha);
// The n singular values (n x 1) in the order the SVD gives them.
MRI_IMAGE *mri_matrix_svals(MRI_IMAGE *A);
// 1 x 1: the product of the positive singular values, or with uselog the
// sum of their logarithms; 0 (after an error, once) when all are zero.
MRI_IMAGE *mri_matrix_svprod(MRI_IMAGE *A, int uselog);
// The singular values (n x 1, ascending) of A with unit-length columns.
MRI_IMAGE *mri_matrix_singvals(MRI_IMAGE *A);
// The first principal vector (m x 1, unit length, no mean removed).
MRI_IMAGE *mri_matrix_pcvector(MRI_IMAGE *A);
// Each column of X (N x c) becomes its residual after regression on the
// columns of R (N x k) with P (k x N, normally R's pseudo-inverse).
// Nothing for null arguments or shapes that do not agree.
void mri_matrix_detrend(MRI_IMAGE *X, MRI_IMAGE *R, MRI_IMAGE *P);
