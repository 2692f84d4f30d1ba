// Percentile intervals of bootstrap values.
#include "analysis/intervals.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "numeric/stat_convert.h"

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
    // At least the normal quantile: draws whose statistic ties with the estimate (a median on a tied level) have
    // no departure, and limits of zero width held the truth in 0.86 of simulated studies.
    q = std::max((double)THD_percentile_mix(k, t, 1.0 - (double)alpha), normal_upper_p2z(alpha / 2.0));
  }
  *lo = (float)(est - q * se);
  *hi = (float)(est + q * se);
}

int THD_boot_t_mean_interval(int n, const float *vals, int nb, const int *idx, float alpha, int fisher, float *work,
                             float *lo, float *hi) {
  const float nan = std::nanf("");
  *lo = *hi = nan;
  if (n < 2 || vals == nullptr || (nb > 0 && (idx == nullptr || work == nullptr))) return -1;
  double mean = 0.0, vmin = vals[0], vmax = vals[0];
  for (int i = 0; i < n; i++) {
    if (!std::isfinite(vals[i])) return -1;
    mean += vals[i];
    vmin = std::min(vmin, (double)vals[i]), vmax = std::max(vmax, (double)vals[i]);
  }
  int at_min = 0, at_max = 0;
  for (int i = 0; i < n; i++) at_min += vals[i] == vmin, at_max += vals[i] == vmax;
  mean /= n;
  double ss = 0.0;
  for (int i = 0; i < n; i++) ss += (vals[i] - mean) * (vals[i] - mean);
  const double rn = std::sqrt((double)n), se = std::sqrt(ss / (n - 1)) / rn;
  if (!(se > 0.0)) return 1;  // no resample of equal values can vary: no limits
  // A draw's standard error is at least a share of the group's: draws of
  // tied subjects (a model's ceiling) have none or almost none, and their t
  // set the quantile (limits of -0.24 for an r of 0.82 whose subjects all lie in 0.41-0.86).
  const double floor = THD_BOOT_SE_FLOOR * se;
  int k = 0;
  for (int b = 0; b < nb; b++) {
    const int *row = idx + (size_t)b * n;
    double m = 0.0, s = 0.0;
    for (int i = 0; i < n; i++) m += vals[row[i]];
    m /= n;
    for (int i = 0; i < n; i++) s += (vals[row[i]] - m) * (vals[row[i]] - m);
    work[k++] = (float)((m - mean) / std::max(std::sqrt(s / (n - 1)) / rn, floor));
  }
  THD_studentized_interval(k, work, alpha, mean, se, lo, hi);
  // Within what a resample's mean can reach: the smallest and largest value.
  *lo = (float)std::clamp((double)*lo, vmin, vmax), *hi = (float)std::clamp((double)*hi, vmin, vmax);
  if (fisher) *lo = std::tanh(*lo), *hi = std::tanh(*hi);
  // A ceiling: a quarter of the subjects, and at least 3, share an end (2 share one by chance in small designs).
  const int tie = std::max(3, (n + 3) / 4);
  return at_min >= tie || at_max >= tie ? 2 : 0;
}
