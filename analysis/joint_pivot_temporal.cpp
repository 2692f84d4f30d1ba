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

// THD_pair_dot's sum in its own order, inlined for the profile's short rows.
[[gnu::always_inline]] inline float row_dot(int len, const float *a, const float *b) {
  constexpr int W = 8;
  float acc[W] = {};
  int p = 0;
  for (; p + W <= len; p += W)
    for (int l = 0; l < W; l++) acc[l] += a[p + l] * b[p + l];
  float s = 0.0f;
  for (; p < len; p++) s += a[p] * b[p];
  for (int l = 0; l < W; l++) s += acc[l];
  return s;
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

// sum over k < len of a[k] b[k] in four lanes (inlined: the factor and the solves call it on short rows).
[[gnu::always_inline]] inline double lanes_dot(int len, const double *a, const double *b) {
  double acc[4] = {};
  int k = 0;
  for (; k + 4 <= len; k += 4)
    for (int l = 0; l < 4; l++) acc[l] += a[k + l] * b[k + l];
  double s = 0.0;
  for (; k < len; k++) s += a[k] * b[k];
  return s + (acc[0] + acc[1]) + (acc[2] + acc[3]);
}

// In place, the lower Cholesky factor of the n x n matrix a (rows); false
// when it is not positive definite.
bool cholesky(int n, double *a) {
  for (int j = 0; j < n; j++) {
    double *rj = a + (size_t)j * n;
    const double d2 = rj[j] - lanes_dot(j, rj, rj);
    if (!(d2 > 1e-12)) return false;
    const double d = std::sqrt(d2);
    rj[j] = d;
    for (int i = j + 1; i < n; i++) {
      double *ri = a + (size_t)i * n;
      ri[j] = (ri[j] - lanes_dot(j, ri, rj)) / d;
    }
  }
  return true;
}

// x = L^-1 x in place for nvec vectors of n side by side (x + v n), by forward substitution (inv the
// reciprocals of L's diagonal), in step so that their chains overlap: then x'x is b' (L L')^-1 b.
void forward_many(int n, const double *L, const double *inv, double *x, int nvec) {
  for (int i = 0; i < n; i++) {
    const double *Li = L + (size_t)i * n;
    for (int v = 0; v < nvec; v++) {
      double *xv = x + (size_t)v * n;
      xv[i] = (xv[i] - lanes_dot(i, Li, xv)) * inv[i];
    }
  }
}

double dot(int n, const double *a, const double *b) { return lanes_dot(n, a, b); }

}  // namespace

namespace {

// The profile's workspaces and its fixed start sin(1), sin(2), ... centred and of length 1.
bool profile_workspaces(THD_rdm_profile &pr, int n) {
  const int P = n * (n - 1) / 2;
  try {
    pr.lead.assign(n, 0.0f), pr.chol.assign((size_t)n * n, 0.0), pr.inv_diag.assign(n, 0.0);
    pr.res.assign(P, 0.0f), pr.step.assign(n, 0.0f), pr.dense.assign((size_t)n * n, 0.0f), pr.start.assign(n, 0.0f);
  } catch (const std::bad_alloc &) {
    return false;
  }
  for (int i = 0; i < n; i++) pr.start[i] = (float)std::sin(i + 1.0);
  pr.start_ok = centre_unit(n, pr.start.data());
  pr.n = n, pr.npair = P, pr.have = false;
  return true;
}

}  // namespace

bool THD_rdm_profile_prepare(THD_rdm_profile &pr, int n, int K, const float *const *cols, int rank_mode) {
  pr.shares = nullptr;
  if (!THD_rdm_pivot_from_columns(pr.all, n, K, cols, rank_mode, 1)) return false;
  return profile_workspaces(pr, n);
}

