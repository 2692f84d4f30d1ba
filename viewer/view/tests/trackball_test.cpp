// The virtual trackball, quaternion composition and the rotation matrix
// against scipy's rotations.

#include "viewer/view/trackball.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/oracle.h"

namespace {

struct Drag {
  float p1x, p1y, p2x, p2y;
};

// Both on the sphere, across the sphere/sheet boundary, both on the sheet,
// far apart on the sheet (half chord above 1), diagonal and tiny drags.
const Drag kDrags[] = {
    {0.0f, 0.0f, 0.5f, 0.0f},   {0.1f, 0.2f, -0.3f, 0.4f}, {0.6f, 0.0f, 0.8f, 0.1f},
    {0.8f, 0.3f, 0.9f, -0.4f},  {-2.0f, 0.0f, 2.0f, 0.0f}, {0.3f, -0.6f, -0.2f, 0.55f},
    {0.01f, 0.0f, 0.0f, 0.012f}, {-0.9f, -0.9f, 0.7f, 0.2f}};

std::string join(const std::vector<float> &v) {
  std::string s;
  char buf[40];
  for (float x : v) {
    std::snprintf(buf, sizeof buf, "%.9g ", x);
    s += buf;
  }
  return s;
}

// True when q and r are the same rotation (q = +-r) within tol.
bool same_rotation(const float *q, const double *r, double tol) {
  double dp = 0, dm = 0;
  for (int i = 0; i < 4; ++i) {
    dp = std::fmax(dp, std::fabs(q[i] - r[i]));
    dm = std::fmax(dm, std::fabs(q[i] + r[i]));
  }
  return std::fmin(dp, dm) < tol;
}

// For each drag: the trackball geometry of the pointer points, then scipy's
// rotation about P2 x P1 by 2 asin(min(1, |P1 - P2| / 2)), as a quaternion.
const char *kDragOracle = R"(
import sys, numpy as np
from scipy.spatial.transform import Rotation as R
v = [float(x) for x in sys.argv[1].split()]
def lift(x, y):
    d = np.hypot(x, y)
    return np.array([x, y, np.sqrt(1 - d * d) if d < 1 / np.sqrt(2) else 0.5 / d])
for i in range(0, len(v), 4):
    p1, p2 = lift(v[i], v[i + 1]), lift(v[i + 2], v[i + 3])
    a = np.cross(p2, p1); a /= np.linalg.norm(a)
    phi = 2 * np.arcsin(min(1.0, np.linalg.norm(p1 - p2) / 2))
    print(*R.from_rotvec(a * phi).as_quat())
)";

TEST(Trackball, DragsAgreeWithScipyRotations) {
  std::vector<float> in;
  for (const Drag &d : kDrags) in.insert(in.end(), {d.p1x, d.p1y, d.p2x, d.p2y});
  auto r = ornu_test::run_python(kDragOracle, {join(in)});
  ASSERT_TRUE(r.ok());
  const auto want = ornu_test::parse_numbers(r.out);
  ASSERT_EQ(want.size(), 4 * std::size(kDrags));
  for (size_t k = 0; k < std::size(kDrags); ++k) {
    const Drag &d = kDrags[k];
    float q[4];
    PLIV_trackball(q, d.p1x, d.p1y, d.p2x, d.p2y);
    EXPECT_TRUE(same_rotation(q, &want[4 * k], 2e-6)) << "drag " << k << ": " << q[0] << " " << q[1] << " "
                                                      << q[2] << " " << q[3];
  }
}

TEST(Trackball, ExactCasesAndHalfTurns) {
  float q[4];
  PLIV_trackball(q, 0.3f, -0.2f, 0.3f, -0.2f);
  EXPECT_EQ(q[0], 0.0f);
  EXPECT_EQ(q[1], 0.0f);
  EXPECT_EQ(q[2], 0.0f);
  EXPECT_EQ(q[3], 1.0f);

  // (0, 0) to (0.5, 0): 30 degrees about -y.
  PLIV_trackball(q, 0.0f, 0.0f, 0.5f, 0.0f);
  EXPECT_NEAR(q[0], 0.0f, 1e-7);
  EXPECT_NEAR(q[1], -0.25881904f, 1e-7);
  EXPECT_NEAR(q[2], 0.0f, 1e-7);
  EXPECT_NEAR(q[3], 0.96592581f, 1e-7);

  // Far apart on the sheet: the half chord exceeds 1, a half turn about -y
  // for the plain drag and for any requested angle.
  PLIV_trackball(q, -2.0f, 0.0f, 2.0f, 0.0f);
  EXPECT_NEAR(q[1], -1.0f, 1e-7);
  EXPECT_NEAR(q[3], 0.0f, 1e-7);
  PLIV_trackball_angle(q, -2.0f, 0.0f, 2.0f, 0.0f, 0.3f);
  EXPECT_NEAR(q[1], -1.0f, 1e-7);
  EXPECT_NEAR(q[3], 0.0f, 1e-7);

  // Within reach the requested angle replaces the drag's own.
  PLIV_trackball_angle(q, 0.0f, 0.0f, 0.5f, 0.0f, 0.3f);
  EXPECT_NEAR(q[1], -std::sin(0.15), 1e-7);
  EXPECT_NEAR(q[3], std::cos(0.15), 1e-7);
}

