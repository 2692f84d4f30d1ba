/*
 * Converts between square matrices and triangle vectors, double-centres a triangle into a second
 * moment matrix, and takes the cosine of two such matrices. The routines share one layout, i < j
 * read row by row with a running index k, so a change of loop order in one must be made in all.
 */
#include "analysis/rdm_vector.h"

#include <cmath>
#include <vector>

int THD_rdm_to_vector(const THD_rdm *rdm, float *out) {
  const int n = rdm->n;
  const float *m = rdm->mat;
  size_t k = 0;
  for (int i = 0; i < n; i++)
    for (int j = i + 1; j < n; j++) out[k++] = m[(size_t)i * n + j];
  return n;
}

// With n = 3 and map = 2, 0, 1 the output is entries (2,0), (2,1), (0,1), so both triangles of mat
// must be filled.
void THD_rdm_to_vector_perm(const THD_rdm *rdm, const int *map, float *out) {
  const int n = rdm->n;
  const float *m = rdm->mat;
  size_t k = 0;
  for (int i = 0; i < n; i++) {
    const float *row = m + (size_t)map[i] * n;
    for (int j = i + 1; j < n; j++) out[k++] = row[map[j]];
  }
}

void THD_rdm_from_vector(int n, const float *vec, THD_rdm *rdm) {
  if (n <= 0) return;
  float *m = rdm->mat;
  size_t k = 0;
  for (int i = 0; i < n; i++) {
    m[(size_t)i * n + i] = 0.0f;
    for (int j = i + 1; j < n; j++) {
      m[(size_t)i * n + j] = vec[k];
      m[(size_t)j * n + i] = vec[k];
      k++;
    }
  }
}

void THD_rdm_to_second_moment(int m, const float *vec, int remove_mean, float *out) {
  if (out == nullptr || vec == nullptr || m < 2) return;
  const size_t P = (size_t)m * (size_t)(m - 1) / 2;
  double c = 0.0;
  // The mean comes off the off-diagonal entries only; the diagonal of A stays 0.
  if (remove_mean) {
    for (size_t k = 0; k < P; k++) c += vec[k];
    c /= (double)P;
  }
  std::vector<double> A((size_t)m * m, 0.0), a((size_t)m, 0.0);
  size_t k = 0;
  for (int i = 0; i < m; i++)
    for (int j = i + 1; j < m; j++) {
      const double v = (double)vec[k++] - c;
      A[(size_t)i * m + j] = v;
      A[(size_t)j * m + i] = v;
    }
  double g = 0.0;
  for (int i = 0; i < m; i++) {
    double s = 0.0;
    for (int j = 0; j < m; j++) s += A[(size_t)i * m + j];
    g += s;
    // A is symmetric, so these row means serve as column means too. For m = 2 and a single value
    // 4, kept as it is, both means and g are 2, and out is 1 on the diagonal and -1 off it.
    a[i] = s / m;
  }
  g /= (double)m * (double)m;
  for (int i = 0; i < m; i++)
    for (int j = 0; j < m; j++)
      out[(size_t)i * m + j] = (float)(-0.5 * (A[(size_t)i * m + j] - a[i] - a[j] + g));
}

float THD_matrix_cosine(int m, const float *X, const float *Y) {
  if (m < 2 || X == nullptr || Y == nullptr) return 0.0f;
  const size_t mm = (size_t)m * m;
  double sxy = 0.0, sxx = 0.0, syy = 0.0;
  for (size_t k = 0; k < mm; k++) {
    const double x = X[k], y = Y[k];
    if (!std::isfinite(x) || !std::isfinite(y)) return NAN;
    sxy += x * y;
    sxx += x * x;
    syy += y * y;
  }
  if (sxx <= 0.0 || syy <= 0.0) return 0.0f;
  double r = sxy / std::sqrt(sxx * syy);
  if (r > 1.0) r = 1.0;
  if (r < -1.0) r = -1.0;
  return (float)r;
}
