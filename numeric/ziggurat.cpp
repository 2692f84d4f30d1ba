#include "numeric/ziggurat.h"

#include <cmath>
#include <cstring>
#include <ctime>

#include "numeric/vector_transpose.h"

uint64_t zigg_jsr64 = 0;
uint32_t zigg_kn[128] = {0};
float zigg_fn[128] = {0};
float zigg_wn[128] = {0};

namespace {

inline uint64_t xorshift64(uint64_t s) {
  s ^= s << 13;
  s ^= s >> 7;
  s ^= s << 17;
  return s;
}

inline __attribute__((always_inline)) uint32_t shr3_step(uint32_t* j) {
  uint32_t o = *j;
  uint32_t v = o;
  v ^= v << 13;
  v ^= v >> 17;
  v ^= v << 5;
  *j = v;
  return o + v;
}

inline __attribute__((always_inline)) float uniform_step(uint32_t* j) {
  float f = static_cast<float>(shr3_step(j));
  double d = static_cast<double>(f) * (1.0 / 65536.0) * (1.0 / 65536.0) + 0.5;
  // d is exact and lies in [0.5, 1.5], so its remainder modulo 1 is d or
  // d - 1 (both exact): fmod's value without the library call.
  return static_cast<float>(d >= 1.0 ? d - 1.0 : d);
}

// The rare paths of a normal draw (a wedge or the tail), kept out of line
// so that the common path stays small where it is inlined.
__attribute__((noinline)) float normal_slow(uint32_t* j, int32_t hz, const uint32_t kn[128], const float fn[128],
                                            const float wn[128]) {
  int iz = hz & 127;
  for (;;) {
    if (iz == 0) {
      float x, y;
      for (;;) {
        x = static_cast<float>(std::log(static_cast<double>(uniform_step(j))) * -0.2904764);
        y = static_cast<float>(std::log(static_cast<double>(uniform_step(j))));
        if ((-y) - y >= x * x) break;
      }
      return hz <= 0 ? -3.44262f - x : x + 3.44262f;
    }
    float x = static_cast<float>(hz) * wn[iz];
    float u = uniform_step(j);
    float t = (fn[iz - 1] - fn[iz]) * u + fn[iz];
    if (std::exp(static_cast<double>(x * -0.5f) * x) > t) return x;
    hz = static_cast<int32_t>(shr3_step(j));
    iz = hz & 127;
    if (std::fabs(static_cast<double>(hz)) < static_cast<double>(kn[iz])) return static_cast<float>(hz) * wn[iz];
  }
}

// One normal deviate from the three-shift-register state j: the common
// path inline, the rest in normal_slow.
inline __attribute__((always_inline)) float normal_step(uint32_t* j, const uint32_t kn[128], const float fn[128],
                                                        const float wn[128]) {
  int32_t hz = static_cast<int32_t>(shr3_step(j));
  int iz = hz & 127;
  if (std::fabs(static_cast<double>(hz)) < static_cast<double>(kn[iz])) return static_cast<float>(hz) * wn[iz];
  return normal_slow(j, hz, kn, fn, wn);
}

void ensure_normal_tables() {
  // The tables depend on nothing but constants: build them on first use so
  // that a draw before zgaussian2_init is a normal deviate, not a zero.
  if (zigg_kn[0] == 0) r4_nor_setup(zigg_kn, zigg_fn, zigg_wn);
}

}  // namespace

void zgaussian2_init(uint32_t seed) {
  uint64_t s = seed != 0 ? static_cast<uint64_t>(seed) : static_cast<uint64_t>(time(nullptr));
  zigg_jsr64 = s * 6364136223846793005ULL + 1442695040888963407ULL;
  r4_nor_setup(zigg_kn, zigg_fn, zigg_wn);
}

float zgaussian2_sss(uint64_t* state) {
  ensure_normal_tables();
  uint64_t s = xorshift64(*state);
  *state = s;
  uint32_t j = static_cast<uint32_t>(s >> 32);
  return r4_nor(&j, zigg_kn, zigg_fn, zigg_wn);
}

