/*
 * Computes the two-variance statistic of a joint regression in two stages. Preparation turns a
 * design and its pseudo-inverse into cross products, item sums, degrees of freedom and the split
 * of each tested column's residual into row part and rest. Each vector then needs its
 * coefficients, item sums and squared norm, from which the residual variances and the statistic
 * follow without forming the residual itself. Triangles are stored row by row above the diagonal:
 * (0,1), (0,2), ..., (1,2), and so on. A THD_rdm_pivot is ready for use once preparation has
 * returned true.
 */
#include "analysis/joint_pivot.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "analysis/joint_regression.h"
#include "analysis/rdm.h"

namespace {

// The full fit's coefficients of y.
void coefficients(const THD_rdm_pivot &pv, const float *y, float *coef) {
  for (int t = 0; t < pv.ncol; t++) coef[t] = THD_pair_dot(pv.npair, pv.pinv.data() + (size_t)t * pv.npair, y);
}

}  // namespace

float THD_pair_dot(int P, const float *a, const float *b) {
  constexpr int W = 8;
  float acc[W] = {};
  int p = 0;
  for (; p + W <= P; p += W)
    for (int l = 0; l < W; l++) acc[l] += a[p + l] * b[p + l];
  // The tail is summed first and the lanes are added after it, 0 to 7. pair_dot_shared in
  // joint_pivot_lanes.cpp repeats this order to give the same bits, so the two must change
  // together.
  float s = 0.0f;
  for (; p < P; p++) s += a[p] * b[p];
  for (int l = 0; l < W; l++) s += acc[l];
  return s;
}

// One pass serves both items of a pair: value (i, j) goes to item i through the row sum and to
// item j through to[]. For n = 4 and v = 1, 2, 3, 4, 5, 6 the item sums are 6, 10, 12, 14 and the
// return value is 91. out must not overlap v, since it is cleared first.
double THD_pair_item_sums(int n, const float *v, float *out) {
  std::fill(out, out + n, 0.0f);
  // Eight lanes of partial sums, so that the pass over the pairs vectorises.
  constexpr int W = 8;
  float ss[W] = {}, rs[W];
  size_t k = 0;
  for (int i = 0; i < n; i++) {
    const float *row = v + k;
    float *to = out + i + 1;
    const int len = n - 1 - i;
    std::fill(rs, rs + W, 0.0f);
    int j = 0;
    for (; j + W <= len; j += W)
      for (int l = 0; l < W; l++) {
        const float x = row[j + l];
        rs[l] += x, ss[l] += x * x, to[j + l] += x;
      }
    float r = 0.0f;
    for (; j < len; j++) r += row[j], ss[0] += row[j] * row[j], to[j] += row[j];
    for (int l = 0; l < W; l++) r += rs[l];
    out[i] += r;
    k += (size_t)len;
  }
  double total = 0.0;
  for (int l = 0; l < W; l++) total += ss[l];
  return total;
}

// For u_i + u_j with the u summing to zero, item i's sum is (n - 2) u_i, hence the divisor. With n
// = 4 and v = 1, 2, 3, -1, -2, -3 the item sums 6, -2, -2, -2 give rows 3, -1, -1, -1 and out 2,
// 2, 2, -2, -2, -2. The sums are complete before out is written, which is what lets out be v.
void THD_pair_row_part(int n, const float *v, float *out, float *rows) {
  THD_pair_item_sums(n, v, rows);
  const float d = (float)(n - 2);
  for (int i = 0; i < n; i++) rows[i] /= d;
  size_t k = 0;
  for (int i = 0; i < n; i++)
    for (int j = i + 1; j < n; j++, k++) out[k] = rows[i] + rows[j];
}

float THD_pair_row_trace(int n, int m, const float *A, const float *pinvA, float *col, float *rows) {
  const int P = n * (n - 1) / 2;
  // tr(pinvA H1 A), H1 the row-effect projection: |H1 v|^2-like sums of pinv rows' and columns' item sums.
  std::vector<float> srow((size_t)n);
  double tr = 0.0;
  for (int c = 0; c < m; c++) {
    for (int p = 0; p < P; p++) col[p] = A[(size_t)p * m + c];
    THD_pair_item_sums(n, col, rows);
    THD_pair_item_sums(n, pinvA + (size_t)c * P, srow.data());
    for (int i = 0; i < n; i++) tr += (double)srow[i] * rows[i];
  }
  // The inner product of one vector with another's row part is the sum of their item sums'
  // products over n - 2, so no projection matrix is built.
  return (float)(tr / (n - 2));
}

