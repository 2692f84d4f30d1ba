/*
 * Computes medians, quantiles, spread measures, means and modes of float arrays, and supplies
 * comparison callbacks. Medians rest on median_float_inplace, which uses fixed compare-and-swap
 * sequences for small counts and select_at for the rest. The summaries taking a const array leave
 * the caller's data alone, and median_summaries works on its own copy because selection reorders
 * what it is given. The in-place median, quantile, midmean and weighted median may permute the
 * caller's array, so code that needs the original order must copy it first.
 */
#include "numeric/order_stats.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "numeric/sort.h"
#include "runtime/file_name_lists.h"

namespace {

// Leaves the smaller value at i and the larger at j. The index order matters, not which index is
// lower: cx(a, 4, 2) puts the smaller value in a[4].
inline void cx(float* a, int i, int j) {
  if (a[i] > a[j]) {
    float t = a[i];
    a[i] = a[j];
    a[j] = t;
  }
}

// Partition-based selection: repeats until a pivot lands on `target`.
// Returns the pivot placed there and leaves a[target] = that pivot, with
// everything before it no larger.  `left_max` receives the largest of the
// elements in the final segment left of the target (for even medians).
float select_at(int n, float* a, int target, float* left_max) {
  int left = 0, right = n - 1;
  for (;;) {
    if (right - left <= 1) {
      // One or two elements remain around the target.
      if (right > left && a[left] > a[right]) {
        float t = a[left];
        a[left] = a[right];
        a[right] = t;
      }
      if (left_max) {
        float m = a[0];
        for (int k = 1; k < target; ++k)
          if (a[k] > m) m = a[k];
        *left_max = m;
      }
      return a[target];
    }
    int i = (left + right) / 2;
    // Ordering the three samples makes the middle one the pivot and also sets sentinels: a[left]
    // <= pivot stops the downward scan and a[right] >= pivot stops the upward one, so neither
    // inner loop needs a bounds test.
    cx(a, left, i);
    cx(a, left, right);
    cx(a, i, right);
    float pivot = a[i];
    // The pivot is held in a local while its slot takes a copy of a[right]. Position right is
    // thereby free to receive a[i] once the scans cross, and the pivot then goes into the gap at
    // i.
    a[i] = a[right];
    int lo = left, hi = right;
    for (;;) {
      do {
        ++lo;
      } while (a[lo] < pivot);
      do {
        --hi;
      } while (a[hi] > pivot);
      if (hi <= lo) break;
      float t = a[lo];
      a[lo] = a[hi];
      a[hi] = t;
    }
    i = lo;
    a[right] = a[i];
    a[i] = pivot;
    if (i == target) {
      // Scanning from left is enough: when left has moved, a[left] is an earlier pivot and nothing
      // before it is larger.
      if (left_max) {
        float m = a[left];
        for (int k = left + 1; k < i; ++k)
          if (a[k] > m) m = a[k];
        *left_max = m;
      }
      return pivot;
    }
    // The pivot stays inside the kept segment as its new end, so the loop finishes through the
    // short-segment branch if no later pivot lands on target.
    if (i < target)
      left = i;
    else
      right = i;
  }
}

}  // namespace

