// The temporal form of the joint tests' pivotal statistic: a third variance
// along the directions of the subjects' leading profile (analysis/joint_pivot.h).
#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "analysis/joint_pivot.h"

namespace {

constexpr int kProfileSteps = 8;

// (W l)_i = sum_j w_ij l_j of a triangle w of n items (pairs i < j row by
// row), in eight lanes of partial sums (the order of the sums is open).
void pair_times(int n, const float *w, const float *l, float *out) {
  constexpr int W = 8;
  std::fill(out, out + n, 0.0f);
  size_t p = 0;
  for (int i = 0; i < n; i++) {
    const int len = n - 1 - i;
    const float *row = w + p, *lj = l + i + 1;
    float *to = out + i + 1;
    const float li = l[i];
    float acc[W] = {};
    int j = 0;
    for (; j + W <= len; j += W)
      for (int k = 0; k < W; k++) {
        const float x = row[j + k];
        acc[k] += x * lj[j + k];
        to[j + k] += x * li;
      }
    float s = 0.0f;
    for (; j < len; j++) s += row[j] * lj[j], to[j] += row[j] * li;
    for (int k = 0; k < W; k++) s += acc[k];
    out[i] += s;
    p += (size_t)len;
  }
}

// Centres v and scales it to length 1; false when nothing is left.
bool centre_unit(int n, float *v) {
  double m = 0.0;
  for (int i = 0; i < n; i++) m += v[i];
  m /= n;
  double ss = 0.0;
  for (int i = 0; i < n; i++) {
    v[i] = (float)(v[i] - m);
    ss += (double)v[i] * v[i];
  }
  if (!(ss > 1e-20)) return false;
  const float s = (float)(1.0 / std::sqrt(ss));
  for (int i = 0; i < n; i++) v[i] *= s;
  return true;
}

// In place, the lower Cholesky factor of the n x n matrix a; false when it
// is not positive definite.
bool cholesky(int n, double *a) {
  for (int j = 0; j < n; j++) {
    double d = a[(size_t)j * n + j];
    for (int k = 0; k < j; k++) d -= a[(size_t)j * n + k] * a[(size_t)j * n + k];
    if (!(d > 1e-12)) return false;
    d = std::sqrt(d);
    a[(size_t)j * n + j] = d;
    for (int i = j + 1; i < n; i++) {
      double s = a[(size_t)i * n + j];
      for (int k = 0; k < j; k++) s -= a[(size_t)i * n + k] * a[(size_t)j * n + k];
      a[(size_t)i * n + j] = s / d;
    }
  }
  return true;
}

// x = (L L')^-1 b, in place.
void chol_solve(int n, const double *L, double *x) {
  for (int i = 0; i < n; i++) {
    double s = x[i];
    for (int k = 0; k < i; k++) s -= L[(size_t)i * n + k] * x[k];
    x[i] = s / L[(size_t)i * n + i];
  }
  for (int i = n - 1; i >= 0; i--) {
    double s = x[i];
    for (int k = i + 1; k < n; k++) s -= L[(size_t)k * n + i] * x[k];
    x[i] = s / L[(size_t)i * n + i];
  }
}

double dot(int n, const double *a, const double *b) {
  double s = 0.0;
  for (int i = 0; i < n; i++) s += a[i] * b[i];
  return s;
}

}  // namespace

bool THD_rdm_profile_prepare(THD_rdm_profile &pr, int n, int K, const float *const *cols, int rank_mode) {
  if (!THD_rdm_pivot_from_columns(pr.all, n, K, cols, rank_mode, 1)) return false;
  const int P = n * (n - 1) / 2;
  try {
    pr.lead.assign(n, 0.0f), pr.chol.assign((size_t)n * n, 0.0), pr.res.assign(P, 0.0f), pr.step.assign(n, 0.0f);
  } catch (const std::bad_alloc &) {
    return false;
  }
  pr.n = n, pr.npair = P, pr.have = false;
  return true;
}

namespace {

// The residual of the standardised y on the design less its row part into e (P floats); returns the
// squared row part.  u is n floats of scratch.
double free_residual(THD_rdm_pivot &pv, const float *y, const float *sums, float *e, float *u) {
  const int n = pv.n, P = pv.npair, T = pv.ncol;
  float *c = pv.coef.data();
  for (int t = 0; t < T; t++) c[t] = THD_pair_dot(P, pv.pinv.data() + (size_t)t * P, y);
  double row = 0.0;
  for (int i = 0; i < n; i++) {
    double s = sums[i];
    for (int t = 0; t < T; t++) s -= pv.colsum[(size_t)i * T + t] * c[t];
    row += s * s;
    u[i] = (float)(s / (n - 2));
  }
  std::copy(y, y + P, e);
  for (int t = 0; t < T; t++) {
    const float ct = c[t], *x = pv.cols.data() + (size_t)t * P;
    for (int q = 0; q < P; q++) e[q] -= ct * x[q];
  }
  size_t p = 0;
  for (int i = 0; i < n; i++) {
    const float ui = u[i], *uj = u + i + 1;
    float *ei = e + p;
    const int len = n - 1 - i;
    for (int j = 0; j < len; j++) ei[j] -= ui + uj[j];
    p += (size_t)len;
  }
  return row / (n - 2);
}

}  // namespace

