// Element-wise and shape operations on PLIV_MX_VEC records read as
// matrices (element (i, j) at i + j*cum_dims[0]).  Operations that take a
// `recycle` record write into it when it matches what they produce, and
// refuse it (null, untouched) when not; without one they return a new
// record the caller releases with PLIV_FreeMxVec.  Refusals print an error
// on standard error and return null (0 for the int results).
#pragma once

#include "surface/mesh/typed_array.h"

// 1 when both have the same N_dims and extents, else 0 (null: 0).
int PLIV_MxVecSameDims(const PLIV_MX_VEC *va, const PLIV_MX_VEC *vb);
// 1 when va has N_dims and those first N_dims extents, else 0.
int PLIV_MxVecSameDims2(int N_dims, const int *dims, const PLIV_MX_VEC *va);
// A copy of va (recycle: same type and shape).
PLIV_MX_VEC *PLIV_MxVecCopy(const PLIV_MX_VEC *va, PLIV_MX_VEC *recycle);
// va converted between PLIV_double and PLIV_complex; with abs set the
// modulus (complex to double) or absolute value (double to complex).
PLIV_MX_VEC *PLIV_CoerceMxVec(const PLIV_MX_VEC *va, int tp, int abs, PLIV_MX_VEC *recycle);
// va + vb (sign > 0) or va - vb; double or complex, complex when either is.
PLIV_MX_VEC *PLIV_MxVecAdd(const PLIV_MX_VEC *va, const PLIV_MX_VEC *vb, int sign, PLIV_MX_VEC *recycle);
// The transpose (conjugate for complex) of a matrix or vector: a two-
// dimensional record of dims[1] x dims[0].  Records of more than two
// dimensions are refused ("Bad N_dims (%d)").
PLIV_MX_VEC *PLIV_MxVecTranspose(const PLIV_MX_VEC *va, PLIV_MX_VEC *recycle);
// A double or complex identity of dims[0] x dims[1] (N_dims 2); columns
// from dims[0] on are left as they are.
PLIV_MX_VEC *PLIV_MxVecIdentity(int tp, int N_dims, const int *dims, PLIV_MX_VEC *recycle);
// Makes the record an identity in place; the record, or null.
PLIV_MX_VEC *PLIV_MxVecSetIdentity(PLIV_MX_VEC *mxv);
// Random double (rand()/2147483647.0) or complex values, in storage order.
PLIV_MX_VEC *PLIV_MxVecRand(int tp, int N_dims, const int *dims, PLIV_MX_VEC *recycle);
// Exchanges rows r1 and r2 of a double or complex matrix: 1, 0 on refusal.
int PLIV_MxVecSwapRows(PLIV_MX_VEC *va, int r1, int r2);
// Gives a one- or two-dimensional double record its matrix view m (a copy
// of its values): 1, or 0 on refusal.
int PLIV_MxVecBuildMat(PLIV_MX_VEC *mxv);
// A new two-dimensional double record with the values of *m; the matrix's
// storage is taken over and released (m is emptied).  Null on failure, m
// then stays as it was.
PLIV_MX_VEC *PLIV_matrix2MxVec(matrix *m);
