// Sphere centres from four points and from a spherical surface, edge
// distortion between two surfaces of one mesh, and the approximate
// neighbourhoods built on it.
#include "surface/geometry/sphere_centre_distortion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "surface/geometry/approximate_neighbours.h"
#include "surface/objects/icosahedron.h"

namespace {

// Checks sphere centres, edge distortion and approximate neighbourhoods on inputs whose answers
// follow from plain geometry. Icosahedron spheres of known radius and centre serve as the
// surfaces, and results are compared with those numbers or with straight-line distances worked out
// in the test. Failing calls run with stderr captured, so that both the return value and the
// message are checked. The neighbour search remembers its last result between calls, so the order
// of calls in that test matters.
TEST(SphereCentre, FourPoints) {
  // Each point lies 5 away from (3, -1, 2); p4, for example, is offset from it by (-3, 4, 0).
  const double p1[3] = {8, -1, 2}, p2[3] = {3, 4, 2}, p3[3] = {3, -1, 7}, p4[3] = {0, 3, 2};
  double c[3];
  ASSERT_TRUE(PLIV_CenterOfSphere(p1, p2, p3, p4, c));
  EXPECT_NEAR(c[0], 3, 1e-9);
  EXPECT_NEAR(c[1], -1, 1e-9);
  EXPECT_NEAR(c[2], 2, 1e-9);
  // These four share the plane z = 1 and so fix no single sphere. The call returns false but still
  // writes (1, -2, 3) over the centre left by the first call.
  const double f1[3] = {0, 0, 1}, f2[3] = {1, 0, 1}, f3[3] = {0, 1, 1}, f4[3] = {3, 7, 1};
  EXPECT_FALSE(PLIV_CenterOfSphere(f1, f2, f3, f4, c));
  EXPECT_EQ(c[0], 1);
  EXPECT_EQ(c[1], -2);
  EXPECT_EQ(c[2], 3);
}

TEST(SphereCentre, OfASphereSurfaceAndTooFewNodes) {
  const float cen[3] = {3, -1, 2};
  PLIV_SurfaceObject *SO = PLIV_Bexalite(50.0f, 3, cen, "y", 1);
  ASSERT_NE(SO, nullptr);
  double cm[3], cmm[3], cm2[3], cmm2[3];
  ASSERT_TRUE(PLIV_GetCenterOfSphereSurface(SO, 500, cm, cmm));
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(cm[k], cen[k], 0.05);
    EXPECT_NEAR(cmm[k], cen[k], 0.05);
  }
  // Equality is exact here: however the quadruples are picked, the pick has to repeat from call to
  // call.
  ASSERT_TRUE(PLIV_GetCenterOfSphereSurface(SO, 500, cm2, cmm2));
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(cm[k], cm2[k]);
    EXPECT_EQ(cmm[k], cmm2[k]);
  }
  // Four nodes make no quadruple after the first: refused, not 0/0.
  const int n_node = SO->N_Node;
  SO->N_Node = 4;
  // A marker: the refused call zeroes cm but must leave this output as it was.
  cmm[0] = 77;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_GetCenterOfSphereSurface(SO, 0, cm, cmm));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("No quadruple"), std::string::npos);
  EXPECT_EQ(cm[0], 0.0);
  EXPECT_EQ(cmm[0], 77.0);
  SO->N_Node = n_node;
  PLIV_Free_Surface_Object(SO);
}

