#include "programs/Oskern/oskern_similarity_rdm.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

#include "analysis/rdm.h"
#include "programs/Oskern/oskern_opts.h"
#include "programs/Oskern/oskern_windows.h"

namespace {

constexpr int kLanes = 8;   // floats per vector
constexpr int kGroup = 12;  // pair sums held in registers by one pass
constexpr int kChunk = 48;  // feature rows per pass, so that they stay in the first-level cache

// Pairs are laid out by offset: for offset dl = 1..C/2, the vector of
// conditions a = 8A..8A+7 holds the pairs (a, (a + dl) mod C).  Offsets
// below C/2 give every pair once; the offset C/2 (C even) gives its pairs
// twice, with equal values, as products and sums of squares commute.  Each
// feature row of the block holds the C conditions and then wrapped copies
// (column j holds condition j mod C), so that (a + dl) mod C is a plain
// unaligned load.
struct Scratch {
  std::vector<float> d;    // n rows of ms floats
  std::vector<float> vec;  // one window vector
  std::vector<float> sums; // condition rows of the sums, when not read in place
  std::vector<const float *> src;  // each condition's row of values
  std::vector<float> ss;   // sums of squares per column, wrapped
  std::vector<float> mean, inv;
  std::vector<int> count;
  std::vector<float> acc;  // pair sums, ((A * (H + 1)) + dl) * 8 + lane
};

thread_local Scratch tl_scratch;

struct Layout {
  int C, n, NB, H, ms;
};

Layout layout_for(int C, int n) {
  Layout L;
  L.C = C;
  L.n = n;
  L.NB = (C + kLanes - 1) / kLanes;
  L.H = C / 2;
  L.ms = (L.NB * kLanes + L.H + kLanes - 1) / kLanes * kLanes;
  return L;
}

bool prepare(Scratch &s, const Layout &L) {
  try {
    s.d.resize((size_t)L.n * L.ms);
    s.vec.resize((size_t)L.n);
    s.sums.resize((size_t)L.C * L.n);
    s.src.resize((size_t)L.NB * kLanes);
    s.ss.resize((size_t)L.ms);
    s.mean.resize((size_t)L.NB * kLanes);
    s.inv.resize((size_t)L.NB * kLanes);
    s.count.resize((size_t)L.C);
    s.acc.resize((size_t)L.NB * (L.H + 1) * kLanes);
  } catch (const std::bad_alloc &) {
    return false;
  }
  return true;
}

// Eight rows of eight floats (src[r] + k0) turned into eight columns of dst
// (row k0 + i at dst + i * ms), each value passed through (0.0f + x) * inv
// of its column: exactly the sum-into-zero and the reciprocal scaling.
// With colsum, the values are also added to the eight column sums, in row
// order.
__attribute__((target("avx2"))) void transpose_block(const float *const *src, int k0, const float *inv,
                                                     float *dst, int ms, float *colsum) {
  const __m256 zero = _mm256_setzero_ps();
  const __m256 sc = _mm256_loadu_ps(inv);
  __m256 r[8];
  for (int i = 0; i < 8; i++) r[i] = _mm256_loadu_ps(src[i] + k0);
  const __m256 t0 = _mm256_unpacklo_ps(r[0], r[1]), t1 = _mm256_unpackhi_ps(r[0], r[1]);
  const __m256 t2 = _mm256_unpacklo_ps(r[2], r[3]), t3 = _mm256_unpackhi_ps(r[2], r[3]);
  const __m256 t4 = _mm256_unpacklo_ps(r[4], r[5]), t5 = _mm256_unpackhi_ps(r[4], r[5]);
  const __m256 t6 = _mm256_unpacklo_ps(r[6], r[7]), t7 = _mm256_unpackhi_ps(r[6], r[7]);
  const __m256 u0 = _mm256_shuffle_ps(t0, t2, 0x44), u1 = _mm256_shuffle_ps(t0, t2, 0xEE);
  const __m256 u2 = _mm256_shuffle_ps(t1, t3, 0x44), u3 = _mm256_shuffle_ps(t1, t3, 0xEE);
  const __m256 u4 = _mm256_shuffle_ps(t4, t6, 0x44), u5 = _mm256_shuffle_ps(t4, t6, 0xEE);
  const __m256 u6 = _mm256_shuffle_ps(t5, t7, 0x44), u7 = _mm256_shuffle_ps(t5, t7, 0xEE);
  const __m256 c[8] = {_mm256_permute2f128_ps(u0, u4, 0x20), _mm256_permute2f128_ps(u1, u5, 0x20),
                       _mm256_permute2f128_ps(u2, u6, 0x20), _mm256_permute2f128_ps(u3, u7, 0x20),
                       _mm256_permute2f128_ps(u0, u4, 0x31), _mm256_permute2f128_ps(u1, u5, 0x31),
                       _mm256_permute2f128_ps(u2, u6, 0x31), _mm256_permute2f128_ps(u3, u7, 0x31)};
  __m256 sum = colsum ? _mm256_loadu_ps(colsum) : zero;
  for (int i = 0; i < 8; i++) {
    const __m256 v = _mm256_mul_ps(_mm256_add_ps(zero, c[i]), sc);
    _mm256_storeu_ps(dst + (size_t)i * ms, v);
    sum = _mm256_add_ps(sum, v);
  }
  if (colsum) _mm256_storeu_ps(colsum, sum);
}

// Fills the condition columns of the block with the condition means.  When
// every condition has one observation and its window vector is a plain run
// of its matrix (width 1 or concat, all features) the rows are read in place;
// otherwise the sums are first formed in condition rows, in the visiting
// order, the first term added to 0.0f as into a zeroed row (such a sum is
// never -0, so passing it through 0.0f + x again leaves it as it is).  Means
// are the sums times the float reciprocal of each count.  With colsum (NB * 8
// floats), each column's sum over the features in order goes there.
void gather_means(Scratch &s, const Layout &L, const trdm_observations &ob, const std::vector<int> &list,
                  int start, int width, int reduce, int nfeat, const int *feat, int nsel, float *colsum) {
  const int C = L.C, n = L.n, ms = L.ms;
  int *count = s.count.data();
  std::fill_n(count, C, 0);
  std::fill(s.src.begin(), s.src.end(), nullptr);
  for (int i : list) {
    const trdm_observation &o = ob.obs[i];
    if (count[o.condition]++ == 0) s.src[o.condition] = o.mat.data() + (size_t)start * nfeat;
  }
  bool in_place = (width == 1 || reduce == TRDM_REDUCE_CONCAT) && feat == nullptr && nsel == nfeat;
  for (int c = 0; c < C && in_place; c++) in_place = count[c] == 1;
  if (!in_place) {
    float *sum = s.sums.data();
    std::fill(s.sums.begin(), s.sums.end(), 0.0f);
    for (int i : list) {
      const trdm_observation &o = ob.obs[i];
      float *row = sum + (size_t)o.condition * n;
      const float *v = s.vec.data();
      if (reduce == TRDM_REDUCE_CONCAT || width == 1) {
        if (feat == nullptr && nsel == nfeat)
          v = o.mat.data() + (size_t)start * nfeat;  // the window's samples are one run of the matrix
        else
          trdm_window_vector(o.mat.data(), nfeat, start, width, reduce, feat, nsel, s.vec.data());
      } else {
        trdm_window_vector(o.mat.data(), nfeat, start, width, reduce, feat, nsel, s.vec.data());
      }
      for (int e = 0; e < n; e++) row[e] += v[e];
    }
    for (int c = 0; c < C; c++) s.src[c] = sum + (size_t)c * n;
  }
  float *inv = s.inv.data();
  for (int c = 0; c < C; c++) inv[c] = count[c] > 0 ? 1.0f / float(count[c]) : 1.0f;
  // Conditions past the last in the final block of eight repeat the first;
  // their columns are overwritten by the wrapped copies later.
  for (int c = C; c < L.NB * kLanes; c++) {
    s.src[c] = s.src[0];
    inv[c] = 1.0f;
  }
  float *d = s.d.data();
  const int n8 = n / kLanes * kLanes;
  for (int c0 = 0; c0 < L.NB * kLanes; c0 += kLanes) {
    const float *const *src = s.src.data() + c0;
    float *cs = colsum ? colsum + c0 : nullptr;
    for (int k0 = 0; k0 < n8; k0 += kLanes) transpose_block(src, k0, inv + c0, d + (size_t)k0 * ms + c0, ms, cs);
    for (int k = n8; k < n; k++)
      for (int c = c0; c < c0 + kLanes; c++) {
        const float v = (0.0f + s.src[c][k]) * inv[c];
        d[(size_t)k * ms + c] = v;
        if (cs) cs[c - c0] += v;
      }
  }
}

// Removes from every element the mean over the conditions (summed in double
// in condition order, divided in double, rounded to float), adding the
// results to the column sums in feature order.
__attribute__((target("avx2"))) void centre_conditions(Scratch &s, const Layout &L, float *colsum) {
  for (int e = 0; e < L.n; e++) {
    float *row = s.d.data() + (size_t)e * L.ms;
    double sum = 0;
    for (int c = 0; c < L.C; c++) sum += row[c];
    const float mean = float(sum / double(L.C));
    for (int c = 0; c < L.C; c++) {
      row[c] -= mean;
      colsum[c] += row[c];
    }
  }
}

// Tests every condition value for finiteness (on the exponent bits); for
// corr subtracts each condition's mean (its column sum over the float
// feature count); then fills the wrapped copies.  False on a non-finite
// value (the block is then left part done).
__attribute__((target("avx2"))) bool finish_columns(Scratch &s, const Layout &L, bool corr) {
  const int C = L.C, n = L.n, ms = L.ms;
  float *d = s.d.data(), *sm = s.mean.data();
  if (corr)
    for (int c = 0; c < C; c++) sm[c] = sm[c] / n;
  uint32_t nonfinite = 0;
  for (int e = 0; e < n; e++) {
    float *row = d + (size_t)e * ms;
    for (int c = 0; c < C; c++) {
      uint32_t u;
      std::memcpy(&u, row + c, sizeof u);
      nonfinite |= (u & 0x7f800000u) == 0x7f800000u;
    }
    if (corr)
      for (int c = 0; c < C; c++) row[c] = row[c] - sm[c];
    for (int j = C; j < ms; j++) row[j] = row[j - C];
  }
  return nonfinite == 0;
}

// The pair sums of conditions a0..a0+7 at offsets dl0..dl0+G-1 over feature
// rows k0..k1-1, continuing the sums held in acc.
template <int G>
__attribute__((target("avx2"))) void pair_pass(const float *d, int ms, int k0, int k1, int a0, int dl0,
                                               float *acc) {
  __m256 s[G];
  for (int g = 0; g < G; g++) s[g] = _mm256_loadu_ps(acc + g * kLanes);
  const float *row = d + (size_t)k0 * ms + a0;
  for (int k = k0; k < k1; k++, row += ms) {
    const __m256 va = _mm256_loadu_ps(row);
    for (int g = 0; g < G; g++) s[g] = _mm256_add_ps(s[g], _mm256_mul_ps(va, _mm256_loadu_ps(row + dl0 + g)));
  }
  for (int g = 0; g < G; g++) _mm256_storeu_ps(acc + g * kLanes, s[g]);
}

using pass_fn = void (*)(const float *, int, int, int, int, int, float *);
constexpr pass_fn kPass[kGroup + 1] = {nullptr,       pair_pass<1>,  pair_pass<2>, pair_pass<3>, pair_pass<4>,
                                       pair_pass<5>,  pair_pass<6>,  pair_pass<7>, pair_pass<8>, pair_pass<9>,
                                       pair_pass<10>, pair_pass<11>, pair_pass<12>};

// Pair sums at offsets 0..H; offset 0 gives each condition's sum of squares.
void pair_sums(Scratch &s, const Layout &L) {
  float *acc = s.acc.data();
  std::fill(s.acc.begin(), s.acc.end(), 0.0f);
  const float *d = s.d.data();
  for (int k0 = 0; k0 < L.n; k0 += kChunk) {
    const int k1 = std::min(L.n, k0 + kChunk);
    for (int A = 0; A < L.NB; A++)
      for (int dl0 = 0; dl0 <= L.H; dl0 += kGroup) {
        const int g = std::min(kGroup, L.H - dl0 + 1);
        kPass[g](d, L.ms, k0, k1, A * kLanes, dl0, acc + ((size_t)A * (L.H + 1) + dl0) * kLanes);
      }
  }
  float *ss = s.ss.data();
  for (int c = 0; c < L.C; c++) ss[c] = acc[(size_t)(c / kLanes) * (L.H + 1) * kLanes + c % kLanes];
  for (int j = L.C; j < L.ms; j++) ss[j] = ss[j - L.C];
}

// Similarities from the pair sums (corr: 0 unless both sums of squares pass
// !(ss <= 0); cosine: 0 unless both are > 0), written as 1 - s into both
// halves of m.  False when a similarity is not finite.
__attribute__((target("avx2"))) bool write_dissimilarities(const Scratch &s, const Layout &L, bool corr,
                                                           float *m) {
  const int C = L.C;
  const __m256 zero = _mm256_setzero_ps();
  const float *ss = s.ss.data();
  bool finite = true;
  alignas(32) float v[kLanes];
  for (int A = 0; A < L.NB; A++) {
    const __m256 sa = _mm256_loadu_ps(ss + A * kLanes);
    const __m256 oka = corr ? _mm256_cmp_ps(sa, zero, _CMP_NLE_UQ) : _mm256_cmp_ps(sa, zero, _CMP_GT_OQ);
    const int lanes = std::min(kLanes, C - A * kLanes);
    for (int dl = 1; dl <= L.H; dl++) {
      const __m256 sb = _mm256_loadu_ps(ss + A * kLanes + dl);
      const __m256 okb = corr ? _mm256_cmp_ps(sb, zero, _CMP_NLE_UQ) : _mm256_cmp_ps(sb, zero, _CMP_GT_OQ);
      const __m256 xy = _mm256_loadu_ps(s.acc.data() + ((size_t)A * (L.H + 1) + dl) * kLanes);
      const __m256 q = _mm256_div_ps(xy, _mm256_sqrt_ps(_mm256_mul_ps(sa, sb)));
      _mm256_store_ps(v, _mm256_and_ps(_mm256_and_ps(oka, okb), q));
      for (int l = 0; l < lanes; l++) {
        const int a = A * kLanes + l;
        int b = a + dl;
        if (b >= C) b -= C;
        if (!std::isfinite(v[l])) finite = false;
        const float dv = 1.0f - v[l];
        m[(size_t)a * C + b] = dv;
        m[(size_t)b * C + a] = dv;
      }
    }
  }
  for (int a = 0; a < C; a++) m[(size_t)a * C + a] = 0.0f;
  return finite;
}

}  // namespace

bool trdm_similarity_kernel_ready(void) {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2;
}

THD_rdm *trdm_similarity_window_rdm(const trdm_observations &ob, const std::vector<int> &list, int start,
                                    int width, int reduce, bool corr, bool center, int nfeat, const int *feat,
                                    int nsel) {
  const int C = ob.ncond();
  const int n = nsel * (reduce == TRDM_REDUCE_CONCAT ? width : 1);
  if (C < 2 || n < 2) return nullptr;
  const Layout L = layout_for(C, n);
  Scratch &s = tl_scratch;
  if (!prepare(s, L)) return nullptr;
  std::fill(s.mean.begin(), s.mean.end(), 0.0f);
  gather_means(s, L, ob, list, start, width, reduce, nfeat, feat, nsel, (corr && !center) ? s.mean.data() : nullptr);
  if (center) centre_conditions(s, L, s.mean.data());
  if (!finish_columns(s, L, corr)) return nullptr;
  pair_sums(s, L);
  THD_rdm *r = THD_rdm_new(C);
  if (r == nullptr) return nullptr;
  if (!write_dissimilarities(s, L, corr, r->mat)) {
    THD_rdm_free(r);
    return nullptr;
  }
  r->is_dist = 1;
  return r;
}
