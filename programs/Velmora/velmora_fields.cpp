#include "programs/Velmora/velmora_fields.h"

#include <algorithm>
#include <cmath>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "dataset/series/mask.h"
#include "numeric/ziggurat.h"

namespace {

const uint64_t kGolden = 0x9E3779B97F4A7C15ULL;

bool in_mask(const uint8_t *mask, int i) { return mask == nullptr || mask[i] != 0; }

}  // namespace

uint64_t velmora_mix_state(uint64_t x) {
  uint64_t z = x + kGolden;
  if (z == 0) return kGolden;
  z ^= z >> 30;
  z *= 0xBF58476D1CE4E5B9ULL;
  z ^= z >> 27;
  z *= 0x94D049BB133111EBULL;
  z ^= z >> 31;
  return z;
}

uint64_t velmora_stream_state(uint64_t seed, int s) {
  return velmora_mix_state(seed ^ (uint64_t(int64_t(s) + 1) * 0xD1B54A32D192ED03ULL));
}

void velmora_draw_noise(float *out, int n, const uint8_t *mask, uint64_t state) {
  if (n < 1) return;
  zgaussian2_fill(&state, out, size_t(n));
  if (mask == nullptr) return;
  for (int i = 0; i < n; i++)
    if (mask[i] == 0) out[i] = 0.0f;
}

void white_noise_field(float *out, int n, const uint8_t *mask, uint64_t seed, int s) {
  velmora_draw_noise(out, n, mask, velmora_stream_state(seed, s));
}

void velmora_draw_noise_many(float *const *outs, int k, int n, const uint8_t *mask, const uint64_t *states) {
  if (k < 1 || n < 1) return;
  std::vector<uint64_t> st(states, states + k);
  zgaussian2_fill_many(st.data(), outs, k, size_t(n));
  if (mask == nullptr) return;
  for (int j = 0; j < k; j++)
    for (int i = 0; i < n; i++)
      if (mask[i] == 0) outs[j][i] = 0.0f;
}

void white_noise_fields(float *const *outs, int k, int n, const uint8_t *mask, uint64_t seed, int s0) {
  if (k < 1) return;
  std::vector<uint64_t> st(static_cast<size_t>(k));
  for (int j = 0; j < k; j++) st[size_t(j)] = velmora_stream_state(seed, s0 + j);
  velmora_draw_noise_many(outs, k, n, mask, st.data());
}

double velmora_deviation(double ss, long long m) { return std::sqrt(ss / double(m - 1)); }

bool velmora_can_rescale(double sd) { return std::isfinite(sd) && sd > 2.220446049250313e-16; }

double masked_sd(const float *field, int n, const uint8_t *mask) {
  long long m = 0;
  double sum = 0.0;
  for (int i = 0; i < n; i++)
    if (in_mask(mask, i)) sum += double(field[i]), m++;
  return masked_sd_from_sum(field, n, mask, m, sum);
}

double masked_sd_from_sum(const float *field, int n, const uint8_t *mask, long long m, double sum) {
  if (m < 2) return 0.0;
  const double mean = sum / double(m);
  double ss = 0.0;
  for (int i = 0; i < n; i++)
    if (in_mask(mask, i)) ss += (double(field[i]) - mean) * (double(field[i]) - mean);
  return std::sqrt(ss / double(m - 1));
}