TEST(SegmentDistortion, SameScaledAndMismatched) {
  PLIV_SurfaceObject *a = PLIV_Bexalite(10.0f, 2, nullptr, "y", 1);
  PLIV_SurfaceObject *b = PLIV_Bexalite(10.0f, 2, nullptr, "y", 1);
  ASSERT_TRUE(a && b);
  // Doubling scales each edge by 2 and the shift cancels in edge differences, so the ratio of
  // second surface to first is 2, not 0.5.
  for (int i = 0; i < 3 * b->N_Node; ++i) b->NodeList[i] = b->NodeList[i] * 2.0f + 1.0f;
  float *d = PLIV_SegmentDistortion(a, a);
  ASSERT_NE(d, nullptr);
  for (int n = 0; n < a->N_Node; ++n) EXPECT_EQ(d[n], 1.0f);
  free(d);
  d = PLIV_SegmentDistortion(a, b);
  ASSERT_NE(d, nullptr);
  for (int n = 0; n < a->N_Node; ++n) EXPECT_NEAR(d[n], 2.0f, 1e-5);
  free(d);
  PLIV_SurfaceObject *c = PLIV_Bexalite(10.0f, 1, nullptr, "y", 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_SegmentDistortion(a, c), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("input mismatch"), std::string::npos);
  PLIV_Free_Surface_Object(a);
  PLIV_Free_Surface_Object(b);
  PLIV_Free_Surface_Object(c);
}

TEST(ApproxNeighbors, SixtyDegreesOnASphereIsTheRadius) {
  const float R = 10.0f;
  PLIV_SurfaceObject *SO = PLIV_Bexalite(R, 3, nullptr, "y", 1);
  ASSERT_NE(SO, nullptr);
  std::vector<unsigned char> mask(SO->N_Node, 0);
  const int centre = 17;
  const float *c = SO->NodeList + 3 * centre;
  auto within = [&](int n, float L) {
    const float *p = SO->NodeList + 3 * n;
    return std::hypot(p[0] - c[0], p[1] - c[1], p[2] - c[2]) <= L;
  };
  // The limit is an arc length: 10 * pi / 3 is about 10.47, or 60 degrees, whose chord is 2 * R *
  // sin(30 degrees) = R. That lets within() test with straight-line distance.
  const int n1 = PLIV_ApproxNeighbors(SO, nullptr, centre, R * static_cast<float>(M_PI) / 3.0f, mask.data());
  int expected = 0;
  for (int n = 0; n < SO->N_Node; ++n) {
    if (std::fabs(
            std::hypot(SO->NodeList[3 * n] - c[0], SO->NodeList[3 * n + 1] - c[1], SO->NodeList[3 * n + 2] - c[2]) -
            R) < 1e-3f)
      continue;  // on the rim: rounding decides
    EXPECT_EQ(mask[n], within(n, R) ? 1 : 0) << n;
    expected += within(n, R);
  }
  // Rim nodes were skipped in expected but may have been found, so n1 can be the larger.
  EXPECT_GE(n1, expected);
  // A second search clears only the first search's nodes.
  mask[0] = 9;  // the caller's own mark, kept unless a search finds node 0
  const int keep_far = mask[0];
  const int n2 = PLIV_ApproxNeighbors(SO, nullptr, centre, 0.0f, mask.data());
  EXPECT_EQ(n2, 1);
  int marked = 0;
  for (int n = 0; n < SO->N_Node; ++n) marked += mask[n] == 1;
  EXPECT_EQ(marked, 1);
  EXPECT_EQ(mask[centre], 1);
  // Had the first search found node 0, the second would clear it whatever the caller wrote there,
  // so the mark is checked only outside the radius.
  if (!within(0, R)) {
    EXPECT_EQ(mask[0], keep_far);
  }
  EXPECT_EQ(PLIV_ApproxNeighbors(nullptr, nullptr, -1, 0.0f, nullptr), 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_ApproxNeighbors(SO, nullptr, centre, 1.0f, nullptr), -1);
  // With the sphere flag set, the null second argument was accepted; without it the same call
  // needs a flat surface and returns -1.
  SO->isSphere = 0;
  EXPECT_EQ(PLIV_ApproxNeighbors(SO, nullptr, centre, 1.0f, mask.data()), -1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("NULL nmask"), std::string::npos);
  EXPECT_NE(err.find("Have no flat surface"), std::string::npos);
  EXPECT_EQ(PLIV_ApproxNeighbors(nullptr, nullptr, -1, 0.0f, nullptr), 0);
  PLIV_Free_Surface_Object(SO);
}

}  // namespace
