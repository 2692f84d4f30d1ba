/*
 * Reduces the values gathered around one voxel to a single number picked by code, or to a small
 * group of related numbers. localstat_code_value switches on the code and hands the work to the
 * helpers above it or to the shared order-statistics routines; the other two summaries fill a
 * caller's array. The rank-based helpers sort the caller's array in place, while
 * localstat_diff_stats depends on order, since it takes the first value as its reference. The
 * indicator codes read four file-level settings, which have to be set before the values are
 * evaluated.
 */
#include "dataset/local_statistic_kernels.h"

#include <algorithm>
#include <cmath>

#include "numeric/order_stats.h"
#include "numeric/sort.h"

namespace {

float g_full_value = 1.0f, g_flag_value = 1.0f, g_probe1 = -1.0f, g_probe2 = -2.0f;

// Divides by n unchecked, so callers must have ruled out n = 0 first.
float mean_of(int n, const float *x) {
  float s = 0.0f;
  for (int i = 0; i < n; ++i) s += x[i];
  return s / n;
}

// Sample variance with divisor n - 1: 1, 2, 3, 4 with mean 2.5 gives 5 / 3. Fewer than two values
// return 0, which avoids dividing by zero.
float variance_of(int n, const float *x, float mean) {
  if (n < 2) return 0.0f;
  float s = 0.0f;
  for (int i = 0; i < n; ++i) {
    const float d = x[i] - mean;
    s += d * d;
  }
  return s / (n - 1);
}

// Sorts, then weights values more the nearer they lie to the middle, which damps outliers. Sorted
// 1, 2, 9 get weights 1, 2, 1, giving 14 / 4 = 3.5 where the plain mean is 4.
float rank_weighted_mean(int n, float *x) {
  qsort_float(n, x);
  const int m = n / 2;
  float num = 0.0f, den = 0.0f;
  for (int j = 0; j < m; ++j) {
    num += (j + 1) * (x[j] + x[n - 1 - j]);
    den += 2 * (j + 1);
  }
  num += (m + 1) * x[m];
  den += (m + 1);
  return num / den;
}

// One plus the number of values below v, so ties share the lowest rank: 1, 3, 3, 7 with v = 3
// gives 2. If all are below v the result is n + 1.
float rank_from_below(int n, float *x, float v) {
  qsort_float(n, x);
  for (int i = 0; i < n; ++i)
    if (x[i] >= v) return (float)(i + 1);
  return (float)(n + 1);
}

// The same rank counted from the largest value down: for 1, 3, 3, 7 and v = 3 only 7 is passed,
// giving 2.
float rank_from_above(int n, float *x, float v) {
  qsort_float(n, x);
  for (int i = n - 1, passed = 0; i >= 0; --i, ++passed)
    if (x[i] <= v) return (float)(passed + 1);
  return (float)(n + 1);
}

// Bias-corrected form, 0 for a normal distribution in expectation. The divisor (n - 2)(n - 3) is
// why fewer than four values return 0. For 1, 2, 3, 4, s2 is 5 and s4 is 10.25, so the result is
// (24.6 - 27) / 2 = -1.2.
float excess_kurtosis(int n, const float *x) {
  if (n < 4) return 0.0f;
  double m = 0.0;
  for (int i = 0; i < n; ++i) m += x[i];
  m /= n;
  double s2 = 0.0, s4 = 0.0;
  for (int i = 0; i < n; ++i) {
    const double d = x[i] - m, d2 = d * d;
    s2 += d2;
    s4 += d2 * d2;
  }
  if (s2 == 0.0) return 0.0f;
  const double nn = n;
  return (float)(((nn + 1) * (s4 / (s2 * s2)) * nn * (nn - 1) - 3 * (nn - 1) * (nn - 1)) /
                 (double)((long long)(n - 2) * (n - 3)));
}

}  // namespace

void localstat_set_full_value(float v) { g_full_value = v; }
void localstat_set_flag_value(float v) { g_flag_value = v; }
void localstat_set_probe1(float v) { g_probe1 = v; }
void localstat_set_probe2(float v) { g_probe2 = v; }

