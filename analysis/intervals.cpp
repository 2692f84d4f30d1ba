// Percentile intervals of bootstrap values.
#include "analysis/intervals.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Ascending numbers with NaN above them all: a strict weak order that gives
// exactly the comparisons of < between numbers.
bool nan_last_less(float a, float b) { return a < b || (std::isnan(b) && !std::isnan(a)); }

}  // namespace

int rsa_float_order(const void *pa, const void *pb) {
  const float a = *(const float *)pa, b = *(const float *)pb;
  return a > b ? 1 : (a < b ? -1 : 0);
}

float THD_percentile_mix(int n, const float *x, double q) {
  if (n < 1 || x == nullptr) return 0.0f;
  if (q <= 0.0) return x[0];
  if (q >= 1.0) return x[n - 1];
  const double h = q * (double)(n - 1);
  const double f = std::floor(h);
  const int i = (int)f, j = (int)std::ceil(h);
  const double w = h - f;
  return (float)((double)x[i] * (1.0 - w) + (double)x[j] * w);
}

void THD_percentile_interval_mix(int n, float *vals, float alpha, float *lo, float *hi) {
  if (n < 1 || vals == nullptr) {
    *lo = *hi = 0.0f;
    return;
  }
  std::sort(vals, vals + n, nan_last_less);
  const float ql = alpha / 2.0f, qh = 1.0f - alpha / 2.0f;
  *lo = THD_percentile_mix(n, vals, ql);
  *hi = THD_percentile_mix(n, vals, qh);
}

float THD_percentile_step(int n, const float *v, double q) {
  if (n < 1 || v == nullptr) return 0.0f;
  if (q <= 0.0) return v[0];
  if (q >= 1.0) return v[n - 1];
  const double pos = q * (n - 1);
  const int lo = (int)std::floor(pos), hi = (int)std::ceil(pos);
  const double f = pos - lo;
  return (float)(v[lo] + (v[hi] - v[lo]) * f);
}

void THD_percentile_interval_step(int n, float *vals, float alpha, float *lo, float *hi) {
  if (n < 1 || vals == nullptr) {
    *lo = *hi = 0.0f;
    return;
  }
  qsort(vals, (size_t)n, sizeof(float), rsa_float_order);
  *lo = THD_percentile_step(n, vals, alpha / 2.0);
  *hi = THD_percentile_step(n, vals, 1.0 - alpha / 2.0);
}

void THD_interval_hold(float estimate, float *lo, float *hi) {
  if (lo == nullptr || hi == nullptr || !std::isfinite(estimate)) return;
  if (estimate < *lo) *lo = estimate;
  if (estimate > *hi) *hi = estimate;
}

void THD_studentized_interval(int n, float *t, float alpha, double est, double se, float *lo, float *hi) {
  int k = 0;
  for (int b = 0; t != nullptr && b < n; b++)
    if (std::isfinite(t[b])) t[k++] = std::fabs(t[b]);
  double q = 0.0;
  if (k > 0) {
    std::sort(t, t + k);
    q = THD_percentile_mix(k, t, 1.0 - (double)alpha);
  }
  *lo = (float)(est - q * se);
  *hi = (float)(est + q * se);
}

void THD_boot_t_mean_interval(int n, const float *vals, int nb, const int *idx, float alpha, int fisher, float *work,
                              float *lo, float *hi) {
  const float nan = std::nanf("");
  *lo = *hi = nan;
  if (n < 2 || vals == nullptr || (nb > 0 && (idx == nullptr || work == nullptr))) return;
  double mean = 0.0;
  for (int i = 0; i < n; i++) {
    if (!std::isfinite(vals[i])) return;
    mean += vals[i];
  }
  mean /= n;
  double ss = 0.0;
  for (int i = 0; i < n; i++) ss += (vals[i] - mean) * (vals[i] - mean);
  const double rn = std::sqrt((double)n), se = std::sqrt(ss / (n - 1)) / rn;
  int k = 0;
  for (int b = 0; b < nb && se > 0.0; b++) {
    const int *row = idx + (size_t)b * n;
    double m = 0.0, s = 0.0;
    for (int i = 0; i < n; i++) m += vals[row[i]];
    m /= n;
    for (int i = 0; i < n; i++) s += (vals[row[i]] - m) * (vals[row[i]] - m);
    if (s > 0.0) work[k++] = (float)((m - mean) / (std::sqrt(s / (n - 1)) / rn));
  }
  THD_studentized_interval(k, work, alpha, mean, se, lo, hi);
  if (fisher) *lo = std::tanh(*lo), *hi = std::tanh(*hi);
}
