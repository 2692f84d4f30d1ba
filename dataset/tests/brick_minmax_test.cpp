// The vector minimum and maximum give the bits of the one-value-at-a-time
// loop (first value kept, replaced only by a strictly smaller or larger
// one): NaNs first or later, zeros of both signs in either order,
// infinities, equal values, and lengths that leave every tail.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "dataset/dataset.h"

namespace {

uint32_t bits(float v) {
  uint32_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// The loop the answers must match, written out here as the reference.
void reference(const std::vector<float> &p, float *lo, float *hi) {
  float a = p[0], b = p[0];
  for (size_t i = 1; i < p.size(); i++) {
    if (p[i] < a) a = p[i];
    if (p[i] > b) b = p[i];
  }
  *lo = a;
  *hi = b;
}

void expect_same(const std::vector<float> &p) {
  float rlo, rhi, vlo = 7.0f, vhi = 7.0f, slo = 7.0f, shi = 7.0f;
  reference(p, &rlo, &rhi);
  THD_float_minmax(p.data(), static_cast<int64_t>(p.size()), &vlo, &vhi);
  THD_float_minmax_scalar(p.data(), static_cast<int64_t>(p.size()), &slo, &shi);
  EXPECT_EQ(bits(vlo), bits(rlo)) << "min, n=" << p.size();
  EXPECT_EQ(bits(vhi), bits(rhi)) << "max, n=" << p.size();
  EXPECT_EQ(bits(slo), bits(rlo));
  EXPECT_EQ(bits(shi), bits(rhi));
}

TEST(BrickMinmax, FloatMatchesTheLoopBitForBit) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = INFINITY;
  // Each pattern is placed at every position of arrays of lengths 1..40,
  // 63..65 and 200 filled with a varied background.
  const std::vector<std::vector<float>> patterns = {
      {nan}, {nan, -3.0f}, {-0.0f, 0.0f}, {0.0f, -0.0f}, {inf}, {-inf}, {-inf, inf},
      {nan, inf, -inf}, {-0.0f}, {0.0f}, {5.0f, 5.0f}, {-1e30f, 1e30f}};
  std::vector<int> lengths;
  for (int n = 1; n <= 40; n++) lengths.push_back(n);
  for (int n : {63, 64, 65, 200}) lengths.push_back(n);
  for (const bool positive : {false, true})
    for (const auto &pat : patterns)
      for (int n : lengths)
        for (int at = 0; at + static_cast<int>(pat.size()) <= n; at += (n > 40 ? 7 : 1)) {
          std::vector<float> p(static_cast<size_t>(n));
          for (int k = 0; k < n; k++) p[size_t(k)] = positive ? 1.0f + 0.25f * float(k % 9) : float((k * 37) % 11) - 5.0f;
          for (size_t j = 0; j < pat.size(); j++) p[size_t(at) + j] = pat[j];
          expect_same(p);
        }
  // All equal, all zeros of mixed signs, all NaN.
  for (int n : {1, 8, 33, 100}) {
    expect_same(std::vector<float>(size_t(n), 2.5f));
    std::vector<float> z(static_cast<size_t>(n));
    for (int k = 0; k < n; k++) z[size_t(k)] = (k % 3 == 1) ? -0.0f : 0.0f;
    expect_same(z);
    z[0] = -0.0f;
    expect_same(z);
    expect_same(std::vector<float>(size_t(n), nan));
  }
}

TEST(BrickMinmax, IntegersAndBrickStatistics) {
  for (int n : {1, 2, 31, 32, 33, 100, 1000}) {
    std::vector<int16_t> s(static_cast<size_t>(n));
    std::vector<uint8_t> b(static_cast<size_t>(n));
    int16_t smin = 32767, smax = -32768;
    uint8_t bmin = 255, bmax = 0;
    for (int k = 0; k < n; k++) {
      s[size_t(k)] = static_cast<int16_t>(((k * 7919) % 65536) - 32768);
      b[size_t(k)] = static_cast<uint8_t>((k * 131) % 256);
      smin = std::min(smin, s[size_t(k)]), smax = std::max(smax, s[size_t(k)]);
      bmin = std::min(bmin, b[size_t(k)]), bmax = std::max(bmax, b[size_t(k)]);
    }
    float lo, hi;
    THD_short_minmax(s.data(), n, &lo, &hi);
    EXPECT_EQ(lo, float(smin));
    EXPECT_EQ(hi, float(smax));
    THD_byte_minmax(b.data(), n, &lo, &hi);
    EXPECT_EQ(lo, float(bmin));
    EXPECT_EQ(hi, float(bmax));
  }
  // The brick statistics of a float image take the same path.
  MRI_IMAGE *im = mri_new(70, 1, MRI_float);
  float *f = mri_float_ptr(im);
  for (int k = 0; k < 70; k++) f[k] = float(k % 5);
  f[0] = -0.0f;
  f[69] = -2.0f;
  const THD_BRICK_STATS st = THD_brick_minmax(im);
  EXPECT_EQ(st.min, -2.0f);
  EXPECT_EQ(bits(st.max), bits(4.0f));
  f[69] = 0.0f;
  EXPECT_EQ(bits(THD_brick_minmax(im).min), bits(-0.0f));  // the first zero, as the loop keeps it
  mri_free(im);
}

}  // namespace
