#include "programs/Pammick/pammick_spread.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "runtime/worker_threads.h"

double pammick_voxel_skewness(const double *x, int n) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  if (n < 3) return nan;
  double s = 0.0;
  for (int i = 0; i < n; i++) s += x[i];
  const double m = s / n;
  double m2 = 0.0, m3 = 0.0;
  for (int i = 0; i < n; i++) {
    const double e = x[i] - m;
    m2 += e * e;
    m3 += e * e * e;
  }
  return pammick_skewness_from_moments(n, m, m2, m3);
}

double pammick_skewness_from_moments(int n, double m, double m2, double m3) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  if (n < 3) return nan;
  m2 /= n;
  m3 /= n;
  if (!(m2 > 0.0) || !std::isfinite(m2) || !std::isfinite(m3)) return nan;
  // a spread within the rounding of the values is none
  if (m2 <= 1e-24 * (m * m)) return nan;
  return m3 / (m2 * std::sqrt(m2));
}

namespace {
constexpr size_t kRun = 2048;
}  // namespace

size_t pammick_voxel_run_count(size_t nvox) { return (nvox + kRun - 1) / kRun; }
size_t pammick_voxel_run_of(size_t q) { return q / kRun; }

void pammick_voxel_runs(size_t nvox, const std::function<void(size_t first, size_t end)> &fn) {
  const int nruns = int(pammick_voxel_run_count(nvox));
  ORNU_parallel_for(nruns, std::max(1, ORNU_thread_count()), [&](int item, int) {
    const size_t first = size_t(item) * kRun;
    fn(first, std::min(nvox, first + kRun));
  });
}

pammick_skew pammick_skew_from_parts(int n, const std::vector<pammick_skew_part> &parts) {
  pammick_skew r;
  double sum = 0.0;
  long long count = 0;
  std::vector<double> sw(size_t(std::max(n, 0)), 0.0);
  std::vector<long long> cw(size_t(std::max(n, 0)), 0);
  for (const pammick_skew_part &p : parts) {
    sum += p.sum;
    count += p.count;
    for (size_t i = 0; i < p.sum_without.size() && i < sw.size(); i++) {
      sw[i] += p.sum_without[i];
      cw[i] += p.count_without[i];
    }
  }
  r.nvox = int(std::min<long long>(count, std::numeric_limits<int>::max()));
  if (count == 0) return r;
  r.mean = sum / double(count);
  // the jackknife's error of the mean over the subjects left out in turn
  if (n < 4) return r;
  std::vector<double> without(sw.size());
  double m = 0.0;
  for (size_t i = 0; i < sw.size(); i++) {
    if (cw[i] == 0) return r;
    without[i] = sw[i] / double(cw[i]);
    m += without[i];
  }
  m /= n;
  double ss = 0.0;
  for (double x : without) ss += (x - m) * (x - m);
  r.error.se = std::sqrt(ss * double(n - 1) / double(n));
  r.error.dof = n - 1;
  return r;
}

double pammick_digamma(double x) {
  double r = 0.0;
  while (x < 6.0) {
    r -= 1.0 / x;
    x += 1.0;
  }
  const double f = 1.0 / (x * x);
  return r + std::log(x) - 0.5 / x - f * (1.0 / 12 - f * (1.0 / 120 - f * (1.0 / 252 - f * (1.0 / 240 - f / 132))));
}

namespace {

// E[log(v / sigma^2)] of a variance of d degrees of freedom from normal values.
double log_var_bias(int d) { return pammick_digamma(0.5 * d) - std::log(0.5 * d); }

// The log variance ratio of two groups' variances va and vb about their
// means ma and mb (NaN where either has no spread).
double log_var_ratio_of(double va, double vb, double ma, double mb) {
  if (!(va > 0.0) || !(vb > 0.0) || !std::isfinite(va) || !std::isfinite(vb))
    return std::numeric_limits<double>::quiet_NaN();
  // spreads within the rounding of the values are none
  if (va <= 1e-24 * ma * ma || vb <= 1e-24 * mb * mb) return std::numeric_limits<double>::quiet_NaN();
  return std::log(va) - std::log(vb);
}

// The two group means of each voxel of a run of len voxels vx, summed
// subject by subject (each voxel's sum in subject order).
void run_means(const float *const *A, int nA, const float *const *B, int nB, const int64_t *vx, size_t len,
               std::vector<double> &ma, std::vector<double> &mb) {
  ma.assign(len, 0.0);
  mb.assign(len, 0.0);
  for (int i = 0; i < nA; i++)
    for (size_t q = 0; q < len; q++) ma[q] += A[i][vx[q]];
  for (int i = 0; i < nB; i++)
    for (size_t q = 0; q < len; q++) mb[q] += B[i][vx[q]];
  for (size_t q = 0; q < len; q++) {
    ma[q] /= nA;
    mb[q] /= nB;
  }
}

}  // namespace

double pammick_spread::sd_ratio() const { return std::exp(0.5 * global); }

double pammick_log_var_ratio(const float *const *A, int nA, const float *const *B, int nB, int64_t v, double *meanA,
                             double *meanB) {
  double sa = 0.0, sb = 0.0;
  for (int i = 0; i < nA; i++) sa += A[i][v];
  for (int i = 0; i < nB; i++) sb += B[i][v];
  const double ma = sa / nA, mb = sb / nB;
  *meanA = ma;
  *meanB = mb;
  double qa = 0.0, qb = 0.0;
  for (int i = 0; i < nA; i++) qa += (A[i][v] - ma) * (A[i][v] - ma);
  for (int i = 0; i < nB; i++) qb += (B[i][v] - mb) * (B[i][v] - mb);
  return log_var_ratio_of(qa / (nA - 1), qb / (nB - 1), ma, mb);
}

