// Fixed and seeded random 4 x 4 transforms.
#include "surface/geometry/transform_fillers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "surface/mesh/rotations.h"

namespace {

TEST(TransformFillers, ScaleAndReflection) {
  double x[4][4];
  const double sc[3] = {2, 3, 4};
  ASSERT_TRUE(PLIV_FillScaleXform(x, sc));
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(x[r][c], r != c ? 0.0 : (r < 3 ? sc[r] : 1.0));
  ASSERT_TRUE(PLIV_FillXYnegXform(x));
  const double d[4] = {-1, -1, 1, 1};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(x[r][c], r == c ? d[r] : 0.0);
}

TEST(TransformFillers, RandomKinds) {
  double x[4][4], y[4][4];
  ASSERT_EQ(PLIV_FillRandXform(x, 42, 1), 1);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(x[r][c], r == c ? 1.0 : 0.0);
  // Type 2: the linear part is a rotation (orthonormal, determinant 1).
  ASSERT_EQ(PLIV_FillRandXform(x, 42, 2), 1);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double dot = 0;
      for (int k = 0; k < 3; ++k) dot += x[i][k] * x[j][k];
      EXPECT_NEAR(dot, i == j ? 1.0 : 0.0, 1e-5);
    }
  ASSERT_EQ(PLIV_FillRandXform(y, 42, 2), 1);
  EXPECT_EQ(memcmp(x, y, sizeof x), 0);
  // The angle is the fourth draw, stored as float, times 3.1415 in double
  // precision, stored as float: find a seed where that differs from the
  // product in float, and check the rotation is built from it.
  bool found = false;
  for (int seed = 1; seed < 100000 && !found; ++seed) {
    srand(static_cast<unsigned>(seed));
    float axis[3];
    for (float &a : axis) a = static_cast<float>(rand() / 2147483647.0);
    const float u = static_cast<float>(rand() / 2147483647.0);
    const float angle = static_cast<float>(u * 3.1415);
    if (angle == u * 3.1415f) continue;
    float q[4], m[4][4];
    PLIV_axis_to_quat(axis, angle, q);
    PLIV_normalize_quat(q);
    PLIV_build_rotmatrix(m, q);
    ASSERT_EQ(PLIV_FillRandXform(x, seed, 2), 1);
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) EXPECT_EQ(x[r][c], double(m[r][c])) << seed << " " << r << c;
    found = true;
  }
  EXPECT_TRUE(found);
  ASSERT_EQ(PLIV_FillRandXform(x, 7, 3), 1);
  EXPECT_EQ(x[3][0], 0.0);
  EXPECT_EQ(x[3][1], 0.0);
  EXPECT_EQ(x[3][2], 0.0);
  EXPECT_EQ(x[3][3], 1.0);
  for (int type : {0, 4}) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_FillRandXform(x, 7, type), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Bad random matrix type"), std::string::npos);
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) EXPECT_EQ(x[r][c], 0.0);
  }
}

}  // namespace
