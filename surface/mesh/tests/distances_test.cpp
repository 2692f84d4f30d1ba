// Distances to points, lines and triangles (numpy on random cases, regions
// of the closest-point solve by table) and the points at a distance.
#include "surface/mesh/distances.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "surface/log/arrays_2d.h"
#include "surface/tests/geometry_oracle.h"

namespace {

// Both functions give squared distances, and report the smallest one together with its index.
TEST(Distances, PointAndLine) {
  const float pts[] = {0, 0, 0, 3, 4, 0, 1, 0, 0};
  const float P1[3] = {1, 0, 0}, O[3] = {0, 0, 0};
  float d2[3], dmin = -1;
  int imin = -1;
  ASSERT_EQ(PLIV_Point_To_Point_Distance(pts, 3, P1, d2, &dmin, &imin), 1);
  // From (1, 0, 0) to (3, 4, 0) the squared distance is 4 + 16 = 20.
  EXPECT_FLOAT_EQ(d2[1], 20.0f);
  EXPECT_EQ(imin, 2);
  EXPECT_EQ(dmin, 0.0f);
  // Both points lie beyond P1, at x = 5. A result of 1 shows that the line goes on past its two
  // defining points; for the segment alone it would be 16 + 1 = 17. The two distances tie, and the
  // first index is kept.
  const float two[] = {5, 1, 0, 5, -1, 0};
  ASSERT_EQ(PLIV_Point_To_Line_Distance(two, 2, O, P1, d2, &dmin, &imin), 1);
  EXPECT_FLOAT_EQ(d2[0], 1.0f);
  EXPECT_FLOAT_EQ(d2[1], 1.0f);
  EXPECT_EQ(imin, 0);

  // Three refusals that return 0: no points, a line whose two points coincide, and no array for
  // the distances.
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_Point_To_Point_Distance(pts, 0, P1, d2, &dmin, &imin), 0);
  EXPECT_EQ(PLIV_Point_To_Line_Distance(pts, 3, P1, P1, d2, &dmin, &imin), 0);
  EXPECT_EQ(PLIV_Point_To_Line_Distance(pts, 3, O, P1, nullptr, &dmin, &imin), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Error PLIV_Point_To_Point_Distance: N_points is 0.\n"), std::string::npos);
  EXPECT_NE(err.find("Error PLIV_Point_To_Line_Distance: P1 and P2 are identical.\n"), std::string::npos);
  EXPECT_NE(err.find("Error PLIV_Point_To_Line_Distance: d2 not allocated for.\n"), std::string::npos);
}

TEST(Distances, LineAndTriangleMatchNumpy) {
  std::mt19937 gen(17);
  std::uniform_real_distribution<float> U(-2.0f, 2.0f);
  const int N = 300;
  std::vector<float> pts;
  for (int i = 0; i < 3 * N; ++i) pts.push_back(U(gen));
  const float tri[9] = {0.1f, -0.3f, 0.2f, 1.2f, 0.4f, -0.1f, -0.2f, 0.9f, 0.5f};
  // Three points on one line make a triangle without area, where a solve that divides by the area
  // would give NaN. The right answer is the distance to the segment from (0, 0, 0) to (2, 2, 2).
  const float degenerate[9] = {0, 0, 0, 1, 1, 1, 2, 2, 2};
  std::vector<std::vector<double>> tcases, dcases, lcases;
  for (int i = 0; i < N; ++i) {
    // Each case starts with the query point. A triangle adds nine numbers and a line six, the
    // first two corners.
    std::vector<double> q(pts.begin() + 3 * i, pts.begin() + 3 * i + 3), t = q, d = q, l = q;
    t.insert(t.end(), tri, tri + 9);
    d.insert(d.end(), degenerate, degenerate + 9);
    l.insert(l.end(), tri, tri + 6);
    tcases.push_back(t);
    dcases.push_back(d);
    lcases.push_back(l);
  }
  // All cases of a kind go to the oracle in a single call and come back as one row per case.
  const auto tref = geometry_oracle::run("tridist", tcases);
  const auto dref = geometry_oracle::run("tridist", dcases);
  const auto lref = geometry_oracle::run("linedist", lcases);
  ASSERT_EQ(tref.size(), static_cast<size_t>(N));
  ASSERT_EQ(dref.size(), static_cast<size_t>(N));
  ASSERT_EQ(lref.size(), static_cast<size_t>(N));

  // Passed in as null, these come back as arrays that the test must free.
  float *dist = nullptr, *ddist = nullptr;
  int *itri = nullptr;
  // The 4 is a label for the triangle, and it must come back in itri for every point.
  ASSERT_EQ(PLIV_Point_To_Triangle_Distance(pts.data(), N, tri, tri + 3, tri + 6, 4, nullptr, &dist, &itri, nullptr, 0),
            1);
  ASSERT_EQ(PLIV_Point_To_Triangle_Distance(pts.data(), N, degenerate, degenerate + 3, degenerate + 6, 0, nullptr,
                                            &ddist, nullptr, nullptr, 0),
            1);
  std::vector<float> d2(N);
  float dmin;
  int imin;
  ASSERT_EQ(PLIV_Point_To_Line_Distance(pts.data(), N, tri, tri + 3, d2.data(), &dmin, &imin), 1);
  for (int i = 0; i < N; ++i) {
    // The tolerance is relative for large distances and absolute near zero. The line distances
    // below are allowed ten times as much.
    EXPECT_NEAR(dist[i], tref[i][0], 1e-5 * (1 + tref[i][0])) << i;
    EXPECT_EQ(itri[i], 4);
    EXPECT_TRUE(std::isfinite(ddist[i]));
    EXPECT_NEAR(ddist[i], dref[i][0], 1e-5 * (1 + dref[i][0])) << i;
    EXPECT_NEAR(d2[i], lref[i][0], 1e-4 * (1 + lref[i][0])) << i;
  }
  std::free(dist);
  std::free(ddist);
  std::free(itri);
}

TEST(Distances, TriangleRegionsSidesAndTies) {
  const float nodes[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  // The same triangle twice, so every query ties and the earlier index must win.
  const int faces[] = {0, 1, 2, 0, 1, 2};
  const float normals[] = {0, 0, 1, 0, 0, 1};
  const float Q[] = {0.25f, 0.25f, 1, 0.25f, 0.25f, -2, 0.5f, -1, 0, 2, 2, 0, -1, -1, 0};
  // Squared distances by region: above and below the face 1 and 4, past the edge y = 0 gives 1,
  // past the long edge 1.5 * 1.5 * 2 = 4.5 from (0.5, 0.5, 0), and past corner 0 gives 2.
  const float want[] = {1, 4, 1, 4.5f, 2};
  // Side 1 is the side that the normal points to. Points in the triangle's own plane count as side
  // 2.
  const int want_side[] = {1, 2, 2, 2, 2};
  float *dist = nullptr;
  int *itri = nullptr;
  unsigned char *side = nullptr;
  ASSERT_EQ(PLIV_Shortest_Point_To_Triangles_Distance(Q, 5, nodes, faces, 2, normals, &dist, &itri, &side, 0), 1);
  for (int k = 0; k < 5; ++k) {
    EXPECT_FLOAT_EQ(dist[k], want[k]) << k;
    EXPECT_EQ(itri[k], 0) << k;  // the earlier of two equal triangles
    EXPECT_EQ(side[k], want_side[k]) << k;
  }
  std::free(dist);
  std::free(itri);
  std::free(side);
  // City-block distance; no normals leave the sides 0; no triangles make nothing.
  dist = nullptr;
  side = nullptr;
  // Only the second query, (0.25, 0.25, -2). The last argument selects city-block distance, which
  // is 2 here and not the squared 4.
  ASSERT_EQ(PLIV_Shortest_Point_To_Triangles_Distance(Q + 3, 1, nodes, faces, 1, nullptr, &dist, nullptr, &side, 1), 1);
  EXPECT_FLOAT_EQ(dist[0], 2.0f);
  EXPECT_EQ(side[0], 0);
  std::free(dist);
  std::free(side);
  dist = nullptr;
  // No triangles is not an error: the call succeeds and leaves the pointer null.
  EXPECT_EQ(PLIV_Shortest_Point_To_Triangles_Distance(Q, 5, nodes, faces, 0, nullptr, &dist, nullptr, nullptr, 0), 1);
  EXPECT_EQ(dist, nullptr);
  testing::internal::CaptureStderr();
  // A null place for the distances is an error, since there is nowhere to put the result.
  EXPECT_EQ(PLIV_Shortest_Point_To_Triangles_Distance(Q, 5, nodes, faces, 1, nullptr, nullptr, nullptr, nullptr, 0), 0);
  EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
}

TEST(Distances, PointsAtDistance) {
  const float U[3] = {0, 0, 2}, P1[3] = {1, 1, 1};
  testing::internal::CaptureStderr();
  // The direction is scaled to unit length first: (0, 0, 2) with distance 3 gives (1, 1, 1) plus
  // and minus (0, 0, 3). The point along the direction comes first.
  float **r = PLIV_Point_At_Distance(U, P1, 3);
  ASSERT_NE(r, nullptr);
  const float want[2][3] = {{1, 1, 4}, {1, 1, -2}};
  for (int i = 0; i < 2; ++i)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(r[i][k], want[i][k], 1e-5) << i << k;
  PLIV_free2D(r, 2);
  EXPECT_EQ(U[2], 2.0f);
  // The float version treats this direction as zero and refuses it, while the double version below
  // accepts the same components and gives 1 / sqrt(3) in each.
  const float tiny[3] = {1e-5f, 1e-5f, 1e-5f};
  EXPECT_EQ(PLIV_Point_At_Distance(tiny, P1, 3), nullptr);
  EXPECT_EQ(PLIV_Point_At_Distance(U, P1, 0), nullptr);
  const double dU[3] = {1e-5, 1e-5, 1e-5}, dP[3] = {0, 0, 0};
  double **dr = PLIV_dPoint_At_Distance(dU, dP, 1);
  ASSERT_NE(dr, nullptr);
  EXPECT_NEAR(dr[0][0], 1 / std::sqrt(3.0), 1e-9);
  PLIV_free2D(dr, 2);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("oo     Warning PLIV_Point_At_Distance ("), std::string::npos);
  EXPECT_NE(err.find("useless piece of junk, use PLIV_POINT_AT_DISTANCE instead!"), std::string::npos);
  EXPECT_NE(err.find("Error PLIV_Point_At_Distance: 0 direction vector.\n"), std::string::npos);
  EXPECT_NE(err.find("Error PLIV_Point_At_Distance: d is 0. Not good, Not good at all.\n"), std::string::npos);
}

}  // namespace
