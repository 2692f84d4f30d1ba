/*
 * Decomposes a matrix, measures how well the factors rebuild it, and tries other routes when the
 * rebuild is poor. Each route writes the same s, u and v buffers, so the last one tried supplies
 * the result; optional sorting then moves the columns together with their values. The eigenvalue
 * route can also be called directly, and then no rebuild check is made. The flooring routine
 * starts from a decomposition that passed the check and writes the matrix back only if some value
 * changed.
 */
#include "numeric/svd_check.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "numeric/eispack.h"
#include "numeric/private_random.h"
#include "numeric/sort.h"
#include "numeric/symeig.h"

namespace {

// Process-wide, and read near the end of svd_double, so it also orders the values
// svd_floor_singular_values receives. The sums there pair s[k] with column k and hold in any
// order.
int g_sort_mode = 0;

double recon_error(int m, int n, const double* a, const double* s, const double* u, const double* v) {
  double err = 0.0;
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < m; ++i) {
      double sum = 0.0;
      for (int k = 0; k < n; ++k) sum += u[i + k * m] * v[j + k * n] * s[k];
      err += std::fabs(a[i + j * m] - sum);
    }
  }
  return err / (static_cast<double>(m) * n);
}

// A NaN error fails the comparison too, so factors containing NaN lead on to the next route.
bool accepted(double err, double threshold) { return err < threshold && std::isfinite(err); }

}  // namespace

void svd_set_sort(int mode) { g_sort_mode = mode; }

int svd_double(int m, int n, double* a, double* s, double* u, double* v) {
  if (n <= 0 || m <= 0 || a == nullptr || s == nullptr) return -1;
  const size_t mn = static_cast<size_t>(m) * n, nn = static_cast<size_t>(n) * n;
  std::vector<double> uwork, vwork, rv1(n, 0.0);
  double* uu = u;
  double* vv = v;
  // The rebuild check needs both factors, so a null u or v is replaced by scratch space. The
  // original pointers stay null and later tell the sort which arrays to skip.
  if (uu == nullptr) {
    uwork.assign(mn, 0.0);
    uu = uwork.data();
  }
  if (vv == nullptr) {
    vwork.assign(nn, 0.0);
    vv = vwork.data();
  }
  int one = 1, ierr = 0, ldn = n;
  svd_engine_(&m, &n, &m, a, s, &one, &m, uu, &one, &ldn, vv, &ierr, rv1.data());
  double err = recon_error(m, n, a, s, uu, vv);
  // The tiny starting value keeps the threshold above zero for an all-zero matrix, whose error of
  // 0 has to pass a strict less-than test.
  double asum = 1.0e-12;
  for (size_t k = 0; k < mn; ++k) asum += std::fabs(a[k]);
  double aavg = asum / static_cast<double>(mn);
  double threshold = 1.0e-5 * aavg;
  int status = 0;
  if (!accepted(err, threshold)) {
    std::fprintf(stderr, "\n **** SVD avg err=%g; recomputing ...", err);
    // Perturb a private copy: the caller's matrix stays as it was.  The
    // perturbation draws from a generator state of this call, seeded from
    // the process seed, not drand48: the process-wide sequence is never
    // disturbed, and a result depends neither on earlier retries nor on
    // the thread that made them.
    unsigned short state[3];
    numeric_seed_private_state(state, 0x5D1u);
    std::vector<double> ap(a, a + mn);
    // Each shift is at most 5e-14 of the mean element, far below the accepted 1e-5, so factors of
    // ap still describe a.
    for (size_t k = 0; k < mn; ++k) ap[k] += (erand48(state) - 0.5) * 1.0e-13 * aavg;
    svd_engine_alt_(&m, &n, &m, ap.data(), s, &one, &m, uu, &one, &ldn, vv, &ierr, rv1.data());
    err = recon_error(m, n, ap.data(), s, uu, vv);
    if (accepted(err, threshold)) {
      std::fprintf(stderr, " new avg error=%g **OK** :-)", err);
    } else {
      std::fprintf(stderr, " new avg err=%g; re-recomputing the hard way ...", err);
      svd_double_by_eigen(m, n, ap.data(), s, uu, vv);
      err = recon_error(m, n, ap.data(), s, uu, vv);
      bool ok = accepted(err, threshold);
      std::fprintf(stderr, " newer avg err=%g %s", err, ok ? "**OK** :-)" : "**BAD** :-(");
      if (!ok) status = 1;
    }
    std::fprintf(stderr, "\n\n");
  }
  if (g_sort_mode != 0 && n >= 2) {
    std::vector<double> d(n);
    std::vector<int> comp(n);
    for (int k = 0; k < n; ++k) {
      d[k] = g_sort_mode > 0 ? s[k] : -s[k];
      comp[k] = k;
    }
    // comp travels with the keys and ends up naming the old column for each new place: s = {3, 1,
    // 2} sorted ascending gives comp = {1, 2, 0}. Negated keys turn the same sort into a
    // descending one.
    qsort_doubleint(n, d.data(), comp.data());
    if (u != nullptr) {
      std::vector<double> c(u, u + mn);
      for (int k = 0; k < n; ++k)
        for (int i = 0; i < m; ++i) u[i + k * m] = c[i + comp[k] * m];
    }
    if (v != nullptr) {
      std::vector<double> c(v, v + nn);
      for (int k = 0; k < n; ++k)
        for (int i = 0; i < n; ++i) v[i + k * n] = c[i + comp[k] * n];
    }
    for (int k = 0; k < n; ++k) s[k] = g_sort_mode > 0 ? d[k] : -d[k];
  }
  return status;
}