void THD_rdm_profile_of(THD_rdm_profile &pr, const float *y, const float *sums) {
  const int n = pr.n;
  float *e = pr.res.data(), *l = pr.lead.data(), *b = pr.step.data();
  pr.have = false;
  if (n < 3) return;
  (void)free_residual(pr.all, y, sums, e, b);
  for (int i = 0; i < n; i++) l[i] = (float)std::sin(i + 1.0);
  bool have = centre_unit(n, l);
  for (int s = 0; s < kProfileSteps && have; s++) {
    pair_times(n, e, l, b);
    std::copy(b, b + n, l);
    have = centre_unit(n, l);
  }
  if (!have) return;
  // The Gram matrix of the profile's directions less their row parts (rank n - 1, the constant its null
  // direction), made definite by adding 1 1' there: with a = 1/(n-2), h = 1/(2n-2) and q = l*l,
  // diag(1 - (2 + 4a) q) + (1 + 4ah) l l' + 1 1' + 2a (1 q' + q 1').
  double *L = pr.chol.data();
  const double a = 1.0 / (n - 2), h = 1.0 / (2.0 * n - 2.0);
  for (int i = 0; i < n; i++)
    for (int j = 0; j <= i; j++) {
      const double qi = (double)l[i] * l[i], qj = (double)l[j] * l[j];
      double g = (1.0 + 4.0 * a * h) * l[i] * l[j] + 1.0 + 2.0 * a * (qi + qj);
      if (i == j) g += 1.0 - (2.0 + 4.0 * a) * qi;
      L[(size_t)i * n + j] = L[(size_t)j * n + i] = g;
    }
  pr.have = cholesky(n, L);
}

void THD_rdm_pivot_stats_temporal(THD_rdm_pivot &pv, const THD_rdm_profile &pr, const float *y, const float *sums,
                                  float *out) {
  const int n = pv.n, P = pv.npair, T = pv.ncol, K = pv.ntest;
  float *c = pv.coef.data(), *e = pv.res.data();
  float *u = pv.fwork.data(), *b = u + n;
  double *raw = pv.work.data(), *zraw = raw + n;             // zraw: T n-vectors
  double *zs = pv.solved.data(), *tmp = zs + (size_t)T * n;  // zs: T n-vectors
  const double row = free_residual(pv, y, sums, e, u);
  const double free_ss = THD_pair_dot(P, e, e);
  const bool have = pr.have && pr.n == n;
  const float *l = pr.lead.data();
  const double *L = pr.chol.data();
  // A vector's squared length along the profile's directions: its products with them, solved against the Gram
  // matrix.
  auto along = [&](const float *w, double *prod, double *solved) {
    pair_times(n, w, l, b);
    for (int i = 0; i < n; i++) prod[i] = solved[i] = b[i];
    chol_solve(n, L, solved);
    return dot(n, prod, solved);
  };
  double q_int = 0.0, e_int = 0.0;
  if (have) {
    e_int = along(e, raw, tmp);
    // The dimensions of that space the fit takes: tr((X'X)^-1 X' H X).
    for (int t = 0; t < T; t++) (void)along(pv.free_cols.data() + (size_t)t * P, zraw + (size_t)t * n, zs + (size_t)t * n);
    for (int t1 = 0; t1 < T; t1++)
      for (int t2 = 0; t2 < T; t2++)
        q_int += pv.gram_inv[(size_t)t1 * T + t2] * dot(n, zraw + (size_t)t1 * n, zs + (size_t)t2 * n);
  }
  const double df_int = std::max((double)(n - 1) - q_int, 1.0);
  const double df_rest =
      have ? std::max((double)(P - 1 - 2 * (n - 1)) - (pv.q_all - pv.q_row - q_int), 1.0) : pv.df_rest;
  const double l_row = row / pv.df_row;
  const double l_int = have ? std::max(e_int, 0.0) / df_int : 0.0;
  const double l_rest = std::max(free_ss - e_int, 0.0) / df_rest;
  for (int k = 0; k < K; k++) {
    double a_int = 0.0;
    if (have)
      a_int = std::clamp(pv.test_is_col[k] ? dot(n, zraw + (size_t)k * n, zs + (size_t)k * n)
                                           : along(pv.free_tests.data() + (size_t)k * P, raw, tmp),
                         0.0, pv.a_rest[k]);
    const double num = (double)c[k] * (pv.a_row[k] + pv.a_rest[k]);
    const double den = l_row * pv.a_row[k] + l_int * a_int + l_rest * (pv.a_rest[k] - a_int);
    if (std::isnan(num) || std::isnan(den))
      out[k] = std::numeric_limits<float>::quiet_NaN();
    else
      out[k] = den > 0.0 ? (float)(num / std::sqrt(den)) : 0.0f;
  }
}
