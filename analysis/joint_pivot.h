// The pivotal statistic of the joint-regression tests.  A subject-by-subject
// triangle's errors are exchangeable over the subjects, so their covariance
// has two variances of its own: one along the subjects' row effects (the
// n - 1 directions v_i + v_j) and one along the rest.  A model's statistic
// is its residual's inner product with the neural vector divided by the
// standard error those two variances give, each estimated from the full
// fit's residual with its own degrees of freedom; unlike the weight or the
// partial correlation, its null spread does not change with how strong a
// location's row effects are.  The relabelling tests, the run means and
// their family-wise maxima compare it.
//
// The temporal nulls compare a form with a third variance.  Subjects who
// load unevenly on a shared signal give the subject-by-subject matrix the
// products of their loadings, which a temporal draw lacks and which lie
// beyond the row effects; they live in the n - 1 further directions
// w_i l_j + l_i w_j of the subjects' leading profile l (near the first
// eigenvector of the matrix's residual on every column of the location,
// less its row part), along which that form estimates a variance of its own.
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
  double q_row = 0.0, q_all = 0.0;     // the row dimensions and all dimensions the design takes
  std::vector<float> coef, sums;       // scratch (ncol, n)
  // The temporal form: the design's columns (ncol x P), each less its row
  // part, each tested column's residual on the others as weights of the
  // columns (ntest x ncol), the inverse of gram, and scratch.
  std::vector<float> cols, free_cols;
  std::vector<double> test_comb, gram_inv;
  std::vector<float> res, fwork;
  std::vector<double> work;
};

// The subjects' leading profile of one neural vector and the factor of the
// Gram matrix of its directions, shared by every design of a location.
struct THD_rdm_profile {
  int n = 0, npair = 0;
  THD_rdm_pivot all;         // every column of the location (a design whose residual the profile comes from)
  bool have = false;         // false: no profile (the two-variance statistic)
  std::vector<float> lead;   // n: the profile, centred, of length 1
  std::vector<double> chol;      // n x n: lower Cholesky factor of the Gram matrix (made definite)
  std::vector<double> inv_diag;  // n: the reciprocals of its diagonal
  std::vector<float> res, step, dense;  // the residual of the last vector less its row part (P); scratch (n, n x n)
  double res_row = 0.0;                 // that vector's squared row part on the design
  std::vector<float> start;             // n: the steps' fixed start, centred, of length 1
  bool start_ok = false;
  const THD_rdm_pivot *shares = nullptr;  // the design all copies, whose statistics reuse res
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

// Prepares the profile of the location whose columns are cols (K vectors,
// ranked under rank mode 1 and standardised as the designs' are); false as
// THD_rdm_pivot_from_columns.
bool THD_rdm_profile_prepare(THD_rdm_profile &pr, int n, int K, const float *const *cols, int rank_mode);
// The same for a location whose every column is the design already
// prepared (a joint fit): all copies it, and that design's temporal
// statistics then take the residual the profile found.  design must
// outlive pr, and its statistics follow the profile of the same vector.
bool THD_rdm_profile_prepare_design(THD_rdm_profile &pr, const THD_rdm_pivot &design);
// The profile of the standardised vector y whose item sums are given: its
// residual on every column less its row part, applied 8 times to the fixed
// start sin(1), sin(2), ... (each time centred and scaled to length 1), so
// that the observed vector and every draw get theirs in the same way.
void THD_rdm_profile_of(THD_rdm_profile &pr, const float *y, const float *sums);
// The temporal form of all ntest statistics of the standardised vector y
// whose item sums and profile are given (out ntest floats): the model
// residual's product with y over the standard error that the design's full
// fit residual gives from its variances along the row effects, along the
// profile's directions and along the rest, each with its own degrees of
// freedom.  Without a profile it is the two-variance statistic.
void THD_rdm_pivot_stats_temporal(THD_rdm_pivot &pv, const THD_rdm_profile &pr, const float *y, const float *sums,
                                  float *out);

// Eight draws side by side, so that the temporal form's per-draw work (the
// residual, the profile's steps, the Cholesky factor, the forward solves)
// runs in vector lanes across draws: lane b of every array is draw b, entry
// i of an n-vector at i * THD_RDM_LANES + b.  Each lane takes exactly the
// operations of the one-draw routines above, in their order, so that every
// lane gives their bits.
constexpr int THD_RDM_LANES = 8;
struct THD_rdm_lanes {
  int n = 0, npair = 0, ncol = 0;  // ncol: the widest design served
  std::vector<float> y, sums;      // P x 8 and n x 8: the standardised vectors and their item sums
  // The lanes' profiles (THD_rdm_profile_of_lanes).
  bool profiled = false;                  // a profile was sought; else no lane has one
  unsigned char have[THD_RDM_LANES] = {};  // per lane, as THD_rdm_profile::have
  std::vector<float> lead;                // n x 8
  std::vector<double> chol, inv_diag;     // packed lower rows (n(n+1)/2 x 8), n x 8
  std::vector<float> res, coef;           // P x 8, ncol x 8: the profile design's residual less its row part
  double res_row[THD_RDM_LANES] = {};
  const THD_rdm_pivot *shares = nullptr;  // as THD_rdm_profile::shares
  // Scratch: the dense residual (n x n x 8), a step (n x 8), another design's residual and coefficients,
  // the solves' vectors and their products.
  std::vector<float> dense, step, u, eres, ecoef;
  std::vector<double> work;
};

// Sizes the lanes for n items and designs of up to ncol columns; false when
// memory runs out.
bool THD_rdm_lanes_prepare(THD_rdm_lanes &lz, int n, int ncol);
// Loads eight standardised vectors and their item sums (pointers may repeat:
// a lane whose draw is not wanted takes another's) and forgets the profiles.
void THD_rdm_lanes_load(THD_rdm_lanes &lz, const float *const *y, const float *const *sums);
// Every lane's profile, as THD_rdm_profile_of on each loaded vector; pr is
// the location's prepared profile, or null for none.
void THD_rdm_profile_of_lanes(THD_rdm_lanes &lz, const THD_rdm_profile *pr);
// Every lane's statistics, as THD_rdm_pivot_stats_temporal: out[b] receives
// lane b's ntest values.
void THD_rdm_pivot_stats_temporal_lanes(const THD_rdm_pivot &pv, THD_rdm_lanes &lz, float *const *out);
// The widest vector instructions the lanes may use, at most cap (2 AVX-512,
// 1 AVX2, 0 neither) and at most what the processor has; returns the level
// then in force (tests compare every level's bits).
int THD_rdm_lanes_level(int cap);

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
