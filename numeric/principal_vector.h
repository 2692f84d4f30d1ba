#pragma once
// Leading eigenpairs of symmetric float matrices by a three-vector Ritz
// iteration, and the principal vectors of sets of float vectors built on it.

#include "numeric/numeric_types.h"

// Largest eigenvalue of the symmetric n x n matrix a (a[r*n + c]); vec holds
// the start on entry (all zero: a random start from state) and the unit
// eigenvector on return.  ws: at least 6n floats.  state: the caller's
// 48-bit generator state (three words), advanced by every draw.  -666 for
// null pointers or n < 1.
float symeig_top_vector(int n, float* a, float* vec, float* ws, unsigned short* state);
// The two largest eigenvalues (largest first) with unit eigenvectors.
float_pair symeig_top_pair(int n, float* a, float* vec1, float* vec2, float* ws, unsigned short* state);

// xtyp <= 0: xp is one float array of m vectors of length n one after the
// other; xtyp > 0: xp is an array of m pointers to n floats.
// uvec = (sum of the vectors) / n; returns its Euclidean length, or -1 for
// bad arguments.
float mean_vector(int n, int m, int xtyp, void* xp, float* uvec);
// Unit vector along which the set has the largest sum of squared
// projections, oriented to agree with hint (may be null); returns the
// leading singular value, -666 for bad arguments, 0 for all-zero data.
// ws may be null (one is allocated); state must not be null when
// min(n, m) >= 4.
float principal_vector(int n, int m, int xtyp, void* xp, float* uvec, float* hint, float* ws,
                       unsigned short* state);
float_pair principal_vector_pair(int n, int m, int xtyp, void* xp, float* uvec, float* vvec, float* hint,
                                 float* ws, unsigned short* state);
// A work array of 16 max(m, n) + min(m, n)^2 floats (malloc; caller frees).
float* pv_workspace_alloc(int m, int n);
