#include "programs/Oskern/oskern_similarity_rdm.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

#include "numeric/vector_transpose.h"
#include "programs/Oskern/oskern_opts.h"
#include "programs/Oskern/oskern_windows.h"

namespace {

constexpr int kLanes = 8;   // floats per vector
constexpr int kRows = 4;    // conditions broadcast by one tile
constexpr int kChunk = 48;  // feature rows per pass, so that they stay in the first-level cache

// The block is feature-major: row e (a feature, or a concat element) holds
// condition c at column c, padded to a whole number of vectors with copies
// of condition 0.  Pair sums are formed by tiles of 4 conditions (broadcast)
// against runs of 8-condition vectors, so that every lane adds one pair's
// products in feature order; a tile's columns start at the vector that
// holds its first condition, so the tiles also give each condition's sum of
// squares (its pair with itself).
struct Scratch {
  std::vector<float> store;        // the block, with room to align it to 32 bytes
  float *d = nullptr;              // n rows of ms floats
  std::vector<float> vec;          // one window vector
  std::vector<float> sums;         // condition rows of the sums, when not read in place
  std::vector<const float *> src;  // each condition's row of values
  std::vector<float> xy;           // pair sums, (a, b) at a * ms + b for a <= b
  std::vector<float> ss, mean, inv;
  std::vector<int> count;
};

thread_local Scratch tl_scratch;

struct Layout {
  int C, n, NB, ms;
};

Layout layout_for(int C, int n) {
  Layout L;
  L.C = C;
  L.n = n;
  L.NB = (C + kLanes - 1) / kLanes;
  L.ms = L.NB * kLanes;
  return L;
}

bool prepare(Scratch &s, const Layout &L) {
  try {
    s.store.resize((size_t)L.n * L.ms + kLanes);
    s.vec.resize((size_t)L.n);
    s.sums.resize((size_t)L.C * L.n);
    s.src.resize((size_t)L.ms);
    s.xy.resize((size_t)L.ms * L.ms);
    s.ss.resize((size_t)L.ms);
    s.mean.resize((size_t)L.ms);
    s.inv.resize((size_t)L.ms);
    s.count.resize((size_t)L.C);
  } catch (const std::bad_alloc &) {
    return false;
  }
  const uintptr_t p = reinterpret_cast<uintptr_t>(s.store.data());
  s.d = s.store.data() + ((32 - p % 32) % 32) / sizeof(float);
  return true;
}

// All bits set in each lane whose value is not finite (all exponent bits
// set).
__attribute__((target("avx2"))) inline __m256i nonfinite_lanes(__m256 v) {
  const __m256i e = _mm256_set1_epi32(0x7f800000);
  return _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_castps_si256(v), e), e);
}

bool nonfinite_float(float v) {
  uint32_t u;
  std::memcpy(&u, &v, sizeof u);
  return (u & 0x7f800000u) == 0x7f800000u;
}

// Eight rows of eight floats (src[r] + k0) turned into eight columns of dst
// (row k0 + i at dst + i * ms), each value passed through (0.0f + x) * inv
// of its column: exactly the sum-into-zero and the reciprocal scaling.
// With colsum, the values are also added to the eight column sums, in row
// order.  With ahead > 0, the cache lines ahead floats further on (the
// matrices' next sample, which the next window reads) are fetched early
// into the second-level cache.
// True when a value is not finite.
__attribute__((target("avx2"))) bool transpose_block(const float *const *src, int k0, const float *inv,
                                                     float *dst, int ms, float *colsum, int ahead) {
  const __m256 zero = _mm256_setzero_ps();
  if (ahead > 0 && k0 % 16 == 0)
    for (int i = 0; i < 8; i++) _mm_prefetch(reinterpret_cast<const char *>(src[i] + k0 + ahead), _MM_HINT_T1);
  const __m256 sc = _mm256_loadu_ps(inv);
  __m256 r[8];
  for (int i = 0; i < 8; i++) r[i] = _mm256_loadu_ps(src[i] + k0);
  ORNU_transpose8x8(r);
  __m256 sum = colsum ? _mm256_loadu_ps(colsum) : zero;
  __m256i bad = _mm256_setzero_si256();
  for (int i = 0; i < 8; i++) {
    const __m256 v = _mm256_mul_ps(_mm256_add_ps(zero, r[i]), sc);
    _mm256_store_ps(dst + (size_t)i * ms, v);
    sum = _mm256_add_ps(sum, v);
    bad = _mm256_or_si256(bad, nonfinite_lanes(v));
  }
  if (colsum) _mm256_storeu_ps(colsum, sum);
  return _mm256_movemask_epi8(bad) != 0;
}

