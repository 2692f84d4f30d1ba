#pragma once
// Dense real symmetric eigenproblem and singular-value decomposition
// routines in the form of the published EISPACK library (the revision with
// running-norm negligibility tests, epslon_ and pythag_).  Every argument is
// passed by address; matrices are column-ordered with a leading dimension:
// element (i, j), counted from 1, is entry (i-1) + (j-1)*nm.  All storage
// comes from the caller; nothing is printed; every outcome is reported
// through ierr (0 on success).  See each routine for its error codes.

// All eigenvalues of the symmetric matrix a, ascending, in w; with matz != 0
// orthonormal eigenvectors in the columns of z (which may be a itself).
// ierr = 10*n when n > nm, else the code of tqlrat_/tql2_.
int rs_(const int* nm, const int* n, double* a, double* w, const int* matz, double* z,
        double* fv1, double* fv2, int* ierr);

// Householder reduction to tridiagonal form from the lower triangle of a;
// the transformations stay in a's strict lower triangle (for trbak1_).
int tred1_(const int* nm, const int* n, double* a, double* d, double* e, double* e2);
// The same reduction accumulating the transformation in z (z may be a).
int tred2_(const int* nm, const int* n, double* a, double* d, double* e, double* z);
// Implicit QL: eigenvalues ascending in d, eigenvectors in z.  ierr = l when
// the l-th value needs more than 30 iterations.
int tql2_(const int* nm, const int* n, double* d, double* e, double* z, int* ierr);
// Rational QL, eigenvalues only.  ierr as tql2_.
int tqlrat_(const int* n, double* d, double* e2, int* ierr);
// Eigenvalues of ranks m11 .. m11+m-1 by Sturm bisection.  ierr = 3n+1 or
// 3n+2 when multiple eigenvalues at the ends make the range impossible.
int tridib_(const int* n, double* eps1, double* d, double* e, double* e2, double* lb, double* ub,
            const int* m11, const int* m, double* w, int* ind, int* ierr, double* rv4, double* rv5);
// Eigenvectors of the tridiagonal matrix for the m values w by inverse
// iteration.  ierr = -r when vector r did not converge (that column is zero).
int tinvit_(const int* nm, const int* n, double* d, double* e, double* e2, const int* m, double* w,
            int* ind, double* z, int* ierr, double* rv1, double* rv2, double* rv3, double* rv4,
            double* rv6);
// Back-transforms m tridiagonal eigenvectors with what tred1_ left in a, e.
int trbak1_(const int* nm, const int* n, double* a, double* e, const int* m, double* z);

// |x| * 2^-52.
double epslon_(const double* x);
// sqrt(a^2 + b^2) without destructive overflow or underflow.
double pythag_(const double* a, const double* b);

// Singular-value decomposition a = u diag(w) v^T (Golub-Reinsch).  u is used
// as working storage (a is copied into it first); v may be null when matv is
// 0.  w is non-negative, in no particular order.  ierr = k when the k-th
// value did not converge in 30 iterations.
int svd_(const int* m, const int* n, const int* lda, const double* a, double* w, const int* matu,
         const int* ldu, double* u, const int* matv, const int* ldv, double* v, int* ierr,
         double* rv1);
// The same algorithm built without optimisation, each operation rounded in
// the written order: the second opinion when svd_ gives a poor result.
int svd_strict_(const int* m, const int* n, const int* lda, const double* a, double* w,
                const int* matu, const int* ldu, double* u, const int* matv, const int* ldv,
                double* v, int* ierr, double* rv1);

// Names under which the singular-value checker knows the two routines.
inline int svd_engine_(const int* m, const int* n, const int* lda, const double* a, double* w,
                       const int* matu, const int* ldu, double* u, const int* matv, const int* ldv,
                       double* v, int* ierr, double* rv1) {
  return svd_(m, n, lda, a, w, matu, ldu, u, matv, ldv, v, ierr, rv1);
}
inline int svd_engine_alt_(const int* m, const int* n, const int* lda, const double* a, double* w,
                           const int* matu, const int* ldu, double* u, const int* matv,
                           const int* ldv, double* v, int* ierr, double* rv1) {
  return svd_strict_(m, n, lda, a, w, matu, ldu, u, matv, ldv, v, ierr, rv1);
}
