// Pearson correlation with double sums: numpy on series with a large
// offset (where float sums lose digits), and the NaN cases.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "analysis/pearson_dsum.h"
#include "analysis/tests/numpy_oracle.h"

namespace {

// Both series vary by less than one around offsets of 4096 and -2048. Squares near 16.8 million
// are 2 apart in float, more than the whole variation, so single-precision sums would lose the
// correlation. The script reads float32 before widening, so it starts from single-precision values
// as the function does.
TEST(PearsonDsum, MatchesNumpyOnOffsetSeries) {
  std::vector<float> x(200), y(200);
  for (int i = 0; i < 200; i++) {
    x[i] = 4096.0f + 0.37f * std::sin(0.3f * i) + 0.001f * i;
    y[i] = -2048.0f + 0.21f * std::sin(0.3f * i + 0.4f) + 0.05f * std::cos(1.7f * i);
  }
  const std::vector<double> ref = atest::run_python(R"(
import sys, numpy as np
v = np.loadtxt(sys.argv[1], dtype=np.float32).astype(np.float64)
print(repr(float(np.corrcoef(v[0], v[1])[0, 1])))
)",
                                                    atest::join(x) + atest::join(y));
  // Must stop the test here, because ref[0] is read next.
  ASSERT_EQ(ref.size(), 1u);
  EXPECT_NEAR(THD_pearson_corr_dsum(200, x.data(), y.data()), ref[0], 1e-6);
}

TEST(PearsonDsum, NaNWithoutSpreadOrWithNonFiniteValues) {
  const float inf = std::numeric_limits<float>::infinity();
  // flat has zero variance, so its correlation would be 0/0.
  const float a[4] = {1.0f, 2.0f, 3.0f, 4.0f}, flat[4] = {0.3f, 0.3f, 0.3f, 0.3f};
  const float bad[4] = {1.0f, inf, 3.0f, 4.0f};
  EXPECT_TRUE(std::isnan(THD_pearson_corr_dsum(4, a, flat)));
  EXPECT_TRUE(std::isnan(THD_pearson_corr_dsum(4, bad, a)));
  // One sample has no spread either, even though the data are finite.
  EXPECT_TRUE(std::isnan(THD_pearson_corr_dsum(1, a, a)));
  EXPECT_TRUE(std::isnan(THD_pearson_corr_dsum(0, a, a)));
  EXPECT_TRUE(std::isnan(THD_pearson_corr_dsum(4, nullptr, a)));
  // Identical and mirrored series stay inside [-1, 1].
  const float b[3] = {0.1f, 0.7f, 0.3f}, c[3] = {-0.1f, -0.7f, -0.3f};
  // Rounding can push a perfect correlation just past 1, so these bounds carry no tolerance.
  EXPECT_LE(THD_pearson_corr_dsum(3, b, b), 1.0f);
  EXPECT_GE(THD_pearson_corr_dsum(3, b, c), -1.0f);
  EXPECT_NEAR(THD_pearson_corr_dsum(3, b, c), -1.0f, 1e-7);
}

}  // namespace
