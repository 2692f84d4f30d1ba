// The tie floor that every null count compares against.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "analysis/null_ties.h"

TEST(NullTies, RoundingCountsAndRealDifferencesDoNot) {
  const float inf = std::numeric_limits<float>::infinity();
  for (float g : {0.0f, 0.37f, -2.5f, 3.4641016f, 1e30f}) {
    const float f = THD_null_reach_floor(g);
    // A few units in the last place below g reach it; 1e-4 of |g| + 1 below does not.
    EXPECT_GE(std::nextafter(std::nextafter(g, -inf), -inf), f) << g;
    EXPECT_LT(g - 1e-4f * (std::fabs(g) + 1.0f), f) << g;
    EXPECT_LE(f, g) << g;
  }
  // Only an infinity reaches an infinite statistic, nothing a NaN one.
  EXPECT_EQ(THD_null_reach_floor(inf), inf);
  EXPECT_EQ(THD_null_reach_floor(-inf), -inf);
  EXPECT_TRUE(std::isnan(THD_null_reach_floor(std::nanf(""))));
}