// Fills the condition columns of the block with the condition means.  When
// every condition has one observation and its window vector is a plain run
// of its matrix (width 1 or concat, all features) the rows are read in place;
// otherwise the sums are first formed in condition rows, in the visiting
// order, the first term added to 0.0f as into a zeroed row (such a sum is
// never -0, so passing it through 0.0f + x again leaves it as it is).  Means
// are the sums times the float reciprocal of each count.  With colsum (ms
// floats), each column's sum over the features in order goes there.  True
// when a mean is not finite.
bool gather_means(Scratch &s, const Layout &L, const trdm_observations &ob, const std::vector<int> &list,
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
      if ((reduce == TRDM_REDUCE_CONCAT || width == 1) && feat == nullptr && nsel == nfeat)
        v = o.mat.data() + (size_t)start * nfeat;  // the window's samples are one run of the matrix
      else
        trdm_window_vector(o.mat.data(), nfeat, start, width, reduce, feat, nsel, s.vec.data());
      for (int e = 0; e < n; e++) row[e] += v[e];
    }
    for (int c = 0; c < C; c++) s.src[c] = sum + (size_t)c * n;
  }
  float *inv = s.inv.data();
  for (int c = 0; c < C; c++) inv[c] = count[c] > 0 ? 1.0f / float(count[c]) : 1.0f;
  // Columns past the last condition repeat the first (finite values whose
  // sums are never read).
  for (int c = C; c < ms; c++) {
    s.src[c] = s.src[0];
    inv[c] = 1.0f;
  }
  float *d = s.d;
  const int n8 = n / kLanes * kLanes;
  const int ahead = in_place ? nfeat : 0;
  bool bad = false;
  for (int c0 = 0; c0 < ms; c0 += kLanes) {
    const float *const *src = s.src.data() + c0;
    float *cs = colsum ? colsum + c0 : nullptr;
    for (int k0 = 0; k0 < n8; k0 += kLanes)
      bad |= transpose_block(src, k0, inv + c0, d + (size_t)k0 * ms + c0, ms, cs, ahead);
    for (int k = n8; k < n; k++)
      for (int c = c0; c < c0 + kLanes; c++) {
        const float v = (0.0f + s.src[c][k]) * inv[c];
        d[(size_t)k * ms + c] = v;
        if (cs) cs[c - c0] += v;
        bad |= nonfinite_float(v);
      }
  }
  return bad;
}

// Removes from every element the mean over the conditions (summed in double
// in condition order, divided in double, rounded to float), adding the
// results to the column sums in feature order.  True when a centred value is
// not finite.
bool centre_conditions(Scratch &s, const Layout &L, float *colsum) {
  bool bad = false;
  for (int e = 0; e < L.n; e++) {
    float *row = s.d + (size_t)e * L.ms;
    double sum = 0;
    for (int c = 0; c < L.C; c++) sum += row[c];
    const float mean = float(sum / double(L.C));
    for (int c = 0; c < L.C; c++) {
      row[c] -= mean;
      colsum[c] += row[c];
      bad |= nonfinite_float(row[c]);
    }
  }
  return bad;
}

// corr: subtracts each condition's mean (its column sum over the float
// feature count) from its column.
__attribute__((target("avx2"))) void subtract_means(Scratch &s, const Layout &L) {
  float *sm = s.mean.data();
  for (int c = 0; c < L.ms; c++) sm[c] = sm[c] / L.n;
  for (int e = 0; e < L.n; e++) {
    float *row = s.d + (size_t)e * L.ms;
    for (int c = 0; c < L.ms; c += kLanes)
      _mm256_store_ps(row + c, _mm256_sub_ps(_mm256_load_ps(row + c), _mm256_loadu_ps(sm + c)));
  }
}

