// Rotation matrices about a line, planes through three points, corner
// trigonometry (degenerate corners included) and the affine map about a
// centre.
#include "surface/geometry/geometric_primitives.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// Treats p as a column vector: the upper left 3 by 3 block rotates and the last column shifts. The
// bottom row is not used.
void apply(const double M[4][4], const double p[3], double out[3]) {
  for (int r = 0; r < 3; ++r) out[r] = M[r][0] * p[0] + M[r][1] * p[1] + M[r][2] * p[2] + M[r][3];
}

TEST(BuildRotationMatrix, RotatesAboutTheLineThroughTheCentre) {
  const double axis[3] = {0, 0, 1}, centre[3] = {1, 0, 0};
  double M[4][4];
  // A null centre means a line through the origin. The quarter turn takes (1,0,0) to (0,1,0),
  // which fixes the sign of the angle as counterclockwise seen from the axis tip.
  ASSERT_EQ(PLIV_BuildRotationMatrix(nullptr, axis, M_PI / 2, M), 1);
  double q[3];
  const double x[3] = {1, 0, 0};
  apply(M, x, q);
  EXPECT_NEAR(q[0], 0, 1e-12);
  EXPECT_NEAR(q[1], 1, 1e-12);
  EXPECT_NEAR(q[2], 0, 1e-12);
  EXPECT_EQ(M[3][3], 1.0);
  ASSERT_EQ(PLIV_BuildRotationMatrix(centre, axis, M_PI / 2, M), 1);
  apply(M, x, q);
  EXPECT_NEAR(q[0], 1, 1e-12);  // the centre stays
  EXPECT_NEAR(q[1], 0, 1e-12);
  // Relative to the centre the point is (1,0,0), turns to (0,1,0), and ends at (1,1,0) once the
  // centre is added back.
  const double x2[3] = {2, 0, 0};
  apply(M, x2, q);
  EXPECT_NEAR(q[0], 1, 1e-12);
  EXPECT_NEAR(q[1], 1, 1e-12);
  // Angle 0: the identity with no shift whatever the centre.
  ASSERT_EQ(PLIV_BuildRotationMatrix(centre, axis, 0.0, M), 1);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(M[r][c], r == c ? 1.0 : 0.0, 1e-15);
  EXPECT_EQ(PLIV_BuildRotationMatrix(centre, nullptr, 1.0, M), 0);
  EXPECT_EQ(PLIV_BuildRotationMatrix(centre, axis, 1.0, nullptr), 0);
}

// The normal is the cross product of two edges and is not scaled to unit length; callers that need
// distances have to divide by its length.
TEST(PlaneEquation, TwiceTheAreaAlongTheNormal) {
  struct Case {
    float p[9];
    float want[4];
  };
  // Legs of 2 give an area of 2 and so a normal of 4. In the last row the plane z = 3 gives the
  // offset -3, and collinear points give four zeros instead of an error.
  const Case cases[] = {{{0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 0, 1, 0}},
                        {{0, 0, 0, 2, 0, 0, 0, 2, 0}, {0, 0, 4, 0}},
                        {{0, 0, 0, 1, 1, 1, 2, 2, 2}, {0, 0, 0, 0}},  // collinear
                        {{0, 0, 3, 1, 0, 3, 0, 1, 3}, {0, 0, 1, -3}}};
  for (const auto &c : cases) {
    float eq[4];
    ASSERT_EQ(PLIV_Plane_Equation(c.p, c.p + 3, c.p + 6, eq), eq);
    for (int q = 0; q < 4; ++q) EXPECT_FLOAT_EQ(eq[q], c.want[q]);
  }
  // With no output array the function allocates one, and the caller must free it.
  float *made = PLIV_Plane_Equation(cases[0].p, cases[0].p + 3, cases[0].p + 6, nullptr);
  ASSERT_NE(made, nullptr);
  EXPECT_FLOAT_EQ(made[2], 1.0f);
  std::free(made);
}

TEST(TriTrig, RightTriangleAndDegenerateCorners) {
  const float a[3] = {0, 0, 0}, b[3] = {1, 0, 0}, c[3] = {0, 1, 0};
  double s[3], co[3], an[3];
  ASSERT_EQ(PLIV_TriTrig(a, b, c, s, co, an), 1);
  EXPECT_NEAR(s[0], 1, 1e-6);
  EXPECT_NEAR(co[0], 0, 1e-6);
  EXPECT_NEAR(an[0], M_PI / 2, 1e-6);
  for (int q = 1; q < 3; ++q) {
    EXPECT_NEAR(s[q], std::sqrt(0.5), 1e-6);
    EXPECT_NEAR(co[q], std::sqrt(0.5), 1e-6);
    EXPECT_NEAR(an[q], M_PI / 4, 1e-6);
  }
  // P1 == P2: the two coincident corners are undefined, the third is 0.
  ASSERT_EQ(PLIV_TriTrig(a, a, c, s, co, an), 1);
  for (int q = 0; q < 2; ++q) {
    // The marker -2 cannot be mistaken for a result, since sines and cosines stay within -1 to 1
    // and a corner angle is never negative.
    EXPECT_EQ(s[q], -2.0);
    EXPECT_EQ(co[q], -2.0);
    EXPECT_EQ(an[q], -2.0);
  }
  EXPECT_NEAR(s[2], 0, 1e-6);
  EXPECT_NEAR(co[2], 1, 1e-6);
  // The looser tolerance suits an angle near 0, where a cosine too small by only 5e-7 already
  // means an angle of 1e-3.
  EXPECT_NEAR(an[2], 0, 1e-3);
  EXPECT_EQ(PLIV_TriTrig(a, nullptr, c, s, co, an), 0);
  EXPECT_EQ(PLIV_TriTrig(a, b, c, s, co, nullptr), 1);  // angles are optional
}

TEST(ApplyAffine, IdentityAndRotationAboutACentre) {
  float I[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  float R[3][4] = {{0, -1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}};  // 90 degrees about z
  const float centre[3] = {2, 3, 4};
  float nodes[6] = {1, 2, 3, 2, 3, 4};
  testing::internal::CaptureStderr();
  // Nodes are changed in place, so the rotation below works on what these identity maps leave,
  // with and without a centre.
  ASSERT_EQ(PLIV_ApplyAffine(nodes, 2, I, nullptr), 1);
  ASSERT_EQ(PLIV_ApplyAffine(nodes, 2, I, centre), 1);
  EXPECT_FLOAT_EQ(nodes[0], 1);
  EXPECT_FLOAT_EQ(nodes[5], 4);
  ASSERT_EQ(PLIV_ApplyAffine(nodes, 2, R, centre), 1);
  EXPECT_FLOAT_EQ(nodes[3], 2);  // the centre does not move
  EXPECT_FLOAT_EQ(nodes[4], 3);
  EXPECT_FLOAT_EQ(nodes[0], 3);  // (1,2,3) - c = (-1,-1,-1) -> (1,-1,-1) + c
  EXPECT_FLOAT_EQ(nodes[1], 2);
  EXPECT_EQ(PLIV_ApplyAffine(nullptr, 2, R, nullptr), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Use PLIV_Apply_Coord_xform instead"), std::string::npos);
  EXPECT_NE(err.find("Bad Entries."), std::string::npos);
}

}  // namespace
