// The kernel width and pass count of iterative heat-kernel smoothing for a
// target FWHM on a mesh, from the mesh's average edge length and a fitted
// logistic curve y(x) = b0 + b1 (1 + b2 e) / (1 + b4 e), e = exp(-x / b3),
// where x is the kernel width in units of the average edge length.
//
//   int niter = -100;
//   double x = PLIV_SigForFWHM(EL->AvgLe, 4.0, &niter, nullptr);
//   if (x > 0) sigma = x * EL->AvgLe;
#pragma once

// y(x) for the five coefficients beta.
double PLIV_logistic(const double *beta, double x);
// The x with y(x) = y; 0 after "Error PLIV_ilogistic: log of <= 0 value."
// when the curve does not reach y.
double PLIV_ilogistic(const double *beta, double y);

// The ratio x = sigma / AvgLe of the kernel width for a target FWHM (same
// length unit as AvgLe), and the pass count it needs through niter (when
// given; a positive value there is the starting count, otherwise 100).
// beta: five curve coefficients, or null for the built-in fit.  Prints the
// chosen bandwidth and kernel numerator on standard error.  -1, niter
// untouched, after "dfwhm is <=0 !" or when FWHM / AvgLe is below 2; 0 when
// the curve cannot be inverted and the width is not raised.  A result that
// is not positive is a failure.
double PLIV_SigForFWHM(float AvgLe, double FWHM, int *niter, const double *beta);