namespace {

// Up to this many fields are walked together; their running sums are
// independent chains, so they are added side by side.
constexpr int kWalk = 16;

// The in-mask sums (Squares false: of the values; true: of the squared
// differences from mean[f]) of the k <= kWalk fields f[0..k-1], each added in
// node order exactly as masked_sd and masked_sd_from_sum add it.  An
// out-of-mask node adds +0.0, which leaves a sum that starts at +0.0 as it is.
template <bool Squares>
void side_by_side_sums_plain(const float *const *f, int k, int n, const uint8_t *mask, const double *mean,
                             double *out) {
  double acc[kWalk] = {};
  for (int i = 0; i < n; i++) {
    if (!in_mask(mask, i)) continue;
    for (int j = 0; j < k; j++) {
      const double x = double(f[j][i]);
      if constexpr (Squares)
        acc[j] += (x - mean[j]) * (x - mean[j]);
      else
        acc[j] += x;
    }
  }
  for (int j = 0; j < k; j++) out[j] = acc[j];
}

#if defined(__x86_64__) || defined(__i386__)

#define VELMORA_AVX __attribute__((target("avx"), always_inline)) inline

// All ones for an in-mask node, all zeros for another.
VELMORA_AVX __m256d keep_of(const uint8_t *mask, int i) {
  return _mm256_castsi256_pd(_mm256_set1_epi64x(mask != nullptr && mask[i] == 0 ? 0 : -1));
}

// acc += the term of one node of four fields (values), zero when not kept.
template <bool Squares>
VELMORA_AVX __m256d add_node(__m256d acc, __m128 values, __m256d mean, __m256d keep, bool masked) {
  __m256d t = _mm256_cvtps_pd(values);
  if constexpr (Squares) {
    const __m256d d = _mm256_sub_pd(t, mean);
    t = _mm256_mul_pd(d, d);
  }
  if (masked) t = _mm256_and_pd(t, keep);
  return _mm256_add_pd(acc, t);
}

#undef VELMORA_AVX

// The same sums with four fields to a vector (lane j of group g is field
// 4g + j), G groups at once.  Four consecutive values of each of four fields
// are turned so that each vector holds one node of four fields; the lanes
// then add node after node, as the one-field loop does.
template <bool Squares, int G>
__attribute__((target("avx"))) void side_by_side_sums_avx(const float *const *f, int n, const uint8_t *mask,
                                                          const double *mean, double *out) {
  const bool masked = mask != nullptr;
  __m256d acc[G], mu[G];
  for (int g = 0; g < G; g++) {
    acc[g] = _mm256_setzero_pd();
    mu[g] = _mm256_loadu_pd(mean + 4 * g);
  }
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m256d k0 = keep_of(mask, i), k1 = keep_of(mask, i + 1);
    const __m256d k2 = keep_of(mask, i + 2), k3 = keep_of(mask, i + 3);
    for (int g = 0; g < G; g++) {
      __m128 r0 = _mm_loadu_ps(f[4 * g] + i), r1 = _mm_loadu_ps(f[4 * g + 1] + i);
      __m128 r2 = _mm_loadu_ps(f[4 * g + 2] + i), r3 = _mm_loadu_ps(f[4 * g + 3] + i);
      _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
      acc[g] = add_node<Squares>(acc[g], r0, mu[g], k0, masked);
      acc[g] = add_node<Squares>(acc[g], r1, mu[g], k1, masked);
      acc[g] = add_node<Squares>(acc[g], r2, mu[g], k2, masked);
      acc[g] = add_node<Squares>(acc[g], r3, mu[g], k3, masked);
    }
  }
  for (; i < n; i++) {
    const __m256d k = keep_of(mask, i);
    for (int g = 0; g < G; g++)
      acc[g] = add_node<Squares>(acc[g], _mm_set_ps(f[4 * g + 3][i], f[4 * g + 2][i], f[4 * g + 1][i], f[4 * g][i]),
                                 mu[g], k, masked);
  }
  for (int g = 0; g < G; g++) _mm256_storeu_pd(out + 4 * g, acc[g]);
}

// field[i] = float(double(field[i]) / sd) for every node, four at a time.
__attribute__((target("avx"))) void divide_all_avx(float *field, int n, double sd) {
  const __m256d d = _mm256_set1_pd(sd);
  int i = 0;
  for (; i + 4 <= n; i += 4)
    _mm_storeu_ps(field + i, _mm256_cvtpd_ps(_mm256_div_pd(_mm256_cvtps_pd(_mm_loadu_ps(field + i)), d)));
  for (; i < n; i++) field[i] = float(double(field[i]) / sd);
}

bool have_avx() {
  static const bool avx = __builtin_cpu_supports("avx");
  return avx;
}

#else

bool have_avx() { return false; }

#endif

// The sums of k <= kWalk fields into out[0..k-1] (see side_by_side_sums_plain).
template <bool Squares>
void side_by_side_sums(const float *const *f, int k, int n, const uint8_t *mask, const double *mean, double *out) {
#if defined(__x86_64__) || defined(__i386__)
  if (have_avx()) {
    // Lanes past the k fields repeat the last one; their sums are dropped.
    const float *lanes[kWalk];
    double lane_mean[kWalk] = {}, lane_out[kWalk];
    for (int j = 0; j < kWalk; j++) {
      lanes[j] = f[std::min(j, k - 1)];
      if constexpr (Squares) lane_mean[j] = mean[std::min(j, k - 1)];
    }
    using kernel = void (*)(const float *const *, int, const uint8_t *, const double *, double *);
    static const kernel kKernels[4] = {side_by_side_sums_avx<Squares, 1>, side_by_side_sums_avx<Squares, 2>,
                                       side_by_side_sums_avx<Squares, 3>, side_by_side_sums_avx<Squares, 4>};
    kKernels[(k + 3) / 4 - 1](lanes, n, mask, lane_mean, lane_out);
    for (int j = 0; j < k; j++) out[j] = lane_out[j];
    return;
  }
#endif
  side_by_side_sums_plain<Squares>(f, k, n, mask, mean, out);
}

}  // namespace

