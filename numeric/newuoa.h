#pragma once
// Derivative-free minimisation by Powell's NEWUOA trust-region method.
// The core is reached only through the drivers in numeric/powell.h; every
// function value comes from calfun (numeric/powell.h).  Scalars are passed
// by address as in the published routines.

// Minimises from x (replaced by the best point found) with npt interpolation
// points (n+2 <= npt <= (n+1)(n+2)/2, guaranteed by the drivers), initial
// and final trust radii and at most maxfun evaluations.  w is the workspace
// of at least (npt+13)(npt+n) + 3n(n+3)/2 doubles.  *result: the number of
// evaluations, or -1 when a trust-region step failed to reduce the model.
// Always returns 0.
int newuoa_solve(const int* n, const int* npt, double* x, const double* rhobeg, const double* rhoend,
                 const int* maxfun, double* w, int* result);

// The main iteration and its four helpers (published NEWUOB, TRSAPP,
// BIGLAG, BIGDEN, UPDATE), exposed for the tests of the core.
int newuoa_iterate(int n, int npt, double* x, double rhobeg, double rhoend, int maxfun, double* xbase,
                   double* xopt, double* xnew, double* xpt, double* fval, double* gq, double* hq,
                   double* pq, double* bmat, double* zmat, int ndim, double* d, double* vlag,
                   double* w, int* result);
void newuoa_trust_step(int n, int npt, const double* xopt, const double* xpt, const double* gq,
                       const double* hq, const double* pq, double delta, double* step, double* d,
                       double* g, double* hd, double* hs, double* crvmin);
void newuoa_lagrange_step(int n, int npt, const double* xopt, const double* xpt, const double* bmat,
                          const double* zmat, int idz, int ndim, int knew, double delta, double* d,
                          double* alpha, double* hcol, double* gc, double* gd, double* s, double* w);
void newuoa_denominator_step(int n, int npt, const double* xopt, const double* xpt,
                             const double* bmat, const double* zmat, int idz, int ndim, int kopt,
                             int knew, double* d, double* w, double* vlag, double* beta, double* s,
                             double* wvec, double* prod);
void newuoa_update(int n, int npt, double* bmat, double* zmat, int* idz, int ndim, double* vlag,
                   double beta, int knew, double* w);
