#pragma once
// Eigenvalues and orthonormal eigenvectors of real symmetric matrices of
// doubles (n*n, element (r, c) at r*n + c).  Orders 1 to 3 are solved in
// closed form; larger orders (and any order once closed forms are switched
// off) go to the tridiagonal QL routines.  Eigenvector k replaces the matrix
// at a[k*n .. k*n + n-1] and belongs to eigenvalue k.
//
// The full decompositions return a status: 0 on success, -1 for bad
// arguments (nothing written), or the positive code of the QL routine when an
// eigenvalue did not converge (the results are then not valid).

// Eigenvalues ascending in e; eigenvectors replace a.
int symeig_double(int n, double* a, double* e);
// Eigenvalues only, ascending.  Orders 1 to 3 leave a untouched; the general
// path overwrites its working triangle.  A non-zero code of the QL routine is
// also printed as "** ERROR: symeigval_double error code = %d".
int symeigval_double(int n, double* a, double* e);
// The eigenpairs with 0-based ascending indices bot..top: eigenvalues in
// e[0..m-1], vectors (unless novec) in a[0 .. m*n-1].  Returns 0, -66666 for
// bad arguments, minus the bisection's code, or the inverse iteration's code.
int symeig_index_range(int n, double* a, double* e, int bot, int top, int novec);
// The name the principal-component code uses for the same routine.
inline int symeig_subset(int n, double* a, double* e, int bot, int top, int novec) {
  return symeig_index_range(n, a, e, bot, top, novec);
}
// Closed form for order 3: eigenvalues ascending; with dovec, a right-handed
// orthonormal eigenvector set replaces a.
void symeig_3(double* a, double* e, int dovec);
// Closed form for order 3, eigenvalues descending, vectors always written.
void symeig_3D(double* a, double* e);
// Closed form for order 2, eigenvalues ascending, vectors when dovec.
void symeig_2(double* a, double* e, int dovec);
// Non-zero sends orders 2 and 3 to the general path as well.
void symeig_set_no_closed_form(int flag);
