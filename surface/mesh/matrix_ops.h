// Inverse and products of two-dimensional PLIV_MX_VEC matrices of doubles
// or complex values (pairs of floats).
//
// Results are new records the caller releases with PLIV_FreeMxVec, or the
// caller's `recycle` record when one is given: it must have the result's
// type and extents and must not be (or share storage with) an operand.
// Every refusal prints an error on standard error and returns null; the
// operands are left as they were, except that a one-dimensional operand of
// a product gets its dims[1] set to 1.
#pragma once

#include "surface/mesh/typed_array.h"

// Option bit of the products: the second operand is the transpose of the
// first, so the product is symmetric and only its upper triangle is formed
// (by the rectangular engine).
#define PLIV_MXV_SYMMETRIC_OUTPUT 4

// The inverse of a square matrix by Gauss-Jordan elimination with row
// pivoting; null for a non-square or near-singular (pivot < 1e-10) matrix.
PLIV_MX_VEC *PLIV_MxVecInverse(PLIV_MX_VEC *va, PLIV_MX_VEC *recycle);
// va x vb through PLIV_MxVecMult_Engine / PLIV_MxVecMultRect_Engine.
PLIV_MX_VEC *PLIV_MxVecMult(PLIV_MX_VEC *va, PLIV_MX_VEC *vb, PLIV_MX_VEC *recycle, int info);
PLIV_MX_VEC *PLIV_MxVecMultRect(PLIV_MX_VEC *va, PLIV_MX_VEC *vb, PLIV_MX_VEC *recycle, int info);
// The product: (rows of va) x (columns of vb), complex when either is.  A
// first operand of 1001 or more columns and over 100 times more columns
// than rows goes to the rectangular engine.  `vat`, when given, holds the
// transpose of va (checked for type and extents).
PLIV_MX_VEC *PLIV_MxVecMult_Engine(PLIV_MX_VEC *va, PLIV_MX_VEC *vb, PLIV_MX_VEC *recycle, PLIV_MX_VEC *vat, int info);
// The product formed from the transpose of va, so both factors of every
// inner product are read along contiguous memory.  Under the symmetric bit
// without `vat`, vb must be exactly the transpose of va (checked).
PLIV_MX_VEC *PLIV_MxVecMultRect_Engine(PLIV_MX_VEC *va, PLIV_MX_VEC *vb, PLIV_MX_VEC *recycle, PLIV_MX_VEC *vat,
                                       int info);
