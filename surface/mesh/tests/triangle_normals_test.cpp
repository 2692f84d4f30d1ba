// Triangle normals and face areas: numpy for random triangles, the corner
// cases by table, and bad input failing cleanly.
#include "surface/mesh/triangle_normals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "surface/tests/geometry_oracle.h"

namespace {

// Computes unit normals and areas of triangles, and areas of planar polygons measured along a
// normal. Random triangles are compared with the reference oracle, and the single-triangle
// functions are checked against the array one. The degenerate and polygon cases have answers known
// by hand. Area arrays come back allocated and are freed by the caller, while bad input gives
// null.
TEST(TriangleNormals, MatchNumpyOnRandomTriangles) {
  std::mt19937 gen(11);
  std::uniform_real_distribution<float> U(-10.0f, 10.0f);
  std::vector<std::vector<double>> cases;
  std::vector<float> nodes;
  std::vector<int> faces;
  for (int i = 0; i < 200; ++i) {
    std::vector<double> row;
    for (int k = 0; k < 9; ++k) {
      nodes.push_back(U(gen));
      // The stored float is sent on, so the reference works from exactly the same coordinates.
      row.push_back(nodes.back());
    }
    // No nodes are shared: triangle 2 uses nodes 6, 7 and 8, which is why its coordinates start at
    // 9 * i below.
    for (int k = 0; k < 3; ++k) faces.push_back(3 * i + k);
    cases.push_back(row);
  }
  const auto ref = geometry_oracle::run("normal", cases);
  ASSERT_EQ(ref.size(), cases.size());
  float *A = PLIV_TriSurf3v(nodes.data(), faces.data(), 200);
  ASSERT_NE(A, nullptr);
  for (int i = 0; i < 200; ++i) {
    const float *p = nodes.data() + 9 * i;
    float n[3];
    ASSERT_EQ(PLIV_TriNorm(p, p + 3, p + 6, n), 1);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(n[k], ref[i][k], 1e-4) << i;
    // The fixed part of the tolerance keeps tiny areas from needing an impossibly close match; an
    // area of 100 may differ by 0.0101.
    EXPECT_NEAR(A[i], ref[i][3], 1e-4 * ref[i][3] + 1e-4) << i;
    // Starting from another corner in the same cyclic order must not change the area.
    EXPECT_NEAR(PLIV_TriSurf3(p + 6, p, p + 3), A[i], 1e-5 * A[i]);
  }
  std::free(A);
}

TEST(TriangleNormals, DegenerateTrianglesGiveThePlaceholder) {
  const float o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, x2[3] = {2, 0, 0};
  float n[3];
  EXPECT_EQ(PLIV_TriNorm(o, x, y, n), 1);
  EXPECT_EQ(n[2], 1.0f);
  // Three equal corners, then three on one line. Both have a zero cross product and so no
  // direction; the normal becomes (1,1,1), which is not of unit length, and the return value 0
  // marks it.
  const float *bad[][3] = {{o, o, o}, {o, x, x2}};
  for (auto &t : bad) {
    EXPECT_EQ(PLIV_TriNorm(t[0], t[1], t[2], n), 0);
    EXPECT_EQ(n[0], 1.0f);
    EXPECT_EQ(n[1], 1.0f);
    EXPECT_EQ(n[2], 1.0f);
    EXPECT_EQ(PLIV_TriSurf3(t[0], t[1], t[2]), 0.0f);
  }
}

// A unit square in z = 0 and a random planar hexagon: area by projection
// against the vector area.
TEST(PolygonAreas, ProjectedAreaAndWinding) {
  std::vector<float> nodes = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  std::vector<int> ccw = {0, 1, 2, 3}, cw = {3, 2, 1, 0};
  const float nz[3] = {0, 0, 1};
  struct Case {
    std::vector<int> *face;
    unsigned char sign;
    float want;
  } cases[] = {{&ccw, 1, 1.0f}, {&cw, 1, -1.0f}, {&cw, 0, 1.0f}};
  // With the sign flag set, a face that runs clockwise about the normal gets a negative area, -1
  // for the reversed square; without it the area is absolute.
  for (const Case &c : cases) {
    float *A = PLIV_PolySurf3(nodes.data(), 4, c.face->data(), 1, 4, nz, c.sign);
    ASSERT_NE(A, nullptr);
    EXPECT_FLOAT_EQ(A[0], c.want);
    std::free(A);
  }
  // A tilted regular hexagon of circumradius 2: area 3*sqrt(3)/2 * 4.
  const float ex[3] = {0.6f, 0.0f, 0.8f}, ey[3] = {0.0f, 1.0f, 0.0f};
  std::vector<float> hex;
  for (int k = 0; k < 6; ++k) {
    const double a = k * M_PI / 3.0;
    // ex and ey are perpendicular unit vectors, so every corner lies 2 from the origin in the
    // tilted plane.
    for (int i = 0; i < 3; ++i) hex.push_back(static_cast<float>(2.0 * (std::cos(a) * ex[i] + std::sin(a) * ey[i])));
  }
  std::vector<int> hf = {0, 1, 2, 3, 4, 5};
  // This is ex cross ey, the unit normal on the side from which the corners run counterclockwise.
  const float hn[3] = {-0.8f, 0.0f, 0.6f};
  float *A = PLIV_PolySurf3(hex.data(), 6, hf.data(), 1, 6, hn, 0);
  ASSERT_NE(A, nullptr);
  EXPECT_NEAR(A[0], 6.0 * std::sqrt(3.0), 1e-4);
  std::free(A);
  // A zero normal: measured by the polygon's own vector area, not 0/0.
  const float zero[3] = {0, 0, 0};
  A = PLIV_PolySurf3(hex.data(), 6, hf.data(), 1, 6, zero, 1);
  ASSERT_NE(A, nullptr);
  // The sign flag is set here, yet the area is positive, since the polygon's own direction serves
  // as the normal.
  EXPECT_NEAR(A[0], 6.0 * std::sqrt(3.0), 1e-4);
  std::free(A);
}

TEST(PolygonAreas, BadInputFailsWithMessage) {
  std::vector<float> nodes = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  // Four nodes allow indices 0 to 3, so 4 is just past the end and -1 just before the start.
  std::vector<int> out_of_range = {0, 1, 2, 4}, negative = {0, -1, 2};
  const float nz[3] = {0, 0, 1};
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_PolySurf3(nodes.data(), 4, out_of_range.data(), 1, 4, nz, 0), nullptr);
  EXPECT_EQ(PLIV_PolySurf3(nullptr, 4, out_of_range.data(), 1, 4, nz, 0), nullptr);
  EXPECT_EQ(PLIV_PolySurf3(nodes.data(), 4, out_of_range.data(), 0, 4, nz, 0), nullptr);
  EXPECT_EQ(PLIV_TriSurf3v(nodes.data(), negative.data(), 1), nullptr);
  EXPECT_EQ(PLIV_TriSurf3v(nodes.data(), nullptr, 1), nullptr);
  EXPECT_EQ(PLIV_TriSurf3v(nodes.data(), negative.data(), 0), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  // The message counts nodes and faces from zero.
  EXPECT_NE(err.find("Error PLIV_PolySurf3: node index 4 of face 0"), std::string::npos) << err;
  EXPECT_NE(err.find("Error PLIV_TriSurf3v"), std::string::npos);
}

}  // namespace
