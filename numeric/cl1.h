#pragma once
// Least-absolute-deviation fits with optional sign constraints: minimise
//   E = sum_i | z[i] - sum_j A[j][i] y[j] |
// over the coefficients y, by Barrodale and Roberts' constrained L1
// approximation (cl1 below).

// Constrained L1 approximation (Barrodale and Roberts): an L1 solution x of
// the k x n system A x = b subject to l equalities C x = d and m inequalities
// E x <= f, by a simplex method on a bordered tableau.
// q: klm2d x n2d floats stored column by column (klm2d >= k+l+m+2,
// n2d >= n+2); on entry its first k+l+m rows and n+1 columns hold
// [A b; C d; E f]; it is destroyed.
// kode: 0 on entry, or 1 to constrain signs through x (n entries) and res
// (the first k entries): -1 requires <= 0, 0 free, +1 requires >= 0.
// On exit kode is 0 (optimal), 1 (no feasible solution), 2 (stopped by
// rounding errors) or 3 (iteration limit); x holds the solution, res the
// residuals b - Ax, d - Cx, f - Ex (klmd >= k+l+m entries), error the sum of
// the absolute residuals of the k equations.
// toler: magnitudes up to toler count as zero, and no pivot is that small.
// iter: the iteration limit on entry, the simplex iterations done on exit.
// Workspace: cu (2 x nklmd floats), iu (2 x nklmd ints), s (klmd ints),
// nklmd >= n+k+l+m.
void cl1(int k, int l, int m, int n, int klmd, int klm2d, int nklmd, int n2d, float* q, int* kode, float toler,
         int* iter, float* x, float* res, float* error, float* cu, int* iu, int* s);

// cony != 0: y[j] > 0 on input requires y[j] >= 0, < 0 requires <= 0, 0 free.
// Returns E >= 0 with y overwritten, or -4 (illegal inputs, with a message),
// -1 (no solution satisfies the sign constraints), -2 (stopped by rounding
// errors), -3 (iteration limit); y is untouched on failure.
float cl1_solve(int ndim, int nvec, const float* z, float** A, float* y, int cony);
// Also returns the residuals z - fit in rez (ndim floats, not null); with
// conr != 0 their input signs constrain the residuals in the same way.
float cl1_solve_with_residuals(int ndim, int nvec, const float* z, float** A, float* y, int cony, float* rez,
                               int conr);
