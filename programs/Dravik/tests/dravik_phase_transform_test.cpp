// The phase null's inverse transforms run eight draws side by side through
// csfft_batch8 in place of fftnf_OMP (whose work storage is process-wide):
// every lane must give what fftnf_OMP gives on that spectrum, to rounding.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "analysis/mrfft.h"
#include "dataset/series/fft_batch.h"

TEST(DravikPhaseTransform, BatchInverseAgreesWithTheMixedRadixEngine) {
  std::mt19937 gen(7);
  std::normal_distribution<float> nd(0.0f, 1.0f);
  for (int T : {4, 5, 12, 30, 37, 64, 100, 150, 243}) {
    std::vector<float> lanes(size_t(16) * T);
    std::vector<std::vector<float>> re(8, std::vector<float>(T)), im(8, std::vector<float>(T));
    for (int l = 0; l < 8; l++)
      for (int t = 0; t < T; t++) {
        re[l][t] = lanes[16 * size_t(t) + l] = nd(gen);
        im[l][t] = lanes[16 * size_t(t) + 8 + l] = nd(gen);
      }
    ASSERT_EQ(csfft_batch8(1, T, lanes.data()), 0) << T;
    for (int l = 0; l < 8; l++) {
      ASSERT_EQ(fftnf_OMP(1, &T, re[l].data(), im[l].data(), 1, 0.0f), 0) << T;
      double peak = 0.0, worst = 0.0;
      for (int t = 0; t < T; t++) {
        peak = std::max(peak, std::hypot(double(re[l][t]), double(im[l][t])));
        worst = std::max(worst, std::fabs(double(lanes[16 * size_t(t) + l]) - re[l][t]));
        worst = std::max(worst, std::fabs(double(lanes[16 * size_t(t) + 8 + l]) - im[l][t]));
      }
      EXPECT_LE(worst, 2e-6 * peak * std::log2(double(T) + 1.0)) << "T " << T << " lane " << l;
    }
  }
}