bool THD_rdm_profile_prepare_design(THD_rdm_profile &pr, const THD_rdm_pivot &design) {
  pr.shares = nullptr;
  if (design.n < 3 || design.ncol < 1) return false;
  try {
    pr.all = design;
  } catch (const std::bad_alloc &) {
    return false;
  }
  if (!profile_workspaces(pr, design.n)) return false;
  pr.shares = &design;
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
  pr.res_row = free_residual(pr.all, y, sums, e, b);
  // The residual as a full symmetric matrix, whose rows the steps take whole.
  float *E = pr.dense.data();
  size_t p = 0;
  for (int i = 0; i < n; i++) {
    E[(size_t)i * n + i] = 0.0f;
    for (int j = i + 1; j < n; j++, p++) E[(size_t)i * n + j] = E[(size_t)j * n + i] = e[p];
  }
  std::copy(pr.start.begin(), pr.start.end(), l);
  bool have = pr.start_ok;
  for (int s = 0; s < kProfileSteps && have; s++) {
    for (int i = 0; i < n; i++) b[i] = row_dot(n, E + (size_t)i * n, l);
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
  if (pr.have)
    for (int i = 0; i < n; i++) pr.inv_diag[i] = 1.0 / L[(size_t)i * n + i];
}

void THD_rdm_pivot_stats_temporal(THD_rdm_pivot &pv, const THD_rdm_profile &pr, const float *y, const float *sums,
                                  float *out) {
  const int n = pv.n, P = pv.npair, T = pv.ncol, K = pv.ntest;
  float *c = pv.coef.data(), *u = pv.fwork.data(), *b = u + n;
  double *ve = pv.work.data(), *zc = ve + n, *W = zc + (size_t)T * n;  // zc: T n-vectors; W: T x T
  // The profile's own design has its residual already.
  const bool shared = pr.shares == &pv && pr.n == n;
  const float *e = shared ? pr.res.data() : pv.res.data();
  double row;
  if (shared) {
    std::copy(pr.all.coef.begin(), pr.all.coef.end(), c);
    row = pr.res_row;
  } else {
    row = free_residual(pv, y, sums, pv.res.data(), u);
  }
  const double free_ss = THD_pair_dot(P, e, e);
  const bool have = pr.have && pr.n == n;
  const float *l = pr.lead.data();
  const double *L = pr.chol.data();
  // A vector's products with the profile's directions, through the Gram matrix's factor: its squared length
  // along them is the result's.  The residual's (ve) and the columns' (zc, just after it) are solved together.
  auto products = [&](const float *w, double *to) {
    pair_times(n, w, l, b);
    for (int i = 0; i < n; i++) to[i] = b[i];
  };
  double q_int = 0.0, e_int = 0.0;
  if (have) {
    products(e, ve);
    for (int t = 0; t < T; t++) products(pv.free_cols.data() + (size_t)t * P, zc + (size_t)t * n);
    forward_many(n, L, pr.inv_diag.data(), ve, T + 1);
    e_int = dot(n, ve, ve);
    for (int t1 = 0; t1 < T; t1++)
      for (int t2 = 0; t2 <= t1; t2++)
        W[(size_t)t1 * T + t2] = W[(size_t)t2 * T + t1] = dot(n, zc + (size_t)t1 * n, zc + (size_t)t2 * n);
    // The dimensions of that space the fit takes: tr((X'X)^-1 X' H X).
    for (int q = 0; q < T * T; q++) q_int += pv.gram_inv[q] * W[q];
  }
  const double df_int = std::max((double)(n - 1) - q_int, 1.0);
  const double df_rest =
      have ? std::max((double)(P - 1 - 2 * (n - 1)) - (pv.q_all - pv.q_row - q_int), 1.0) : pv.df_rest;
  const double l_row = row / pv.df_row;
  const double l_int = have ? std::max(e_int, 0.0) / df_int : 0.0;
  const double l_rest = std::max(free_ss - e_int, 0.0) / df_rest;
  for (int k = 0; k < K; k++) {
    double a_int = 0.0;
    if (have) {  // the tested column's residual is a weighting of the columns
      const double *w = pv.test_comb.data() + (size_t)k * T;
      for (int t1 = 0; t1 < T; t1++)
        for (int t2 = 0; t2 < T; t2++) a_int += w[t1] * w[t2] * W[(size_t)t1 * T + t2];
      a_int = std::clamp(a_int, 0.0, pv.a_rest[k]);
    }
    const double num = (double)c[k] * (pv.a_row[k] + pv.a_rest[k]);
    const double den = l_row * pv.a_row[k] + l_int * a_int + l_rest * (pv.a_rest[k] - a_int);
    if (std::isnan(num) || std::isnan(den))
      out[k] = std::numeric_limits<float>::quiet_NaN();
    else
      out[k] = den > 0.0 ? (float)(num / std::sqrt(den)) : 0.0f;
  }
}
