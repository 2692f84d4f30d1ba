/*
 * Builds condition distance matrices from products of difference vectors taken across different
 * runs, and estimates from residuals the scaling that evens out voxel noise. Both distance
 * routines check their input, then fill a symmetric matrix through one shared pair formula; they
 * differ in which runs a pair may use. The two noise estimators do not touch patterns: the caller
 * applies their weights or matrix before asking for distances. Both estimators take second moments
 * about zero, so a voxel mean left in the residuals counts as noise.
 */
#include "analysis/crossnobis.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "numeric/symeig.h"

namespace {

// Entry for conditions i, j over the listed runs, or NaN when fewer than 2.
double pair_distance(int V, const float *const *runs, int i, int j, const std::vector<int> &use) {
  const int L = (int)use.size();
  double ss = 0.0, st = 0.0;
  for (int v = 0; v < V; v++) {
    double sum = 0.0, sq = 0.0;
    for (int r : use) {
      const double d = (double)runs[r][(size_t)i * V + v] - (double)runs[r][(size_t)j * V + v];
      sum += d;
      sq += d * d;
    }
    ss += sum * sum;
    st += sq;
  }
  // The squared sum less the sum of squares leaves just the products of different runs, L(L-1)
  // ordered pairs per voxel, without a double loop over runs. For one voxel with differences 3 and
  // 1: (16 - 10) / 2 = 3, which is 3 times 1. Differences of opposite sign give a negative
  // distance, and it is kept.
  return (ss - st) / ((double)V * L * (L - 1));
}

bool finite_runs(int K, int R, int V, const float *const *runs) {
  for (int r = 0; r < R; r++) {
    if (runs[r] == nullptr) return false;
    for (size_t q = 0; q < (size_t)K * V; q++)
      if (!std::isfinite(runs[r][q])) return false;
  }
  return true;
}

}  // namespace

THD_rdm *THD_rdm_crossnobis(int K, int R, int V, const float *const *runs) {
  if (runs == nullptr || V <= 0 || R < 2 || K < 2) return nullptr;
  if (!finite_runs(K, R, V, runs)) return nullptr;
  THD_rdm *out = THD_rdm_new(K);
  if (out == nullptr) return nullptr;
  out->is_dist = 1;
  std::vector<int> all((size_t)R);
  for (int r = 0; r < R; r++) all[r] = r;
  for (int i = 0; i < K; i++)
    for (int j = i + 1; j < K; j++) {
      const float v = (float)pair_distance(V, runs, i, j, all);
      out->mat[(size_t)i * K + j] = out->mat[(size_t)j * K + i] = v;
    }
  return out;
}

THD_rdm *THD_rdm_crossnobis_mapped(int K, int R, int V, const float *const *runs,
                                   const int *const *present) {
  if (runs == nullptr || present == nullptr || V <= 0 || R < 2 || K < 2) return nullptr;
  for (int r = 0; r < R; r++) {
    if (present[r] == nullptr) return nullptr;
    for (int c = 0; c < K; c++)
      if (present[r][c] < 0) return nullptr;
  }
  // Whole runs are checked, so a pattern marked absent must still hold finite values, such as
  // zeros.
  if (!finite_runs(K, R, V, runs)) return nullptr;
  THD_rdm *out = THD_rdm_new(K);
  if (out == nullptr) return nullptr;
  out->is_dist = 1;
  std::vector<int> use;
  use.reserve((size_t)R);
  for (int i = 0; i < K; i++)
    for (int j = i + 1; j < K; j++) {
      use.clear();
      for (int r = 0; r < R; r++)
        if (present[r][i] > 0 && present[r][j] > 0) use.push_back(r);
      // One pair without two shared runs voids the whole matrix, so a returned matrix has no
      // undefined entry.
      if (use.size() < 2) {
        THD_rdm_free(out);
        return nullptr;
      }
      const float v = (float)pair_distance(V, runs, i, j, use);
      out->mat[(size_t)i * K + j] = out->mat[(size_t)j * K + i] = v;
    }
  return out;
}

