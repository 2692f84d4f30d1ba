#include "programs/Dravik/dravik_corr_lanes.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "analysis/rdm.h"
#include "numeric/vector_transpose.h"
#include "programs/Dravik/dravik_estimators.h"

namespace {

constexpr int L = kIscLanes;
constexpr int kPairRun = 12;  // later series whose pair sums share one pass

// Lanes whose values are finite (x - x is 0 only for finite x).
__attribute__((target("avx2"))) inline __m256 finite_lanes(__m256 v) {
  return _mm256_cmp_ps(_mm256_sub_ps(v, v), _mm256_setzero_ps(), _CMP_EQ_OQ);
}

// Sums over t of da[t] db_j[t] (lane by lane, in time order, one multiply
// and one add per term) for NB later series db_j = db + j * stride.
template <int NB>
__attribute__((target("avx2"))) void pair_sums(int T, const float *da, const float *db, size_t stride, __m256 *out) {
  __m256 acc[NB];
  for (int j = 0; j < NB; j++) acc[j] = _mm256_setzero_ps();
  for (int t = 0; t < T; t++) {
    const __m256 va = _mm256_loadu_ps(da + size_t(t) * L);
    for (int j = 0; j < NB; j++)
      acc[j] = _mm256_add_ps(acc[j], _mm256_mul_ps(va, _mm256_loadu_ps(db + j * stride + size_t(t) * L)));
  }
  for (int j = 0; j < NB; j++) out[j] = acc[j];
}

using pair_sums_fn = void (*)(int, const float *, const float *, size_t, __m256 *);
const pair_sums_fn kPairSums[kPairRun + 1] = {nullptr,        pair_sums<1>,  pair_sums<2>, pair_sums<3>, pair_sums<4>,
                                              pair_sums<5>,   pair_sums<6>,  pair_sums<7>, pair_sums<8>, pair_sums<9>,
                                              pair_sums<10>, pair_sums<11>, pair_sums<12>};

// kPairs: the equal values at 2i and 2i + 1, and exact zeros, are looked
// for (pairs given).
template <bool kPairs>
__attribute__((target("avx2"))) void fill_avx2(int n, int T, int corr, int nlanes, const float *const *rows,
                                               float *const *mats, unsigned char *ok, unsigned char *pairs,
                                               isc_corr_lanes_work &w) {
  const size_t sT = size_t(T) * L;  // floats per series in the lane layout
  w.dev.resize(size_t(n) * sT);
  w.ss.resize(size_t(n) * L);
  if (corr == 2) w.ranked.resize(size_t(L) * T);
  w.pairs.resize(size_t(L));
  float *dev = w.dev.data();
  __m256 fin = _mm256_castsi256_ps(_mm256_set1_epi32(-1));
  __m256 rep = _mm256_setzero_ps();  // lanes with equal values at 2i and 2i + 1, or a zero, in some series
  unsigned zeros = 0;                // Spearman: lanes with a zero before ranking
  const __m256 nought = _mm256_setzero_ps();
  const __m256 count = _mm256_set1_ps(float(T));
  for (int s = 0; s < n; s++) {
    // Lanes past nlanes repeat lane 0; their results are not used.
    const float *src[L];
    for (int l = 0; l < L; l++) src[l] = rows[size_t(l < nlanes ? l : 0) * n + s];
    if (corr == 2) {
      // Exact zeros of the values themselves (ranks are never 0).
      if (kPairs)
        for (int l = 0; l < L; l++)
          for (int t = 0; t < T; t++) zeros |= unsigned(src[l][t] == 0.0f) << l;
      // Average ranks (NaN throughout for a series with a non-finite value,
      // which the finite check below then catches).
      for (int l = 0; l < L; l++) {
        float *r = w.ranked.data() + size_t(l) * T;
        THD_rdm_rank(T, src[l], r);
        src[l] = r;
      }
    }
    float *d = dev + size_t(s) * sT;
    __m256 sum = _mm256_setzero_ps();
    int t = 0;
    for (; t + L <= T; t += L) {
      __m256 r[L];
      for (int l = 0; l < L; l++) r[l] = _mm256_loadu_ps(src[l] + t);
      ORNU_transpose8x8(r);
      for (int k = 0; k < L; k++) {
        _mm256_storeu_ps(d + size_t(t + k) * L, r[k]);
        sum = _mm256_add_ps(sum, r[k]);
        fin = _mm256_and_ps(fin, finite_lanes(r[k]));
      }
      // Equal values at 2i and 2i + 1 (equal ranks are equal values).
      if (kPairs)
        for (int k = 0; k < L; k += 2)
          rep = _mm256_or_ps(rep, _mm256_or_ps(_mm256_cmp_ps(r[k], r[k + 1], _CMP_EQ_OQ),
                                               _mm256_or_ps(_mm256_cmp_ps(r[k], nought, _CMP_EQ_OQ),
                                                            _mm256_cmp_ps(r[k + 1], nought, _CMP_EQ_OQ))));
    }
    __m256 prev = _mm256_setzero_ps();
    for (; t < T; t++) {
      const __m256 v = _mm256_setr_ps(src[0][t], src[1][t], src[2][t], src[3][t], src[4][t], src[5][t], src[6][t],
                                      src[7][t]);
      _mm256_storeu_ps(d + size_t(t) * L, v);
      sum = _mm256_add_ps(sum, v);
      fin = _mm256_and_ps(fin, finite_lanes(v));
      if (kPairs && (t & 1)) rep = _mm256_or_ps(rep, _mm256_cmp_ps(v, prev, _CMP_EQ_OQ));
      if (kPairs) rep = _mm256_or_ps(rep, _mm256_cmp_ps(v, nought, _CMP_EQ_OQ));
      prev = v;
    }
    const __m256 mean = _mm256_div_ps(sum, count);
    __m256 ss = _mm256_setzero_ps();
    for (t = 0; t < T; t++) {
      const __m256 dv = _mm256_sub_ps(_mm256_loadu_ps(d + size_t(t) * L), mean);
      _mm256_storeu_ps(d + size_t(t) * L, dv);
      ss = _mm256_add_ps(ss, _mm256_mul_ps(dv, dv));
    }
    _mm256_storeu_ps(w.ss.data() + size_t(s) * L, ss);
  }
  const __m256 zero = _mm256_setzero_ps();
  __m256 xy[kPairRun];
  for (int a = 0; a < n - 1; a++) {
    const __m256 sa = _mm256_loadu_ps(w.ss.data() + size_t(a) * L);
    const __m256 a_bad = _mm256_cmp_ps(sa, zero, _CMP_LE_OQ);
    for (int b0 = a + 1; b0 < n; b0 += kPairRun) {
      const int nb = std::min(kPairRun, n - b0);
      kPairSums[nb](T, dev + size_t(a) * sT, dev + size_t(b0) * sT, sT, xy);
      for (int j = 0; j < nb; j++) {
        const int b = b0 + j;
        const __m256 sb = _mm256_loadu_ps(w.ss.data() + size_t(b) * L);
        // 0 where either sum of squares is not positive, as the one-unit
        // routine has it.
        const __m256 none = _mm256_or_ps(a_bad, _mm256_cmp_ps(sb, zero, _CMP_LE_OQ));
        const __m256 r = _mm256_andnot_ps(none, _mm256_div_ps(xy[j], _mm256_sqrt_ps(_mm256_mul_ps(sa, sb))));
        fin = _mm256_and_ps(fin, finite_lanes(r));
        _mm256_storeu_ps(w.pairs.data(), r);
        for (int l = 0; l < nlanes; l++) {
          mats[l][size_t(a) * n + b] = w.pairs[size_t(l)];
          mats[l][size_t(b) * n + a] = w.pairs[size_t(l)];
        }
      }
    }
  }
  const int good = _mm256_movemask_ps(fin), repeats = _mm256_movemask_ps(rep) | int(zeros);
  for (int l = 0; l < nlanes; l++) {
    for (int i = 0; i < n; i++) mats[l][size_t(i) * n + i] = 1.0f;
    ok[l] = (good >> l) & 1;
    if (pairs != nullptr) pairs[l] = (repeats >> l) & 1;
  }
}

}  // namespace