float median_float_inplace(int n, float* a) {
  if (n <= 0 || a == nullptr) return 0.0f;
  switch (n) {
    case 1: return a[0];
    case 2: return (a[0] + a[1]) * 0.5f;
    case 3: {
      float x = a[0], y = a[1], z = a[2];
      float lo = std::fmin(x, y), hi = std::fmax(x, y);
      return std::fmax(lo, std::fmin(hi, z));
    }
    case 4: {
      float a0 = a[0], a1 = a[1], a2 = a[2], a3 = a[3];
      // Averages the two middle values without changing the array. For 1, 4, 2, 3 the larger of
      // the pair minima is 2, the smaller of the pair maxima is 3, and the result is 2.5.
      return (std::fmax(std::fmin(a0, a1), std::fmin(a2, a3)) + std::fmin(std::fmax(a2, a3), std::fmax(a0, a1))) * 0.5f;
    }
    case 5:
      cx(a, 0, 1); cx(a, 3, 4); cx(a, 0, 3); cx(a, 1, 4); cx(a, 1, 2); cx(a, 2, 3); cx(a, 1, 2);
      return a[2];
    case 7:
      cx(a, 0, 1); cx(a, 4, 5); cx(a, 1, 2); cx(a, 5, 6); cx(a, 0, 1); cx(a, 4, 5); cx(a, 0, 4);
      cx(a, 2, 6); cx(a, 1, 3); cx(a, 3, 5); cx(a, 1, 3); cx(a, 2, 3); cx(a, 3, 4); cx(a, 2, 3);
      return a[3];
    case 9:
      cx(a, 1, 2); cx(a, 4, 5); cx(a, 7, 8); cx(a, 0, 1); cx(a, 3, 4); cx(a, 6, 7); cx(a, 1, 2);
      cx(a, 4, 5); cx(a, 7, 8); cx(a, 0, 3); cx(a, 5, 8); cx(a, 4, 7); cx(a, 3, 6); cx(a, 1, 4);
      // The last three exchanges take the median of a[2], a[4] and a[6] into a[4]. Only a[4] is
      // meaningful afterwards; the array is not fully sorted.
      cx(a, 2, 5); cx(a, 4, 7); cx(a, 4, 2); cx(a, 6, 4); cx(a, 4, 2);
      return a[4];
    default: break;
  }
  // For even n, mid is the upper of the two middle ranks and select_at supplies the lower one as
  // the largest value to its left. With n = 6 these are ranks 3 and 2, counted from zero.
  int mid = n / 2;
  if (n % 2 == 1) return select_at(n, a, mid, nullptr);
  float m = 0.0f;
  float pivot = select_at(n, a, mid, &m);
  return (pivot + m) * 0.5f;
}

namespace {

// Shared body of the three median/deviation summaries.
void median_summaries(int n, const float* a, float* med, float* mad, float* meanabs, float* bwv) {
  std::vector<float> c(a, a + n);
  float md = median_float_inplace(n, c.data());
  if (med) *med = md;
  // With one value only the median is written, so callers must preset the other outputs.
  if (n < 2 || (!mad && !meanabs && !bwv)) return;
  // Deviations are rebuilt from a, not from c, whose order the median call may have changed.
  for (int k = 0; k < n; ++k) c[k] = std::fabs(a[k] - md);
  if (meanabs) {
    float s = 0.0f;
    for (int k = 0; k < n; ++k) s += c[k];
    *meanabs = s / n;
  }
  float m = median_float_inplace(n, c.data());
  if (mad) *mad = m;
  // A zero median deviation would divide by zero below, so bwv then keeps the caller's preset 0.
  if (bwv && m > 0.0f) {
    // Here u2 is (d / (9 * m)) squared, so values 9 or more median deviations from the median get
    // no weight. With m = 2 the cutoff distance is 18.
    double k = 1.0 / (81.0 * static_cast<double>(m) * m);
    double num = 0.0, den = 0.0;
    for (int i = 0; i < n; ++i) {
      double d = static_cast<double>(a[i]) - md;
      double u2 = k * d * d;
      if (u2 < 1.0) {
        double h = 1.0 - u2;
        num += d * d * h * h * h * h;
        den += h * (1.0 - 5.0 * u2);
      }
    }
    *bwv = den != 0.0 ? static_cast<float>(0.989 * std::sqrt(n * num) / std::fabs(den)) : 0.0f;
  }
}

}  // namespace

void median_mad_float(int n, const float* a, float* med, float* mad) {
  if (a == nullptr || n <= 0 || (!med && !mad)) return;
  if (mad && n == 1) *mad = 0.0f;
  median_summaries(n, a, med, mad, nullptr, nullptr);
}

void median_mad_meanabs_float(int n, const float* a, float* med, float* mad, float* meanabs) {
  if (a == nullptr || n <= 0 || (!med && !mad && !meanabs)) return;
  // Presetting covers the outputs median_summaries leaves unwritten, as it does for a single
  // value.
  if (med) *med = 0.0f;
  if (mad) *mad = 0.0f;
  if (meanabs) *meanabs = 0.0f;
  median_summaries(n, a, med, mad, meanabs, nullptr);
}

void median_mad_biweight_float(int n, const float* a, float* med, float* mad, float* bwv) {
  if (a == nullptr || n <= 0 || (!med && !mad && !bwv)) return;
  if (med) *med = 0.0f;
  if (mad) *mad = 0.0f;
  if (bwv) *bwv = 0.0f;
  median_summaries(n, a, med, mad, nullptr, bwv);
}