bool THD_rdm_pivot_prepare(THD_rdm_pivot &pv, int n, int ncol, const float *X, const float *pinv, int ntest) {
  if (n < 3 || ncol < 1 || ntest < 1 || ntest > ncol || X == nullptr || pinv == nullptr) return false;
  const int P = n * (n - 1) / 2, T = ncol;
  std::vector<float> s1, s2, cf(T), fit(P), x(P), res(P), sums(n);
  try {
    pv.pinv.assign(pinv, pinv + (size_t)P * T);
    pv.gram.assign((size_t)T * T, 0.0);
    pv.colsum.assign((size_t)n * T, 0.0);
    pv.a_row.assign(ntest, 0.0), pv.a_rest.assign(ntest, 0.0);
    pv.coef.assign(T, 0.0f), pv.sums.assign(n, 0.0f);
    pv.cols.assign((size_t)T * P, 0.0f), pv.free_cols.assign((size_t)T * P, 0.0f);
    pv.test_comb.assign((size_t)ntest * T, 0.0), pv.gram_inv.assign((size_t)T * T, 0.0);
    pv.res.assign(P, 0.0f), pv.fwork.assign((size_t)2 * n, 0.0f), pv.work.assign((size_t)n * (T + 1) + T * T, 0.0);
    s1.resize((size_t)(T > 1 ? T - 1 : 1) * P), s2.resize(s1.size());
  } catch (const std::bad_alloc &) {
    return false;
  }
  pv.n = n, pv.npair = P, pv.ncol = T, pv.ntest = ntest;
  for (int a = 0; a < T; a++)
    for (int b = 0; b < T; b++) {
      double g = 0.0;
      for (int p = 0; p < P; p++) g += (double)X[(size_t)p * T + a] * X[(size_t)p * T + b];
      pv.gram[(size_t)a * T + b] = g;
    }
  for (int t = 0; t < T; t++) {
    for (int p = 0; p < P; p++) x[p] = X[(size_t)p * T + t];
    THD_pair_item_sums(n, x.data(), sums.data());
    for (int i = 0; i < n; i++) pv.colsum[(size_t)i * T + t] = sums[i];
    std::copy(x.begin(), x.end(), pv.cols.begin() + (size_t)t * P);
    THD_pair_row_part(n, x.data(), res.data(), sums.data());
    // res is only scratch here, holding the column's row part; the loop over tested columns below
    // overwrites it.
    for (int p = 0; p < P; p++) pv.free_cols[(size_t)t * P + p] = x[p] - res[p];
  }
  // (X'X)^-1 = pinv pinv' for a design of full column rank.
  for (int a = 0; a < T; a++)
    for (int b = 0; b < T; b++) {
      double g = 0.0;
      for (int p = 0; p < P; p++) g += (double)pinv[(size_t)a * P + p] * pinv[(size_t)b * P + p];
      pv.gram_inv[(size_t)a * T + b] = g;
    }
  // Of the full design: the residual's row and rest dimensions.
  const float q_row = THD_pair_row_trace(n, T, X, pinv, x.data(), sums.data());
  double q_all = 0.0;
  for (int t = 0; t < T; t++)
    for (int p = 0; p < P; p++) q_all += (double)pinv[(size_t)t * P + p] * X[(size_t)p * T + t];
  pv.q_row = q_row, pv.q_all = q_all;
  // A centred triangle has n - 1 row dimensions and P - n others, less what the design takes. With
  // n = 10, q_row = 0.4 and q_all = 2 that leaves 8.6 and 33.4. The floor of 1 keeps the later
  // divisions defined when nothing is left, as at n = 3, where P - n is 0.
  pv.df_row = std::max((double)(n - 1) - q_row, 1.0);
  pv.df_rest = std::max((double)(P - n) - (q_all - q_row), 1.0);
  for (int k = 0; k < ntest; k++) {
    for (int p = 0; p < P; p++) x[p] = X[(size_t)p * T + k];
    double *comb = pv.test_comb.data() + (size_t)k * T;
    comb[k] = 1.0;
    if (T == 1) {
      res = x;
    } else {
      if (!THD_design_reduce(P, T, X, k, s1.data(), s2.data())) return false;
      THD_design_reduced_residual(P, T - 1, s1.data(), s2.data(), x.data(), res.data(), cf.data(), fit.data());
      // r runs over the other columns only, skipping k: with T = 3 and k = 1 the weights are
      // -cf[0], 1, -cf[1].
      for (int t = 0, r = 0; t < T; t++)
        if (t != k) comb[t] = -cf[r++];
    }
    const double all = THD_pair_item_sums(n, res.data(), sums.data());
    double row = 0.0;
    for (int i = 0; i < n; i++) row += (double)sums[i] * sums[i];
    row /= (n - 2);
    // Item sums 6, -2, -2, -2 with n = 4 give a row part of 48 / 2 = 24; of a squared norm of 28
    // the rest is 4. Rounding could take the difference just below zero, hence the clamp.
    pv.a_row[k] = row, pv.a_rest[k] = std::max(all - row, 0.0);
  }
  return true;
}

