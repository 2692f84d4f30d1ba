// Point-in-polygon by projection and the wedge test, by tables of cases.
#include "surface/mesh/polygon_tests.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(PointInPolygon, ProjectedFaces) {
  // Face 0: the unit triangle; face 1: a diamond (dim 4 via a second call).
  const float nodes[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 2, 1, 0, 1, 2, 0};
  const int tri[] = {0, 1, 2};
  const int dims[2] = {0, 1};
  struct Case {
    float p[3];
    int in;
  } cases[] = {{{0.25f, 0.25f, 5}, 1}, {{1, 1, 0}, 0}, {{-0.1f, 0.5f, 0}, 0}};
  for (const Case &c : cases) {
    int n = -1;
    unsigned char *m = PLIV_isinpoly(c.p, nodes, tri, 1, 3, dims, &n, nullptr, nullptr);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m[0], c.in);
    EXPECT_EQ(n, c.in);
    std::free(m);
  }
  // A point level with two corners of the diamond crosses one edge only.
  const int diamond[] = {1, 3, 4, 2};
  const float p[3] = {0.5f, 1, 0};
  int n = 0;
  unsigned char mask[1] = {0};
  EXPECT_EQ(PLIV_isinpoly(p, nodes, diamond, 1, 4, dims, &n, mask, nullptr), mask);
  EXPECT_EQ(mask[0], 1);
  // A skipped face keeps its entry.
  const unsigned char skip[1] = {1};
  mask[0] = 7;
  PLIV_isinpoly(p, nodes, diamond, 1, 4, dims, &n, mask, skip);
  EXPECT_EQ(mask[0], 7);
  EXPECT_EQ(n, 0);
}

TEST(PointInPolygon, BadArgumentsFail) {
  const float nodes[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  const int tri[] = {0, 1, 2}, neg[] = {0, -1, 2};
  const float p[3] = {0.25f, 0.25f, 0};
  const int bad_dims[2] = {0, 3}, dims[2] = {0, 1};
  int n = 5;
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_isinpoly(p, nodes, tri, 1, 3, bad_dims, &n, nullptr, nullptr), nullptr);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(PLIV_isinpoly(p, nodes, tri, 1, 100, dims, &n, nullptr, nullptr), nullptr);
  EXPECT_EQ(PLIV_isinpoly(p, nodes, neg, 1, 3, dims, &n, nullptr, nullptr), nullptr);
  EXPECT_EQ(PLIV_isinpoly(p, nullptr, tri, 1, 3, dims, &n, nullptr, nullptr), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("--     Error PLIV_isinpoly ("), std::string::npos) << err;
  EXPECT_NE(err.find("dims is a 2x1 vector with allowed values of 0 1 or 2 only."), std::string::npos);
  EXPECT_NE(err.find("max FaceSetDim = 99"), std::string::npos);

  // The face dimension is checked before the axes; a caller's mask survives
  // a refusal untouched.
  unsigned char mask[1] = {7};
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_isinpoly(p, nodes, tri, 1, 100, bad_dims, &n, mask, nullptr), nullptr);
  const std::string both = testing::internal::GetCapturedStderr();
  EXPECT_NE(both.find("max FaceSetDim = 99"), std::string::npos) << both;
  EXPECT_EQ(both.find("dims is a 2x1 vector"), std::string::npos) << both;
  EXPECT_EQ(mask[0], 7);
}

TEST(Wedge, ShellAndCone) {
  const float S[3] = {0, 0, 0}, axis[3] = {0, 0, 1}, A[3] = {0, 0, 10};
  struct Case {
    float P[3];
    int in;
    float d2, cosv;
  } cases[] = {{{0, 0, 1.5f}, 1, 2.25f, 1}, {{1.5f, 0, 0}, 0, 2.25f, 2}, {{0, 0, 3}, 0, 9, -2}, {{0, 0, 0}, 0, 0, -2}};
  for (const Case &c : cases) {
    for (const float *ax : {axis, static_cast<const float *>(nullptr)}) {
      float d2 = 0, cosv = 0;
      EXPECT_EQ(PLIV_is_in_wedge(A, S, c.P, ax, &d2, &cosv, 1, 4, 0.5f), c.in);
      EXPECT_FLOAT_EQ(d2, c.d2);
      EXPECT_FLOAT_EQ(cosv, c.cosv);
    }
  }
  // With A = S and no axis the cone has no direction: in the shell, outside
  // the cone.
  float d2 = 0, cosv = 0;
  const float P[3] = {0, 0, 1.5f};
  EXPECT_EQ(PLIV_is_in_wedge(S, S, P, nullptr, &d2, &cosv, 1, 4, 0.5f), 0);
  EXPECT_EQ(cosv, 2.0f);
  EXPECT_FLOAT_EQ(d2, 2.25f);
  EXPECT_EQ(PLIV_is_in_wedge(nullptr, S, A, axis, &d2, &cosv, 1, 4, 0.5f), 0);
  EXPECT_EQ(d2, -1.0f);
  EXPECT_EQ(cosv, -2.0f);
}

}  // namespace