float median_weighted_float(int n, float* a, float* w) {
  if (n < 0 || a == nullptr) return 0.0f;
  if (n == 0) return 0.0f;
  if (n == 1) return a[0];
  if (w == nullptr) return median_float_inplace(n, a);
  // The running sum below needs a in ascending order with each weight still paired with its value,
  // so both caller arrays are affected.
  qsort_floatfloat(n, a, w);
  // The weighted median is computed: returning 0 after the sort would report a median of 0 whatever the values, a wrong result given as success.
  double total = 0.0;
  for (int k = 0; k < n; ++k)
    if (w[k] > 0.0f) total += w[k];
  if (!(total > 0.0)) return median_float_inplace(n, a);
  double half = 0.5 * total, run = 0.0;
  for (int k = 0; k < n; ++k) {
    if (w[k] > 0.0f) run += w[k];
    // Returns the first value at which the cumulative positive weight reaches half. Values 1, 2, 3
    // with weights 1, 1, 4 give half = 3 and sums 1, 2, 6, hence 3. No averaging is done: 1, 2, 3,
    // 4 with equal weights gives 2, not 2.5.
    if (run >= half) return a[k];
  }
  return a[n - 1];
}

float quantile_float_inplace(int n, float* a, float q) {
  if (n < 1 || a == nullptr) return 0.0f;
  if (n == 1) return a[0];
  float r = 1.0f / n;
  if (q <= r) {
    float m = a[0];
    for (int k = 1; k < n; ++k)
      if (a[k] < m) m = a[k];
    return m;
  }
  if (q >= 1.0f - r) {
    float m = a[0];
    for (int k = 1; k < n; ++k)
      if (a[k] > m) m = a[k];
    return m;
  }
  // Any q closer than 1/n to one half gives the plain median, so n = 10 and q = 0.45 is not
  // interpolated.
  if (std::fabs(q - 0.5f) < r) return median_float_inplace(n, a);
  // The value of zero-based rank k sits at quantile (k + 0.5) / n. For n = 11 and q = 0.25, x is
  // 2.25, so the result is 0.75 of rank 2 plus 0.25 of rank 3.
  float x = q * n - 0.5f;
  int b = static_cast<int>(x);
  // Keeps b + 1 a valid index.
  if (b > n - 2) b = n - 2;
  float f = x - b;
  float vb, vb1;
  if (n < 22) {
    qsort_float(n, a);
    vb = a[b];
    vb1 = a[b + 1];
  } else {
    select_at(n, a, b, nullptr);
    vb = a[b];
    vb1 = a[b + 1];
    // Selection leaves everything after b no smaller than a[b] but unsorted, so the next rank is
    // the minimum of that tail.
    for (int k = b + 2; k < n; ++k)
      if (a[k] < vb1) vb1 = a[k];
  }
  return (1.0f - f) * vb + f * vb1;
}

// A supplied work array must hold n - 1 floats and is overwritten; with null a temporary buffer is
// used.
float median_absdiff_float(int n, const float* a, float* work) {
  if (n < 2 || a == nullptr) return 0.0f;
  std::vector<float> own;
  float* d = work;
  if (d == nullptr) {
    own.resize(n - 1);
    d = own.data();
  }
  for (int i = 0; i < n - 1; ++i) d[i] = std::fabs(a[i + 1] - a[i]);
  return median_float_inplace(n - 1, d);
}

// Averages the squared successive differences and takes no root: 1, 3, 2 gives (4 + 1) / 2 = 2.5.
float mssd_float(int n, const float* a) {
  if (n < 2 || a == nullptr) return 0.0f;
  float s = 0.0f;
  for (int i = 1; i < n; ++i) {
    float d = a[i] - a[i - 1];
    s += d * d;
  }
  return s / (n - 1);
}

float mean_float(int n, const float* a) {
  if (n <= 0 || a == nullptr) return 0.0f;
  float s = 0.0f;
  for (int i = 0; i < n; ++i) s += a[i];
  return s / n;
}

float mean_nonzero_float(int n, const float* a) {
  if (n <= 0 || a == nullptr) return 0.0f;
  float s = 0.0f;
  int c = 0;
  for (int i = 0; i < n; ++i)
    if (a[i] != 0.0f) {
      s += a[i];
      ++c;
    }
  return c > 0 ? s / c : 0.0f;
}

