#include "programs/Pammick/pammick_spread.h"

#include <algorithm>
#include <cmath>
#include <limits>

void pammick_skew_sum::add(const double *x, int n) {
  if (n < 3) return;
  double s = 0.0;
  for (int i = 0; i < n; i++) s += x[i];
  const double m = s / n;
  double m2 = 0.0, m3 = 0.0;
  for (int i = 0; i < n; i++) {
    const double e = x[i] - m;
    m2 += e * e;
    m3 += e * e * e;
  }
  m2 /= n;
  m3 /= n;
  if (!(m2 > 0.0) || !std::isfinite(m2) || !std::isfinite(m3)) return;
  // a spread within the rounding of the values is none
  if (m2 <= 1e-24 * (m * m)) return;
  const double g = m3 / (m2 * std::sqrt(m2));
  sum += g;
  sum2 += g * g;
  count++;
}

pammick_skew pammick_skew_sum::result() const {
  pammick_skew r;
  r.nvox = int(std::min<long long>(count, std::numeric_limits<int>::max()));
  if (count < 1) return r;
  r.mean = sum / double(count);
  if (count > 1) {
    const double var = std::max(0.0, (sum2 - sum * r.mean) / double(count - 1));
    r.se = std::sqrt(var / double(count));
  }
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

double pammick_trigamma(double x) {
  double r = 0.0;
  while (x < 6.0) {
    r += 1.0 / (x * x);
    x += 1.0;
  }
  const double f = 1.0 / (x * x);
  return r + 1.0 / x + f / 2 + f / x * (1.0 / 6 - f * (1.0 / 30 - f * (1.0 / 42 - f / 30)));
}

namespace {

// E[log(v / sigma^2)] of a variance of d degrees of freedom from normal values.
double log_var_bias(int d) { return pammick_digamma(0.5 * d) - std::log(0.5 * d); }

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
  const double va = qa / (nA - 1), vb = qb / (nB - 1);
  if (!(va > 0.0) || !(vb > 0.0) || !std::isfinite(va) || !std::isfinite(vb))
    return std::numeric_limits<double>::quiet_NaN();
  // spreads within the rounding of the values are none
  if (va <= 1e-24 * ma * ma || vb <= 1e-24 * mb * mb) return std::numeric_limits<double>::quiet_NaN();
  return std::log(va) - std::log(vb);
}

pammick_spread pammick_measure_spread(const float *const *A, int nA, const float *const *B, int nB,
                                      const std::vector<int64_t> &vox) {
  pammick_spread s;
  s.nA = nA;
  s.nB = nB;
  if (nA < 2 || nB < 2) return s;
  const double bias = log_var_bias(nA - 1) - log_var_bias(nB - 1);
  const double noise = pammick_trigamma(0.5 * (nA - 1)) + pammick_trigamma(0.5 * (nB - 1));
  double sum = 0.0;
  long long count = 0;
  for (int64_t v : vox) {
    double ma = 0.0, mb = 0.0;
    const double lr = pammick_log_var_ratio(A, nA, B, nB, v, &ma, &mb);
    if (std::isnan(lr)) continue;
    sum += lr;
    count++;
  }
  s.nvox = int(std::min<long long>(count, std::numeric_limits<int>::max()));
  if (count < 1) return s;
  s.global = sum / double(count) - bias;
  s.se = std::sqrt(noise / double(count));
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
  std::vector<double> u(static_cast<size_t>(n), 0.0), r(static_cast<size_t>(n));
  long long used = 0;
  for (int64_t v : vox) {
    double sa = 0.0, sb = 0.0;
    for (int i = 0; i < nA; i++) sa += A[i][v];
    for (int i = 0; i < nB; i++) sb += B[i][v];
    const double ma = sa / nA, mb = sb / nB;
    double q = 0.0;
    for (int i = 0; i < n; i++) {
      r[i] = i < nA ? A[i][v] - ma : B[i - nA][v] - mb;
      q += r[i] * r[i];
    }
    const double pooled = q / (n - 2);
    if (!(pooled > 0.0) || !std::isfinite(pooled)) continue;
    for (int i = 0; i < n; i++) u[i] += r[i] * r[i] / pooled;
    used++;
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
