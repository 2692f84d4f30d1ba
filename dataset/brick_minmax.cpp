#include "dataset/brick_minmax.h"

#include <cmath>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

#if defined(__x86_64__)
bool have_avx2() {
  static const bool avx2 = __builtin_cpu_supports("avx2") != 0;
  return avx2;
}

// Lane-wise minima and maxima of p[0..n-1] with lanes starting at p[0]
// (not a NaN): _mm256_min_ps(x, m) is x only when x < m, the same
// replacement rule as the scalar loop, so no lane ever takes a NaN.  The
// values left past the last whole block are taken one at a time.
__attribute__((target("avx2"))) void float_minmax_avx2(const float *p, int64_t n, float *lo, float *hi) {
  __m256 l0 = _mm256_set1_ps(p[0]), l1 = l0, l2 = l0, l3 = l0;
  __m256 h0 = l0, h1 = l0, h2 = l0, h3 = l0;
  int64_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256 x0 = _mm256_loadu_ps(p + i), x1 = _mm256_loadu_ps(p + i + 8);
    const __m256 x2 = _mm256_loadu_ps(p + i + 16), x3 = _mm256_loadu_ps(p + i + 24);
    l0 = _mm256_min_ps(x0, l0), l1 = _mm256_min_ps(x1, l1), l2 = _mm256_min_ps(x2, l2), l3 = _mm256_min_ps(x3, l3);
    h0 = _mm256_max_ps(x0, h0), h1 = _mm256_max_ps(x1, h1), h2 = _mm256_max_ps(x2, h2), h3 = _mm256_max_ps(x3, h3);
  }
  l0 = _mm256_min_ps(_mm256_min_ps(l0, l1), _mm256_min_ps(l2, l3));
  h0 = _mm256_max_ps(_mm256_max_ps(h0, h1), _mm256_max_ps(h2, h3));
  alignas(32) float la[8], ha[8];
  _mm256_store_ps(la, l0);
  _mm256_store_ps(ha, h0);
  float a = la[0], b = ha[0];
  for (int k = 1; k < 8; k++) {
    if (la[k] < a) a = la[k];
    if (ha[k] > b) b = ha[k];
  }
  for (; i < n; i++) {
    if (p[i] < a) a = p[i];
    if (p[i] > b) b = p[i];
  }
  *lo = a;
  *hi = b;
}
#endif

// Integer minima and maxima: no NaNs and no signed zeros, so any order of
// comparison gives the loop's answer; the compiler vectorises these.
#if defined(__x86_64__)
#define ORNU_INTEGER_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define ORNU_INTEGER_CLONES
#endif
ORNU_INTEGER_CLONES void short_minmax(const int16_t *p, int64_t n, int16_t *lo, int16_t *hi) {
  int16_t a = p[0], b = p[0];
  for (int64_t i = 1; i < n; i++) {
    a = p[i] < a ? p[i] : a;
    b = p[i] > b ? p[i] : b;
  }
  *lo = a;
  *hi = b;
}

ORNU_INTEGER_CLONES void byte_minmax(const uint8_t *p, int64_t n, uint8_t *lo, uint8_t *hi) {
  uint8_t a = p[0], b = p[0];
  for (int64_t i = 1; i < n; i++) {
    a = p[i] < a ? p[i] : a;
    b = p[i] > b ? p[i] : b;
  }
  *lo = a;
  *hi = b;
}

}  // namespace

void THD_float_minmax_scalar(const float *p, int64_t n, float *lo, float *hi) {
  if (p == nullptr || n < 1) return;
  float a = p[0], b = p[0];
  for (int64_t i = 1; i < n; i++) {
    if (p[i] < a) a = p[i];
    if (p[i] > b) b = p[i];
  }
  *lo = a;
  *hi = b;
}

void THD_float_minmax(const float *p, int64_t n, float *lo, float *hi) {
  if (p == nullptr || n < 1) return;
#if defined(__x86_64__)
  if (std::isnan(p[0]) || !have_avx2()) {
    THD_float_minmax_scalar(p, n, lo, hi);
    return;
  }
  float a, b;
  float_minmax_avx2(p, n, &a, &b);
  // The lanes find the right values; only a zero answer can differ from the
  // loop's, in its sign: the loop keeps the first element that equals the
  // minimum (or maximum), here the first zero.
  if (a == 0.0f || b == 0.0f) {
    int64_t k = 0;
    while (p[k] != 0.0f) k++;
    if (a == 0.0f) a = p[k];
    if (b == 0.0f) b = p[k];
  }
  *lo = a;
  *hi = b;
#else
  THD_float_minmax_scalar(p, n, lo, hi);
#endif
}

void THD_short_minmax(const int16_t *p, int64_t n, float *lo, float *hi) {
  if (p == nullptr || n < 1) return;
  int16_t a, b;
  short_minmax(p, n, &a, &b);
  *lo = a;
  *hi = b;
}

void THD_byte_minmax(const uint8_t *p, int64_t n, float *lo, float *hi) {
  if (p == nullptr || n < 1) return;
  uint8_t a, b;
  byte_minmax(p, n, &a, &b);
  *lo = a;
  *hi = b;
}