pammick_spread pammick_measure_spread(const float *const *A, int nA, const float *const *B, int nB,
                                      const std::vector<int64_t> &vox) {
  pammick_spread s;
  s.nA = nA;
  s.nB = nB;
  if (nA < 2 || nB < 2) return s;
  const double bias = log_var_bias(nA - 1) - log_var_bias(nB - 1);
  std::vector<double> all(vox.size());
  // pammick_log_var_ratio's sums, each subject's values read in voxel order
  pammick_voxel_runs(vox.size(), [&](size_t first, size_t end) {
    const size_t len = end - first;
    const int64_t *vx = vox.data() + first;
    std::vector<double> ma, mb, qa(len, 0.0), qb(len, 0.0);
    run_means(A, nA, B, nB, vx, len, ma, mb);
    for (int i = 0; i < nA; i++)
      for (size_t q = 0; q < len; q++) {
        const double e = A[i][vx[q]] - ma[q];
        qa[q] += e * e;
      }
    for (int i = 0; i < nB; i++)
      for (size_t q = 0; q < len; q++) {
        const double e = B[i][vx[q]] - mb[q];
        qb[q] += e * e;
      }
    for (size_t q = 0; q < len; q++)
      all[first + q] = log_var_ratio_of(qa[q] / (nA - 1), qb[q] / (nB - 1), ma[q], mb[q]);
  });
  size_t used = 0;
  double sum = 0.0;
  for (double lr : all) {
    if (std::isnan(lr)) continue;
    sum += lr;
    used++;
  }
  s.nvox = int(std::min<size_t>(used, size_t(std::numeric_limits<int>::max())));
  if (used == 0) return s;
  s.global = sum / double(used) - bias;
  return s;
}

double pammick_common_mean(const pammick_spread &s, double meanA, double meanB) {
  const double r = std::exp(s.global);  // variance ratio A/B
  const double wa = double(s.nA) / (double(s.nA) + double(s.nB) * r);
  return meanB + wa * (meanA - meanB);  // equal means give that mean exactly
}

pammick_outliers pammick_find_outliers(const float *const *A, int nA, const float *const *B, int nB,
                                       const std::vector<int64_t> &vox) {
  pammick_outliers out;
  const int n = nA + nB;
  if (nA < 2 || nB < 2 || vox.size() < 20) return out;
  // per run of voxels, then added up run by run
  const size_t nruns = pammick_voxel_run_count(vox.size());
  std::vector<double> part(nruns * size_t(n), 0.0);
  std::vector<long long> part_used(nruns, 0);
  // each subject's values read in voxel order; each voxel's sums, and each
  // subject's over the run's voxels, in the order of a voxel-by-voxel pass
  pammick_voxel_runs(vox.size(), [&](size_t first, size_t end) {
    double *u = part.data() + pammick_voxel_run_of(first) * size_t(n);
    const size_t len = end - first;
    const int64_t *vx = vox.data() + first;
    std::vector<double> ma, mb, pooled(len, 0.0);
    run_means(A, nA, B, nB, vx, len, ma, mb);
    // subject i's values and its group's means
    auto row = [&](int i) { return i < nA ? std::make_pair(A[i], ma.data()) : std::make_pair(B[i - nA], mb.data()); };
    for (int i = 0; i < n; i++) {
      const auto [x, m] = row(i);
      for (size_t q = 0; q < len; q++) {
        const double r = x[vx[q]] - m[q];
        pooled[q] += r * r;
      }
    }
    // 0 for a voxel without a spread, which is left out
    std::vector<double> inv(len, 0.0);
    for (size_t q = 0; q < len; q++) {
      pooled[q] /= (n - 2);
      if (pooled[q] > 0.0 && std::isfinite(pooled[q])) {
        inv[q] = 1.0 / pooled[q];
        part_used[pammick_voxel_run_of(first)]++;
      }
    }
    for (int i = 0; i < n; i++) {
      const auto [x, m] = row(i);
      double sum = 0.0;
      for (size_t q = 0; q < len; q++) {
        const double r = x[vx[q]] - m[q];
        sum += inv[q] > 0.0 ? r * r * inv[q] : 0.0;  // a value that is not finite gives no spread
      }
      u[i] += sum;
    }
  });
  std::vector<double> u(static_cast<size_t>(n), 0.0);
  long long used = 0;
  for (size_t b = 0; b < nruns; b++) {
    for (int i = 0; i < n; i++) u[i] += part[b * size_t(n) + size_t(i)];
    used += part_used[b];
  }
  if (used < 20) return out;
  std::vector<double> sorted(u);
  std::sort(sorted.begin(), sorted.end());
  const double med = n % 2 ? sorted[n / 2] : 0.5 * (sorted[n / 2 - 1] + sorted[n / 2]);
  if (!(med > 0.0)) return out;
  for (int g = 1; g <= 2; g++) {
    const int lo = g == 1 ? 0 : nA, size = g == 1 ? nA : nB;
    int count = 0, first = -1;
    for (int i = lo; i < lo + size; i++) {
      if (u[i] <= 4.0 * med) continue;
      count++;
      if (first < 0 || u[i] > u[first]) first = i;
    }
    if (count == 0 || 2 * count >= size) continue;  // none, or the group's own spread
    if (out.group == 0 || u[first] / med > out.ratio) {
      out.group = g;
      out.count = count;
      out.first = first - lo;
      out.ratio = u[first] / med;
    }
  }
  return out;
}