bool THD_rdm_pivot_from_columns(THD_rdm_pivot &pv, int n, int K, const float *const *cols, int rank_mode, int ntest) {
  if (n < 3 || K < 1 || cols == nullptr || (rank_mode != 1 && rank_mode != 2)) return false;
  const int P = n * (n - 1) / 2;
  std::vector<float> X, pinv, v;
  try {
    X.resize((size_t)P * K), pinv.resize((size_t)P * K), v.resize(P);
  } catch (const std::bad_alloc &) {
    return false;
  }
  for (int k = 0; k < K; k++) {
    if (cols[k] == nullptr) return false;
    // Ranking and standardising work in place, so they are done on a copy and the caller's columns
    // stay as they were. Mode 2 skips the ranking.
    std::memcpy(v.data(), cols[k], sizeof(float) * (size_t)P);
    if (rank_mode == 1) THD_rdm_rank(P, v.data(), v.data());
    THD_vec_standardize(P, v.data());
    for (int p = 0; p < P; p++) X[(size_t)p * K + k] = v[p];
  }
  if (!THD_float_psinv(P, K, X.data(), pinv.data())) return false;
  return THD_rdm_pivot_prepare(pv, n, K, X.data(), pinv.data(), ntest);
}

namespace {

// The full fit's residual variances along the row effects and along the rest, from y's pieces.
void variances(const THD_rdm_pivot &pv, double yy, const float *sums, const float *coef, double &l_row,
               double &l_rest) {
  const int n = pv.n, T = pv.ncol;
  // The residual e = y - X c: |e|^2 = |y|^2 - c'Gc, and its row part's squared norm is the squared
  // item sums of e over (n - 2), the item sums of e being those of y less those of the fit.
  double fit = 0.0;
  // |y|^2 - c'Gc holds only for the least squares coefficients of this same y; other coefficients
  // would give a wrong residual norm.
  for (int a = 0; a < T; a++) {
    double s = 0.0;
    for (int b = 0; b < T; b++) s += pv.gram[(size_t)a * T + b] * coef[b];
    fit += coef[a] * s;
  }
  double row = 0.0;
  for (int i = 0; i < n; i++) {
    double s = sums[i];
    for (int t = 0; t < T; t++) s -= pv.colsum[(size_t)i * T + t] * coef[t];
    row += s * s;
  }
  row /= (n - 2);
  // The argument order matters: std::max(x, 0.0) returns a NaN x, whereas std::max(0.0, x) would
  // turn it into 0 and hide it from the NaN test in statistic.
  l_row = std::max(row, 0.0) / pv.df_row, l_rest = std::max(yy - fit - row, 0.0) / pv.df_rest;
}

// Column k's statistic from the variances (its residual times y by the full fit's coefficient).
float statistic(const THD_rdm_pivot &pv, int k, double l_row, double l_rest, const float *coef) {
  const double num = (double)coef[k] * (pv.a_row[k] + pv.a_rest[k]);
  // The variance of the numerator, each part of the residual weighted by its own variance. With
  // a_row 24, a_rest 4, coefficient 0.5, l_row 0.5 and l_rest 1, num is 14, den is 16 and the
  // statistic is 3.5.
  const double den = l_row * pv.a_row[k] + l_rest * pv.a_rest[k];
  // Tested before den > 0, which is false for NaN and would report 0 instead.
  if (std::isnan(num) || std::isnan(den)) return std::numeric_limits<float>::quiet_NaN();
  return den > 0.0 ? (float)(num / std::sqrt(den)) : 0.0f;
}

}  // namespace

// Writes nothing to pv. yy and sums depend on y alone, so they can be reused for every tested
// column and for other designs of the same n; coef belongs to this design.
float THD_rdm_pivot_from_parts(const THD_rdm_pivot &pv, int k, double yy, const float *sums, const float *coef) {
  double l_row, l_rest;
  variances(pv, yy, sums, coef, l_row, l_rest);
  return statistic(pv, k, l_row, l_rest, coef);
}

// Overwrites pv.sums, and pv.coef when coef is null, so simultaneous calls each need their own pv.
float THD_rdm_pivot_stat(THD_rdm_pivot &pv, int k, const float *y, float *coef) {
  float *c = coef != nullptr ? coef : pv.coef.data();
  coefficients(pv, y, c);
  const double yy = THD_pair_item_sums(pv.n, y, pv.sums.data());
  return THD_rdm_pivot_from_parts(pv, k, yy, pv.sums.data(), c);
}
