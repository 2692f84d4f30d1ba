// From-to rotations and quaternions against scipy's Rotation, with the
// nearly parallel branch and bad input.
#include "surface/mesh/rotations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "surface/log/arrays_2d.h"
#include "surface/tests/geometry_oracle.h"

namespace {

// Checks the rotation matrix that turns one direction onto another, and the quaternion read back
// from such a matrix. The random test builds matrices, checks them directly, then sends the inputs
// and the finished matrices to the reference oracle in two batches. Matrices are 4 x 4 row-pointer
// tables, and this holder frees them when an ASSERT leaves a test early. It must not be copied,
// since both copies would free the same table.
struct Mat4 {
  float **m = static_cast<float **>(PLIV_allocate2D(4, 4, 4));
  ~Mat4() { PLIV_free2D(m, 4); }
};

TEST(Rotations, MatchScipyOnRandomDirections) {
  std::mt19937 gen(3);
  std::normal_distribution<float> N(0.0f, 1.0f);
  std::vector<std::vector<double>> cases, qcases;
  std::vector<std::vector<float>> mats;
  for (int i = 0; i < 200; ++i) {
    float a[3], b[3];
    for (int k = 0; k < 3; ++k) {
      a[k] = N(gen);
      b[k] = N(gen);
    }
    // One pair in twenty, ten of the 200, points in opposite directions, where many half turns map
    // a onto b.
    if (i % 20 == 0)  // nearly opposite directions
      for (int k = 0; k < 3; ++k) b[k] = -a[k] * 2.0f;
    // The row is stored before the call because PLIV_FromToRotation normalises a and b in place;
    // the reference gets the raw vectors.
    std::vector<double> row = {a[0], a[1], a[2], b[0], b[1], b[2]};
    Mat4 R;
    ASSERT_EQ(PLIV_FromToRotation(a, b, R.m), 1);
    EXPECT_NEAR(std::hypot(a[0], a[1], a[2]), 1.0, 1e-6);
    for (int r = 0; r < 3; ++r) {
      EXPECT_NEAR(R.m[r][0] * a[0] + R.m[r][1] * a[1] + R.m[r][2] * a[2], b[r], 1e-5);  // R a = b
      EXPECT_EQ(R.m[r][3], 0.0f);
      EXPECT_EQ(R.m[3][r], 0.0f);
    }
    EXPECT_EQ(R.m[3][3], 1.0f);
    std::vector<float> m9;
    std::vector<double> q9;
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) {
        m9.push_back(R.m[r][c]);
        q9.push_back(R.m[r][c]);
      }
    // Opposite pairs go into mats and qcases too, since a given matrix still has a definite
    // quaternion; only cases leaves them out.
    mats.push_back(m9);
    qcases.push_back(q9);
    if (i % 20 != 0) cases.push_back(row);  // the shortest arc is unique here only
  }
  const auto ref = geometry_oracle::run("rotation", cases);
  ASSERT_EQ(ref.size(), cases.size());
  // Here i runs over all matrices and j over the shorter reference list, so j moves on only for
  // pairs that were sent: i = 19 matches j = 18, and i = 21 matches j = 19.
  for (size_t i = 0, j = 0; i < mats.size(); ++i) {
    if (i % 20 == 0) continue;
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(mats[i][k], ref[j][k], 2e-5) << i << " " << k;
    ++j;
  }
  const auto qref = geometry_oracle::run("quat", qcases);
  ASSERT_EQ(qref.size(), qcases.size());
  for (size_t i = 0; i < mats.size(); ++i) {
    Mat4 M;
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) M.m[r][c] = mats[i][3 * r + c];
    float q[4];
    ASSERT_EQ(PLIV_mattoquat(M.m, q), 1);
    // q and -q are the same rotation, so a negative dot product flips the reference before the
    // parts are compared.
    const double sign = (q[0] * qref[i][0] + q[1] * qref[i][1] + q[2] * qref[i][2] + q[3] * qref[i][3]) < 0 ? -1 : 1;
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(q[k], sign * qref[i][k], 1e-4) << i << " " << k;
  }
}

TEST(Rotations, SpecialDirections) {
  struct Case {
    float a[3], b[3], R[9];
  } cases[] = {
      {{0, 0, 2}, {0, 0, 2}, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
      {{1, 0, 0}, {0, 1, 0}, {0, -1, 0, 1, 0, 0, 0, 0, 1}},
      {{1, 0, 0}, {-1, 0, 0}, {-1, 0, 0, 0, 1, 0, 0, 0, -1}},
  };
  // Equal directions give the identity, x onto y a quarter turn about z, and x onto -x a half turn
  // about y. The reference is not const because the call rewrites a and b.
  for (Case &c : cases) {
    Mat4 R;
    ASSERT_EQ(PLIV_FromToRotation(c.a, c.b, R.m), 1);
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(R.m[k / 3][k % 3], c.R[k], 1e-6) << k;
  }
  Mat4 I;
  // This is diag(1, -1, -1), a half turn about x. Its trace is -1, so the scalar part is 0, and
  // the result (1, 0, 0, 0) shows that the scalar is stored last.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) I.m[r][c] = (r == c) ? (r == 0 ? 1.0f : -1.0f) : 0.0f;
  float q[4];
  PLIV_mattoquat(I.m, q);
  EXPECT_FLOAT_EQ(q[0], 1.0f);
  EXPECT_FLOAT_EQ(q[3], 0.0f);
}

TEST(Rotations, BadInputLeavesMatrixAlone) {
  Mat4 R;
  // A marker value that would show if a failing call wrote to the matrix.
  R.m[0][0] = 7.0f;
  float zero[3] = {0, 0, 0}, a[3] = {0, 3, 0};
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_FromToRotation(nullptr, a, R.m), 0);
  EXPECT_EQ(PLIV_FromToRotation(a, zero, R.m), 0);
  EXPECT_EQ(PLIV_FromToRotation(zero, a, R.m), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("NULL input"), std::string::npos);
  // The message names the argument by position: a zero second vector is v1, a zero first one v0.
  EXPECT_NE(err.find("Error PLIV_FromToRotation: v1 is null."), std::string::npos);
  EXPECT_NE(err.find("Error PLIV_FromToRotation: v0 is null."), std::string::npos);
  EXPECT_EQ(R.m[0][0], 7.0f);
  EXPECT_EQ(a[1], 1.0f);  // normalised before the failure
}

}  // namespace