// The pair sums of conditions a0..a0+3 against columns b0..b0+8*NV-1 over
// feature rows k0..k1-1, continuing the sums in xy (starting them at 0 when
// k0 is 0).  The sums are named
// registers, one per tile entry, so that none of them lives in memory
// during the loop.
template <int NV>
__attribute__((target("avx2"))) void tile(const float *d, int ms, int k0, int k1, int a0, int b0, float *xy) {
  float *x0 = xy + (size_t)a0 * ms + b0, *x1 = x0 + ms, *x2 = x1 + ms, *x3 = x2 + ms;
  const __m256 z = _mm256_setzero_ps();
  __m256 s00 = z, s10 = z, s20 = z, s30 = z, s01 = z, s11 = z, s21 = z, s31 = z, s02 = z, s12 = z, s22 = z,
         s32 = z;
  if (k0 > 0) {
    s00 = _mm256_loadu_ps(x0), s10 = _mm256_loadu_ps(x1), s20 = _mm256_loadu_ps(x2), s30 = _mm256_loadu_ps(x3);
    if (NV > 1) {
      s01 = _mm256_loadu_ps(x0 + 8), s11 = _mm256_loadu_ps(x1 + 8), s21 = _mm256_loadu_ps(x2 + 8);
      s31 = _mm256_loadu_ps(x3 + 8);
    }
    if (NV > 2) {
      s02 = _mm256_loadu_ps(x0 + 16), s12 = _mm256_loadu_ps(x1 + 16), s22 = _mm256_loadu_ps(x2 + 16);
      s32 = _mm256_loadu_ps(x3 + 16);
    }
  }
  const float *row = d + (size_t)k0 * ms;
  for (int k = k0; k < k1; k++, row += ms) {
    const __m256 y0 = _mm256_load_ps(row + b0);
    const __m256 y1 = NV > 1 ? _mm256_load_ps(row + b0 + 8) : y0;
    const __m256 y2 = NV > 2 ? _mm256_load_ps(row + b0 + 16) : y0;
    __m256 xa = _mm256_broadcast_ss(row + a0);
    s00 = _mm256_add_ps(s00, _mm256_mul_ps(xa, y0));
    if (NV > 1) s01 = _mm256_add_ps(s01, _mm256_mul_ps(xa, y1));
    if (NV > 2) s02 = _mm256_add_ps(s02, _mm256_mul_ps(xa, y2));
    xa = _mm256_broadcast_ss(row + a0 + 1);
    s10 = _mm256_add_ps(s10, _mm256_mul_ps(xa, y0));
    if (NV > 1) s11 = _mm256_add_ps(s11, _mm256_mul_ps(xa, y1));
    if (NV > 2) s12 = _mm256_add_ps(s12, _mm256_mul_ps(xa, y2));
    xa = _mm256_broadcast_ss(row + a0 + 2);
    s20 = _mm256_add_ps(s20, _mm256_mul_ps(xa, y0));
    if (NV > 1) s21 = _mm256_add_ps(s21, _mm256_mul_ps(xa, y1));
    if (NV > 2) s22 = _mm256_add_ps(s22, _mm256_mul_ps(xa, y2));
    xa = _mm256_broadcast_ss(row + a0 + 3);
    s30 = _mm256_add_ps(s30, _mm256_mul_ps(xa, y0));
    if (NV > 1) s31 = _mm256_add_ps(s31, _mm256_mul_ps(xa, y1));
    if (NV > 2) s32 = _mm256_add_ps(s32, _mm256_mul_ps(xa, y2));
  }
  _mm256_storeu_ps(x0, s00), _mm256_storeu_ps(x1, s10), _mm256_storeu_ps(x2, s20), _mm256_storeu_ps(x3, s30);
  if (NV > 1) {
    _mm256_storeu_ps(x0 + 8, s01), _mm256_storeu_ps(x1 + 8, s11), _mm256_storeu_ps(x2 + 8, s21);
    _mm256_storeu_ps(x3 + 8, s31);
  }
  if (NV > 2) {
    _mm256_storeu_ps(x0 + 16, s02), _mm256_storeu_ps(x1 + 16, s12), _mm256_storeu_ps(x2 + 16, s22);
    _mm256_storeu_ps(x3 + 16, s32);
  }
}