namespace {

// G streams stepped in turn at each position: G independent xorshift chains
// in flight instead of one.
template <int G>
void fill_group(uint64_t* states, float* const* outs, size_t n) {
  const uint32_t* kn = zigg_kn;
  const float *fn = zigg_fn, *wn = zigg_wn;
  uint64_t s[G];
  float* o[G];
  for (int g = 0; g < G; g++) s[g] = states[g], o[g] = outs[g];
  for (size_t i = 0; i < n; i++) {
    for (int g = 0; g < G; g++) {
      s[g] = xorshift64(s[g]);
      uint32_t j = static_cast<uint32_t>(s[g] >> 32);
      o[g][i] = normal_step(&j, kn, fn, wn);
    }
  }
  for (int g = 0; g < G; g++) states[g] = s[g];
}

}  // namespace

void zgaussian2_fill(uint64_t* state, float* out, size_t n) {
  ensure_normal_tables();
  fill_group<1>(state, &out, n);
}

namespace {

void fill_scalar(uint64_t* states, float* const* outs, int k, size_t n) {
  int j = 0;
  for (; j + 4 <= k; j += 4) fill_group<4>(states + j, outs + j, n);
  switch (k - j) {
    case 3: fill_group<3>(states + j, outs + j, n); break;
    case 2: fill_group<2>(states + j, outs + j, n); break;
    case 1: fill_group<1>(states + j, outs + j, n); break;
    default: break;
  }
}

#if defined(__x86_64__)
// Up to eight streams in the lanes of AVX2 vectors: the xorshift steps and
// the common path of the ziggurat lane by lane, eight positions at a time
// into a tile that is transposed and written out stream by stream.  Lanes
// that miss the common path are noted and finished after the tile through
// normal_slow, each from its own deviate's register (the draw depends on
// nothing else, so the stream's values are unchanged); keeping the rare
// path out of the vector loop spares it a mispredicted branch per row.
// Lanes past `used` run on a zero state (always the common path, value 0)
// and are never stored.
__attribute__((target("avx2"))) void fill_lanes_avx2(uint64_t* states, float* const* outs, int used, size_t n) {
  const uint32_t* kn = zigg_kn;
  const float *fn = zigg_fn, *wn = zigg_wn;
  // kn[i] in the low and the bits of wn[i] in the high half of one word, so
  // that one 64-bit gather fetches both.
  alignas(32) uint64_t pair[128];
  for (int i = 0; i < 128; i++) {
    uint32_t wb;
    std::memcpy(&wb, &wn[i], 4);
    pair[i] = uint64_t(kn[i]) | (uint64_t(wb) << 32);
  }
  const long long* pairs = reinterpret_cast<const long long*>(pair);
  uint64_t st[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  for (int l = 0; l < used; l++) st[l] = states[l];
  // Streams 0,1,4,5 in a and 2,3,6,7 in b, so that one shuffle of their
  // upper halves puts stream l in 32-bit lane l.
  __m256i a = _mm256_setr_epi64x(int64_t(st[0]), int64_t(st[1]), int64_t(st[4]), int64_t(st[5]));
  __m256i b = _mm256_setr_epi64x(int64_t(st[2]), int64_t(st[3]), int64_t(st[6]), int64_t(st[7]));
  const __m256i low7 = _mm256_set1_epi32(127);
  const __m256i sign = _mm256_set1_epi32(int32_t(0x80000000u));
  const unsigned live = (1u << used) - 1u;
  alignas(32) float tile[8][8];
  alignas(32) int32_t hz_t[8][8];
  alignas(32) uint32_t j_t[8][8];
  for (size_t i0 = 0; i0 < n; i0 += 8) {
    const size_t m = n - i0 < 8 ? n - i0 : 8;
    uint64_t pending = 0;  // bit 8 r + l: row r of lane l needs the rare path
    for (size_t r = 0; r < m; r++) {
      a = _mm256_xor_si256(a, _mm256_slli_epi64(a, 13));
      b = _mm256_xor_si256(b, _mm256_slli_epi64(b, 13));
      a = _mm256_xor_si256(a, _mm256_srli_epi64(a, 7));
      b = _mm256_xor_si256(b, _mm256_srli_epi64(b, 7));
      a = _mm256_xor_si256(a, _mm256_slli_epi64(a, 17));
      b = _mm256_xor_si256(b, _mm256_slli_epi64(b, 17));
      const __m256i o =
          _mm256_castps_si256(_mm256_shuffle_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b), 0xDD));
      __m256i v = _mm256_xor_si256(o, _mm256_slli_epi32(o, 13));
      v = _mm256_xor_si256(v, _mm256_srli_epi32(v, 17));
      v = _mm256_xor_si256(v, _mm256_slli_epi32(v, 5));
      const __m256i hz = _mm256_add_epi32(o, v);
      // Gather lanes 0,1,4,5 then 2,3,6,7, so that the shuffles below give
      // kn and wn back in lane order.
      const __m256i iz = _mm256_permute4x64_epi64(_mm256_and_si256(hz, low7), 0xD8);
      const __m256 g0 = _mm256_castsi256_ps(_mm256_i32gather_epi64(pairs, _mm256_castsi256_si128(iz), 8));
      const __m256 g1 = _mm256_castsi256_ps(_mm256_i32gather_epi64(pairs, _mm256_extracti128_si256(iz, 1), 8));
      const __m256i k = _mm256_castps_si256(_mm256_shuffle_ps(g0, g1, 0x88));
      const __m256 w = _mm256_shuffle_ps(g0, g1, 0xDD);
      // |hz| < kn[iz] as unsigned words (|INT32_MIN| is 2^31 there, as in
      // the double comparison of the common path).
      const __m256i mag = _mm256_abs_epi32(hz);
      const __m256i fast = _mm256_cmpgt_epi32(_mm256_xor_si256(k, sign), _mm256_xor_si256(mag, sign));
      _mm256_store_ps(tile[r], _mm256_mul_ps(_mm256_cvtepi32_ps(hz), w));
      _mm256_store_si256(reinterpret_cast<__m256i*>(hz_t[r]), hz);
      _mm256_store_si256(reinterpret_cast<__m256i*>(j_t[r]), v);
      pending |= uint64_t(~unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(fast))) & live) << (8 * r);
    }
    if (m == 8) {
      __m256 rows[8];
      for (int r = 0; r < 8; r++) rows[r] = _mm256_load_ps(tile[r]);
      ORNU_transpose8x8(rows);
      for (int l = 0; l < used; l++) _mm256_storeu_ps(outs[l] + i0, rows[l]);
    } else {
      for (int l = 0; l < used; l++)
        for (size_t r = 0; r < m; r++) outs[l][i0 + r] = tile[r][l];
    }
    for (; pending != 0; pending &= pending - 1) {
      const int bit = __builtin_ctzll(pending);
      const int r = bit >> 3, l = bit & 7;
      uint32_t j = j_t[r][l];
      outs[l][i0 + size_t(r)] = normal_slow(&j, hz_t[r][l], kn, fn, wn);
    }
  }
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(st), _mm256_permute2x128_si256(a, b, 0x20));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(st + 4), _mm256_permute2x128_si256(a, b, 0x31));
  for (int l = 0; l < used; l++) states[l] = st[l];
}
#endif

}  // namespace

