// One-dimensional recursive (infinite-impulse-response) smoothing and
// derivative filters: coefficient records for three filter families and the
// causal + anticausal recursion over one line of doubles.
#pragma once

// Derivative orders.
enum {
  DERIV_NONE = -1,       // the axis is not filtered
  DERIV_SMOOTH = 0,      // smoothing
  DERIV_FIRST = 1,       // first derivative
  DERIV_SECOND = 2,      // second derivative
  DERIV_THIRD = 3,       // third derivative
  DERIV_FIRST_EDGE = 11  // first derivative normalised for edges (step response 1)
};

// Filter families (any other code is taken as FILTER_EXPONENTIAL).
enum {
  FILTER_EXPONENTIAL = 1,    // 2nd order, coefficient alpha in 0.1..1.9
  FILTER_GAUSSIAN = 2,       // 4th order Gaussian approximation, sigma >= 0.1, normalised
  FILTER_GAUSSIAN_TABLE = 3  // 4th order, tabulated constants, sigma >= 0.1
};

// Recursion coefficients of one filter.  D: feedback (shared by both
// directions); P: causal numerator; N: anticausal numerator.  Unused
// coefficients are 0; family 0 and derivative -1 mean unset.
struct RecursiveCoefficients {
  double D1, D2, D3, D4;
  double P0, P1, P2, P3;
  double N0, N1, N2, N3, N4;
  int family;
  int derivative;
};

// A new record (the caller frees it with free) for the family, derivative
// order and coefficient; null on a refused coefficient (also NaN), a refused
// order (family 3) or an allocation failure.  An unsupported order of family
// 1 or 2 becomes smoothing.  Messages only while the 1-D filter flag is on.
RecursiveCoefficients *InitRecursiveCoefficients(int family, int derivative, double coefficient);

// Filters in[0..len-1] into out: causal pass into causal_work, anticausal
// pass into anticausal_work (which may be out), out = their sum.  Both
// recursions start from rest beyond the line's ends.  len must be at least
// 4 (family 2, 3) or 2 (family 1).  1 on success, 0 for an unusable record.
int RecursiveFilter1D(const RecursiveCoefficients *rc, const double *in, double *out, double *causal_work,
                      double *anticausal_work, int len);

// Prints the coefficients on standard output.
void PrintRecursiveCoefficients(const RecursiveCoefficients *rc);
