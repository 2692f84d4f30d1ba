// Eight transforms side by side give the same bits as csfft on each vector.
#include "dataset/series/fft_batch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "dataset/series/fft.h"

namespace {

// Lanes of varied scale (and one with zeros of both signs) so that rounding
// and signed zeros would show any change of operation order.
std::vector<float> lanes_for(int n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  std::vector<float> x(size_t(n) * 16);
  for (int t = 0; t < n; t++)
    for (int l = 0; l < 8; l++) {
      const float scale = (l == 7) ? 0.0f : float(1 << (3 * l));
      x[16 * size_t(t) + l] = (l == 7 && t % 2) ? -0.0f : u(rng) * scale;
      x[16 * size_t(t) + 8 + l] = (l == 7) ? -0.0f : u(rng) * scale;
    }
  return x;
}

void expect_same_as_one_at_a_time(int mode, int n, unsigned seed) {
  std::vector<float> x = lanes_for(n, seed);
  std::vector<complex> one(static_cast<size_t>(n));
  std::vector<std::vector<complex>> want(8);
  for (int l = 0; l < 8; l++) {
    for (int t = 0; t < n; t++) one[size_t(t)] = complex{x[16 * size_t(t) + l], x[16 * size_t(t) + 8 + l]};
    ASSERT_EQ(csfft(mode, n, one.data()), 0) << n;
    want[size_t(l)] = one;
  }
  ASSERT_EQ(csfft_batch8(mode, n, x.data()), 0) << n;
  for (int l = 0; l < 8; l++)
    for (int t = 0; t < n; t++) {
      const float r = x[16 * size_t(t) + l], i = x[16 * size_t(t) + 8 + l];
      ASSERT_EQ(std::memcmp(&r, &want[size_t(l)][size_t(t)].r, 4), 0)
          << r << " vs " << want[size_t(l)][size_t(t)].r << " n " << n << " mode " << mode << " lane " << l << " t "
          << t;
      ASSERT_EQ(std::memcmp(&i, &want[size_t(l)][size_t(t)].i, 4), 0)
          << "n " << n << " mode " << mode << " lane " << l << " t " << t;
    }
}

}  // namespace

TEST(FftBatch8, SameBitsAsCsfftForEveryLengthClass) {
  // Fast kernels, the 64 halves, quarter kernels and the radix-4 recursion,
  // 3- and 5-decimation with nested lengths, and general-engine lengths.
  const int lens[] = {2,   4,    8,    16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 6,
                      10,  12,   20,   30, 40, 54, 60,  96,  100, 120,  200,  250,  270,
                      300, 1000, 6750, 3,  5,  7,  9,   14,  25,  97,   162,  1250, 32770};
  for (const int n : lens)
    for (const int mode : {-1, 1}) expect_same_as_one_at_a_time(mode, n, unsigned(n * 7 + (mode > 0)));
}

TEST(FftBatch8, FollowsTheInverseScalingAndForcedGeneralSwitches) {
  csfft_scale_inverse(1);
  expect_same_as_one_at_a_time(1, 100, 5);
  expect_same_as_one_at_a_time(-1, 96, 6);
  csfft_scale_inverse(0);
  // (csfft keeps its choice for the last length once made, so the forced
  // switch is tried on a length not transformed before.)
  csfft_force_general(1);
  expect_same_as_one_at_a_time(1, 150, 7);
  csfft_force_general(0);
}
