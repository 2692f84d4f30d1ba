#pragma once
// Solvers of the matrix package: Gauss-Jordan inversion, equilibrated
// inversion, Newton square root, singular values of the column-normalised
// matrix, damped pseudo-inverse, collinear-column test, QR R factor and
// triangular solves.

#include "numeric/matrix.h"

// 1 and the inverse; 0 when a pivot falls below 1e-10 (result unfinished),
// or after a message naming the routine when a is not square (result
// untouched).  Callers test the status: a failed inversion is never a value.
int matrix_inverse(matrix a, matrix* ainv);
int matrix_inverse_scaled(matrix a, matrix* ainv);
// 1 and a square root; 0 when a is not square (after a message), an
// inversion fails or 100 iterations all still reduce the error (result
// untouched).
int matrix_sqrt(matrix a, matrix* s);
// New array of n singular values of a with unit-length columns (caller
// frees with free); null when the eigen-solver fails.
double* matrix_singvals(matrix a);
void matrix_psinv_set_tolerance(double e);
// (X^T X)^-1 (n x n) and/or the pseudo-inverse (n x m) of a tall m x n X,
// either result may be null.  Returns 0, -1 for shapes it does not handle
// or a zero matrix (results untouched), -2 when the decomposition failed.
int matrix_psinv(matrix X, matrix* XtXinv, matrix* Xinv);
// Pairs (i, j) of columns with |cos| >= 1 - e (0.99999 for e <= 0), (i, -1)
// for zero columns, ended by (-1, -1); null when none.  Caller frees.
int* matrix_find_collinear_columns(matrix a, double e);
void matrix_qr_set_desingularize(int flag);
// R (n x n, non-negative diagonal) of the QR factorisation of m x n X
// (m > 1, m >= n); -1 for bad input, else the number of singular values
// raised by the conditioning step.
int matrix_qr_r(matrix X, matrix* R);
void vector_solve_upper(matrix R, vector b, vector* x);
void vector_solve_upper_transposed(matrix R, vector b, vector* x);
void matrix_solve_upper(matrix R, matrix B, matrix* X);
void matrix_solve_upper_transposed(matrix R, matrix B, matrix* X);
