// Ray-triangle intersection: the whole-mesh test against numpy's version of
// the same determinant test on 1,000 random ray-triangle pairs, record
// reuse, the counted form, the box-edge test and bad input.
#include "surface/mesh/ray_intersection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "surface/tests/geometry_oracle.h"

namespace {

// A random soup of 10 triangles in the unit cube.
struct Soup {
  // No node is shared: triangle j owns nodes 3j to 3j + 2, so its nine coordinates start at
  // nodes[9j]. The test below relies on this layout.
  std::vector<float> nodes;
  std::vector<int> faces;
  // The generator is taken by reference, so the rays drawn afterwards continue the same sequence
  // instead of repeating the numbers used for the nodes.
  explicit Soup(std::mt19937 &gen) {
    std::uniform_real_distribution<float> U(0.0f, 1.0f);
    for (int i = 0; i < 30; ++i)
      for (int k = 0; k < 3; ++k) nodes.push_back(U(gen));
    for (int i = 0; i < 30; ++i) faces.push_back(i);
  }
};

// Each ray is tested against all the triangles by the reference, the whole-mesh function and the
// counted form. Flags must match exactly and coordinates within a tolerance, while totals and the
// nearest face are worked out again from the reference.
TEST(RayIntersection, MatchesNumpyOnRandomRays) {
  std::mt19937 gen(5);
  std::uniform_real_distribution<float> U(-2.0f, 3.0f);
  Soup s(gen);
  const int N_rays = 100, N_tri = 10;
  std::vector<std::vector<float>> rays;
  std::vector<std::vector<double>> cases;
  for (int r = 0; r < N_rays; ++r) {
    // Aim at a triangle's centroid with a small offset, so about half hit.
    const int aim = r % N_tri;
    std::vector<float> ray(6);
    for (int k = 0; k < 3; ++k) {
      ray[k] = U(gen);
      const float c = (s.nodes[9 * aim + k] + s.nodes[9 * aim + 3 + k] + s.nodes[9 * aim + 6 + k]) / 3.0f;
      // U(gen) - 0.5 lies between -2.5 and 2.5, so the offset from the centroid stays within 0.3
      // on each axis.
      ray[3 + k] = c + 0.3f * (U(gen) - 0.5f) / 2.5f;
    }
    rays.push_back(ray);
    for (int j = 0; j < N_tri; ++j) {
      // A case is 15 numbers: the two ray points, then the three corners. Widening float to double
      // is exact, so the reference works on the same coordinates.
      std::vector<double> row(ray.begin(), ray.end());
      for (int k = 0; k < 9; ++k) row.push_back(s.nodes[9 * j + k]);
      cases.push_back(row);
    }
  }
  const auto ref = geometry_oracle::run("ray", cases);
  // The loops below index ref by r * N_tri + j, so a short reply must stop the test here.
  ASSERT_EQ(ref.size(), cases.size());

  PLIV_MT_INTERSECT_TRIANGLE *MTI = nullptr;
  int hits = 0;
  for (int r = 0; r < N_rays; ++r) {
    // The record from one ray is handed to the next call and the result assigned back, since a
    // call may reuse or replace it. The single free after the loop covers the last one.
    MTI = PLIV_MT_intersect_triangle(rays[r].data(), rays[r].data() + 3, s.nodes.data(), 30, s.faces.data(), N_tri, MTI,
                                     1);
    ASSERT_NE(MTI, nullptr);
    int n_hit = 0, n_pos = 0, min_face = -1;
    double tmin = 1e7;
    for (int j = 0; j < N_tri; ++j) {
      const auto &want = ref[r * N_tri + j];
      // Each reference row holds the hit flag, u, v and t, in that order.
      ASSERT_EQ(MTI->isHit[j], static_cast<int>(want[0])) << "ray " << r << " triangle " << j;
      // For a miss only the flag is compared; u, v and t are left unchecked.
      if (!want[0]) continue;
      ++n_hit;
      EXPECT_NEAR(MTI->u[j], want[1], 1e-5);
      EXPECT_NEAR(MTI->v[j], want[2], 1e-5);
      // The tolerance grows with the distance: at t = 99 it is 0.001, as a fixed 1e-5 would be too
      // tight for float results.
      EXPECT_NEAR(MTI->t[j], want[3], 1e-5 * (1 + std::fabs(want[3])));
      // A hit at distance zero counts as positive.
      if (want[3] >= 0) {
        ++n_pos;
        // The strict comparison keeps the lowest face index when distances are equal.
        if (want[3] < tmin) {
          tmin = want[3];
          min_face = j;
        }
      }
    }
    EXPECT_EQ(MTI->N_hit, n_hit);
    EXPECT_EQ(MTI->N_posHit, n_pos);
    // A ray with no hit ahead of its start has no nearest face to compare.
    if (min_face >= 0) {
      EXPECT_EQ(MTI->minFace, min_face) << r;
    }
    hits += n_hit;

    // count goes in as the limit on hits and comes out as the number found; 0 asks for all of
    // them.
    int count = 0;
    ASSERT_EQ(PLIV_MT_count_intersect_triangle(rays[r].data(), rays[r].data() + 3, s.nodes.data(), 30, s.faces.data(),
                                               N_tri, &count, nullptr, 0, nullptr, 0, nullptr, nullptr, nullptr),
              1);
    EXPECT_EQ(count, n_hit);
  }
  EXPECT_GT(hits, 100);  // the sample exercises both outcomes
  EXPECT_LT(hits, N_rays * N_tri);
  EXPECT_EQ(PLIV_Free_MT_intersect_triangle(MTI), nullptr);
}

// A right triangle in the plane z = 0 with legs of length 1. A point of the plane is inside when x
// and y are not negative and x + y is at most 1.
const float kTri[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
const int kFace[] = {0, 1, 2};
// Swapping the last two corners turns the normal round, to show that the winding does not decide a
// hit.
const int kFaceReversed[] = {0, 2, 1};

TEST(RayIntersection, SegmentThroughUnitTriangle) {
  const float a[3] = {0.2f, 0.2f, 1.0f}, b[3] = {0.2f, 0.2f, -1.0f};
  struct Case {
    const float *p0, *p1;
    const int *face;
  } cases[] = {{a, b, kFace}, {b, a, kFace}, {a, b, kFaceReversed}};
  for (const Case &c : cases) {
    PLIV_MT_INTERSECT_TRIANGLE *MTI = PLIV_MT_intersect_triangle(c.p0, c.p1, kTri, 3, c.face, 1, nullptr, 1);
    ASSERT_NE(MTI, nullptr);
    EXPECT_EQ(MTI->isHit[0], 1);
    // t is a distance, not a fraction of the segment: the points are 2 apart and the plane is 1
    // from either, so t is 1 and not 0.5.
    EXPECT_FLOAT_EQ(MTI->t[0], 1.0f);
    // Reversing the winding exchanges u and v, but their sum stays at 0.2 + 0.2.
    EXPECT_NEAR(MTI->u[0] + MTI->v[0], 0.4f, 1e-6);
    EXPECT_NEAR(MTI->P[0], 0.2f, 1e-6);
    // From (0.2, 0.2) corner 0 is about 0.28 away and the other two about 0.82.
    EXPECT_EQ(MTI->minNode, 0);
    PLIV_Free_MT_intersect_triangle(MTI);
  }
}

TEST(RayIntersection, CornersAndEdgesHitButInPlaneLinesDoNot) {
  const float corner0[3] = {0, 0, 1}, corner1[3] = {1, 0, 1}, edge[3] = {0.5f, 0.5f, 1};
  for (const float *p : {corner0, corner1, edge}) {
    // The line runs straight down through p, so it meets the plane at p's own x and y. For the
    // edge point x + y is exactly 1, which must still count as inside.
    const float q[3] = {p[0], p[1], -1};
    EXPECT_TRUE(PLIV_MT_isIntersect_Triangle(p, q, kTri, kTri + 3, kTri + 6, nullptr, nullptr, nullptr));
  }
  const float in_plane0[3] = {-1, 0.2f, 0}, in_plane1[3] = {2, 0.2f, 0};
  // This line passes over the triangle's area within its plane, so there is no single crossing
  // point and the determinant is zero.
  EXPECT_FALSE(PLIV_MT_isIntersect_Triangle(in_plane0, in_plane1, kTri, kTri + 3, kTri + 6, nullptr, nullptr, nullptr));
  // Coincident points give no direction: nothing is hit.
  const float same[3] = {0.2f, 0.2f, 1};
  EXPECT_FALSE(PLIV_MT_isIntersect_Triangle(same, same, kTri, kTri + 3, kTri + 6, nullptr, nullptr, nullptr));
  // Crossing point and corner distances.
  const float p0[3] = {0.9f, 0.05f, 1}, p1[3] = {0.9f, 0.05f, 0};
  float ip[3], d[3];
  int closest = -1;
  // p1 lies in the plane, so the crossing point is p1 itself. Corner 1 at (1, 0) is 0.1 and 0.05
  // away along the axes, about 0.112 in all; closest numbers the corners 0 to 2.
  ASSERT_TRUE(PLIV_MT_isIntersect_Triangle(p0, p1, kTri, kTri + 3, kTri + 6, ip, d, &closest));
  EXPECT_EQ(closest, 1);
  EXPECT_NEAR(d[1], std::hypot(0.1, 0.05), 1e-6);
}

// Two parallel triangles, one behind P0 and two at the same distance.
TEST(RayIntersection, SignSelectorAndTies) {
  const float nodes[] = {0, 0, 1,  1, 0, 1,  0, 1, 1,    // z = 1 (ahead)
                         0, 0, 1,  1, 0, 1,  0, 1, 1,    // z = 1 again (tie)
                         0, 0, -2, 1, 0, -2, 0, 1, -2};  // z = -2 (behind)
  const int faces[] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
  const float p0[3] = {0.2f, 0.2f, 0}, p1[3] = {0.2f, 0.2f, 1};
  // The signed distances are 1, 1 and -2. Selector 1 considers hits ahead and -1 those behind,
  // while 0 compares sizes without sign, so the -2 is then the farthest. In a tie the first face
  // wins, which keeps both results at 0 for selector 1.
  struct Case {
    int sel, n_pos, min_face, max_face;
  } cases[] = {{1, 2, 0, 0}, {0, 2, 0, 2}, {-1, 0, 2, 2}};
  for (const Case &c : cases) {
    PLIV_MT_INTERSECT_TRIANGLE *MTI = PLIV_MT_intersect_triangle(p0, p1, nodes, 9, faces, 3, nullptr, c.sel);
    ASSERT_NE(MTI, nullptr);
    // The selector does not affect the total: all three hits are counted, including those it
    // leaves out of the minimum and maximum.
    EXPECT_EQ(MTI->N_hit, 3);
    EXPECT_EQ(MTI->N_posHit, c.n_pos) << c.sel;
    EXPECT_EQ(MTI->minFace, c.min_face) << c.sel;
    EXPECT_EQ(MTI->maxFace, c.max_face) << c.sel;
    PLIV_Free_MT_intersect_triangle(MTI);
  }
  // A limit of one stops at the first hit in face order; min_dist finds it.
  int n = 1, ihits[3] = {-1, -1, -1}, iface = -9;
  float dmin = 0, cp[3];
  ASSERT_EQ(PLIV_MT_count_intersect_triangle(p0, p1, nodes, 9, faces, 3, &n, ihits, 0, nullptr, 0, &dmin, &iface, cp),
            1);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(ihits[0], 0);
  // The search has stopped after face 0, so this is the distance of the first hit and in general
  // not of the nearest one.
  EXPECT_FLOAT_EQ(dmin, 1.0f);
  // Within the segment from p0 to p1 only the first two triangles count.
  n = 0;
  ASSERT_EQ(PLIV_MT_count_intersect_triangle(p0, p1, nodes, 9, faces, 3, &n, ihits, 1, nullptr, 0, &dmin, &iface, cp),
            1);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(iface, 0);
  // Node indices as input: triangles holding either node are skipped.
  const float n0[1] = {0}, n1[1] = {7};
  n = 0;
  ASSERT_EQ(
      PLIV_MT_count_intersect_triangle(n0, n1, nodes, 9, faces, 3, &n, ihits, 0, nullptr, 1, nullptr, nullptr, nullptr),
      1);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(ihits[0], 1);
}

// A record made for a smaller mesh is replaced rather than written past,
// whatever the mesh of the call before.
TEST(RayIntersection, RecordOfTheWrongSizeIsReplaced) {
  // Two triangles of the same shape at z = 1 and z = 2, both crossed by the ray, so a record
  // covering both must show two hits.
  const float nodes[] = {0, 0, 1, 1, 0, 1, 0, 1, 1, 0, 0, 2, 1, 0, 2, 0, 1, 2};
  const int faces[] = {0, 1, 2, 3, 4, 5};
  const float p0[3] = {0.2f, 0.2f, 0}, p1[3] = {0.2f, 0.2f, 1};
  PLIV_MT_INTERSECT_TRIANGLE *small = PLIV_MT_intersect_triangle(p0, p1, nodes, 6, faces, 1, nullptr, 0);
  PLIV_MT_INTERSECT_TRIANGLE *big = PLIV_MT_intersect_triangle(p0, p1, nodes, 6, faces, 2, nullptr, 0);
  ASSERT_NE(small, nullptr);
  ASSERT_NE(big, nullptr);
  big = PLIV_MT_intersect_triangle(p0, p1, nodes, 6, faces, 2, big, 0);  // reused
  ASSERT_NE(big, nullptr);
  // The one-triangle record goes in with a two-triangle mesh. Its old pointer must not be used
  // after the call, which is why the result is assigned back to small.
  small = PLIV_MT_intersect_triangle(p0, p1, nodes, 6, faces, 2, small, 0);
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(small->N_elem, 2);
  EXPECT_EQ(small->N_hit, 2);
  PLIV_Free_MT_intersect_triangle(small);
  PLIV_Free_MT_intersect_triangle(big);
  EXPECT_EQ(PLIV_Free_MT_intersect_triangle(nullptr), nullptr);
}

TEST(RayIntersection, BadInputFailsCleanly) {
  const float p0[3] = {0.2f, 0.2f, 1}, p1[3] = {0.2f, 0.2f, -1};
  // With three nodes the valid indices are 0 to 2, so 3 is just past the end.
  const int bad_face[] = {0, 1, 3};
  testing::internal::CaptureStderr();
  // The record handed in is released on failure, so `r = f(.., r)` never leaks.
  PLIV_MT_INTERSECT_TRIANGLE *MTI = PLIV_MT_intersect_triangle(p0, p1, kTri, 3, kFace, 1, nullptr, 0);
  EXPECT_EQ(PLIV_MT_intersect_triangle(p0, p1, kTri, 3, bad_face, 1, MTI, 0), nullptr);
  EXPECT_EQ(PLIV_MT_intersect_triangle(p0, nullptr, kTri, 3, kFace, 1, nullptr, 0), nullptr);
  int n = 0, iface = 0;
  float dmin = 0;
  EXPECT_EQ(PLIV_MT_count_intersect_triangle(p0, p1, nullptr, 3, kFace, 1, &n, nullptr, 0, nullptr, 0, nullptr, nullptr,
                                             nullptr),
            0);
  // A minimum distance is requested without a place for its face, and the two are accepted only
  // together.
  EXPECT_EQ(
      PLIV_MT_count_intersect_triangle(p0, p1, kTri, 3, kFace, 1, &n, nullptr, 0, nullptr, 0, &dmin, nullptr, nullptr),
      0);
  // Both minimum outputs are given this time, so that the bad index_input of 3 is the only reason
  // to refuse.
  EXPECT_EQ(
      PLIV_MT_count_intersect_triangle(p0, p1, kTri, 3, kFace, 1, &n, nullptr, 0, nullptr, 3, &dmin, &iface, nullptr),
      0);
  EXPECT_EQ(PLIV_MT_count_intersect_triangle(p0, p1, kTri, 3, bad_face, 1, &n, nullptr, 0, nullptr, 0, nullptr, nullptr,
                                             nullptr),
            0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Node index 3 of triangle 0 is outside 0..2"), std::string::npos) << err;
  EXPECT_NE(err.find("NULL input"), std::string::npos);
  EXPECT_NE(err.find("Both min_dist and iface_min_dist must be either NULL or not"), std::string::npos);
  EXPECT_NE(err.find("Bad index_input (3)"), std::string::npos);
  // The refused calls were given dmin, so its starting 0 shows that they fail before writing
  // results.
  EXPECT_EQ(dmin, 0.0f);  // outputs untouched
}

TEST(RayIntersection, ShowPrintsRecord) {
  const float p0[3] = {0.2f, 0.2f, 1}, p1[3] = {0.2f, 0.2f, -1};
  PLIV_MT_INTERSECT_TRIANGLE *MTI = PLIV_MT_intersect_triangle(p0, p1, kTri, 3, kFace, 1, nullptr, 0);
  FILE *f = tmpfile();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(PLIV_Show_MT_intersect_triangle(MTI, f, "ray\n"), 1);
  // A null record returns 0 but still writes a message to the stream, which is looked for below.
  EXPECT_EQ(PLIV_Show_MT_intersect_triangle(nullptr, f, nullptr), 0);
  // The stream was being written; rewind flushes it and allows the switch to reading from the
  // start.
  rewind(f);
  std::string text;
  char buf[256];
  while (fgets(buf, sizeof buf, f)) text += buf;
  fclose(f);
  EXPECT_NE(text.find("ray\n\n---------------------------------\n"), std::string::npos);
  EXPECT_NE(text.find("\n1 hits, (1 hits with positive distance).\n"), std::string::npos) << text;
  EXPECT_NE(text.find("NULL Surface Object Pointer\n"), std::string::npos);
  PLIV_Free_MT_intersect_triangle(MTI);
}

TEST(VoxelIntersection, BoxEdgesThroughTriangle) {
  const float centre[3] = {0.25f, 0.25f, 0.0f}, big[3] = {0.2f, 0.2f, 0.2f}, tiny[3] = {0.01f, 0.01f, 0.01f};
  // The triangle cuts the vertical edges of the box.
  EXPECT_TRUE(PLIV_isVoxelIntersect_Triangle(centre, big, kTri, kTri + 3, kTri + 6));
  // A triangle lying wholly inside a box touches no edge.
  const float inner[] = {0.24f, 0.24f, 0.0f, 0.26f, 0.24f, 0.0f, 0.24f, 0.26f, 0.0f};
  // The two overlap, yet the answer is false, because only box edges against the triangle are
  // tested. The triangle reaches 0.01 from the centre in x and y while the edges stand at least
  // 0.1 away, so containment needs a separate test.
  EXPECT_FALSE(PLIV_isVoxelIntersect_Triangle(centre, big, inner, inner + 3, inner + 6));
  // A box clear of the plane.
  const float above[3] = {0.25f, 0.25f, 1.0f};
  // Extended downwards, the vertical edges would pass through the triangle, so this shows that
  // edges are treated as segments with ends and not as endless lines.
  EXPECT_FALSE(PLIV_isVoxelIntersect_Triangle(above, tiny, kTri, kTri + 3, kTri + 6));
}

}  // namespace
