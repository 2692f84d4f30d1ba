#include "analysis/mantel.h"

#include <immintrin.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "analysis/null_ties.h"
#include "analysis/perm_sets.h"
#include "analysis/rdm_compare.h"
#include "analysis/rdm_vector.h"
#include "dataset/series/correlation.h"
#include "numeric/stat_convert.h"
#include "runtime/worker_threads.h"

namespace {

const int *perm_row(const THD_perm_set *set, int k) { return set->perm + (size_t)k * set->n; }

float *alloc_floats(size_t count) {
  return static_cast<float *>(std::calloc(count > 0 ? count : 1, sizeof(float)));
}

// Fisher z of a correlation-like statistic, clamped to +-4 near +-1.
float fisher_z(float stat) {
  if (!std::isfinite(stat)) return 0.0f;
  if (stat < -0.999329f) return -4.0f;
  if (stat > 0.999329f) return 4.0f;
  return std::atanh(stat);
}

THD_rdm_test no_set_result(float stat) {
  THD_rdm_test t;
  t.stat = stat;
  t.p = -1.0f;
  t.z = fisher_z(stat);
  t.nperm = 0;
  return t;
}

THD_rdm_test neutral_result() {
  THD_rdm_test t;
  t.stat = 0.0f;
  t.p = -1.0f;
  t.z = 0.0f;
  t.nperm = 0;
  return t;
}

// p and z from the count; a non-finite observed statistic is never extreme.
THD_rdm_test finish_result(float stat, int count, int nperm) {
  THD_rdm_test t;
  t.stat = stat;
  t.nperm = nperm;
  if (!std::isfinite(stat)) {
    t.p = 1.0f;
    t.z = 0.0f;
    return t;
  }
  t.p = (float)count / (float)nperm;
  t.z = THD_p2z_signed(t.p, stat);
  return t;
}

// 12 * sum(a*b) / ((P*P - 1) * P) of two centred-rank vectors.
float rhoa_prepared(int P, const float *a, const float *b) {
  double s = 0.0;
  for (int k = 0; k < P; k++) s += (double)a[k] * (double)b[k];
  return (float)(12.0 * s / (((double)P * P - 1.0) * P));
}

// Centred ranks (spearman, rhoa) or mean removal (pearson) in place; the sum
// of squares is returned.
float prepare_vector(int P, float *v, int metric) {
  if (metric == 1 || metric == 7) return THD_spearman_prepare(P, v);
  float s = 0.0f;
  for (int k = 0; k < P; k++) s += v[k];
  const float mean = s / (float)P;
  float ss = 0.0f;
  for (int k = 0; k < P; k++) {
    v[k] -= mean;
    ss += v[k] * v[k];
  }
  return ss;
}

// For a model whose two triangles are equal, ranking commutes with
// relabelling: the centred ranks of a relabelled model triangle are the
// relabelled centred ranks of the model, so the model is ranked once into
// ranked (an n x n record) and each relabelling is a gather.  The values,
// and the order of every sum below, are those of ranking and centring each
// relabelled triangle anew, so the null values are the same.  A model kept
// slightly asymmetric as read takes entries from both triangles under a
// relabelling, so it is relabelled from the model and ranked row by row.
bool model_triangles_equal(const THD_rdm *m) {
  const int n = m->n;
  for (int i = 0; i < n; i++)
    for (int j = i + 1; j < n; j++)
      if (!(m->mat[(size_t)i * n + j] == m->mat[(size_t)j * n + i])) return false;
  return true;
}

void centred_rank_matrix(const THD_rdm *model, float *tri, THD_rdm *ranked) {
  const int n = model->n, P = n * (n - 1) / 2;
  THD_rdm_to_vector(model, tri);
  THD_spearman_prepare(P, tri);
  THD_rdm_from_vector(n, tri, ranked);
}

// THD_rdm_compare under metric 1 or 7 leaves the 1-based average ranks of
// both triangles in its scratch vectors.  One less than such a rank is the
// 0-based average rank that THD_spearman_prepare forms, exactly, while the
// sum of the indices of a tie group is exact in float (below 2^24 for any
// group when P(P-1)/2 is), so the centred ranks and their sum of squares
// can be taken from there instead of ranking the triangle again.
bool ranks_reusable(int P, int metric, float stat) {
  return (metric == 1 || metric == 7) && std::isfinite(stat) && (double)P * (P - 1) / 2.0 < 16777216.0;
}

// out = centred ranks from the 1-based ranks r (THD_spearman_prepare's
// values); returns their sum of squares, summed in index order.
float centred_from_ranks(int P, const float *r, float *out) {
  const float rb = (float)(P - 1) * 0.5f;
  float ss = 0.0f;
  for (int k = 0; k < P; k++) {
    out[k] = r[k] - 1.0f;
    out[k] -= rb;
    ss += out[k] * out[k];
  }
  return ss;
}

// Null value of one relabelled model triangle against the neural triangle
// for the uncached paths.  neural is the raw triangle, prep its prepared copy
// with sum of squares S; ranked is the model's centred-rank matrix (metrics 1
// and 7, null when the model's triangles differ) and model the model itself;
// rel is scratch.
float uncached_null(int P, const float *neural, const float *prep, float S, const THD_rdm *model,
                    const THD_rdm *ranked, const int *row, float *rel, int metric, float *s1,
                    float *s2) {
  if ((metric == 1 || metric == 7) && ranked == nullptr) {
    if (metric == 1 && !(S > 0.0f)) return 0.0f;
    THD_rdm_to_vector_perm(model, row, rel);
    if (metric == 1) return THD_spearman_corr_prepared(P, rel, prep, S);
    THD_spearman_prepare(P, rel);
    return rhoa_prepared(P, prep, rel);
  }
  if (metric == 7) {
    THD_rdm_to_vector_perm(ranked, row, rel);
    return rhoa_prepared(P, prep, rel);
  }
  if (metric == 1) {
    if (!(S > 0.0f)) return 0.0f;
    THD_rdm_to_vector_perm(ranked, row, rel);
    float sx = 0.0f;
    for (int k = 0; k < P; k++) sx += rel[k] * rel[k];
    if (sx <= 0.0f) return 0.0f;
    float s = 0.0f;
    for (int k = 0; k < P; k++) s += rel[k] * prep[k];
    return s / std::sqrt(sx * S);
  }
  THD_rdm_to_vector_perm(model, row, rel);
  return THD_rdm_compare(P, neural, rel, metric, s1, s2);
}

// Null value from one cached prepared triangle c with sum of squares B.
float cached_null(int P, int metric, const float *prep, float S, const float *c, float B) {
  if (metric == 7) return rhoa_prepared(P, prep, c);
  if (S <= 0.0f || B <= 0.0f) return 0.0f;
  float s = 0.0f;
  for (int k = 0; k < P; k++) s += c[k] * prep[k];
  return s / std::sqrt(B * S);
}

// Relabelling rows are taken kLanes at a time: every row keeps its own
// accumulator and adds its terms in increasing pair order, exactly as the
// one-row loops do, so each null value is bit-identical to the one-row form;
// the rows of a block only run side by side (independent dependency chains
// that the compiler can also put in vector lanes).
constexpr int kLanes = 16;

// Four float or two double lanes in one vector register (GCC/Clang vector
// extensions); every lane operation is the plain IEEE operation of that lane,
// the same as the scalar one.
typedef float vf4 __attribute__((vector_size(16)));
typedef double vd2 __attribute__((vector_size(16)));

inline vf4 load4(const float *p) {
  vf4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// acc[j] = sum over k of c[k*kLanes + j] * p[k] (float, k increasing).
inline void dot_lanes(int P, const float *p, const float *c, float *acc) {
  vf4 a0 = {}, a1 = {}, a2 = {}, a3 = {};
  for (int k = 0; k < P; k++) {
    const float pk = p[k];
    const vf4 pv = {pk, pk, pk, pk};
    const float *ck = c + (size_t)k * kLanes;
    a0 += load4(ck) * pv;
    a1 += load4(ck + 4) * pv;
    a2 += load4(ck + 8) * pv;
    a3 += load4(ck + 12) * pv;
  }
  std::memcpy(acc, &a0, sizeof a0);
  std::memcpy(acc + 4, &a1, sizeof a1);
  std::memcpy(acc + 8, &a2, sizeof a2);
  std::memcpy(acc + 12, &a3, sizeof a3);
}

// Four blocks of kLanes interleaved rows side by side (block b at
// c + b*stride) in eight-float vector registers: acc[b*kLanes + j] = the
// dot_lanes sum of block b, lane j.  Each lane multiplies, rounds, and adds
// in increasing pair order exactly as dot_lanes (no fused multiply-add), so
// the sums are the same bits; eight independent accumulators hide the add
// latency that four left exposed.
constexpr int kWide = 4;

__attribute__((target("avx2"))) void dot_blocks_avx2(int P, const float *p, const float *c, size_t stride,
                                                     float *acc) {
  static_assert(kWide == 4 && kLanes == 16, "eight accumulators below");
  // Named accumulators (an array of them is kept in memory by the compiler).
  __m256 a0 = _mm256_setzero_ps(), a1 = a0, a2 = a0, a3 = a0, a4 = a0, a5 = a0, a6 = a0, a7 = a0;
  const float *c0 = c, *c1 = c + stride, *c2 = c + 2 * stride, *c3 = c + 3 * stride;
  for (int k = 0; k < P; k++) {
    const __m256 pv = _mm256_broadcast_ss(p + k);
    const size_t o = (size_t)k * kLanes;
    a0 = _mm256_add_ps(a0, _mm256_mul_ps(_mm256_loadu_ps(c0 + o), pv));
    a1 = _mm256_add_ps(a1, _mm256_mul_ps(_mm256_loadu_ps(c0 + o + 8), pv));
    a2 = _mm256_add_ps(a2, _mm256_mul_ps(_mm256_loadu_ps(c1 + o), pv));
    a3 = _mm256_add_ps(a3, _mm256_mul_ps(_mm256_loadu_ps(c1 + o + 8), pv));
    a4 = _mm256_add_ps(a4, _mm256_mul_ps(_mm256_loadu_ps(c2 + o), pv));
    a5 = _mm256_add_ps(a5, _mm256_mul_ps(_mm256_loadu_ps(c2 + o + 8), pv));
    a6 = _mm256_add_ps(a6, _mm256_mul_ps(_mm256_loadu_ps(c3 + o), pv));
    a7 = _mm256_add_ps(a7, _mm256_mul_ps(_mm256_loadu_ps(c3 + o + 8), pv));
  }
  _mm256_storeu_ps(acc, a0);
  _mm256_storeu_ps(acc + 8, a1);
  _mm256_storeu_ps(acc + 16, a2);
  _mm256_storeu_ps(acc + 24, a3);
  _mm256_storeu_ps(acc + 32, a4);
  _mm256_storeu_ps(acc + 40, a5);
  _mm256_storeu_ps(acc + 48, a6);
  _mm256_storeu_ps(acc + 56, a7);
}

// out[j] = B[j] <= 0 ? 0 : s[j] / sqrt(B[j] * S) for j < m (m a multiple of
// eight), eight rows at a time; the same correctly rounded operations as the
// one-row form, so the same bits (NaN included).
__attribute__((target("avx2"))) void scale_rows_avx2(int m, const float *s, const float *B, float S, float *out) {
  const __m256 sv = _mm256_set1_ps(S), zero = _mm256_setzero_ps();
  for (int j = 0; j + 8 <= m; j += 8) {
    const __m256 b = _mm256_loadu_ps(B + j);
    const __m256 q = _mm256_div_ps(_mm256_loadu_ps(s + j), _mm256_sqrt_ps(_mm256_mul_ps(b, sv)));
    _mm256_storeu_ps(out + j, _mm256_and_ps(_mm256_cmp_ps(b, zero, _CMP_NLE_UQ), q));
  }
}

bool have_avx2() {
  static const bool yes = __builtin_cpu_supports("avx2");
  return yes;
}

// acc[j] = sum over k of (double)p[k] * (double)c[k*kLanes + j] (double).
inline void dot_lanes_double(int P, const float *p, const float *c, double *acc) {
  vd2 a[kLanes / 2] = {};
  for (int k = 0; k < P; k++) {
    const double pk = p[k];
    const vd2 pv = {pk, pk};
    const float *ck = c + (size_t)k * kLanes;
    for (int j = 0; j < kLanes / 2; j++) {
      const vd2 cv = {(double)ck[2 * j], (double)ck[2 * j + 1]};
      a[j] += pv * cv;
    }
  }
  std::memcpy(acc, a, sizeof a);
}

// acc[j] = sum over k of c[k*kLanes + j]^2 (float, k increasing).
inline void sumsq_lanes(int P, const float *c, float *acc) {
  vf4 a0 = {}, a1 = {}, a2 = {}, a3 = {};
  for (int k = 0; k < P; k++) {
    const float *ck = c + (size_t)k * kLanes;
    const vf4 c0 = load4(ck), c1 = load4(ck + 4), c2 = load4(ck + 8), c3 = load4(ck + 12);
    a0 += c0 * c0;
    a1 += c1 * c1;
    a2 += c2 * c2;
    a3 += c3 * c3;
  }
  std::memcpy(acc, &a0, sizeof a0);
  std::memcpy(acc + 4, &a1, sizeof a1);
  std::memcpy(acc + 8, &a2, sizeof a2);
  std::memcpy(acc + 12, &a3, sizeof a3);
}

// Triangles of ranked under rows row0 .. row0+kLanes-1 of the set,
// interleaved: element k of row row0+j at out[k*kLanes + j].
void gather_lanes(const THD_rdm *ranked, const THD_perm_set *set, int row0, float *out) {
  const int n = ranked->n;
  const float *m = ranked->mat;
  for (int j = 0; j < kLanes; j++) {
    const int *map = perm_row(set, row0 + j);
    float *o = out + j;
    size_t k = 0;
    for (int a = 0; a < n; a++) {
      const float *row = m + (size_t)map[a] * n;
      for (int b = a + 1; b < n; b++, k++) o[k * kLanes] = row[map[b]];
    }
  }
}

// Null values of one model for every row of the set on the uncached paths
// (into out, signed), the same values as uncached_null row by row.  Metrics
// 1 and 7 run kLanes rows at a time when the block buffer can be had.
void uncached_nulls(int P, const float *neural, const float *prep, float S, const THD_rdm *model,
                    const THD_rdm *ranked, const THD_perm_set *set, float *rel, int metric,
                    float *s1, float *s2, float *out) {
  const int R = set->nperm;
  int k = 0;
  float *blk = nullptr;
  if ((metric == 1 || metric == 7) && ranked != nullptr && R >= kLanes)
    blk = static_cast<float *>(std::malloc((size_t)P * kLanes * sizeof(float)));
  if (blk != nullptr) {
    const double den = ((double)P * P - 1.0) * P;
    for (; k + kLanes <= R; k += kLanes) {
      if (metric == 1 && !(S > 0.0f)) {
        for (int j = 0; j < kLanes; j++) out[k + j] = 0.0f;
        continue;
      }
      gather_lanes(ranked, set, k, blk);
      if (metric == 7) {
        double acc[kLanes];
        dot_lanes_double(P, prep, blk, acc);
        for (int j = 0; j < kLanes; j++) out[k + j] = (float)(12.0 * acc[j] / den);
        continue;
      }
      float sx[kLanes], s[kLanes];
      sumsq_lanes(P, blk, sx);
      dot_lanes(P, prep, blk, s);
      for (int j = 0; j < kLanes; j++) out[k + j] = sx[j] <= 0.0f ? 0.0f : s[j] / std::sqrt(sx[j] * S);
    }
    std::free(blk);
  }
  for (; k < R; k++)
    out[k] = uncached_null(P, neural, prep, S, model, ranked, perm_row(set, k), rel, metric, s1, s2);
}

// Cache layout: the rows of model j are stored from vecs + j*nperm*npair,
// the first nperm - nperm % kLanes of them in blocks of kLanes interleaved
// rows (element k of row b*kLanes + i at block b's start + k*kLanes + i),
// the remaining rows one after the other.
bool cache_row_in_block(const THD_rdm_mantel_cache *c, int k) {
  return k < c->nperm - c->nperm % kLanes;
}

// Fills one block of kLanes cached rows (rows k0 .. k0+kLanes-1, in the
// interleaved layout above) from src relabelled by each row, and returns the
// rows' scales in ss: with centred ranks (ranked true) the sum of squares in
// pair order, else the values are centred as prepare_vector centres them.
// Each lane adds its terms in increasing pair order with separate multiply
// and add, so every value and scale is the bit pattern of the one-row fill;
// the lanes only run side by side.  map holds kLanes * n ints of scratch.
void fill_cache_block(const THD_rdm *src, bool ranked, const THD_perm_set *set, int k0, float *blk, float *ss,
                      int *map) {
  const int n = src->n, P = n * (n - 1) / 2;
  const float *mat = src->mat;
  for (int t = 0; t < kLanes; t++) {  // map[i*kLanes + t]: source of position i under row k0 + t
    const int *row = perm_row(set, k0 + t);
    for (int i = 0; i < n; i++) map[(size_t)i * kLanes + t] = row[i];
  }
  vf4 s0 = {}, s1 = {}, s2 = {}, s3 = {};
  size_t q = 0;
  for (int i = 0; i < n; i++) {
    const float *rows[kLanes];
    for (int t = 0; t < kLanes; t++) rows[t] = mat + (size_t)map[(size_t)i * kLanes + t] * n;
    for (int j = i + 1; j < n; j++, q++) {
      const int *mj = map + (size_t)j * kLanes;
      float *out = blk + q * kLanes;
      for (int t = 0; t < kLanes; t++) out[t] = rows[t][mj[t]];
      if (ranked) {
        const vf4 v0 = load4(out), v1 = load4(out + 4), v2 = load4(out + 8), v3 = load4(out + 12);
        s0 += v0 * v0, s1 += v1 * v1, s2 += v2 * v2, s3 += v3 * v3;
      } else {
        s0 += load4(out), s1 += load4(out + 4), s2 += load4(out + 8), s3 += load4(out + 12);
      }
    }
  }
  if (!ranked) {  // centre: mean = sum / P, then the sum of squares of the centred values
    const float fp = (float)P;
    const vf4 m0 = s0 / fp, m1 = s1 / fp, m2 = s2 / fp, m3 = s3 / fp;
    s0 = vf4{}, s1 = vf4{}, s2 = vf4{}, s3 = vf4{};
    for (size_t k = 0; k < (size_t)P; k++) {
      float *out = blk + k * kLanes;
      const vf4 v0 = load4(out) - m0, v1 = load4(out + 4) - m1, v2 = load4(out + 8) - m2, v3 = load4(out + 12) - m3;
      std::memcpy(out, &v0, sizeof v0);
      std::memcpy(out + 4, &v1, sizeof v1);
      std::memcpy(out + 8, &v2, sizeof v2);
      std::memcpy(out + 12, &v3, sizeof v3);
      s0 += v0 * v0, s1 += v1 * v1, s2 += v2 * v2, s3 += v3 * v3;
    }
  }
  std::memcpy(ss, &s0, sizeof s0);
  std::memcpy(ss + 4, &s1, sizeof s1);
  std::memcpy(ss + 8, &s2, sizeof s2);
  std::memcpy(ss + 12, &s3, sizeof s3);
}

// Signed null values of cache slot for every row (into out), the values of
// cached_null row by row.
void cached_nulls(const THD_rdm_mantel_cache *c, int slot, const float *prep, float S, float *out, int k0 = 0,
                  int k1 = -1) {
  const int P = c->npair, metric = c->metric, R = k1 < 0 ? c->nperm : k1;
  const size_t base = (size_t)slot * c->nperm;
  const float *mv = c->vecs + base * (size_t)P;
  const double den = ((double)P * P - 1.0) * P;
  int k = k0;  // a multiple of kLanes
  if (metric != 7 && S > 0.0f && have_avx2()) {
    constexpr int kRun = kWide * kLanes;
    float s[kRun];
    for (; k + kRun <= R && cache_row_in_block(c, k + kRun - 1); k += kRun) {
      dot_blocks_avx2(P, prep, mv + (size_t)k * P, (size_t)kLanes * P, s);
      scale_rows_avx2(kRun, s, c->ss + base + k, S, out + k);
    }
  }
  for (; k + kLanes <= R && cache_row_in_block(c, k); k += kLanes) {
    const float *blk = mv + (size_t)k * P;
    if (metric == 7) {
      double acc[kLanes];
      dot_lanes_double(P, prep, blk, acc);
      for (int j = 0; j < kLanes; j++) out[k + j] = (float)(12.0 * acc[j] / den);
      continue;
    }
    if (S <= 0.0f) {
      for (int j = 0; j < kLanes; j++) out[k + j] = 0.0f;
      continue;
    }
    float s[kLanes];
    dot_lanes(P, prep, blk, s);
    for (int j = 0; j < kLanes; j++) {
      const float B = c->ss[base + k + j];
      out[k + j] = B <= 0.0f ? 0.0f : s[j] / std::sqrt(B * S);
    }
  }
  for (; k < R; k++) out[k] = cached_null(P, metric, prep, S, mv + (size_t)k * P, c->ss[base + k]);
}

// cached_nulls for count prepared neural vectors at once (prep[i] with
// scale S[i] into out[i]): each group of kWide blocks of rows is taken for
// every vector while it is in the core's cache, which spares the memory
// traffic of reading the whole cache once per vector.  Every vector's values
// are those of its own cached_nulls call (the same kernels on the same rows).
void cached_nulls_many(const THD_rdm_mantel_cache *c, int slot, int count, const float *const *prep, const float *S,
                       float *const *out) {
  const int P = c->npair, R = c->nperm;
  const size_t base = (size_t)slot * c->nperm;
  const float *mv = c->vecs + base * (size_t)P;
  int done = 0;  // rows every vector of the fast path has
  if (c->metric != 7 && have_avx2()) {
    constexpr int kRun = kWide * kLanes;
    float s[kRun];
    for (int k = 0; k + kRun <= R && cache_row_in_block(c, k + kRun - 1); k += kRun, done = k)
      for (int i = 0; i < count; i++)
        if (S[i] > 0.0f) {
          dot_blocks_avx2(P, prep[i], mv + (size_t)k * P, (size_t)kLanes * P, s);
          scale_rows_avx2(kRun, s, c->ss + base + k, S[i], out[i] + k);
        }
  }
  for (int i = 0; i < count; i++) cached_nulls(c, slot, prep[i], S[i], out[i], S[i] > 0.0f ? done : 0);
}

}  // namespace

THD_rdm_work *THD_rdm_work_new(int n, int nmodel) {
  if (n < 3) return nullptr;
  THD_rdm_work *w = static_cast<THD_rdm_work *>(std::calloc(1, sizeof(THD_rdm_work)));
  if (w == nullptr) return nullptr;
  w->n = n;
  w->npair = n * (n - 1) / 2;
  w->ncap = (nmodel < 2) ? 1 : nmodel;
  const size_t P = (size_t)w->npair, cap = (size_t)w->ncap;
  bool ok = true;
  for (float *&v : w->vec) ok = ok && (v = alloc_floats(P)) != nullptr;
  ok = ok && (w->coef = alloc_floats(cap + 1)) != nullptr;
  ok = ok && (w->xcol = alloc_floats(cap * P)) != nullptr;
  ok = ok && (w->pcol = alloc_floats(cap * P)) != nullptr;
  for (float *&v : w->pvec) ok = ok && (v = alloc_floats(P)) != nullptr;
  ok = ok && (w->scratch_rdm = THD_rdm_new(n)) != nullptr;
  if (!ok) {
    THD_rdm_work_free(w);
    return nullptr;
  }
  return w;
}

void THD_rdm_work_free(THD_rdm_work *w) {
  if (w == nullptr) return;
  for (float *v : w->vec) std::free(v);
  std::free(w->coef);
  std::free(w->xcol);
  std::free(w->pcol);
  for (float *v : w->pvec) std::free(v);
  THD_rdm_free(w->scratch_rdm);
  std::free(w);
}

float THD_p2z_signed(float p, float stat) {
  const float pp = (p > 0.0f) ? p : 1e-8f;
  if (pp >= 1.0f) return 0.0f;
  float z = (float)normal_upper_p2z((double)pp / 2.0);
  return (stat < 0.0f) ? -z : z;
}

THD_rdm_test THD_rdm_mantel(const THD_rdm *neural, const THD_rdm *model, int metric,
                            const THD_perm_set *set, THD_rdm_work *work, float *null_store) {
  if (neural == nullptr || model == nullptr || work == nullptr) return neutral_result();
  const int P = work->npair;
  float *yv = work->vec[0], *mv = work->vec[1], *rel = work->vec[2], *prep = work->vec[3];
  float *s1 = work->vec[4], *s2 = work->vec[5];
  THD_rdm_to_vector(neural, yv);
  THD_rdm_to_vector(model, mv);
  const float stat = THD_rdm_compare(P, yv, mv, metric, s1, s2);
  if (set == nullptr) return no_set_result(stat);

  float S = 0.0f;
  const bool gather = (metric == 1 || metric == 7) && model_triangles_equal(model);
  THD_rdm *ranked = gather ? work->scratch_rdm : nullptr;
  if (ranks_reusable(P, metric, stat)) {
    S = centred_from_ranks(P, s1, prep);
    if (gather) {
      (void)centred_from_ranks(P, s2, rel);
      THD_rdm_from_vector(model->n, rel, ranked);
    }
  } else if (metric == 1 || metric == 7) {
    std::memcpy(prep, yv, sizeof(float) * (size_t)P);
    S = THD_spearman_prepare(P, prep);
    if (gather) centred_rank_matrix(model, rel, ranked);
  }
  const float as = THD_null_reach_floor(std::fabs(stat));  // ties count
  std::vector<float> own;
  float *nv = null_store;
  if (nv == nullptr) {
    try {
      own.resize((size_t)set->nperm);
      nv = own.data();
    } catch (const std::bad_alloc &) {
      nv = nullptr;
    }
  }
  int count = 0;
  if (nv != nullptr) {
    uncached_nulls(P, yv, prep, S, model, ranked, set, rel, metric, s1, s2, nv);
    for (int k = 0; k < set->nperm; k++) {
      const float v = std::fabs(nv[k]);
      if (v >= as) count++;
      nv[k] = v;
    }
    return finish_result(stat, count, set->nperm);
  }
  for (int k = 0; k < set->nperm; k++) {
    const float v = std::fabs(
        uncached_null(P, yv, prep, S, model, ranked, perm_row(set, k), rel, metric, s1, s2));
    if (v >= as) count++;
  }
  return finish_result(stat, count, set->nperm);
}

THD_rdm_mantel_cache *THD_rdm_mantel_cache_new(int nmodel, THD_rdm *const *models, int metric,
                                               const THD_perm_set *set, int nthreads) {
  if (models == nullptr || nmodel <= 0 || models[0] == nullptr || set == nullptr) return nullptr;
  if (metric != 1 && metric != 2 && metric != 7) return nullptr;
  const int n = models[0]->n;
  if (n < 3 || set->nperm < 1 || set->n != n) return nullptr;
  for (int j = 0; j < nmodel; j++)
    if (models[j] == nullptr || models[j]->n != n) return nullptr;
  const int P = n * (n - 1) / 2;
  THD_rdm_mantel_cache *c =
      static_cast<THD_rdm_mantel_cache *>(std::calloc(1, sizeof(THD_rdm_mantel_cache)));
  if (c == nullptr) return nullptr;
  const size_t nvec = (size_t)nmodel * (size_t)set->nperm;
  // On a cache line: every block of rows the kernels read then starts on one, whatever the heap held before (a
  // block of eight-float loads half across lines ran a fifth slower).
  const size_t bytes = nvec * (size_t)P * sizeof(float);
  c->vecs = static_cast<float *>(std::aligned_alloc(64, (bytes + 63) / 64 * 64));
  c->ss = static_cast<float *>(std::malloc(nvec * sizeof(float)));
  if (c->vecs == nullptr || c->ss == nullptr) {
    THD_rdm_mantel_cache_free(c);
    return nullptr;
  }
  c->n = n;
  c->npair = P;
  c->nmodel = nmodel;
  c->nperm = set->nperm;
  c->metric = metric;
  c->set = set;
  // One relabelling map and row per worker; the workers fill whole blocks
  // of rows.
  const int nblock = (set->nperm + kLanes - 1) / kLanes;
  const int nwork = nthreads < 1 ? 1 : (nthreads < nblock ? nthreads : nblock);
  std::vector<std::vector<int>> maps;
  std::vector<std::vector<float>> rows;  // a row of a metric ranked row by row
  try {
    maps.assign((size_t)nwork, std::vector<int>((size_t)kLanes * n));
    rows.assign((size_t)nwork, std::vector<float>((size_t)P));
  } catch (const std::bad_alloc &) {
    THD_rdm_mantel_cache_free(c);
    return nullptr;
  }
  if (metric == 1 || metric == 7) {  // without them the observed value is ranked as usual
    c->tri = alloc_floats((size_t)nmodel * P);
    c->rank = alloc_floats((size_t)nmodel * P);
    if (c->tri == nullptr || c->rank == nullptr) {
      std::free(c->tri);
      std::free(c->rank);
      c->tri = c->rank = nullptr;
    } else {
      for (int j = 0; j < nmodel; j++) {
        THD_rdm_to_vector(models[j], c->tri + (size_t)j * P);
        THD_rdm_rank(P, c->tri + (size_t)j * P, c->rank + (size_t)j * P);
      }
    }
  }
  // Metrics 1 and 7 rank each model once and gather its centred ranks under
  // every row (centred_rank_matrix: the values of ranking every relabelled
  // triangle anew), with the sum of squares in pair order as the ranking
  // forms it.
  THD_rdm *ranked = (metric == 1 || metric == 7) ? THD_rdm_new(n) : nullptr;
  std::vector<float> tri;
  if (ranked != nullptr) {
    try {
      tri.resize((size_t)P);
    } catch (const std::bad_alloc &) {
      THD_rdm_free(ranked);
      ranked = nullptr;
    }
  }
  bool gather = false;  // model j is ranked once and gathered
  auto fill = [&](int j, int k, float *v) {
    if (!gather) {
      THD_rdm_to_vector_perm(models[j], perm_row(set, k), v);
      return prepare_vector(P, v, metric);
    }
    THD_rdm_to_vector_perm(ranked, perm_row(set, k), v);
    float ss = 0.0f;
    for (int q = 0; q < P; q++) ss += v[q] * v[q];
    return ss;
  };
  for (int j = 0; j < nmodel; j++) {
    gather = ranked != nullptr && model_triangles_equal(models[j]);
    if (gather) centred_rank_matrix(models[j], tri.data(), ranked);
    // Every row is filled on its own (the same values on any worker).
    ORNU_parallel_for(nblock, nwork, [&](int b, int w) {
      std::vector<float> &row = rows[(size_t)w];
      const int k0 = b * kLanes;
      const size_t first = (size_t)j * set->nperm + k0;
      if (cache_row_in_block(c, k0) && (gather || metric == 2)) {  // a whole interleaved block
        fill_cache_block(gather ? ranked : models[j], gather, set, k0,
                         c->vecs + first * (size_t)P, c->ss + first, maps[(size_t)w].data());
        return;
      }
      const int k1 = k0 + kLanes < set->nperm ? k0 + kLanes : set->nperm;
      for (int k = k0; k < k1; k++) {
        const size_t slot = (size_t)j * set->nperm + k;
        if (!cache_row_in_block(c, k)) {  // the rows after the last block, one after the other
          c->ss[slot] = fill(j, k, c->vecs + slot * (size_t)P);
          continue;
        }
        c->ss[slot] = fill(j, k, row.data());  // a block row of a metric ranked row by row
        float *blk = c->vecs + ((size_t)j * set->nperm + (size_t)(k - k % kLanes)) * (size_t)P + k % kLanes;
        for (int q = 0; q < P; q++) blk[(size_t)q * kLanes] = row[q];
      }
    });
  }
  THD_rdm_free(ranked);
  return c;
}

void THD_rdm_mantel_cache_free(THD_rdm_mantel_cache *cache) {
  if (cache == nullptr) return;
  std::free(cache->vecs);
  std::free(cache->ss);
  std::free(cache->tri);
  std::free(cache->rank);
  std::free(cache);
}

int64_t THD_rdm_mantel_cache_bytes(const THD_rdm_mantel_cache *c) {
  if (c == nullptr) return 0;
  return (int64_t)4 * c->nmodel * c->nperm * ((int64_t)c->npair + 1) + 48;
}

namespace {

// The observed statistic of neural against model for a cached slot, with
// the neural vector prepared for the cached nulls in work->vec[3] and its
// scale in *S.  The model's ranks come from the cache when the model is the
// cached one.
float cached_observed(const THD_rdm *neural, const THD_rdm *model, const THD_rdm_mantel_cache *cache, int slot,
                      THD_rdm_work *work, float *S) {
  const int P = cache->npair;
  float *yv = work->vec[0], *mv = work->vec[1], *prep = work->vec[3];
  THD_rdm_to_vector(neural, yv);
  THD_rdm_to_vector(model, mv);
  const float *mt = cache->tri != nullptr ? cache->tri + (size_t)slot * P : nullptr;
  const float stat =
      mt != nullptr && std::memcmp(mt, mv, sizeof(float) * (size_t)P) == 0
          ? THD_rdm_compare_ranked(P, yv, mv, nullptr, cache->rank + (size_t)slot * P, cache->metric,
                                   work->vec[4])
          : THD_rdm_compare(P, yv, mv, cache->metric, work->vec[4], work->vec[5]);
  if (ranks_reusable(P, cache->metric, stat)) {
    *S = centred_from_ranks(P, work->vec[4], prep);
  } else {
    std::memcpy(prep, yv, sizeof(float) * (size_t)P);
    *S = prepare_vector(P, prep, cache->metric);
  }
  return stat;
}

}  // namespace

THD_rdm_test THD_rdm_mantel_cached(const THD_rdm *neural, const THD_rdm *model,
                                   const THD_rdm_mantel_cache *cache, int slot,
                                   THD_rdm_work *work, float *null_store) {
  if (neural == nullptr || model == nullptr || cache == nullptr || work == nullptr)
    return neutral_result();
  if (slot < 0 || slot >= cache->nmodel || neural->n != cache->n || model->n != cache->n ||
      work->npair < cache->npair)
    return THD_rdm_mantel(neural, model, cache->metric, cache->set, work, null_store);
  float S = 0.0f;
  float *prep = work->vec[3];
  const float stat = cached_observed(neural, model, cache, slot, work, &S);
  const float as = THD_null_reach_floor(std::fabs(stat));  // ties count
  std::vector<float> own;
  float *nv = null_store;
  if (nv == nullptr) {
    try {
      own.resize((size_t)cache->nperm);
    } catch (const std::bad_alloc &) {
      return neutral_result();
    }
    nv = own.data();
  }
  cached_nulls(cache, slot, prep, S, nv);
  int count = 0;
  for (int k = 0; k < cache->nperm; k++) {
    const float v = std::fabs(nv[k]);
    if (v >= as) count++;
    nv[k] = v;
  }
  return finish_result(stat, count, cache->nperm);
}

int THD_rdm_mantel_cached_many(int count, const THD_rdm *const *neurals, const THD_rdm *model,
                               const THD_rdm_mantel_cache *cache, int slot, THD_rdm_work *work,
                               float *const *null_stores, THD_rdm_test *tests) {
  if (count < 1 || neurals == nullptr || model == nullptr || cache == nullptr || work == nullptr ||
      null_stores == nullptr || tests == nullptr || slot < 0 || slot >= cache->nmodel || model->n != cache->n ||
      work->npair < cache->npair)
    return -1;
  for (int i = 0; i < count; i++)
    if (neurals[i] == nullptr || neurals[i]->n != cache->n || null_stores[i] == nullptr) return -1;
  const int P = cache->npair, R = cache->nperm;
  std::vector<float> preps, S((size_t)count), stat((size_t)count);
  std::vector<const float *> pp((size_t)count);
  try {
    preps.resize((size_t)count * P);
  } catch (const std::bad_alloc &) {
    return -1;
  }
  for (int i = 0; i < count; i++) {
    stat[i] = cached_observed(neurals[i], model, cache, slot, work, &S[i]);
    std::memcpy(preps.data() + (size_t)i * P, work->vec[3], sizeof(float) * (size_t)P);
    pp[i] = preps.data() + (size_t)i * P;
  }
  cached_nulls_many(cache, slot, count, pp.data(), S.data(), null_stores);
  for (int i = 0; i < count; i++) {
    const float as = THD_null_reach_floor(std::fabs(stat[i]));  // ties count
    float *nv = null_stores[i];
    int extreme = 0;
    for (int k = 0; k < R; k++) {
      const float v = std::fabs(nv[k]);
      if (v >= as) extreme++;
      nv[k] = v;
    }
    tests[i] = finish_result(stat[i], extreme, R);
  }
  return 0;
}

int THD_rdm_mantel_cached_rows(const THD_rdm *neural, const THD_rdm *model, const THD_rdm_mantel_cache *cache,
                               int slot, THD_rdm_work *work, int k0, int k1, float *null_store, float *stat_out) {
  if (neural == nullptr || model == nullptr || cache == nullptr || work == nullptr || null_store == nullptr ||
      stat_out == nullptr || slot < 0 || slot >= cache->nmodel || neural->n != cache->n || model->n != cache->n ||
      work->npair < cache->npair || k0 < 0 || k0 % kLanes != 0 || k1 < k0 || k1 > cache->nperm ||
      (k1 % kLanes != 0 && k1 != cache->nperm))
    return -1;
  float S = 0.0f;
  float *prep = work->vec[3];
  const float stat = cached_observed(neural, model, cache, slot, work, &S);
  *stat_out = stat;
  const float as = THD_null_reach_floor(std::fabs(stat));  // ties count
  cached_nulls(cache, slot, prep, S, null_store, k0, k1);
  int count = 0;
  for (int k = k0; k < k1; k++) {
    const float v = std::fabs(null_store[k]);
    if (v >= as) count++;
    null_store[k] = v;
  }
  return count;
}

int THD_rdm_mantel_row_block(void) { return kLanes; }

THD_rdm_test THD_rdm_test_from_count(float stat, int count, int nperm) { return finish_result(stat, count, nperm); }

float THD_rdm_contrast(const THD_rdm *neural, const THD_rdm *A, const THD_rdm *B, int metric,
                       THD_rdm_work *work, float *rA, float *rB) {
  const int P = work->npair;
  float *yv = work->vec[0], *av = work->vec[1], *bv = work->vec[2];
  THD_rdm_to_vector(neural, yv);
  THD_rdm_to_vector(A, av);
  THD_rdm_to_vector(B, bv);
  const float ra = THD_rdm_compare(P, yv, av, metric, work->vec[4], work->vec[5]);
  const float rb = THD_rdm_compare(P, yv, bv, metric, work->vec[4], work->vec[5]);
  if (rA != nullptr) *rA = ra;
  if (rB != nullptr) *rB = rb;
  return ra - rb;
}

THD_rdm_test THD_rdm_contrast_permtest(const THD_rdm *neural, const THD_rdm *A, const THD_rdm *B,
                                       int metric, const THD_perm_set *set, THD_rdm_work *work,
                                       float *null_store) {
  if (neural == nullptr || A == nullptr || B == nullptr || work == nullptr) return neutral_result();
  const float d = THD_rdm_contrast(neural, A, B, metric, work, nullptr, nullptr);
  if (set == nullptr) return no_set_result(d);
  const int P = work->npair;
  float *yv = work->vec[0], *rel = work->vec[2], *prep = work->vec[3];
  float *s1 = work->vec[4], *s2 = work->vec[5], *relb = work->vec[6];
  THD_rdm_to_vector(neural, yv);
  float S = 0.0f;
  THD_rdm *rankA = nullptr, *rankB = nullptr;
  if (metric == 1 || metric == 7) {
    std::memcpy(prep, yv, sizeof(float) * (size_t)P);
    S = THD_spearman_prepare(P, prep);
    if (model_triangles_equal(A)) {
      rankA = work->scratch_rdm;
      centred_rank_matrix(A, rel, rankA);
    }
    if (model_triangles_equal(B)) {
      rankB = THD_rdm_new(B->n);
      if (rankB == nullptr) return neutral_result();
      centred_rank_matrix(B, rel, rankB);
    }
  }
  const float ad = THD_null_reach_floor(std::fabs(d));  // ties count
  int count = 0;
  std::vector<float> na, nb;
  try {
    na.resize((size_t)set->nperm);
    nb.resize((size_t)set->nperm);
  } catch (const std::bad_alloc &) {
    na.clear();
  }
  if (!na.empty()) {
    uncached_nulls(P, yv, prep, S, A, rankA, set, rel, metric, s1, s2, na.data());
    uncached_nulls(P, yv, prep, S, B, rankB, set, relb, metric, s1, s2, nb.data());
    for (int k = 0; k < set->nperm; k++) {
      const float v = std::fabs(na[k] - nb[k]);
      if (v >= ad) count++;
      if (null_store != nullptr) null_store[k] = v;
    }
    THD_rdm_free(rankB);
    return finish_result(d, count, set->nperm);
  }
  for (int k = 0; k < set->nperm; k++) {
    const int *row = perm_row(set, k);
    const float gA = uncached_null(P, yv, prep, S, A, rankA, row, rel, metric, s1, s2);
    const float gB = uncached_null(P, yv, prep, S, B, rankB, row, relb, metric, s1, s2);
    const float v = std::fabs(gA - gB);
    if (v >= ad) count++;
    if (null_store != nullptr) null_store[k] = v;
  }
  THD_rdm_free(rankB);
  return finish_result(d, count, set->nperm);
}

THD_rdm_test THD_rdm_contrast_cached(const THD_rdm *neural, const THD_rdm *A, const THD_rdm *B,
                                     const THD_rdm_mantel_cache *cache, int slotA, int slotB,
                                     THD_rdm_work *work, float *null_store) {
  return THD_rdm_contrast_cached_negated(neural, A, B, cache, slotA, slotB, 0, 0, work, null_store);
}

THD_rdm_test THD_rdm_contrast_cached_negated(const THD_rdm *neural, const THD_rdm *A, const THD_rdm *B,
                                             const THD_rdm_mantel_cache *cache, int slotA, int slotB, int negA,
                                             int negB, THD_rdm_work *work, float *null_store) {
  if (neural == nullptr || A == nullptr || B == nullptr || cache == nullptr || work == nullptr)
    return neutral_result();
  if (slotA < 0 || slotA >= cache->nmodel || slotB < 0 || slotB >= cache->nmodel ||
      neural->n != cache->n || A->n != cache->n || B->n != cache->n || work->npair < cache->npair)
    return THD_rdm_contrast_permtest(neural, A, B, cache->metric, cache->set, work, null_store);
  const int P = cache->npair;
  const float d = THD_rdm_contrast(neural, A, B, cache->metric, work, nullptr, nullptr);
  float *yv = work->vec[0], *prep = work->vec[3];
  THD_rdm_to_vector(neural, yv);
  std::memcpy(prep, yv, sizeof(float) * (size_t)P);
  const float S = prepare_vector(P, prep, cache->metric);
  const float ad = THD_null_reach_floor(std::fabs(d));  // ties count
  std::vector<float> na, nb;
  try {
    na.resize((size_t)cache->nperm);
    nb.resize((size_t)cache->nperm);
  } catch (const std::bad_alloc &) {
    return neutral_result();
  }
  cached_nulls(cache, slotA, prep, S, na.data());
  cached_nulls(cache, slotB, prep, S, nb.data());
  // A negated copy's relabelled comparisons are the cached ones negated, bit for bit.
  const float sa = negA ? -1.0f : 1.0f, sb = negB ? -1.0f : 1.0f;
  int count = 0;
  for (int k = 0; k < cache->nperm; k++) {
    const float v = std::fabs(sa * na[k] - sb * nb[k]);
    if (v >= ad) count++;
    if (null_store != nullptr) null_store[k] = v;
  }
  return finish_result(d, count, cache->nperm);
}