void zgaussian2_fill_many(uint64_t* states, float* const* outs, int k, size_t n) {
  if (k < 1 || n == 0) return;
  ensure_normal_tables();
#if defined(__x86_64__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) {
    // Below four streams the lanes left idle cost more than the
    // interleaved scalar form (measured in bench/ziggurat).
    int j = 0;
    for (; j + 8 <= k; j += 8) fill_lanes_avx2(states + j, outs + j, 8, n);
    if (k - j >= 4)
      fill_lanes_avx2(states + j, outs + j, k - j, n);
    else if (j < k)
      fill_scalar(states + j, outs + j, k - j, n);
    return;
  }
#endif
  fill_scalar(states, outs, k, n);
}

void zgaussian2_fill_many_portable(uint64_t* states, float* const* outs, int k, size_t n) {
  if (k < 1 || n == 0) return;
  ensure_normal_tables();
  fill_scalar(states, outs, k, n);
}

float zgaussian2(void) { return zgaussian2_sss(&zigg_jsr64); }

uint64_t zgaussian2_thread_seed(uint32_t index) {
  uint32_t l = index * 1664525u + 1013904223u;
  return (static_cast<uint64_t>(l) * 6364136223846793005ULL) ^ zigg_jsr64;
}

uint32_t cong_seeded(uint32_t* c) {
  *c = 69069u * *c + 1234567u;
  return *c;
}

