// Mesh checks on planted faults: border triangles of holes (not of
// non-manifold edges or flipped windings), centroid subdivision areas,
// and edges piercing triangles of overlapping closed surfaces.
#include "surface/geometry/mesh_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "surface/mesh/edge_list.h"
#include "surface/objects/icosahedron.h"
#include "surface/tests/mesh_geometry_fixtures.h"

namespace {

// A closed octahedron: nodes +-x, +-y, +-z, outward winding.
const std::vector<float> kOcta = {1, 0, 0, -1, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 1, 0, 0, -1};
// The first four triangles meet at node 4 (+z), the last four at node 5 (-z). Neighbours run along
// their shared edge in opposite directions, as 0-2 in triangle 0 and 2-0 in triangle 4.
const std::vector<int> kOctaTris = {0, 2, 4, 2, 1, 4, 1, 3, 4, 3, 0, 4, 2, 0, 5, 1, 2, 5, 3, 1, 5, 0, 3, 5};

// One mesh with the triangles expected on its border; what labels the failure messages.
struct BorderCase {
  const char *what;
  std::vector<float> nodes;
  std::vector<int> tris;
  std::vector<int> border;  // expected border triangles, in edge-list order
};

// A border triangle is one with an edge that no other triangle shares. Each mesh is run through
// both output forms, the index list and the per-triangle mask, and the two must agree.
TEST(BoundaryTriangles, FindsTheTrianglesOfHolesOnly) {
  std::vector<int> flipped = kOctaTris;
  // Triangle 0 becomes (4, 2, 0): its edges keep two triangles each, so nothing turns into a
  // border.
  std::swap(flipped[0], flipped[2]);                               // one triangle wound the other way
  // Dropping the first triangle moves the others down by one. The edges 0-2, 2-4 and 4-0 belonged
  // to the old triangles 4, 1 and 3, which are now 3, 0 and 2.
  std::vector<int> holed(kOctaTris.begin() + 3, kOctaTris.end());  // triangle 0 removed
  // Non-manifold: a fin triangle (0, 2, 6) sharing the edge 0-2 with two octahedron triangles.
  std::vector<float> finnodes = kOcta;
  finnodes.insert(finnodes.end(), {1, 1, 1});
  std::vector<int> fin = kOctaTris;
  // The fin becomes triangle 8. Its edges to node 6 have no other triangle, while 0-2 now has
  // three, so the fin alone is on the border.
  fin.insert(fin.end(), {0, 2, 6});
  const BorderCase cases[] = {
      {"single triangle", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}, {0}},
      {"closed", kOcta, kOctaTris, {}},
      {"flipped winding", kOcta, flipped, {}},
      {"hole", kOcta, holed, {3, 0, 2}},  // the three neighbours of the removed triangle
      {"fin on a non-manifold edge", finnodes, fin, {8}},
  };
  for (const auto &c : cases) {
    PLIV_SurfaceObject *SO = mesh_fixture::surface(c.nodes, c.tris);
    ASSERT_NE(SO, nullptr) << c.what;
    const int nt = SO->N_FaceSet;
    // -7 is neither a triangle index nor a mask value, so any entry the call did not write stays
    // recognisable.
    std::vector<int> list(nt, -7), mask(nt, -7);
    testing::internal::CaptureStderr();  // the edge list warns about the fin
    EXPECT_EQ(PLIV_BoundaryTriangles(SO, list.data(), 0), static_cast<int>(c.border.size())) << c.what;
    // The last argument picks the form: 0 fills a list of indices, 1 a mask. The returned count is
    // the same for both.
    EXPECT_EQ(PLIV_BoundaryTriangles(SO, mask.data(), 1), static_cast<int>(c.border.size())) << c.what;
    testing::internal::GetCapturedStderr();
    std::vector<int> got(list.begin(), list.begin() + static_cast<long>(c.border.size()));
    // Both sides are sorted before comparing, so the order of the list does not matter here.
    std::vector<int> sorted_want = c.border, sorted_got = got;
    std::sort(sorted_want.begin(), sorted_want.end());
    std::sort(sorted_got.begin(), sorted_got.end());
    EXPECT_EQ(sorted_got, sorted_want) << c.what;
    for (size_t q = c.border.size(); q < list.size(); ++q) EXPECT_EQ(list[q], -7) << c.what << ": list untouched";
    // Mask mode has to write an entry for each triangle, 0 included; a leftover -7 would fail.
    for (int t = 0; t < nt; ++t)
      EXPECT_EQ(mask[t], std::count(c.border.begin(), c.border.end(), t) ? 1 : 0) << c.what << " triangle " << t;
    PLIV_Free_Surface_Object(SO);
  }
}

