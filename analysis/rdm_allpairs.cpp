#include "analysis/rdm_allpairs.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>
#include <vector>

#include "dataset/series/correlation.h"

namespace {

constexpr int kLanes = 8;  // floats per vector
constexpr int kRows = 6;   // patterns of a tile's left side

// The per-thread scratch: time-major values (row i holds pattern k at
// column k, zero past m) and the pair sums.
struct Scratch {
  std::vector<float> d, xy, ss, mean;
  int ms = 0;  // row stride of d and xy
};

bool prepare(Scratch &s, int n, int m) {
  // Room for a full tile of kRows left patterns and two vectors of right
  // patterns at any start the tiling uses.
  s.ms = (m + kLanes - 1) / kLanes * kLanes + 2 * kLanes;
  try {
    s.d.resize((size_t)n * s.ms);  // load() writes every entry
    s.xy.resize((size_t)s.ms * s.ms);
    s.ss.assign((size_t)s.ms, 0.0f);
    s.mean.assign((size_t)s.ms, 0.0f);
  } catch (const std::bad_alloc &) {
    return false;
  }
  return true;
}

// Pair sums of left patterns a0..a0+kRows-1 against right patterns
// b0..b0+NV*kLanes-1 into xy.  Each lane adds its products in row order.
template <int NV>
__attribute__((target("avx2"))) void tile_avx2(int n, const float *d, int ms, int a0, int b0, float *xy) {
  __m256 acc[kRows][NV];
  for (int r = 0; r < kRows; r++)
    for (int v = 0; v < NV; v++) acc[r][v] = _mm256_setzero_ps();
  const float *di = d;
  for (int i = 0; i < n; i++, di += ms) {
    __m256 y[NV];
    for (int v = 0; v < NV; v++) y[v] = _mm256_loadu_ps(di + b0 + v * kLanes);
    for (int r = 0; r < kRows; r++) {
      const __m256 xa = _mm256_broadcast_ss(di + a0 + r);
      for (int v = 0; v < NV; v++) acc[r][v] = _mm256_add_ps(acc[r][v], _mm256_mul_ps(xa, y[v]));
    }
  }
  for (int r = 0; r < kRows; r++)
    for (int v = 0; v < NV; v++) _mm256_storeu_ps(xy + (size_t)(a0 + r) * ms + b0 + v * kLanes, acc[r][v]);
}

template <int NV>
void tile_plain(int n, const float *d, int ms, int a0, int b0, float *xy) {
  float acc[kRows][NV * kLanes] = {};
  const float *di = d;
  for (int i = 0; i < n; i++, di += ms)
    for (int r = 0; r < kRows; r++) {
      const float xa = di[a0 + r];
      for (int l = 0; l < NV * kLanes; l++) acc[r][l] += xa * di[b0 + l];
    }
  for (int r = 0; r < kRows; r++)
    for (int l = 0; l < NV * kLanes; l++) xy[(size_t)(a0 + r) * ms + b0 + l] = acc[r][l];
}

// xy[a*ms + b] = sum over i of d[i][a] d[i][b] for every a < b < m (other
// entries are scratch).
void pair_products(int n, int m, const float *d, int ms, float *xy) {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  for (int a0 = 0; a0 < m - 1; a0 += kRows) {
    int b0 = (a0 + 1) / kLanes * kLanes;
    for (; b0 + kLanes < m; b0 += 2 * kLanes) {
      if (avx2)
        tile_avx2<2>(n, d, ms, a0, b0, xy);
      else
        tile_plain<2>(n, d, ms, a0, b0, xy);
    }
    if (b0 < m) {
      if (avx2)
        tile_avx2<1>(n, d, ms, a0, b0, xy);
      else
        tile_plain<1>(n, d, ms, a0, b0, xy);
    }
  }
}

// Loads the patterns time-major; with centre, subtracts each pattern's mean
// (its sum in index order over the float count).  Sums of squares in index
// order either way.
void load(Scratch &s, int n, int m, const float *x, bool centre) {
  const int ms = s.ms;
  float *d = s.d.data(), *sm = s.mean.data(), *sq = s.ss.data();
  // Transposed in 8 x 8 blocks, so that loads and stores both stay on few
  // cache lines.
  for (int i0 = 0; i0 < n; i0 += kLanes) {
    const int i1 = std::min(n, i0 + kLanes);
    for (int k0 = 0; k0 < m; k0 += kLanes) {
      const int k1 = std::min(m, k0 + kLanes);
      for (int i = i0; i < i1; i++)
        for (int k = k0; k < k1; k++) d[(size_t)i * ms + k] = x[(size_t)k * n + i];
    }
    for (int i = i0; i < i1; i++) std::fill(d + (size_t)i * ms + m, d + (size_t)(i + 1) * ms, 0.0f);
  }
  if (centre) {
    for (int i = 0; i < n; i++) {
      const float *di = d + (size_t)i * ms;
      for (int k = 0; k < m; k++) sm[k] += di[k];
    }
    for (int k = 0; k < m; k++) sm[k] = sm[k] / n;
    for (int i = 0; i < n; i++) {
      float *di = d + (size_t)i * ms;
      for (int k = 0; k < m; k++) {
        const float dv = di[k] - sm[k];
        di[k] = dv;
        sq[k] += dv * dv;
      }
    }
  } else {
    for (int i = 0; i < n; i++) {
      const float *di = d + (size_t)i * ms;
      for (int k = 0; k < m; k++) sq[k] += di[k] * di[k];
    }
  }
}

// out = xy / sqrt(ss[a] ss[b]) for the pairs in row order; 0 where either
// sum of squares is not positive (corr: <= 0 tested first; cosine: > 0
// tested; the same for every finite or infinite sum, and NaN sums give 0 in
// corr, 0 in cosine as the comparisons are false).
__attribute__((target("avx2"))) void normalise_avx2(int m, int ms, const float *xy, const float *ss, bool corr,
                                                    float *out) {
  size_t p = 0;
  const __m256 zero = _mm256_setzero_ps();
  for (int a = 0; a < m - 1; a++) {
    const float *row = xy + (size_t)a * ms;
    const __m256 sa = _mm256_set1_ps(ss[a]);
    const bool a_ok = corr ? !(ss[a] <= 0.0f) : (ss[a] > 0.0f);
    int b = a + 1;
    for (; b + kLanes <= m; b += kLanes, p += kLanes) {
      const __m256 sb = _mm256_loadu_ps(ss + b);
      const __m256 v = _mm256_div_ps(_mm256_loadu_ps(row + b), _mm256_sqrt_ps(_mm256_mul_ps(sa, sb)));
      // lanes whose b is usable: corr !(ss[b] <= 0), cosine ss[b] > 0
      const __m256 ok = corr ? _mm256_cmp_ps(sb, zero, _CMP_NLE_UQ) : _mm256_cmp_ps(sb, zero, _CMP_GT_OQ);
      _mm256_storeu_ps(out + p, a_ok ? _mm256_and_ps(ok, v) : zero);
    }
    for (; b < m; b++, p++) {
      const float v = row[b];
      if (corr)
        out[p] = (ss[a] <= 0.0f || ss[b] <= 0.0f) ? 0.0f : v / std::sqrt(ss[a] * ss[b]);
      else
        out[p] = (ss[a] > 0.0f && ss[b] > 0.0f) ? v / std::sqrt(ss[a] * ss[b]) : 0.0f;
    }
  }
}

void normalise(int m, int ms, const float *xy, const float *ss, bool corr, float *out) {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) {
    normalise_avx2(m, ms, xy, ss, corr, out);
    return;
  }
  size_t p = 0;
  for (int a = 0; a < m - 1; a++)
    for (int b = a + 1; b < m; b++, p++) {
      const float v = xy[(size_t)a * ms + b];
      if (corr)
        out[p] = (ss[a] <= 0.0f || ss[b] <= 0.0f) ? 0.0f : v / std::sqrt(ss[a] * ss[b]);
      else
        out[p] = (ss[a] > 0.0f && ss[b] > 0.0f) ? v / std::sqrt(ss[a] * ss[b]) : 0.0f;
    }
}

