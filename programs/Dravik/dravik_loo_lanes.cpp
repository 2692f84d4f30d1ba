#include "programs/Dravik/dravik_loo_lanes.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr int L = kIscLooLanes;

// Lanes whose values are finite (x - x is 0 only for finite x).
__attribute__((target("avx2"))) inline __m256d finite_lanes(__m256d v) {
  return _mm256_cmp_pd(_mm256_sub_pd(v, v), _mm256_setzero_pd(), _CMP_EQ_OQ);
}

// Time point t of the four series as doubles (xf: their floats), and the
// others' mean there, rounded to float as the mean series holds it: the
// total less copies times the series, over den (copies and den per lane;
// with one copy the product is skipped, the same value).
struct point {
  __m256d x, y;
};

template <bool Copies>
__attribute__((target("avx2"))) inline point at(const double *total, int t, __m128 xf, __m256d copies,
                                                 __m256d den) {
  const __m256d xv = _mm256_cvtps_pd(xf);
  const __m256d tot = _mm256_broadcast_sd(total + t);
  const __m256d own = Copies ? _mm256_mul_pd(copies, xv) : xv;
  return point{xv, _mm256_cvtps_pd(_mm256_cvtpd_ps(_mm256_div_pd(_mm256_sub_pd(tot, own), den)))};
}

// Time points t..t+3 of the four series, one __m128 per time point.
__attribute__((target("avx2"))) inline void quad(const float *const *x, int t, __m128 q[4]) {
  for (int l = 0; l < L; l++) q[l] = _mm_loadu_ps(x[l] + t);
  _MM_TRANSPOSE4_PS(q[0], q[1], q[2], q[3]);
}

__attribute__((target("avx2"))) inline __m128 single(const float *const *x, int t) {
  return _mm_setr_ps(x[0][t], x[1][t], x[2][t], x[3][t]);
}

// First pass: the sums of both series and the lanes still finite.
__attribute__((target("avx2"))) inline void first_sums(const point &p, __m256d &sx, __m256d &sy, __m256d &fin) {
  fin = _mm256_and_pd(fin, _mm256_and_pd(finite_lanes(p.x), finite_lanes(p.y)));
  sx = _mm256_add_pd(sx, p.x);
  sy = _mm256_add_pd(sy, p.y);
}

// Second pass: the centred square and cross sums.
struct centred {
  __m256d xx, yy, xy;
};

__attribute__((target("avx2"))) inline void second_sums(const point &p, __m256d mx, __m256d my, centred &c) {
  const __m256d dx = _mm256_sub_pd(p.x, mx), dy = _mm256_sub_pd(p.y, my);
  c.xx = _mm256_add_pd(c.xx, _mm256_mul_pd(dx, dx));
  c.yy = _mm256_add_pd(c.yy, _mm256_mul_pd(dy, dy));
  c.xy = _mm256_add_pd(c.xy, _mm256_mul_pd(dx, dy));
}

__attribute__((target("avx2"))) inline void keep(double *pts, int t, const point &p) {
  _mm256_storeu_pd(pts + size_t(t) * 8, p.x);
  _mm256_storeu_pd(pts + size_t(t) * 8 + 4, p.y);
}

template <bool Copies>
__attribute__((target("avx2"))) void loo_avx2(int T, const float *const *x, const double *total,
                                              const double *copies, const double *den, int nl, float *r,
                                              double *pts) {
  // pts: the first pass's points (x then y, 8 doubles per time point), so
  // that the second pass reads them back instead of dividing again.
  const __m256d vcopies = _mm256_loadu_pd(copies), vden = _mm256_loadu_pd(den);
  __m256d sx = _mm256_setzero_pd(), sy = _mm256_setzero_pd();
  __m256d fin = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
  int t = 0;
  for (; t + 4 <= T; t += 4) {
    __m128 q[4];
    quad(x, t, q);
    for (int k = 0; k < 4; k++) {
      const point p = at<Copies>(total, t + k, q[k], vcopies, vden);
      first_sums(p, sx, sy, fin);
      keep(pts, t + k, p);
    }
  }
  for (; t < T; t++) {
    const point p = at<Copies>(total, t, single(x, t), vcopies, vden);
    first_sums(p, sx, sy, fin);
    keep(pts, t, p);
  }
  const __m256d n = _mm256_set1_pd(double(T));
  const __m256d mx = _mm256_div_pd(sx, n), my = _mm256_div_pd(sy, n);
  centred c{_mm256_setzero_pd(), _mm256_setzero_pd(), _mm256_setzero_pd()};
  for (t = 0; t < T; t++)
    second_sums(point{_mm256_loadu_pd(pts + size_t(t) * 8), _mm256_loadu_pd(pts + size_t(t) * 8 + 4)}, mx, my, c);
  alignas(32) double a[L], b[L], xy[L], f[L];
  _mm256_store_pd(a, c.xx);
  _mm256_store_pd(b, c.yy);
  _mm256_store_pd(xy, c.xy);
  _mm256_store_pd(f, fin);
  for (int l = 0; l < nl; l++) {
    uint64_t bits;
    std::memcpy(&bits, f + l, sizeof bits);
    if (bits == 0 || a[l] <= 0.0 || b[l] <= 0.0) {
      r[l] = std::numeric_limits<float>::quiet_NaN();
      continue;
    }
    double v = xy[l] / std::sqrt(a[l] * b[l]);
    v = std::min(1.0, std::max(-1.0, v));
    r[l] = float(v);
  }
}

}  // namespace

bool isc_loo_exact_lanes(int T, const float *block, const int *members, int nl, const double *total,
                         const int *copies, int nmem, float *r) {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (!avx2 || T < 1 || nl < 1 || nl > L || block == nullptr || members == nullptr || total == nullptr) return false;
  const float *x[L];
  double c[L], den[L];
  bool repeats = false;
  for (int l = 0; l < L; l++) {
    const int k = std::min(l, nl - 1);  // spare lanes repeat
    x[l] = block + size_t(members[k]) * T;
    c[l] = copies != nullptr ? double(copies[k]) : 1.0;
    den[l] = double(nmem) - c[l];
    repeats = repeats || c[l] != 1.0;
  }
  thread_local std::vector<double> pts;
  if (pts.size() < size_t(T) * 8) pts.resize(size_t(T) * 8);
  if (repeats)
    loo_avx2<true>(T, x, total, c, den, nl, r, pts.data());
  else
    loo_avx2<false>(T, x, total, c, den, nl, r, pts.data());
  return true;
}
