/*
 * Turns per-item measures into a symmetric n x n model matrix. Apart from the averaged-rank and
 * raw-difference rules, each path computes all pair distances, finds the largest, and only then
 * can scale to 1 - d / max. The multi-column builders first standardise every column into z,
 * stored item by item so that a pair compares two contiguous runs of k floats. The Mahalanobis
 * path passes its distances as a triangle to similarity_from_distances, which must read them in
 * the order they were written.
 */
#include "analysis/model_rdm.h"

#include <cmath>
#include <new>
#include <vector>

#include "numeric/symeig.h"

THD_rdm *THD_rdm_from_column(int n, const float *values, int rule) {
  if (n < 2 || values == nullptr || rule < 1 || rule > 4) return nullptr;
  for (int i = 0; i < n; i++)
    if (!std::isfinite(values[i])) return nullptr;
  std::vector<float> u;
  try {
    u.resize((size_t)n);
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
  if (rule <= 2)
    THD_rdm_rank(n, values, u.data());
  else
    u.assign(values, values + n);
  THD_rdm *r = THD_rdm_new(n);
  if (r == nullptr) return nullptr;
  float *m = r->mat;
  if (rule == 1) {
    for (int i = 0; i < n; i++) {
      m[(size_t)i * n + i] = 1.0f;
      for (int j = i + 1; j < n; j++) {
        // The mean rank of the pair over n: with n = 4, ranks 1 and 2 give 0.375 but ranks 3 and 4
        // give 0.875, so two high items count as more alike than two low ones.
        const float v = ((u[i] + u[j]) * 0.5f) / (float)n;
        m[(size_t)i * n + j] = m[(size_t)j * n + i] = v;
      }
    }
    return r;
  }
  // The first pass parks raw differences in the upper triangle while finding the largest; the
  // second scales them and fills the lower triangle. Ranks 1, 2, 3 give D = 2 and similarities
  // 0.5, 0 and 0.5.
  float D = 0.0f;
  for (int i = 0; i < n; i++)
    for (int j = i + 1; j < n; j++) {
      const float d = std::fabs(u[i] - u[j]);
      m[(size_t)i * n + j] = d;
      if (d > D) D = d;
    }
  // Equal values throughout would give 0 / 0; with D = 1 every similarity becomes 1.
  if (D == 0.0f) D = 1.0f;
  r->is_dist = (rule == 4) ? 1 : 0;
  for (int i = 0; i < n; i++) {
    m[(size_t)i * n + i] = (rule == 4) ? 0.0f : 1.0f;
    for (int j = i + 1; j < n; j++) {
      float v = m[(size_t)i * n + j];
      if (rule != 4) v = 1.0f - v / D;
      m[(size_t)i * n + j] = m[(size_t)j * n + i] = v;
    }
  }
  return r;
}

namespace {

// Entry (i, j) = 1 - d_ij / max d, unit diagonal, from a triangle of d.
THD_rdm *similarity_from_distances(int n, const std::vector<double> &d) {
  double D = 0.0;
  for (double v : d)
    if (v > D) D = v;
  if (D == 0.0) D = 1.0;
  THD_rdm *r = THD_rdm_new(n);
  if (r == nullptr) return nullptr;
  // k walks the upper triangle row by row (i < j), so d must hold n(n-1)/2 entries in that order.
  size_t k = 0;
  for (int i = 0; i < n; i++) {
    r->mat[(size_t)i * n + i] = 1.0f;
    for (int j = i + 1; j < n; j++) {
      const float v = 1.0f - (float)d[k++] / (float)D;
      r->mat[(size_t)i * n + j] = r->mat[(size_t)j * n + i] = v;
    }
  }
  return r;
}

}  // namespace

THD_rdm *THD_rdm_from_columns_euclid(int n, int k, const float *const *cols) {
  if (cols == nullptr || k <= 0 || n < 2) return nullptr;
  for (int c = 0; c < k; c++) {
    if (cols[c] == nullptr) return nullptr;
    for (int i = 0; i < n; i++)
      if (!std::isfinite(cols[c][i])) return nullptr;
  }
  std::vector<float> z;
  std::vector<double> d;
  try {
    z.resize((size_t)n * k);
    d.resize((size_t)n * (n - 1) / 2);
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
  for (int c = 0; c < k; c++) {
    float s = 0.0f;
    for (int i = 0; i < n; i++) s += cols[c][i];
    const float mean = s / (float)n;
    float ss = 0.0f;
    for (int i = 0; i < n; i++) ss += (cols[c][i] - mean) * (cols[c][i] - mean);
    float sd = std::sqrt(ss / (float)n);
    // In a constant column every item gets the same z, so it adds 0 to each distance; the
    // Mahalanobis builder refuses such a column instead.
    if (sd <= 0.0f) sd = 1.0f;
    for (int i = 0; i < n; i++) z[(size_t)i * k + c] = (cols[c][i] - mean) / sd;
  }
  float D = 0.0f;
  size_t q = 0;
  std::vector<float> df(d.size());
  for (int i = 0; i < n; i++)
    for (int j = i + 1; j < n; j++) {
      float s = 0.0f;
      for (int c = 0; c < k; c++) {
        const float e = z[(size_t)i * k + c] - z[(size_t)j * k + c];
        s += e * e;
      }
      const float dd = std::sqrt(s);
      // Finite input can still overflow float when squared and summed; an infinite D would spoil
      // the scaling.
      if (!std::isfinite(dd)) return nullptr;
      if (dd > D) D = dd;
      df[q++] = dd;
    }
  if (D == 0.0f) D = 1.0f;
  THD_rdm *r = THD_rdm_new(n);
  if (r == nullptr) return nullptr;
  q = 0;
  for (int i = 0; i < n; i++) {
    r->mat[(size_t)i * n + i] = 1.0f;
    for (int j = i + 1; j < n; j++) {
      const float v = 1.0f - df[q++] / D;
      r->mat[(size_t)i * n + j] = r->mat[(size_t)j * n + i] = v;
    }
  }
  return r;
}

THD_rdm *THD_rdm_from_columns_mahal(int n, int k, const float *const *cols, float *shrinkage,
                                    int *eff_rank) {
  if (cols == nullptr || k < 2 || n < 3) return nullptr;
  for (int c = 0; c < k; c++) {
    if (cols[c] == nullptr) return nullptr;
    for (int i = 0; i < n; i++)
      if (!std::isfinite(cols[c][i])) return nullptr;
  }
  std::vector<float> z;
  std::vector<double> S, Q, e, d;
  try {
    z.resize((size_t)n * k);
    S.assign((size_t)k * k, 0.0);
    Q.assign((size_t)k * k, 0.0);
    e.resize((size_t)k);
    d.resize((size_t)n * (n - 1) / 2);
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
  for (int c = 0; c < k; c++) {
    double s = 0.0;
    for (int i = 0; i < n; i++) s += cols[c][i];
    const double mean = s / n;
    double ss = 0.0;
    for (int i = 0; i < n; i++) ss += (cols[c][i] - mean) * (cols[c][i] - mean);
    const double sd = std::sqrt(ss / n);
    // Written as a negation so that a NaN spread is refused along with a zero one.
    if (!(sd > 0.0)) return nullptr;
    for (int i = 0; i < n; i++) z[(size_t)i * k + c] = (float)((cols[c][i] - mean) / sd);
  }
  // S = Z'Z / n, the correlation matrix of the columns, because z has mean 0 and population SD 1.
  for (int a = 0; a < k; a++)
    for (int b = 0; b < k; b++) {
      double s = 0.0;
      for (int i = 0; i < n; i++) s += (double)z[(size_t)i * k + a] * z[(size_t)i * k + b];
      S[(size_t)a * k + b] = s / n;
    }
  // d2 is the squared distance of S from the identity. b2 sums how far each item's own outer
  // product strays from S, and dividing by n squared makes it the estimated sampling error of S.
  double d2 = 0.0, b2 = 0.0;
  for (int a = 0; a < k; a++)
    for (int b = 0; b < k; b++) {
      const double v = S[(size_t)a * k + b] - (a == b ? 1.0 : 0.0);
      d2 += v * v;
    }
  for (int i = 0; i < n; i++)
    for (int a = 0; a < k; a++)
      for (int b = 0; b < k; b++) {
        const double v = (double)z[(size_t)i * k + a] * z[(size_t)i * k + b] - S[(size_t)a * k + b];
        b2 += v * v;
      }
  b2 /= (double)n * n;
  // The share of d2 that sampling error explains, capped at 1. Two columns correlated at 0.5 have
  // d2 = 0.5; with b2 = 0.1 lambda is 0.2, and the correlation shrinks to 0.4 while the diagonal
  // stays 1.
  double lambda = (d2 > 0.0) ? ((b2 < d2 ? b2 : d2) / d2) : 1.0;
  if (lambda < 0.0) lambda = 0.0;
  if (lambda > 1.0) lambda = 1.0;
  // Stored before the decomposition, so it may be set even when null is returned.
  if (shrinkage != nullptr) *shrinkage = (float)lambda;
  for (int a = 0; a < k; a++)
    for (int b = 0; b < k; b++)
      S[(size_t)a * k + b] = (1.0 - lambda) * S[(size_t)a * k + b] + (a == b ? lambda : 0.0);
  // From here S holds eigenvectors, one per row, and no longer the covariance; the eigenvalues in
  // e are read as ascending.
  if (symeig_double(k, S.data(), e.data()) != 0) return nullptr;
  const double emax = e[k - 1];
  // Undoes the shrinkage of an eigenvalue, so that rank counts the directions of the data
  // themselves rather than those lambda lifts off 0. Shrunk values 0.6 and 1.4 at lambda 0.2 map
  // back to 0.5 and 1.5, both above the 0.015 threshold: rank 2.
  auto g = [lambda](double v) { return (lambda < 1.0) ? (v - lambda) / (1.0 - lambda) : v; };
  const double gmax = g(emax);
  const double thr = (gmax > 0.0) ? 0.01 * gmax : 0.01;
  int rank = 0;
  for (int j = 0; j < k; j++)
    if (g(e[j]) > thr) rank++;
  if (eff_rank != nullptr) *eff_rank = rank;
  // Limits the inverse of a vanishing eigenvalue; it does not affect the reported rank.
  const double floor = (emax > 0.0) ? 1e-8 * emax : 1e-12;
  for (int j = 0; j < k; j++) {
    const double *u = S.data() + (size_t)j * k;  // eigenvector j
    const double inv = 1.0 / (e[j] > floor ? e[j] : floor);
    for (int a = 0; a < k; a++)
      for (int b = 0; b < k; b++) Q[(size_t)a * k + b] += u[a] * u[b] * inv;
  }
  std::vector<double> w((size_t)k);
  size_t q = 0;
  for (int i = 0; i < n; i++)
    for (int j = i + 1; j < n; j++) {
      for (int a = 0; a < k; a++)
        w[a] = (double)z[(size_t)i * k + a] - (double)z[(size_t)j * k + a];
      double qq = 0.0;
      for (int a = 0; a < k; a++)
        for (int b = 0; b < k; b++) qq += w[a] * Q[(size_t)a * k + b] * w[b];
      // Rounding can push the quadratic form of near-identical items just below 0, where the root
      // would be NaN.
      const double dd = (qq > 0.0) ? std::sqrt(qq) : 0.0;
      if (!std::isfinite(dd)) return nullptr;
      d[q++] = dd;
    }
  return similarity_from_distances(n, d);
}
