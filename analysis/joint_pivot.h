// The pivotal statistic of the joint-regression tests.  A subject-by-subject
// triangle's errors are exchangeable over the subjects, so their covariance
// has two variances of its own: one along the subjects' row effects (the
// n - 1 directions v_i + v_j) and one along the rest.  A model's statistic
// is its residual's inner product with the neural vector divided by the
// standard error those two variances give, each estimated from the full
// fit's residual with its own degrees of freedom; unlike the weight or the
// partial correlation, its null spread does not change with how strong a
// location's row effects are.  The relabelling tests, the temporal nulls,
// the run means and the family-wise maxima all compare it.
#pragma once

#include <vector>

// One standardised design (P x ncol, row-major) prepared for the statistic
// of its first ntest columns.
struct THD_rdm_pivot {
  int n = 0, npair = 0, ncol = 0, ntest = 0;
  std::vector<float> pinv;           // ncol x P
  std::vector<double> gram;          // ncol x ncol: the design's cross products
  std::vector<double> colsum;        // n x ncol: each item's sum of every column over its pairs
  std::vector<double> a_row, a_rest;  // ntest each: column k's residual on the others, its squared row part and rest
  double df_row = 1.0, df_rest = 1.0;  // the full fit's residual degrees of freedom
  std::vector<float> coef, sums;       // scratch (ncol, n)
};

// The inner product of two P-vectors in eight lanes of partial sums (it
// vectorises; the statistics leave the order of their sums open).
float THD_pair_dot(int P, const float *a, const float *b);
// A triangle vector's sum over the pairs of each item (n floats into out);
// returns its sum of squares.
double THD_pair_item_sums(int n, const float *v, float *out);
// The row-effect part of a centred triangle vector of n items (the least
// squares fit by v_i + v_j): out_ij = (r_i + r_j) / (n - 2), r_i the sum of
// the pairs of item i.  rows (n floats) is scratch; out may be v.  Needs n >= 3.
void THD_pair_row_part(int n, const float *v, float *out, float *rows);
// Of a P x m design A (row-major, centred columns) and its pseudo-inverse
// (m x P): the trace of its projection within the row-effect directions,
// i.e. how many of the n - 1 row dimensions its columns take.  col is
// P-float scratch, rows n floats.
float THD_pair_row_trace(int n, int m, const float *A, const float *pinvA, float *col, float *rows);

// Prepares the statistic of the first ntest columns of the P x ncol design
// X (standardised columns) whose pseudo-inverse is pinv.  false when
// memory runs out, a reduced pseudo-inverse fails or the sizes are wrong.
bool THD_rdm_pivot_prepare(THD_rdm_pivot &pv, int n, int ncol, const float *X, const float *pinv, int ntest);
// The same from K column vectors (P = n(n-1)/2 each), ranked under rank
// mode 1, standardised and put side by side; the first ntest are tested.
bool THD_rdm_pivot_from_columns(THD_rdm_pivot &pv, int n, int K, const float *const *cols, int rank_mode, int ntest);

// The statistic of tested column k from the pieces of a centred vector y:
// yy its squared norm, sums its item sums (THD_pair_item_sums) and coef the
// full fit's ncol coefficients (column k's residual times y is coef[k]
// times that residual's squared norm).  0 when neither variance leaves a
// spread (a column the others hold whole); NaN propagates.
float THD_rdm_pivot_from_parts(const THD_rdm_pivot &pv, int k, double yy, const float *sums, const float *coef);
// The statistic of tested column k for the centred vector y; coef (ncol
// floats, or null) receives the full fit's coefficients.
float THD_rdm_pivot_stat(THD_rdm_pivot &pv, int k, const float *y, float *coef);
// All ntest statistics of the centred vector y from one fit (out ntest
// floats), given y's squared norm yy and item sums (THD_pair_item_sums), so
// that one prepared vector serves several designs.
void THD_rdm_pivot_stats_summed(THD_rdm_pivot &pv, const float *y, double yy, const float *sums, float *out);
