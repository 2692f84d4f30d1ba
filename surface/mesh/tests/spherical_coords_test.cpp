// Spherical and Cartesian coordinates: a table of cases and round trips.
#include "surface/mesh/spherical_coords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

// Converts points to radius, azimuth and elevation and back, about a given centre or, when that is
// null, the origin. The table is checked in both directions, then random points make the whole
// trip. Each successful call returns a new array that the caller must free.
TEST(SphericalCoords, KnownPoints) {
  struct Case {
    float xyz[3];
    const float *centre;
    double rtp[3];
  };
  static const float c111[3] = {1, 1, 1};
  // Elevation is measured from the xy plane, so the z axis has pi/2 and azimuth 0. Point (1,1,2)
  // about (1,1,1) is (0,0,1), hence radius 1.
  const Case cases[] = {{{1, 0, 0}, nullptr, {1, 0, 0}},        {{0, 1, 0}, nullptr, {1, M_PI / 2, 0}},
                        {{0, 0, 2}, nullptr, {2, 0, M_PI / 2}}, {{1, 1, 2}, c111, {1, 0, M_PI / 2}},
                        {{-2, 0, 0}, nullptr, {2, M_PI, 0}},    {{0, 0, -1}, nullptr, {1, 0, -M_PI / 2}}};
  for (const Case &c : cases) {
    double *s = PLIV_Cart2Sph(c.xyz, 1, c.centre);
    ASSERT_NE(s, nullptr);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(s[k], c.rtp[k], 1e-12) << k;
    std::free(s);
    // Starts from the table's triple, not from s, so errors in the two directions cannot cancel
    // out.
    float *x = PLIV_Sph2Cart(c.rtp, 1, c.centre);
    ASSERT_NE(x, nullptr);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(x[k], c.xyz[k], 1e-6) << k;
    std::free(x);
  }
}

TEST(SphericalCoords, RoundTripAndEmptyInput) {
  std::mt19937 gen(2);
  std::uniform_real_distribution<float> U(-50.0f, 50.0f);
  std::vector<float> pts(3 * 500);
  for (float &p : pts) p = U(gen);
  const float centre[3] = {3, -4, 12};
  // The cast gives both list elements the type const float *, which the loop needs to deduce its
  // list.
  for (const float *c : {static_cast<const float *>(nullptr), centre}) {
    double *s = PLIV_Cart2Sph(pts.data(), 500, c);
    float *back = PLIV_Sph2Cart(s, 500, c);
    ASSERT_NE(back, nullptr);
    for (int i = 0; i < 1500; ++i) EXPECT_NEAR(back[i], pts[i], 1e-4) << i;
    std::free(s);
    std::free(back);
  }
  testing::internal::CaptureStderr();
  // A zero count or null input returns null without any message.
  EXPECT_EQ(PLIV_Cart2Sph(pts.data(), 0, nullptr), nullptr);
  EXPECT_EQ(PLIV_Sph2Cart(nullptr, 3, nullptr), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
