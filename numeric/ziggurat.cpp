#include "numeric/ziggurat.h"

#include <cmath>
#include <ctime>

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
  return static_cast<float>(std::fmod(d, 1.0));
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

void zgaussian2_fill(uint64_t* state, float* out, size_t n) {
  ensure_normal_tables();
  const uint32_t* kn = zigg_kn;
  const float *fn = zigg_fn, *wn = zigg_wn;
  uint64_t s = *state;
  for (size_t i = 0; i < n; i++) {
    s = xorshift64(s);
    uint32_t j = static_cast<uint32_t>(s >> 32);
    out[i] = normal_step(&j, kn, fn, wn);
  }
  *state = s;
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