float localstat_code_value(int code, int n, float *x, const KDX_CLUSTER *nbhd, float v) {
  // The cases below rely on n being at least 1: they divide by n and dereference the result of
  // max_element.
  if (n <= 0 || x == nullptr) return 0.0f;
  // Without a list the count is 0, so codes 44 and 45 both return 0.
  const int npt = nbhd != nullptr ? nbhd->num_pt : 0;
  switch (code) {
    case 1: {
      float s = 0.0f;
      for (int i = 0; i < n; ++i) s += x[i];
      return s;
    }
    case 2: return n == 1 ? 0.0f : std::sqrt(variance_of(n, x, mean_of(n, x)));
    case 3: {
      if (n == 1) return 0.0f;
      const float m = mean_of(n, x);
      if (m == 0.0f) return 0.0f;
      return (float)(std::sqrt((double)variance_of(n, x, m)) / std::fabs((double)m));
    }
    case 4: {
      float med = 0.0f;
      median_mad_float(n, x, &med, nullptr);
      return med;
    }
    case 5: return rank_weighted_mean(n, x);
    case 6: {
      float mad = 0.0f;
      median_mad_float(n, x, nullptr, &mad);
      return mad;
    }
    case 7: return *std::max_element(x, x + n);
    case 8: return *std::min_element(x, x + n);
    case 9: return mode_float(n, x);
    case 10: return mode_nonzero_float(n, x);
    case 13: {
      float m = 0.0f;
      for (int i = 0; i < n; ++i) m = std::max(m, std::fabs(x[i]));
      return m;
    }
    // Contrast of the extremes: 6 and 2 give 4 / 8 = 0.5. Extremes of opposite sign give 1.
    case 14: {
      const float mx = *std::max_element(x, x + n), mn = *std::min_element(x, x + n);
      const float den = std::fabs(mx) + std::fabs(mn);
      return den == 0.0f ? 0.0f : (mx - mn) / den;
    }
    case 17: return variance_of(n, x, mean_of(n, x));
    case 18: return (float)n;
    case 21: return rank_from_below(n, x, v);
    case 22: return n < 2 ? 1.0f : rank_from_below(n, x, v) / n;
    case 23: return rank_from_above(n, x, v);
    case 24: return n < 2 ? 1.0f : rank_from_above(n, x, v) / n;
    // Rank from the top; code 24 divides it by n, and as the rank can reach n + 1 that quotient
    // can exceed 1.
    case 25: {
      if (n == 1) return 0.0f;
      const float m = mean_of(n, x), sd = std::sqrt(variance_of(n, x, m));
      if (sd == 0.0f) return 0.0f;
      float med = 0.0f;
      median_mad_float(n, x, &med, nullptr);
      const float diff = m - med;
      return (float)(3.0 * (double)diff / (double)sd);
    }
    case 26: return excess_kurtosis(n, x);
    case 34:
    case 35: {
      int nz = 0;
      for (int i = 0; i < n; ++i) nz += x[i] != 0.0f;
      return code == 34 ? (float)nz : (float)nz / n;
    }
    case 44: return n == npt ? g_full_value : 0.0f;
    case 45: return n < npt ? g_flag_value : 0.0f;
    case 46: return std::find(x, x + n, g_probe1) != x + n ? g_flag_value : 0.0f;
    case 47: return std::find(x, x + n, g_probe2) != x + n ? g_flag_value : 0.0f;
    default: return mean_of(n, x);
  }
}

int float_stats_skew(int n, const float *x, float *out, float v) {
  for (int i = 0; i < 5; ++i) out[i] = 0.0f;
  if (n <= 0 || x == nullptr) return 0;
  if (n == 1) {
    out[0] = out[1] = v;
    return 1;
  }
  const float m = mean_of(n, x), sd = std::sqrt(variance_of(n, x, m));
  out[0] = m;
  out[2] = sd;
  if (sd != 0.0f) {
    // The median has to be in out[1] before the skewness below reads it.
    median_mad_float(n, x, &out[1], &out[3]);
    const float diff = m - out[1];
    out[4] = (float)(3.0 * (double)diff / (double)sd);
  }
  return 1;
}

// Clears six entries whatever the mode, so out needs room for six. For 5, 3, 9 the differences are
// -2 and 4: mean 1, minimum -2, maximum 4; their absolute values give 3, 2, 4.
int localstat_diff_stats(int n, const float *x, float *out, int mode) {
  for (int i = 0; i < 6; ++i) out[i] = 0.0f;
  if (n <= 0 || x == nullptr) return 0;
  if (n == 1) return 1;
  auto summarise = [&](bool absolute, float *o) {
    float s = 0.0f, mn = 0.0f, mx = 0.0f;
    for (int j = 1; j < n; ++j) {
      float d = x[j] - x[0];
      if (absolute) d = std::fabs(d);
      s += d;
      // The first difference seeds both extremes; starting from 0 would report a minimum of 0 when
      // all differences are positive.
      if (j == 1) {
        mn = mx = d;
      } else if (d < mn) {
        mn = d;
      } else if (d > mx) {
        mx = d;
      }
    }
    o[0] = s / (n - 1);
    o[1] = mn;
    o[2] = mx;
  };
  if (mode == 0) {
    summarise(false, out);
  } else if (mode == 1) {
    summarise(true, out);
  } else {
    summarise(false, out);
    summarise(true, out + 3);
  }
  return 1;
}
