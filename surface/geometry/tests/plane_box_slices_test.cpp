// Plane-box polygons against a numpy computation of the edge crossings
// (same vertex set, in order round a convex boundary), the fixed cases of
// the unit cube, and slicing a box into evenly spaced planes.
#include "surface/geometry/plane_box_slices.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/oracle.h"

namespace {

// Corners 0-3 go round the z = 0 face and corner k + 4 lies straight above corner k. The random
// boxes below are scaled from this table, so its order is the order they have too.
const float kCube[24] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1};

// The distinct vertices of the six slots, in slot order.
std::vector<std::array<float, 3>> distinct(const float *P) {
  std::vector<std::array<float, 3>> v;
  for (int k = 0; k < 6; ++k) {
    std::array<float, 3> p = {P[3 * k], P[3 * k + 1], P[3 * k + 2]};
    bool seen = false;
    // Sum of absolute differences, so vertices closer than 1e-5 count as one.
    for (const auto &q : v)
      seen = seen || (std::fabs(p[0] - q[0]) + std::fabs(p[1] - q[1]) + std::fabs(p[2] - q[2]) < 1e-5f);
    if (!seen) v.push_back(p);
  }
  return v;
}

// True when the polygon turns the same way at every vertex (convex, in order).
bool convex_in_order(const std::vector<std::array<float, 3>> &v, const float *n) {
  int sign = 0;
  const size_t m = v.size();
  for (size_t i = 0; i < m; ++i) {
    // The indices wrap, so the turns at the closing edge are tested as well.
    const auto &a = v[i], &b = v[(i + 1) % m], &c = v[(i + 2) % m];
    const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, w[3] = {c[0] - b[0], c[1] - b[1], c[2] - b[2]};
    const double x[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
    const double t = x[0] * n[0] + x[1] * n[1] + x[2] * n[2];
    // A turn this close to zero has no usable direction, so it neither sets nor contradicts the
    // sign. The first clear turn picks the sign, so either winding passes.
    if (std::fabs(t) < 1e-9) continue;
    const int s = t > 0 ? 1 : -1;
    if (sign != 0 && s != sign) return false;
    sign = s;
  }
  return true;
}

TEST(PlaneBoxIntersect, AgreesWithNumpyOnRandomPlanesAndBoxes) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> U(-1.0f, 1.0f);
  struct Case {
    float corners[24], plane[4], eye[3];
  };
  std::vector<Case> cases(300);
  std::ostringstream file;
  // Nine significant digits carry a float through text unchanged, so both sides compute from the
  // same values.
  file.precision(9);
  for (auto &c : cases) {
    // A box of random size and place, corners in the required order.
    const float o[3] = {5 * U(rng), 5 * U(rng), 5 * U(rng)};
    // The smallest possible size is 0.2, so no box is flat or mirrored and the corner order holds.
    const float e[3] = {1.5f + U(rng), 2.0f + U(rng), 1.2f + U(rng)};
    for (int k = 0; k < 8; ++k) {
      const float *u = kCube + 3 * k;
      for (int j = 0; j < 3; ++j) c.corners[3 * k + j] = o[j] + u[j] * e[j];
    }
    for (int j = 0; j < 3; ++j) c.plane[j] = U(rng), c.eye[j] = 20 * U(rng);
    // Through a random point of the box (or near it: some planes miss).
    float p[3];
    // The factor runs from -0.3 to 1.3 of the box size, and values outside 0 to 1 put the point
    // beyond a face.
    for (int j = 0; j < 3; ++j) p[j] = o[j] + e[j] * (0.5f + 0.8f * U(rng));
    // Solves n.p + d = 0 for d; the normal is not of unit length.
    c.plane[3] = -(c.plane[0] * p[0] + c.plane[1] * p[1] + c.plane[2] * p[2]);
    for (float v : c.corners) file << v << ' ';
    for (float v : c.plane) file << v << ' ';
    file << '\n';
  }
  ornu_test::TempDir dir("plane_box");
  ASSERT_TRUE(dir.ok());
  const auto r = ornu_test::run_python_file(std::string(ORNU_SOURCE_ROOT) + "/surface/tests/plane_box_oracle.py",
                                            {dir.write("cases.txt", file.str())});
  ASSERT_TRUE(r.ok()) << r.out;
  std::istringstream answers(r.out);
  int polygons = 0, misses = 0;
  for (auto &c : cases) {
    std::string line;
    // Answers are paired with cases by line order alone, so every case must consume exactly one
    // line, misses included.
    ASSERT_TRUE(std::getline(answers, line));
    const auto want = ornu_test::parse_numbers(line);
    float P[18];
    const int got = PLIV_PlaneBoxIntersect(c.eye, c.plane, c.corners, P);
    const int nwant = static_cast<int>(want[0]);
    if (nwant < 3) {
      // On a miss the call may still report one or two points, while the script reports 0.
      EXPECT_LE(got, 2);
      EXPECT_EQ(nwant, 0);
      ++misses;
      continue;
    }
    ++polygons;
    ASSERT_EQ(got, nwant) << line;
    const auto v = distinct(P);
    // P starts uninitialised, so with fewer than six vertices the spare slots must repeat real
    // ones or this count is too high.
    ASSERT_EQ(static_cast<int>(v.size()), nwant);
    // Expected vertex k starts at want[1 + 3k], after the count: vertex 2 is at 7, 8 and 9. With
    // equal counts, searching in this one direction is enough.
    for (int k = 0; k < nwant; ++k) {
      bool found = false;
      for (const auto &q : v)
        found = found || (std::fabs(q[0] - want[1 + 3 * k]) + std::fabs(q[1] - want[2 + 3 * k]) +
                              std::fabs(q[2] - want[3 + 3 * k]) <
                          1e-4);
      EXPECT_TRUE(found) << "vertex " << k << " of " << line;
    }
    EXPECT_TRUE(convex_in_order(v, c.plane));
  }
  // These totals keep the test from passing with hardly any polygons or misses drawn.
  EXPECT_GT(polygons, 100);
  EXPECT_GT(misses, 5);
}

