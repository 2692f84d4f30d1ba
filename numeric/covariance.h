#pragma once
// Covariance matrices of sets of float vectors, their eigenvalue report,
// principal axes of 3-D point sets and the first principal vectors of a
// float matrix.

// data: nvec vectors of nsamp floats one after the other; mask: nsamp bytes
// or null.  norm: -1 no division, 1 divide by the sample count, 0 by the
// count minus 1 (with a mask, the count of selected samples).  remove_mean
// == 1 subtracts each vector's mean over the selected samples (in place).
// cov (nvec*nvec) gets the symmetric matrix; returns the trace, or -1 for an
// unknown norm.  quiet == 0 prints progress on standard output.
double compute_covariance(float* data, double* cov, const char* mask, int nsamp, int nvec, int norm,
                          int remove_mean, int quiet);
// Prints the eigenvalue table and eigenvectors of that covariance (norm 0,
// means removed from data).
void covariance_eigen_report(float* data, const char* mask, int nsamp, int nvec, int quiet);
// xyz: all x, then all y, then all z (means removed in place).  axes
// (row-major 3x3) has the principal axes as columns, largest first; evals
// descending.  Returns the trace of the covariance.
double pca_xyz_3d(float* xyz, int npts, int quiet, double* axes, double* evals);
// Leading nvec principal vectors (length n, uvec[i*n]) and singular values
// of the column-ordered n x m matrix xx.  Returns the number computed, -666
// for bad arguments, -33333 when the eigen-solver fails (or nvec <= 0).
int first_principal_vectors(int n, int m, float* xx, int nvec, float* sval, float* uvec);
