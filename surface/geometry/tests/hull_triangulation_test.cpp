// Convex hulls and Delaunay triangulations through the Qhull programs,
// checked against scipy.spatial on the same points; degenerate point sets
// and missing programs are refused.
#include "surface/geometry/hull_triangulation.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/oracle.h"

namespace {

using Facets = std::set<std::array<int, 3>>;

// Random points on a 0.001 grid, so that the "%g" point file is exact.
std::vector<float> grid_points(int n, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_int_distribution<int> d(-5000, 5000);
  std::vector<float> p(3 * static_cast<size_t>(n));
  for (float &v : p) v = static_cast<float>(d(gen)) / 1000.0f;
  return p;
}

Facets facet_set(const int *t, int n) {
  Facets s;
  for (int i = 0; i < n; ++i) {
    std::array<int, 3> f = {t[3 * i], t[3 * i + 1], t[3 * i + 2]};
    std::sort(f.begin(), f.end());
    s.insert(f);
  }
  return s;
}

// The simplices scipy finds for the points (kind "hull" or "delaunay").
Facets scipy_facets(const std::vector<float> &p, const std::string &kind) {
  std::ostringstream text;
  text.precision(9);
  for (float v : p) text << v << ' ';
  ornu_test::TempDir dir("hull_oracle");
  const std::string path = dir.write("points.txt", text.str());
  const auto r = ornu_test::run_python(
      "import sys, numpy as np, scipy.spatial as sp\n"
      "x = np.loadtxt(sys.argv[1]).reshape(-1, 3)\n"
      "s = sp.ConvexHull(x).simplices if sys.argv[2] == 'hull' else sp.Delaunay(x[:, :2]).simplices\n"
      "print(len(s), *s.ravel())\n",
      {path, kind});
  EXPECT_TRUE(r.ok());
  const auto v = ornu_test::parse_numbers(r.out);
  std::vector<int> t(v.begin() + 1, v.end());
  EXPECT_EQ(t.size(), 3 * static_cast<size_t>(v.empty() ? 0 : v[0]));
  return facet_set(t.data(), static_cast<int>(t.size() / 3));
}

TEST(HullTriangulation, ConvexHullMatchesScipy) {
  const auto p = grid_points(60, 7);
  int *tri = nullptr;
  const int nt = PLIV_qhull_wrap(60, p.data(), &tri, 0, nullptr);
  ASSERT_GT(nt, 0);
  EXPECT_EQ(facet_set(tri, nt), scipy_facets(p, "hull"));
  // Every facet faces away from the centroid (qhull winds them outward), and
  // the flip flag reverses each one.
  int *flipped = nullptr;
  ASSERT_EQ(PLIV_qhull_wrap(60, p.data(), &flipped, 1, "convex_hull"), nt);
  for (int i = 0; i < nt; ++i) {
    EXPECT_EQ(flipped[3 * i], tri[3 * i + 2]);
    EXPECT_EQ(flipped[3 * i + 1], tri[3 * i + 1]);
    EXPECT_EQ(flipped[3 * i + 2], tri[3 * i]);
  }
  free(tri);
  free(flipped);
}

TEST(HullTriangulation, CubeAndTetrahedron) {
  const std::vector<float> cube = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 0, 0, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1};
  int *tri = nullptr;
  ASSERT_EQ(PLIV_qhull_wrap(8, cube.data(), &tri, 0, nullptr), 12);
  for (int i = 0; i < 36; ++i) EXPECT_TRUE(tri[i] >= 0 && tri[i] < 8);
  free(tri);
  const std::vector<float> tet = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  ASSERT_EQ(PLIV_qhull_wrap(4, tet.data(), &tri, 0, nullptr), 4);
  free(tri);
}

TEST(HullTriangulation, DelaunayMatchesScipy) {
  const auto p = grid_points(50, 11);
  int *tri = nullptr;
  const int nt = PLIV_qdelaunay_wrap(50, p.data(), &tri, 0, nullptr);
  ASSERT_GT(nt, 0);
  EXPECT_EQ(facet_set(tri, nt), scipy_facets(p, "delaunay"));
  free(tri);
}

// Points on a line, in a plane or all in one place reach the program: the
// joggled hull triangulates them; the Delaunay program refuses a line and
// its failure is reported.  Fewer than three points are refused at once.
TEST(HullTriangulation, DegenerateInputGoesToTheProgram) {
  struct Case {
    const char *what;
    std::vector<float> pts;
    bool hull;
    const char *message;  // null: triangles expected
  };
  const std::vector<Case> cases = {
      {"two points", {0, 0, 0, 1, 1, 1}, true, "bad inputs 2"},
      {"points on a line", {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 5, 5, 5}, true, nullptr},
      {"points in a plane", {0, 0, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1, 0.5f, 0.2f, 1}, true, nullptr},
      {"one point repeated", {1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3}, true, nullptr},
      {"points on a line in xy", {0, 0, 0, 1, 2, 7, 2, 4, -1, 3, 6, 2}, false, "The program \"qdelaunay\" failed"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    int *tri = nullptr;
    const int n = static_cast<int>(c.pts.size() / 3);
    testing::internal::CaptureStderr();
    const int nt = c.hull ? PLIV_qhull_wrap(n, c.pts.data(), &tri, 0, nullptr)
                          : PLIV_qdelaunay_wrap(n, c.pts.data(), &tri, 0, nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    if (c.message != nullptr) {
      EXPECT_EQ(nt, 0);
      EXPECT_EQ(tri, nullptr);
      EXPECT_NE(err.find(c.message), std::string::npos) << err;
      EXPECT_NE(err.find("--     Error PLIV_q_wrap ("), std::string::npos) << err;
      continue;
    }
    ASSERT_GT(nt, 0) << err;
    ASSERT_NE(tri, nullptr);
    for (int k = 0; k < 3 * nt; ++k) {
      EXPECT_GE(tri[k], 0);
      EXPECT_LT(tri[k], n);
    }
    free(tri);
  }
}

TEST(HullTriangulation, MissingProgramAndFailingOptionsAreErrors) {
  const auto p = grid_points(10, 3);
  int *tri = nullptr;
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_q_wrap(10, p.data(), &tri, 0, "ornu-no-such-hull-program", "QJ i", 3), 0);
  std::string err = testing::internal::GetCapturedStderr();
  // The complaint a shell would print, then no facet count.
  EXPECT_NE(err.find("ornu-no-such-hull-program: No such file or directory\n"), std::string::npos) << err;
  EXPECT_NE(err.find("):\n 1st fscanf fails\n\n"), std::string::npos) << err;
  EXPECT_EQ(err.find("qhull-bin"), std::string::npos) << err;
  // An option word is one argument, never shell text: this one is no qhull
  // option, so qhull fails and nothing else runs.
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_qhull_wrap(10, p.data(), &tri, 0, "QJ i ;touch /tmp/ornu_hull_injected"), 0);
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("user defined qhull option"), std::string::npos);
  EXPECT_EQ(tri, nullptr);
  EXPECT_NE(access("/tmp/ornu_hull_injected", F_OK), 0);
}

}  // namespace