void mean_stdev_float(int n, const float* a, float* mean, float* sd) {
  if (n <= 0 || a == nullptr || (!mean && !sd)) return;
  double s = 0.0, ss = 0.0;
  for (int i = 0; i < n; ++i) {
    s += a[i];
    ss += static_cast<double>(a[i]) * a[i];
  }
  double m = s / n, var = 0.0;
  if (n >= 2) var = (ss - n * m * m) / (n - 1);
  if (mean) *mean = static_cast<float>(m);
  // Rounding in the subtraction can push the variance of nearly equal values slightly below zero,
  // which must not reach sqrt.
  if (sd) *sd = var > 0.0 ? static_cast<float>(std::sqrt(var)) : 0.0f;
}

float midmean_float(int n, float* a) {
  if (n <= 0 || a == nullptr) return 0.0f;
  qsort_float(n, a);
  // Drops n / 4 sorted values at each end. With n = 10, ranks 2 to 7 are averaged over 6; below n
  // = 4 nothing is dropped.
  int q = n / 4;
  float s = 0.0f;
  for (int i = q; i <= n - q - 1; ++i) s += a[i];
  return s / (n - 2 * q);
}

namespace {
float mode_body(int n, const float* a, bool skip_zero) {
  float mode = -9999.0f;
  int best = 0;
  for (int i = 0; i < n; ++i) {
    float v = a[i];
    if (v == mode) continue;
    if (skip_zero && v == 0.0f) continue;
    int count = 1;
    for (int j = i + 1; j < n; ++j)
      if (a[j] == v) ++count;
    // The strict test lets the value that occurs first win a tie: 5, 7, 7, 5 gives 5. Recounting
    // from a later occurrence sees fewer copies, so it cannot displace an earlier full count.
    if (count > best) {
      best = count;
      mode = v;
    }
  }
  // An array of zeros has no candidate here, so 0 is returned in place of the starting marker.
  if (skip_zero && best == 0) return 0.0f;
  return mode;
}
}  // namespace

float mode_float(int n, const float* a) {
  if (n == 0 || a == nullptr) return 0.0f;
  if (n < 0) return -9999.0f;
  return mode_body(n, a, false);
}

float mode_nonzero_float(int n, const float* a) {
  if (n <= 0 || a == nullptr) return 0.0f;
  return mode_body(n, a, true);
}

namespace {
template <typename T>
int cmp_desc(const void* a, const void* b) {
  T x = *static_cast<const T*>(a), y = *static_cast<const T*>(b);
  if (x < y) return 1;
  if (x > y) return -1;
  return 0;
}
template <typename T>
int cmp_asc_ne(const void* a, const void* b) {
  T x = *static_cast<const T*>(a), y = *static_cast<const T*>(b);
  if (x < y) return -1;
  return x != y ? 1 : 0;
}
}  // namespace

int compare_double_desc(const void* a, const void* b) { return cmp_desc<double>(a, b); }
int compare_float_desc(const void* a, const void* b) { return cmp_desc<float>(a, b); }
int compare_int_desc(const void* a, const void* b) { return cmp_desc<int>(a, b); }
// Comparing instead of subtracting avoids signed overflow for ints far apart.
int compare_int_asc(const void* a, const void* b) {
  int x = *static_cast<const int*>(a), y = *static_cast<const int*>(b);
  return x < y ? -1 : (x > y ? 1 : 0);
}
int compare_int(const void* a, const void* b) { return cmp_asc_ne<int>(a, b); }
int compare_short(const void* a, const void* b) { return cmp_asc_ne<short>(a, b); }
// Bytes are read as signed, so 0xFF sorts before 0 here but last in compare_ubyte.
int compare_byte(const void* a, const void* b) { return cmp_asc_ne<signed char>(a, b); }
int compare_ubyte(const void* a, const void* b) { return cmp_asc_ne<unsigned char>(a, b); }
int compare_double(const void* a, const void* b) { return cmp_asc_ne<double>(a, b); }
int compare_float(const void* a, const void* b) { return cmp_asc_ne<float>(a, b); }

// The arguments go through unchanged, so compare_path_names alone decides the order.
int compare_string_ptr(const void* a, const void* b) { return compare_path_names(a, b); }