// Composition and matrices against scipy: q = q1 then q2 is r2 * r1, and
// the matrix is the rotation's own (row r, column c at m[r][c]).
const char *kComposeOracle = R"(
import sys, numpy as np
from scipy.spatial.transform import Rotation as R
v = np.array([float(x) for x in sys.argv[1].split()]).reshape(-1, 8)
for row in v:
    r1, r2 = R.from_quat(row[:4]), R.from_quat(row[4:])
    print(*(r2 * r1).as_quat(), *r1.as_matrix().ravel())
)";

TEST(Trackball, CompositionAndMatricesAgreeWithScipy) {
  const float pairs[][8] = {
      {0, 0, 0, 1, 0.1830127f, 0.1830127f, 0.6830127f, 0.6830127f},
      {0, 0, 0.70710678f, 0.70710678f, 0, 0, 0, 1},
      {0.5f, 0.5f, 0.5f, 0.5f, -0.5f, 0.5f, 0.5f, 0.5f},
      {0.36f, -0.48f, 0.0f, 0.8f, 0.0f, 0.6f, 0.0f, 0.8f},
      {0.1f, 0.7f, -0.1f, 0.7f, 0.9f, 0.0f, 0.3f, 0.31622777f},
  };
  std::vector<float> in;
  for (const auto &p : pairs) in.insert(in.end(), p, p + 8);
  auto r = ornu_test::run_python(kComposeOracle, {join(in)});
  ASSERT_TRUE(r.ok());
  const auto want = ornu_test::parse_numbers(r.out);
  ASSERT_EQ(want.size(), 13 * std::size(pairs));
  for (size_t k = 0; k < std::size(pairs); ++k) {
    const double *w = &want[13 * k];
    float q[4];
    PLIV_add_quats(pairs[k], pairs[k] + 4, q);
    // scipy normalises its inputs; ours are unit to float precision.
    EXPECT_TRUE(same_rotation(q, w, 2e-5)) << "pair " << k;
    float m[4][4];
    PLIV_build_rotmatrix(m, pairs[k]);
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) EXPECT_NEAR(m[i][j], w[4 + 3 * i + j], 2e-5) << "pair " << k << " m" << i << j;
      EXPECT_EQ(m[i][3], 0.0f);
      EXPECT_EQ(m[3][i], 0.0f);
    }
    EXPECT_EQ(m[3][3], 1.0f);
  }
  // The output may be either input.
  float a[4] = {0, 0, 0.70710678f, 0.70710678f}, b[4] = {0.70710678f, 0, 0, 0.70710678f}, c[4];
  PLIV_add_quats(a, b, c);
  PLIV_add_quats(a, b, b);
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(b[i], c[i]);
}

TEST(Trackball, EveryNinetyEighthCompositionRenormalises) {
  const float big[4] = {0, 0, 0, 2}, id[4] = {0, 0, 0, 1};
  std::vector<int> renormalised;
  for (int i = 0; i < 2 * 98; ++i) {
    float q[4];
    PLIV_add_quats(big, id, q);
    if (q[3] != 2.0f) {
      EXPECT_FLOAT_EQ(q[3], 0.5f);  // divided by the squared norm
      renormalised.push_back(i);
    }
  }
  ASSERT_EQ(renormalised.size(), 2u);
  EXPECT_EQ(renormalised[1] - renormalised[0], 98);
}

TEST(Trackball, NormalisationAxisAngleAndScalarFirstInverse) {
  // Each component is divided by the squared norm.
  float q[4] = {0, 0, 0, 2};
  PLIV_normalize_quat(q);
  EXPECT_FLOAT_EQ(q[3], 0.5f);
  float d[4] = {0.3f, -1.2f, 0.4f, 2.2f};
  const float m2 = 0.09f + 1.44f + 0.16f + 4.84f;
  PLIV_normalize_quat(d);
  EXPECT_FLOAT_EQ(d[1], -1.2f / m2);
  float u[4] = {0.6f, 0, 0, 0.8f};  // near unit length the two agree
  PLIV_normalize_quat(u);
  EXPECT_NEAR(u[0], 0.6f, 1e-6);
  float z[4] = {0, 0, 0, 0};
  PLIV_normalize_quat(z);
  EXPECT_EQ(z[3], 0.0f);

  float axis[3] = {2, 0, 0};
  PLIV_axis_to_quat(axis, 3.14159265f, q);
  EXPECT_EQ(axis[0], 1.0f);
  EXPECT_NEAR(q[0], 1.0f, 1e-7);
  EXPECT_NEAR(q[3], 0.0f, 1e-7);

  float s[4] = {2, 2, 0, 0};  // scalar first: 2 + 2i
  PLIV_quat_inverse_scalar_first(s);
  EXPECT_FLOAT_EQ(s[0], 0.25f);
  EXPECT_FLOAT_EQ(s[1], -0.25f);
}

}  // namespace