TEST(PlaneBoxIntersect, UnitCubeCases) {
  struct Case {
    float plane[4];
    int result;
  } cases[] = {
      {{0, 0, 1, -0.5f}, 4},  // square
      {{1, 1, 1, -1.5f}, 6},  // regular hexagon
      {{1, 1, 1, -0.5f}, 3},  // corner triangle
      {{1, 0, 0, -3.0f}, 0},  // beside the box
      {{1, 1, 1, 0.0f}, 0},   // through corner 0 only
  };
  for (const auto &c : cases) {
    float P[18];
    // 9 lies outside the unit cube, so a slot left unwritten can be recognised.
    for (float &x : P) x = 9.0f;
    EXPECT_EQ(PLIV_PlaneBoxIntersect(nullptr, c.plane, kCube, P), c.result);
    if (c.result == 0) {
      EXPECT_EQ(P[0], 0.0f);
      EXPECT_EQ(P[3], 9.0f);  // slots past the first empty path keep their contents
    }
    if (c.result == 6) {
      const auto v = distinct(P);
      for (size_t i = 0; i < v.size(); ++i) {
        const auto &a = v[i], &b = v[(i + 1) % v.size()];
        // The plane x + y + z = 1.5 cuts edges at their midpoints, such as (1, 0.5, 0) and (1, 0,
        // 0.5), which are sqrt(0.5) apart. Slots out of order would give longer sides.
        EXPECT_NEAR(std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]), std::sqrt(0.5), 1e-6);
      }
    }
  }
}

TEST(PlaneBoxSlice, EvenSlicesFromBackToFrontAndArgumentChecks) {
  const float eye[3] = {0, 0, 10};
  float plane[4] = {0, 0, 1, 7};
  // Each slice takes 18 floats, six xyz slots.
  float pv[4 * 18], d[4];
  int hits[4];
  EXPECT_EQ(PLIV_PlaneBoxSlice(eye, plane, kCube, pv, hits, d, 4), 4);
  const float want_d[4] = {-0.75f, -0.5f, -0.25f, 0.0f};
  // The last plane, z = 0, only touches the bottom face and counts as no hit.
  const int want_hits[4] = {4, 4, 4, 0};
  for (int k = 0; k < 4; ++k) {
    EXPECT_FLOAT_EQ(d[k], want_d[k]);
    EXPECT_EQ(hits[k], want_hits[k]);
  }
  EXPECT_EQ(pv[2], 0.75f);
  // The call overwrites the plane's offset: 7 went in and the last slice's 0 comes out.
  EXPECT_EQ(plane[3], 0.0f);
  float d_only[4];
  // Leaving out both pv and hits asks for the offsets alone. They match the first call although
  // plane[3] now starts at 0 instead of 7.
  EXPECT_EQ(PLIV_PlaneBoxSlice(eye, plane, kCube, nullptr, nullptr, d_only, 4), 1);
  for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(d_only[k], want_d[k]);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_PlaneBoxSlice(eye, plane, kCube, pv, nullptr, d, 4), -1);
  EXPECT_EQ(PLIV_PlaneBoxSlice(eye, plane, kCube, nullptr, nullptr, nullptr, 4), -1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Must have both or none of pv and hits"), std::string::npos);
  EXPECT_NE(err.find("Nothing to do!"), std::string::npos);
  EXPECT_EQ(PLIV_PlaneBoxSlice(eye, plane, kCube, pv, hits, d, 0), -1);
  // A null eye is refused here, whereas PLIV_PlaneBoxIntersect accepts one above.
  EXPECT_EQ(PLIV_PlaneBoxSlice(nullptr, plane, kCube, pv, hits, d, 4), -1);
}

}  // namespace
