#pragma once
// Least-absolute-deviation fits with optional sign constraints: minimise
//   E = sum_i | z[i] - sum_j A[j][i] y[j] |
// over the coefficients y, by a piecewise-linear simplex method on a
// ndim x nvec tableau (residuals basic at the start, as in Barrodale and
// Roberts' method).

// cony != 0: y[j] > 0 on input requires y[j] >= 0, < 0 requires <= 0, 0 free.
// Returns E >= 0 with y overwritten, or -4 (illegal inputs, with a message),
// -1 (no solution satisfies the sign constraints), -2 (stopped by rounding
// errors), -3 (iteration limit); y is untouched on failure.
float cl1_solve(int ndim, int nvec, const float* z, float** A, float* y, int cony);
// Also returns the residuals z - fit in rez (ndim floats, not null); with
// conr != 0 their input signs constrain the residuals in the same way.
float cl1_solve_with_residuals(int ndim, int nvec, const float* z, float** A, float* y, int cony, float* rez,
                               int conr);