thread_local Scratch tl_scratch;

// True when every pattern's sum of squares is one the product of two of
// them holds (THD_sum_of_squares_in_range).
bool sums_in_range(const Scratch &s, int m) {
  for (int k = 0; k < m; k++)
    if (!THD_sum_of_squares_in_range(s.ss[(size_t)k])) return false;
  return true;
}

int allpairs(int n, int m, const float *x, float *out, bool corr) {
  if (m < 2 || x == nullptr || out == nullptr) return 0;
  Scratch &s = tl_scratch;
  if (!prepare(s, n, m)) return 1;
  load(s, n, m, x, corr);
  std::vector<float> scaled;
  if (!sums_in_range(s, m)) {
    // Data far from unit size (SI units, 1e9 and more): every pattern scaled by its power of two, which leaves each
    // value's bits as they are wherever the float sums hold, and gives the right value where they would under- or
    // overflow (see THD_pearson_corr_float).
    try {
      scaled.resize((size_t)n * m);
    } catch (const std::bad_alloc &) {
      return 1;
    }
    for (int k = 0; k < m; k++) {
      const float *xk = x + (size_t)k * n;
      const float f = THD_unit_power_scale(n, xk);
      for (int i = 0; i < n; i++) scaled[(size_t)k * n + i] = xk[i] * f;
    }
    std::fill(s.ss.begin(), s.ss.end(), 0.0f);
    std::fill(s.mean.begin(), s.mean.end(), 0.0f);
    load(s, n, m, scaled.data(), corr);
  }
  pair_products(n, m, s.d.data(), s.ms, s.xy.data());
  normalise(m, s.ms, s.xy.data(), s.ss.data(), corr, out);
  return 0;
}

}  // namespace

int THD_rdm_corr_allpairs(int n, int m, const float *x, float *out) {
  if (n < 2) {
    if (m >= 2 && out != nullptr) std::fill_n(out, (size_t)m * (m - 1) / 2, 0.0f);
    return 0;
  }
  return allpairs(n, m, x, out, true);
}

int THD_rdm_cosine_allpairs(int n, int m, const float *x, float *out) { return allpairs(n, m, x, out, false); }
