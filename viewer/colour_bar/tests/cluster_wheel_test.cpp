// Wheel steps over the cluster values: their sizes, and zero never crossed.
#include "viewer/colour_bar/cluster_wheel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(ClusterWheel, StepSizesFollowTheValueAndStopAtZero) {
  const struct {
    float v;
    int direction;
    float want;
  } cases[] =
      {
          {60, -1, 55}, {60, +1, 65},     {150, -1, 140},   {2000, +1, 2100}, {30, -1, 29},
          {50, +1, 51}, {1000, +1, 1010}, {0.5f, -1, 0},    {0, -1, 0},       {0, +1, 1},
          {-3, +1, -2}, {-0.5f, +1, 0},   {-200, -1, -201},  // negative values step by one
      };
  for (const auto &k : cases) EXPECT_EQ(PLIV_ClustWheelValue(k.v, k.direction), k.want) << k.v << " " << k.direction;
  EXPECT_TRUE(std::isnan(PLIV_ClustWheelValue(NAN, 1)));
}

}  // namespace
