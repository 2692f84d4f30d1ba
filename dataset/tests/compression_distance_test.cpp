// Normalised compression distances.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "dataset/compression_distance.h"
#include "image/zz_compress.h"

namespace {

// The same seed gives the same bytes on every run. The byte comes from bits 16 to 23, as the low
// bits of such a generator repeat quickly.
std::vector<uint8_t> noise(size_t n, uint32_t seed) {
  std::vector<uint8_t> v(n);
  for (uint8_t &b : v) {
    seed = seed * 1103515245u + 12345u;
    b = uint8_t(seed >> 16);
  }
  return v;
}

}  // namespace

TEST(CompressionDistance, MatrixPairsAndLevels) {
  std::vector<uint8_t> a = noise(1000, 1), b = a, c = noise(1000, 2);
  const int len[3] = {1000, 1000, 1000};
  uint8_t *arr[3] = {a.data(), b.data(), c.data()};
  MRI_IMAGE *m = zz_ncd_matrix(3, len, arr);
  ASSERT_NE(m, nullptr);
  const float *d = MRI_FLOAT_PTR(m);
  // The diagonal is 1 although identical arrays score below 0.1 off it, so it is not a measured
  // distance.
  for (int i = 0; i < 3; i++) EXPECT_EQ(d[i + 3 * i], 1.0f);
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) EXPECT_EQ(d[i + 3 * j], d[j + 3 * i]);
  EXPECT_LT(d[1], 0.1f);   // identical arrays
  EXPECT_GT(d[2], 0.9f);   // independent noise
  mri_free(m);
  const int one[1] = {1000};
  // A single array, an empty array or a null pointer is refused.
  EXPECT_EQ(zz_ncd_matrix(1, one, arr), nullptr);
  const int zero[2] = {1000, 0};
  EXPECT_EQ(zz_ncd_matrix(2, zero, arr), nullptr);
  EXPECT_EQ(zz_ncd_pair(1000, a.data(), 1000, nullptr), -1.0f);

  // The level in force after a call shows in the size of a later stream.
  std::vector<uint8_t> text;
  uint32_t t = 3;
  for (int i = 0; i < 20000; i++) {
    t = t * 1103515245u + 12345u;
    text.push_back(uint8_t('a' + (t >> 16) % 7));
  }
  // Compressed size serves as a fingerprint of the level in force.
  auto size_at = [&](int level) {
    zz_compress_level(level);
    return zz_compress_whole(int(text.size()), text.data(), nullptr);
  };
  const int s1 = size_at(1), s6 = size_at(6), s9 = size_at(9);
  // If these two sizes agreed, the checks below could not tell level 1 from level 6.
  ASSERT_NE(s1, s6);
  setenv("ZLIB_NCD_FACTOR", "1", 1);
  // Starting from 9 shows that the level 1 found afterwards was set by the distance call.
  zz_compress_level(9);
  zz_ncd_pair(1000, a.data(), 1000, c.data());
  EXPECT_EQ(zz_compress_whole(int(text.size()), text.data(), nullptr), s1);
  // Out-of-range and non-numeric settings end at level 6, whatever level was in force before.
  for (const char *bad : {"0", "10", "word"}) {
    setenv("ZLIB_NCD_FACTOR", bad, 1);
    zz_compress_level(1);
    zz_ncd_pair(1000, a.data(), 1000, c.data());
    EXPECT_EQ(zz_compress_whole(int(text.size()), text.data(), nullptr), s6) << bad;
  }
  (void)s9;
  unsetenv("ZLIB_NCD_FACTOR");
}

TEST(CompressionDistance, FloatVectors) {
  std::vector<float> x(500), y(500), z(500, 3.0f);
  uint32_t s = 5;
  for (int i = 0; i < 500; i++) {
    s = s * 1664525u + 1013904223u;
    // The shift leaves 24 bits, which a float holds exactly, so values lie in [0, 1).
    x[size_t(i)] = float(s >> 8) / 16777216.0f;
    s = s * 1664525u + 1013904223u;
    y[size_t(i)] = float(s >> 8) / 16777216.0f;
  }
  const float self = THD_ncdfloat_auto(500, x.data(), x.data());
  const float other = THD_ncdfloat_auto(500, x.data(), y.data());
  EXPECT_LT(self, other);
  EXPECT_LT(self, 0.3f);
  // Constant vectors give 1 even against themselves.
  EXPECT_EQ(THD_ncdfloat_auto(500, z.data(), z.data()), 1.0f);
}
