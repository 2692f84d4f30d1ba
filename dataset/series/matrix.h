// Matrices held as float images: element (row i, column j) of an m x n
// matrix is pixel i + j*nx (nx = m rows, ny = n columns; columns are
// contiguous). Every operation returning a matrix returns a new image the
// caller frees with mri_free, or null (no message) for a null or non-float
// argument; shape mismatches print one error and give null.
#pragma once

#include <cstdio>

#include "image/mri_image.h"

MRI_IMAGE *mri_matrix_mult(MRI_IMAGE *a, MRI_IMAGE *b);                      // A*B (1x1 acts as a scalar)
MRI_IMAGE *mri_matrix_scale(MRI_IMAGE *a, float s);                          // s*A
MRI_IMAGE *mri_matrix_multranA(MRI_IMAGE *a, MRI_IMAGE *b);                  // A'*B
MRI_IMAGE *mri_matrix_multranB(MRI_IMAGE *a, MRI_IMAGE *b);                  // A*B'
MRI_IMAGE *mri_matrix_sadd(MRI_IMAGE *a, MRI_IMAGE *b, float fa, float fb);  // fa*A + fb*B
// The (weighted, regularised) pseudo-inverse, n x m for an m x n input,
// computed in double by Choleski on the normal equations or by the SVD.
MRI_IMAGE *mri_matrix_psinv(MRI_IMAGE *x, const float *wt, float alpha);
void mri_matrix_psinv_force_svd(int flag);
void mri_matrix_set_verbose(int flag);
int mri_matrix_verbose(void);  // the switch set above
// Prints a small matrix (null fp: standard output).
void mri_matrix_print(FILE *fp, MRI_IMAGE *a, const char *label);
// The Legendre polynomial P_m(x); 1 for m < 0.
double legendre_poly(int m, double x);
