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