void velmora_divide_field(float *field, int n, double sd) {
#if defined(__x86_64__) || defined(__i386__)
  if (have_avx()) return divide_all_avx(field, n, sd);
#endif
  for (int i = 0; i < n; i++) field[i] = float(double(field[i]) / sd);
}

bool velmora_rescale_fields(float *const *fields, int nf, int n, const uint8_t *mask, const double *in_mask_sums,
                            bool *ok_per_field, double *sd_per_field) {
  if (fields == nullptr || nf < 0 || n < 0) return false;
  for (int f = 0; f < nf; f++)
    if (fields[f] == nullptr) return false;
  for (int f = 0; f < nf && ok_per_field != nullptr; f++) ok_per_field[f] = false;
  const long long m = mask != nullptr ? THD_count_mask_voxels(n, mask) : n;
  if (m < 2) return nf == 0;
  bool all_ok = true;
  for (int f0 = 0; f0 < nf; f0 += kWalk) {
    const int k = std::min(kWalk, nf - f0);
    float *const *f = fields + f0;
    double sum[kWalk], mean[kWalk], ss[kWalk];
    if (in_mask_sums != nullptr)
      for (int j = 0; j < k; j++) sum[j] = in_mask_sums[f0 + j];
    else
      side_by_side_sums<false>(f, k, n, mask, nullptr, sum);
    for (int j = 0; j < k; j++) mean[j] = sum[j] / double(m);
    side_by_side_sums<true>(f, k, n, mask, mean, ss);
    for (int j = 0; j < k; j++) {
      const double sd = velmora_deviation(ss[j], m);
      if (sd_per_field != nullptr) sd_per_field[f0 + j] = sd;
      const bool ok = velmora_can_rescale(sd);
      if (ok) velmora_divide_field(f[j], n, sd);
      if (ok_per_field != nullptr) ok_per_field[f0 + j] = ok;
      all_ok = all_ok && ok;
    }
  }
  return all_ok;
}

namespace {

// How many nodes ahead a walk over the rows in node order fetches a row.
constexpr int kRowsAhead = 64;

// The in-mask sums of the values of the W lanes of the rows and of their
// squares, node by node in node order.
template <int W>
inline __attribute__((always_inline)) void row_sums(const velmora_rows &r, const uint8_t *mask, double *out,
                                                    double *sq) {
  double acc[W] = {}, acc2[W] = {};
  const int n = r.n_nodes;
  for (int i = 0; i < n; i++) {
    if (i + kRowsAhead < n) __builtin_prefetch(r.data + r.row(i + kRowsAhead) * W);
    if (!in_mask(mask, i)) continue;
    const float *x = r.data + r.row(i) * W;
    for (int f = 0; f < W; f++) {
      const double v = double(x[f]);
      acc[f] += v;
      acc2[f] += v * v;
    }
  }
  for (int f = 0; f < W; f++) out[f] = acc[f];
  if (sq != nullptr)
    for (int f = 0; f < W; f++) sq[f] = acc2[f];
}

#if defined(__x86_64__)
// row_sums for rows of 16 lanes compiled for AVX2 (the same operations
// lane by lane).
__attribute__((target("avx2"))) void row_sums16_avx2(const velmora_rows &r, const uint8_t *mask, double *out,
                                                     double *sq) {
  row_sums<16>(r, mask, out, sq);
}
#endif

bool row_sums_of_stride(const velmora_rows &r, const uint8_t *mask, double *out, double *sq) {
#if defined(__x86_64__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2 && r.stride == 16) {
    row_sums16_avx2(r, mask, out, sq);
    return true;
  }
#endif
  switch (r.stride) {
    case 4: row_sums<4>(r, mask, out, sq); return true;
    case 8: row_sums<8>(r, mask, out, sq); return true;
    case 12: row_sums<12>(r, mask, out, sq); return true;
    case 16: row_sums<16>(r, mask, out, sq); return true;
    default: return false;
  }
}

bool rows_readable(const velmora_rows &r) {
  return r.data != nullptr && r.nf >= 1 && size_t(r.nf) <= r.stride && r.stride <= size_t(kWalk);
}

}  // namespace

bool velmora_row_sums(const velmora_rows &r, const uint8_t *mask, double *sum, double *squares) {
  return rows_readable(r) && row_sums_of_stride(r, mask, sum, squares);
}