void THD_noise_diag_weights(int V, int N, const float *resid, float *weights) {
  if (weights == nullptr || resid == nullptr || N <= 0 || V <= 0) return;
  auto unit = [&]() {
    for (int v = 0; v < V; v++) weights[v] = 1.0f;
  };
  std::vector<double> ms, pos;
  try {
    ms.assign((size_t)V, 0.0);
    // Reserving here keeps the later push_back calls from allocating outside the try block.
    pos.reserve((size_t)V);
  } catch (const std::bad_alloc &) {
    unit();
    return;
  }
  for (int t = 0; t < N; t++)
    for (int v = 0; v < V; v++) {
      const float x = resid[(size_t)t * V + v];
      if (!std::isfinite(x)) {
        unit();
        return;
      }
      ms[v] += (double)x * x;
    }
  for (int v = 0; v < V; v++) {
    ms[v] /= N;
    if (ms[v] > 0.0) pos.push_back(ms[v]);
  }
  if (pos.empty()) {
    unit();
    return;
  }
  std::sort(pos.begin(), pos.end());
  // Silent voxels are left out of the median, which for an even count is the upper middle value.
  // It caps the weights of quiet voxels: mean squares 0, 1, 4, 9 give median 4 and weights 1/2,
  // 1/2, 1/2, 1/3.
  const double m = pos[pos.size() / 2];
  for (int v = 0; v < V; v++) weights[v] = (float)(1.0 / std::sqrt(std::max(ms[v], m)));
}

int THD_noise_shrink_whiten(int V, int N, const float *resid, float *W, float *shrinkage,
                            int *rank) {
  if (W == nullptr || resid == nullptr || N < 1 || V < 1) return 1;
  for (size_t q = 0; q < (size_t)N * V; q++)
    if (!std::isfinite(resid[q])) return 1;
  std::vector<double> S, e;
  try {
    S.assign((size_t)V * V, 0.0);
    e.resize((size_t)V);
  } catch (const std::bad_alloc &) {
    return 1;
  }
  double sum_rr2 = 0.0;  // sum over t of (r_t' r_t)^2
  for (int t = 0; t < N; t++) {
    const float *r = resid + (size_t)t * V;
    double rr = 0.0;
    for (int a = 0; a < V; a++) {
      rr += (double)r[a] * r[a];
      for (int b = 0; b < V; b++) S[(size_t)a * V + b] += (double)r[a] * r[b];
    }
    sum_rr2 += rr * rr;
  }
  double trace = 0.0, sumsq = 0.0;
  for (int a = 0; a < V; a++)
    for (int b = 0; b < V; b++) {
      double &s = S[(size_t)a * V + b];
      s /= N;
      sumsq += s * s;
      if (a == b) trace += s;
    }
  const double mu = trace / V;
  double d2 = 0.0;
  for (int a = 0; a < V; a++)
    for (int b = 0; b < V; b++) {
      const double v = S[(size_t)a * V + b] - (a == b ? mu : 0.0);
      d2 += v * v;
    }
  // Equals the summed squared distance of each row's outer product from S, over N squared,
  // obtained without forming those products; the max absorbs a rounding result below zero.
  double b2 = std::max(sum_rr2 - N * sumsq, 0.0) / ((double)N * N);
  // When S is already a multiple of the identity, d2 is 0 and full shrinkage avoids dividing by
  // zero.
  double lambda = (d2 > 0.0) ? std::min(b2, d2) / d2 : 1.0;
  lambda = std::clamp(lambda, 0.0, 1.0);
  if (shrinkage != nullptr) *shrinkage = (float)lambda;
  for (int a = 0; a < V; a++)
    for (int b = 0; b < V; b++) {
      double &s = S[(size_t)a * V + b];
      s = (1.0 - lambda) * s + (a == b ? lambda * mu : 0.0);
    }
  if (symeig_double(V, S.data(), e.data()) != 0) return 1;
  // Relies on eigenvalues in ascending order, with S now holding eigenvector j at offset j * V.
  const double emax = e[V - 1];
  // This threshold only counts the reported rank; directions below it still enter W.
  const double thr = (emax > 0.0) ? 0.01 * emax : 0.01;
  int kept = 0;
  for (int j = 0; j < V; j++)
    if (e[j] > thr) kept++;
  if (rank != nullptr) *rank = kept;
  // Bounds the gain of near-empty directions to 10000 times that of the strongest one.
  const double floor = (emax > 0.0) ? 1e-8 * emax : 1e-12;
  for (size_t q = 0; q < (size_t)V * V; q++) W[q] = 0.0f;
  for (int j = 0; j < V; j++) {
    const double *u = S.data() + (size_t)j * V;
    const float f = (float)(1.0 / std::sqrt(std::max(e[j], floor)));
    for (int a = 0; a < V; a++)
      for (int b = 0; b < V; b++) W[(size_t)a * V + b] += (float)u[a] * (float)u[b] * f;
  }
  return 0;
}