// xy[a * ms + b] for every a <= b < C (other entries are scratch), and the
// sums of squares ss[a] = xy[a * ms + a].
void pair_sums(Scratch &s, const Layout &L) {
  const int ms = L.ms;
  float *xy = s.xy.data();
  for (int k0 = 0; k0 < L.n; k0 += kChunk) {
    const int k1 = std::min(L.n, k0 + kChunk);
    for (int a0 = 0; a0 < L.C; a0 += kRows) {
      int b0 = a0 / kLanes * kLanes;
      for (; b0 + 3 * kLanes <= ms; b0 += 3 * kLanes) tile<3>(s.d, ms, k0, k1, a0, b0, xy);
      if (b0 + 2 * kLanes <= ms)
        tile<2>(s.d, ms, k0, k1, a0, b0, xy);
      else if (b0 < ms)
        tile<1>(s.d, ms, k0, k1, a0, b0, xy);
    }
  }
  for (int a = 0; a < L.C; a++) s.ss[a] = xy[(size_t)a * ms + a];
}

// Similarities from the pair sums (corr: 0 unless both sums of squares pass
// !(ss <= 0); cosine: 0 unless both are > 0), written as 1 - s into the
// upper half of m eight pairs at a time, then mirrored; the diagonal is 0.
// False when a similarity is not finite.
__attribute__((target("avx2"))) bool write_dissimilarities(const Scratch &s, const Layout &L, bool corr,
                                                           float *m) {
  const int C = L.C, ms = L.ms;
  const float *ss = s.ss.data();
  const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f);
  __m256i bad = _mm256_setzero_si256();
  bool finite = true;
  for (int a = 0; a < C; a++) {
    const float *row = s.xy.data() + (size_t)a * ms;
    float *out = m + (size_t)a * C;
    const __m256 sa = _mm256_set1_ps(ss[a]);
    const bool a_ok = corr ? !(ss[a] <= 0.0f) : (ss[a] > 0.0f);
    int b = a + 1;
    for (; b + kLanes <= C; b += kLanes) {
      const __m256 sb = _mm256_loadu_ps(ss + b);
      const __m256 ok = corr ? _mm256_cmp_ps(sb, zero, _CMP_NLE_UQ) : _mm256_cmp_ps(sb, zero, _CMP_GT_OQ);
      const __m256 q = _mm256_div_ps(_mm256_loadu_ps(row + b), _mm256_sqrt_ps(_mm256_mul_ps(sa, sb)));
      const __m256 v = a_ok ? _mm256_and_ps(ok, q) : zero;
      bad = _mm256_or_si256(bad, nonfinite_lanes(v));
      _mm256_storeu_ps(out + b, _mm256_sub_ps(one, v));
    }
    for (; b < C; b++) {
      float v;
      if (corr)
        v = (ss[a] <= 0.0f || ss[b] <= 0.0f) ? 0.0f : row[b] / std::sqrt(ss[a] * ss[b]);
      else
        v = (ss[a] > 0.0f && ss[b] > 0.0f) ? row[b] / std::sqrt(ss[a] * ss[b]) : 0.0f;
      if (!std::isfinite(v)) finite = false;
      out[b] = 1.0f - v;
    }
  }
  for (int a = 0; a < C; a++) {
    m[(size_t)a * C + a] = 0.0f;
    for (int b = a + 1; b < C; b++) m[(size_t)b * C + a] = m[(size_t)a * C + b];
  }
  return finite && _mm256_movemask_epi8(bad) == 0;
}

}  // namespace

bool trdm_similarity_kernel_ready(void) {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2;
}

bool trdm_similarity_window_rdm(const trdm_observations &ob, const std::vector<int> &list, int start, int width,
                                int reduce, bool corr, bool center, int nfeat, const int *feat, int nsel, float *m) {
  const int C = ob.ncond();
  const int n = nsel * (reduce == TRDM_REDUCE_CONCAT ? width : 1);
  if (C < 2 || n < 2) return false;
  const Layout L = layout_for(C, n);
  Scratch &s = tl_scratch;
  if (!prepare(s, L)) return false;
  std::fill(s.mean.begin(), s.mean.end(), 0.0f);
  if (gather_means(s, L, ob, list, start, width, reduce, nfeat, feat, nsel, (corr && !center) ? s.mean.data() : nullptr))
    return false;
  if (center && centre_conditions(s, L, s.mean.data())) return false;
  if (corr) subtract_means(s, L);
  pair_sums(s, L);
  return write_dissimilarities(s, L, corr, m);
}