void isc_corr_fill_lanes(int nsubj, int T, int corr, int nlanes, const float *const *rows, float *const *mats,
                         unsigned char *ok, isc_corr_lanes_work &w, unsigned char *pairs) {
  nlanes = std::min(nlanes, L);
  if (nlanes <= 0) return;
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2 && nsubj >= 2 && T >= 2 && (corr == 1 || corr == 2)) {
    if (pairs != nullptr)
      fill_avx2<true>(nsubj, T, corr, nlanes, rows, mats, ok, pairs, w);
    else
      fill_avx2<false>(nsubj, T, corr, nlanes, rows, mats, ok, pairs, w);
    return;
  }
  std::vector<float> block(size_t(std::max(nsubj, 0)) * size_t(std::max(T, 0)));
  for (int l = 0; l < nlanes; l++) {
    for (int s = 0; s < nsubj; s++) std::copy(rows[size_t(l) * nsubj + s], rows[size_t(l) * nsubj + s] + T, block.begin() + long(s) * T);
    ok[l] = isc_corr_fill(nsubj, T, block.data(), corr, mats[l]) == 0;
    if (pairs == nullptr) continue;
    pairs[l] = 0;
    for (int s = 0; s < nsubj; s++) {
      const float *x = rows[size_t(l) * nsubj + s];
      for (int t = 1; t < T; t += 2) pairs[l] |= x[t] == x[t - 1];
      for (int t = 0; t < T; t++) pairs[l] |= x[t] == 0.0f;
    }
  }
}
