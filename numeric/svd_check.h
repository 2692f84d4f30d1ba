#pragma once
// Singular-value decomposition of column-ordered m x n matrices of doubles
// (element (i, j) at a[i + j*m]) with a reconstruction check and two
// fallbacks, optional sorting, and smooth flooring of small singular values.

// a = u diag(s) v^T.  s gets n values; u (m*n) and v (n*n) may be null.  The
// mean absolute reconstruction error must be below 1e-5 times the mean
// absolute element; otherwise the decomposition is retried on a slightly
// perturbed copy of a with the second routine, then through the
// eigen-decomposition of a^T a, with the messages on standard error.  a is
// never changed.  Returns 0 when the result passed the check, 1 when even
// the last attempt failed it (the last result is stored but is not valid),
// -1 for bad arguments (nothing written).
int svd_double(int m, int n, double* a, double* s, double* u, double* v);
// 0 keeps the routine's order, > 0 sorts ascending, < 0 descending.
void svd_set_sort(int mode);
// The same decomposition through a^T a; s ascending.  Returns 0, -1 for bad
// arguments, or the eigen-solver's non-zero code.
int svd_double_by_eigen(int m, int n, double* a, double* s, double* u, double* v);
// Lifts singular values below 2*eps (eps = 5e-7 * largest) smoothly and
// rebuilds a in place.  Returns the number changed (0: a untouched), or -1
// for bad arguments, a negative largest value, or a failed decomposition.
int svd_floor_singular_values(int m, int n, double* a);
// The name the image-algebra code uses for the same routine.
inline int svd_lift_small_values(int m, int n, double* a) { return svd_floor_singular_values(m, n, a); }
