#include "programs/Oskern/oskern_similarity_rdm.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

#include "dataset/series/correlation.h"
#include "numeric/vector_transpose.h"
#include "programs/Oskern/oskern_opts.h"
#include "programs/Oskern/oskern_windows.h"

namespace {

constexpr int kLanes = 8;   // floats per vector
constexpr int kChunkFloats = 4096;  // block floats per pass (16 KB), so that they stay in the first-level cache

// The block is feature-major: row e (a feature, or a concat element) holds
// condition c at column c, padded to a whole number of vectors with copies
// of condition 0.  Pair sums are formed by tiles of up to 8 conditions
// (broadcast) against one or two 8-condition vectors, so that every lane
// adds one pair's products in feature order; each condition meets every
// vector from the one that holds it, so the tiles also give each
// condition's sum of squares (its pair with itself).
struct Scratch {
  std::vector<float> store;        // the block, with room to align it to 32 bytes
  float *d = nullptr;              // n rows of ms floats
  std::vector<float> vec;          // one window vector
  std::vector<float> sums;         // condition rows of the sums, when not read in place
  std::vector<const float *> src;  // each condition's row of values
  std::vector<float> xy;           // pair sums, (a, b) at a * ms + b for b >= a / 8 * 8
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

// corr: each condition's mean, its column sum over the float feature count.
void finish_means(Scratch &s, const Layout &L) {
  float *sm = s.mean.data();
  for (int c = 0; c < L.ms; c++) sm[c] = sm[c] / L.n;
}

// corr: subtracts the condition means from feature rows k0..k1-1.
__attribute__((target("avx2"))) void subtract_means(Scratch &s, const Layout &L, int k0, int k1) {
  const float *sm = s.mean.data();
  for (int e = k0; e < k1; e++) {
    float *row = s.d + (size_t)e * L.ms;
    for (int c = 0; c < L.ms; c += kLanes)
      _mm256_store_ps(row + c, _mm256_sub_ps(_mm256_load_ps(row + c), _mm256_loadu_ps(sm + c)));
  }
}

// The pair sums of the R conditions a0..a0+R-1 (broadcast) against the NV
// column vectors from column b0, over feature rows k0..k1-1, continuing the
// sums in xy (starting them at 0 when k0 is 0).  Every sum is a register of
// its own for the whole loop (R x NV of them, at most 12, with the column
// vectors, the broadcast and a product in the other registers).
template <int R, int NV>
__attribute__((target("avx2"))) void tile(const float *d, int ms, int k0, int k1, int a0, int b0, float *xy) {
  static_assert(R * NV <= 12 && R * NV + NV <= 14, "the tile's sums must stay in registers");
  __m256 sum[R][NV];
#pragma GCC unroll 8
  for (int i = 0; i < R; i++)
#pragma GCC unroll 2
    for (int j = 0; j < NV; j++)
      sum[i][j] = k0 > 0 ? _mm256_loadu_ps(xy + (size_t)(a0 + i) * ms + b0 + j * kLanes) : _mm256_setzero_ps();
  const float *row = d + (size_t)k0 * ms;
  for (int k = k0; k < k1; k++, row += ms) {
    __m256 y[NV];
#pragma GCC unroll 2
    for (int j = 0; j < NV; j++) y[j] = _mm256_load_ps(row + b0 + j * kLanes);
#pragma GCC unroll 8
    for (int i = 0; i < R; i++) {
      const __m256 x = _mm256_broadcast_ss(row + a0 + i);
#pragma GCC unroll 2
      for (int j = 0; j < NV; j++) sum[i][j] = _mm256_add_ps(sum[i][j], _mm256_mul_ps(x, y[j]));
    }
  }
#pragma GCC unroll 8
  for (int i = 0; i < R; i++)
#pragma GCC unroll 2
    for (int j = 0; j < NV; j++) _mm256_storeu_ps(xy + (size_t)(a0 + i) * ms + b0 + j * kLanes, sum[i][j]);
}

// Rows a0..a1-1 against the column vectors b0 (and b0 + 8 when two), in
// tiles of up to 6 rows (two vectors) or 8 rows (one vector).
void band(const float *d, int ms, int k0, int k1, int a0, int a1, int b0, bool two, float *xy) {
  while (a0 < a1) {
    const int rem = a1 - a0;
    if (two) {
      const int r = rem <= 6 ? rem : (rem <= 8 ? 4 : 6);
      switch (r) {
        case 1: tile<1, 2>(d, ms, k0, k1, a0, b0, xy); break;
        case 2: tile<2, 2>(d, ms, k0, k1, a0, b0, xy); break;
        case 3: tile<3, 2>(d, ms, k0, k1, a0, b0, xy); break;
        case 4: tile<4, 2>(d, ms, k0, k1, a0, b0, xy); break;
        case 5: tile<5, 2>(d, ms, k0, k1, a0, b0, xy); break;
        default: tile<6, 2>(d, ms, k0, k1, a0, b0, xy); break;
      }
      a0 += r;
    } else {
      const int r = std::min(rem, 8);
      switch (r) {
        case 1: tile<1, 1>(d, ms, k0, k1, a0, b0, xy); break;
        case 2: tile<2, 1>(d, ms, k0, k1, a0, b0, xy); break;
        case 3: tile<3, 1>(d, ms, k0, k1, a0, b0, xy); break;
        case 4: tile<4, 1>(d, ms, k0, k1, a0, b0, xy); break;
        case 5: tile<5, 1>(d, ms, k0, k1, a0, b0, xy); break;
        case 6: tile<6, 1>(d, ms, k0, k1, a0, b0, xy); break;
        case 7: tile<7, 1>(d, ms, k0, k1, a0, b0, xy); break;
        default: tile<8, 1>(d, ms, k0, k1, a0, b0, xy); break;
      }
      a0 += r;
    }
  }
}

// xy[a * ms + b] for every condition a and every column b of the vectors
// from a's own (b >= a / 8 * 8; other entries are not written), and the sums
// of squares ss[a] = xy[a * ms + a] (1 past the last condition).  Column
// vectors are taken in pairs from the last: the pair j, j+1 against the
// conditions both need (those of vectors 0..j), then vector j+1 against its
// own conditions; an odd first vector alone.  With corr, each chunk of rows
// has the condition means removed just before its products.
void pair_sums(Scratch &s, const Layout &L, bool corr) {
  const int ms = L.ms, C = L.C;
  float *xy = s.xy.data();
  // Passes of equal length (the fewest that keep a pass within kChunkFloats).
  const int most = std::max(8, kChunkFloats / ms), passes = (L.n + most - 1) / most;
  const int chunk = (L.n + passes - 1) / passes;
  for (int k0 = 0; k0 < L.n; k0 += chunk) {
    const int k1 = std::min(L.n, k0 + chunk);
    if (corr) subtract_means(s, L, k0, k1);
    int j = L.NB - 2;
    for (; j >= 0; j -= 2) {
      const int lo = kLanes * j;
      band(s.d, ms, k0, k1, 0, std::min(C, lo + kLanes), lo, true, xy);
      band(s.d, ms, k0, k1, lo + kLanes, std::min(C, lo + 2 * kLanes), lo + kLanes, false, xy);
    }
    if (j == -1) band(s.d, ms, k0, k1, 0, std::min(C, kLanes), 0, false, xy);
  }
  for (int a = 0; a < ms; a++) s.ss[a] = a < C ? xy[(size_t)a * ms + a] : 1.0f;
}

// The first count (1..8) lanes of v to out; mask has those lanes set.  A
// masked store only for a part of a vector (it is slow on some processors).
__attribute__((target("avx2"))) inline void store_row(float *out, int count, __m256i mask, __m256 v) {
  if (count == kLanes)
    _mm256_storeu_ps(out, v);
  else
    _mm256_maskstore_ps(out, mask, v);
}

// Similarities from the pair sums (corr: 0 unless both sums of squares pass
// !(ss <= 0); cosine: 0 unless both are > 0), written as 1 - s into m (C x
// C, diagonal 0) by 8 x 8 blocks: a block of the upper half as computed and
// its transpose in the lower half (the diagonal blocks mirrored in place).
// False when a similarity of a pair a < b is not finite.
__attribute__((target("avx2"))) bool write_dissimilarities(const Scratch &s, const Layout &L, bool corr,
                                                           float *m) {
  const int C = L.C, ms = L.ms, NB = L.NB;
  const float *ss = s.ss.data();
  const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f);
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  __m256i bad = _mm256_setzero_si256();
  __m256 blk[8];
  for (int I = 0; I < NB; I++) {
    const int a0 = I * kLanes, na = std::min(kLanes, C - a0);
    for (int J = I; J < NB; J++) {
      const int b0 = J * kLanes, nb = std::min(kLanes, C - b0);
      const __m256 sb = _mm256_loadu_ps(ss + b0);
      const __m256 ok = corr ? _mm256_cmp_ps(sb, zero, _CMP_NLE_UQ) : _mm256_cmp_ps(sb, zero, _CMP_GT_OQ);
      const __m256i col = _mm256_add_epi32(lane, _mm256_set1_epi32(b0));
      // lanes of real conditions (b < C) and, in a diagonal block, of b > a
      const __m256i real = _mm256_cmpgt_epi32(_mm256_set1_epi32(C), col);
      for (int r = 0; r < kLanes; r++) {
        const int a = a0 + r;
        if (r >= na) {
          blk[r] = zero;
          continue;
        }
        const __m256 sa = _mm256_set1_ps(ss[a]);
        const bool a_ok = corr ? !(ss[a] <= 0.0f) : (ss[a] > 0.0f);
        const __m256 q =
            _mm256_div_ps(_mm256_loadu_ps(s.xy.data() + (size_t)a * ms + b0), _mm256_sqrt_ps(_mm256_mul_ps(sa, sb)));
        __m256i keep = real;
        if (I == J) keep = _mm256_and_si256(keep, _mm256_cmpgt_epi32(col, _mm256_set1_epi32(a)));
        const __m256 v = a_ok ? _mm256_and_ps(_mm256_and_ps(ok, q), _mm256_castsi256_ps(keep)) : zero;
        bad = _mm256_or_si256(bad, nonfinite_lanes(v));
        blk[r] = _mm256_sub_ps(one, v);
      }
      // blk[r] holds row a0 + r, columns b0..b0+7 (1 where not a pair a < b)
      __m256 tr[8];
      for (int r = 0; r < kLanes; r++) tr[r] = blk[r];
      ORNU_transpose8x8(tr);
      const __m256i cmask = _mm256_cmpgt_epi32(_mm256_set1_epi32(nb), lane);
      if (I == J) {
        for (int r = 0; r < na; r++) {
          // columns above the diagonal from the row, below from the transpose, 0 on it
          const __m256i rr = _mm256_set1_epi32(r);
          const __m256 above = _mm256_castsi256_ps(_mm256_cmpgt_epi32(lane, rr));
          const __m256 below = _mm256_castsi256_ps(_mm256_cmpgt_epi32(rr, lane));
          const __m256 v = _mm256_or_ps(_mm256_and_ps(above, blk[r]), _mm256_and_ps(below, tr[r]));
          store_row(m + (size_t)(a0 + r) * C + b0, nb, cmask, v);
        }
      } else {
        const __m256i rmask = _mm256_cmpgt_epi32(_mm256_set1_epi32(na), lane);
        for (int r = 0; r < na; r++) store_row(m + (size_t)(a0 + r) * C + b0, nb, cmask, blk[r]);
        for (int r = 0; r < nb; r++) store_row(m + (size_t)(b0 + r) * C + a0, na, rmask, tr[r]);
      }
    }
  }
  return _mm256_movemask_epi8(bad) == 0;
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
  if (corr) finish_means(s, L);
  pair_sums(s, L, corr);
  // A sum of squares whose products a float cannot hold (data in tesla, or
  // near 1e9) is left to the general path, which scales such patterns.
  for (int a = 0; a < C; a++)
    if (!THD_sum_of_squares_in_range(s.ss[(size_t)a])) return false;
  return write_dissimilarities(s, L, corr, m);
}