// Half the length of the cross product of two edge vectors, in single precision.
float area(const float *n, const int *t) {
  const float *A = n + 3 * t[0], *B = n + 3 * t[1], *D = n + 3 * t[2];
  const float u[3] = {B[0] - A[0], B[1] - A[1], B[2] - A[2]}, w[3] = {D[0] - A[0], D[1] - A[1], D[2] - A[2]};
  const float c[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
  return 0.5f * std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
}

// A split at the centroid adds one node and turns a triangle into three of a third of its area.
// From area 1, a limit of 0.5 needs one round (1/3; 4 nodes, 3 triangles), 0.2 needs two (1/9; 3 +
// 1 + 3 = 7 nodes, 9 triangles), and 1.0 none, because an area equal to the limit is accepted.
TEST(SubdivideMesh, SplitsUntilEveryTriangleIsSmallAndKeepsOrientation) {
  struct Case {
    float maxarea;
    int nodes, tris;
  };
  for (const Case c : {Case{0.5f, 4, 3}, Case{0.2f, 7, 9}, Case{1.0f, 3, 1}}) {
    // One triangle of area 1 in the z = 0 plane, normal +z.
    auto *n = static_cast<float *>(std::malloc(9 * sizeof(float)));
    // Both arrays come from malloc and are passed by address, since the call may replace them with
    // larger ones. The test frees whatever the pointers hold afterwards.
    auto *t = static_cast<int *>(std::malloc(3 * sizeof(int)));
    const float init[9] = {0, 0, 0, 2, 0, 0, 0, 1, 0};
    for (int q = 0; q < 9; ++q) n[q] = init[q];
    t[0] = 0, t[1] = 1, t[2] = 2;
    int nn = 3, nt = 1;
    testing::internal::CaptureStderr();
    ASSERT_EQ(PLIV_Subdivide_Mesh(&n, &nn, &t, &nt, c.maxarea), 1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(nn, c.nodes) << c.maxarea;
    EXPECT_EQ(nt, c.tris) << c.maxarea;
    float total = 0;
    for (int f = 0; f < nt; ++f) {
      const float a = area(n, t + 3 * f);
      EXPECT_LE(a, c.maxarea);
      total += a;
      const float *A = n + 3 * t[3 * f], *B = n + 3 * t[3 * f + 1], *D = n + 3 * t[3 * f + 2];
      // The mesh stays in the plane z = 0, so the z part of the cross product is enough: it starts
      // at 2 * 1 = 2 and must remain positive in each piece.
      EXPECT_GT((B[0] - A[0]) * (D[1] - A[1]) - (B[1] - A[1]) * (D[0] - A[0]), 0.0f) << "winding kept";
    }
    // Splitting only divides the area up, so the pieces must add to the original 1.
    EXPECT_NEAR(total, 1.0f, 1e-5f);
    std::free(n);
    std::free(t);
  }
}

TEST(SubdivideMesh, RefusesANonPositiveMaximumAndNullInput) {
  auto *n = static_cast<float *>(std::calloc(9, sizeof(float)));
  auto *t = static_cast<int *>(std::calloc(3, sizeof(int)));
  int nn = 3, nt = 1;
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_Subdivide_Mesh(&n, &nn, &t, &nt, 0.0f), 0);
  // The address passed is valid but the array behind it is null, which must be refused as well.
  float *none = nullptr;
  EXPECT_EQ(PLIV_Subdivide_Mesh(&none, &nn, &t, &nt, 1.0f), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("must be above 0"), std::string::npos) << err;
  EXPECT_NE(err.find("NULL input"), std::string::npos) << err;
  // A refused call leaves the node count as it was.
  EXPECT_EQ(nn, 3);
  std::free(n);
  std::free(t);
}

TEST(SelfIntersection, ClosedSphereHasNoneOverlappingSpheresDo) {
  PLIV_SurfaceObject *a = PLIV_Bexalite(10.0f, 1, nullptr, "y", 1);
  ASSERT_NE(a, nullptr);
  // One byte per node, set to 1 for nodes involved in an intersection.
  std::vector<unsigned char> rep(a->N_Node, 0);
  EXPECT_EQ(PLIV_isSelfIntersect(a, 100, rep.data()), 0);
  EXPECT_EQ(std::count(rep.begin(), rep.end(), 1), 0);

  // Two spheres merged into one mesh, the second shifted into the first.
  const float shift[3] = {8.0f, 0.3f, 0.2f};
  // The centres are about 8 apart and the radii add to 20, so the two shells must cross.
  PLIV_SurfaceObject *b = PLIV_Bexalite(10.0f, 1, shift, "y", 1);
  ASSERT_NE(b, nullptr);
  std::vector<float> nodes(a->NodeList, a->NodeList + 3 * a->N_Node);
  nodes.insert(nodes.end(), b->NodeList, b->NodeList + 3 * b->N_Node);
  std::vector<int> tris(a->FaceSetList, a->FaceSetList + 3 * a->N_FaceSet);
  // The second sphere's nodes follow the first's in the merged list, so its indices move up by
  // a->N_Node.
  for (int q = 0; q < 3 * b->N_FaceSet; ++q) tris.push_back(b->FaceSetList[q] + a->N_Node);
  PLIV_SurfaceObject *m = mesh_fixture::surface(nodes, tris);
  ASSERT_NE(m, nullptr);
  std::vector<unsigned char> rep2(m->N_Node, 0);
  testing::internal::CaptureStderr();
  const int all = PLIV_isSelfIntersect(m, 100000, rep2.data());
  // The second argument limits the search: with 0 it ends at the first hit and returns 1, and a
  // null report array is accepted.
  const int first = PLIV_isSelfIntersect(m, 0, nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_GT(all, 1);
  EXPECT_EQ(first, 1);
  // A piercing edge has two end nodes, so a single hit already marks at least two.
  EXPECT_GE(std::count(rep2.begin(), rep2.end(), 1), 2);
  EXPECT_NE(err.find("was hit by segment formed by nodes"), std::string::npos);
  PLIV_Free_Surface_Object(a);
  PLIV_Free_Surface_Object(b);
  PLIV_Free_Surface_Object(m);
}

TEST(SelfIntersection, RefusesASurfaceWithoutEdgeList) {
  PLIV_SurfaceObject *SO = mesh_fixture::surface(kOcta, kOctaTris);
  ASSERT_NE(SO, nullptr);
  PLIV_EDGE_LIST *el = SO->EL;
  SO->EL = nullptr;
  testing::internal::CaptureStderr();
  // -1 tells a failed check apart from 0, which means no intersections.
  EXPECT_EQ(PLIV_isSelfIntersect(SO, 1, nullptr), -1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("NULL SO->EL"), std::string::npos);
  // The edge list goes back before the surface is freed, so that it is released along with it.
  SO->EL = el;
  PLIV_Free_Surface_Object(SO);
}

}  // namespace