uint32_t shr3_seeded(uint32_t* j) { return shr3_step(j); }

uint32_t mwc_seeded(uint32_t* w, uint32_t* z) {
  *z = 36969u * (*z & 65535u) + (*z >> 16);
  *w = 18000u * (*w & 65535u) + (*w >> 16);
  return (*z << 16) + *w;
}

uint32_t kiss_seeded(uint32_t* c, uint32_t* j, uint32_t* w, uint32_t* z) {
  uint32_t m = mwc_seeded(w, z);
  uint32_t k = cong_seeded(c);
  uint32_t t = shr3_seeded(j);
  return (m ^ k) + t;
}

float r4_uni(uint32_t* j) { return uniform_step(j); }

void r4_nor_setup(uint32_t kn[128], float fn[128], float wn[128]) {
  double dn = 3.442619855899, tn = dn;
  const double vn = 9.91256303526217e-3, m1 = 2147483648.0;
  double q = vn / std::exp(-0.5 * dn * dn);
  kn[0] = static_cast<uint32_t>((dn / q) * m1);
  kn[1] = 0;
  wn[0] = static_cast<float>(q / m1);
  wn[127] = static_cast<float>(dn / m1);
  fn[0] = 1.0f;
  fn[127] = static_cast<float>(std::exp(-0.5 * dn * dn));
  for (int i = 126; i >= 1; --i) {
    dn = std::sqrt(-2.0 * std::log(vn / dn + std::exp(-0.5 * dn * dn)));
    kn[i + 1] = static_cast<uint32_t>((dn / tn) * m1);
    tn = dn;
    fn[i] = static_cast<float>(std::exp(-0.5 * dn * dn));
    wn[i] = static_cast<float>(dn / m1);
  }
}

float r4_nor(uint32_t* j, const uint32_t kn[128], const float fn[128], const float wn[128]) {
  return normal_step(j, kn, fn, wn);
}

void r4_exp_setup(uint32_t ke[256], float fe[256], float we[256]) {
  double de = 7.697117470131487, te = de;
  const double ve = 3.949659822581572e-3, m2 = 2147483648.0;
  double q = ve / std::exp(-de);
  ke[0] = static_cast<uint32_t>((de / q) * m2);
  ke[1] = 0;
  we[0] = static_cast<float>(q / m2);
  we[255] = static_cast<float>(de / m2);
  fe[0] = 1.0f;
  fe[255] = static_cast<float>(std::exp(-de));
  for (int i = 254; i >= 1; --i) {
    de = -std::log(ve / de + std::exp(-de));
    ke[i + 1] = static_cast<uint32_t>((de / te) * m2);
    te = de;
    fe[i] = static_cast<float>(std::exp(-de));
    we[i] = static_cast<float>(de / m2);
  }
}

float r4_exp(uint32_t* j, const uint32_t ke[256], const float fe[256], const float we[256]) {
  uint32_t jz = shr3_seeded(j);
  int iz = jz & 255;
  if (jz < ke[iz]) return static_cast<float>(jz) * we[iz];
  for (;;) {
    if (iz == 0) return static_cast<float>(7.69711 - std::log(static_cast<double>(r4_uni(j))));
    float x = static_cast<float>(jz) * we[iz];
    float u = r4_uni(j);
    if (std::exp(-static_cast<double>(x)) > (fe[iz - 1] - fe[iz]) * u + fe[iz]) return x;
    jz = shr3_seeded(j);
    iz = jz & 255;
    if (jz < ke[iz]) return static_cast<float>(jz) * we[iz];
  }
}