int svd_double_by_eigen(int m, int n, double* a, double* s, double* u, double* v) {
  if (n < 1 || m < 1 || a == nullptr || s == nullptr) return -1;
  std::vector<double> g(static_cast<size_t>(n) * n);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j <= i; ++j) {
      double sum = 0.0;
      for (int r = 0; r < m; ++r) sum += a[r + i * m] * a[r + j * m];
      g[i + n * j] = g[j + n * i] = sum;
    }
  }
  int st = symeig_double(n, g.data(), s);
  // Eigenvalues of a^T a are squared singular values; rounding can push a zero one slightly
  // negative, which would make the root NaN.
  for (int k = 0; k < n; ++k) s[k] = s[k] > 0.0 ? std::sqrt(s[k]) : 0.0;
  if (v != nullptr)
    for (size_t k = 0; k < g.size(); ++k) v[k] = g[k];
  if (u != nullptr) {
    for (int k = 0; k < n; ++k) {
      double ss = 0.0;
      for (int i = 0; i < m; ++i) {
        double sum = 0.0;
        for (int j = 0; j < n; ++j) sum += a[i + j * m] * g[j + k * n];
        u[i + k * m] = sum;
        ss += sum * sum;
      }
      // Column k of u is a times eigenvector k, scaled to length 1. If that product is zero the
      // column stays zero, which avoids a division by zero.
      if (ss > 0.0) {
        double f = 1.0 / std::sqrt(ss);
        for (int i = 0; i < m; ++i) u[i + k * m] *= f;
      }
    }
  }
  return st;
}

int svd_floor_singular_values(int m, int n, double* a) {
  if (n < 1 || m < 1 || a == nullptr) return -1;
  std::vector<double> s(n), u(static_cast<size_t>(m) * n), v(static_cast<size_t>(n) * n);
  // A decomposition that ended "**BAD**" leaves a untouched (-1): a rebuild
  // from it would replace the caller's matrix with a wrong one.
  if (svd_double(m, n, a, s.data(), u.data(), v.data()) != 0) return -1;
  double smax = s[0];
  for (int k = 1; k < n; ++k) smax = std::fmax(smax, s[k]);
  if (smax < 0.0) return -1;
  double eps = smax == 0.0 ? 5.0e-7 : 5.0e-7 * smax;
  int changed = 0;
  for (int k = 0; k < n; ++k) {
    if (s[k] < 0.0) {
      s[k] = eps;
      ++changed;
    } else if (s[k] < 2.0 * eps) {
      // The curve meets the untouched values at 2*eps with equal height and slope 1, so there is
      // no jump: 0 becomes eps, eps becomes 1.25*eps, 2*eps stays.
      s[k] = 0.25 * s[k] * s[k] / eps + eps;
      ++changed;
    }
  }
  if (changed == 0) return 0;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < m; ++i) {
      double sum = 0.0;
      for (int k = 0; k < n; ++k) sum += u[i + k * m] * s[k] * v[j + k * n];
      a[i + j * m] = sum;
    }
  return changed;
}
