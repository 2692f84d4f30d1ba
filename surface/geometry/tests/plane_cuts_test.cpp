// Plane cuts of meshes: the cut record against direct checks on an
// icosphere and a flat grid, strips and branches of a sphere cut forming
// one closed contour of the circle's radius, planes that miss, the
// manifold check, and triangle paths along the cut.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <vector>

#include "surface/geometry/cut_triangle_paths.h"
#include "surface/geometry/edge_strips.h"
#include "surface/geometry/mesh_shortest_paths.h"
#include "surface/geometry/surface_plane_intersection.h"
#include "surface/geometry/triangle_branches.h"
#include "surface/mesh/edge_list.h"
#include "surface/mesh/incidence.h"
#include "surface/objects/sphere_point_objects.h"
#include "surface/smoothing/plane_slicing.h"
#include "surface/tests/smoothing_test_surface.h"
#include "surface/tests/upcall_scope.h"
#include "tests/support/oracle.h"

namespace {

struct SpiDeleter {
  void operator()(PLIV_SURF_PLANE_INTERSECT *s) const { PLIV_free_SPI(s); }
};
using Spi = std::unique_ptr<PLIV_SURF_PLANE_INTERSECT, SpiDeleter>;

void free_list(DList *l) {
  if (l == nullptr) return;
  dlist_destroy(l);
  std::free(l);
}

int edge_row(const DListElmt *e) { return static_cast<int>(reinterpret_cast<intptr_t>(e->data)); }

float value(const float *plane, const float *p) {
  return plane[0] * p[0] + plane[1] * p[1] + plane[2] * p[2] + plane[3];
}

// Invariants of a cut checked against the signs of the node values.
void check_cut(const PLIV_SurfaceObject *SO, const float *plane, const PLIV_SURF_PLANE_INTERSECT *S) {
  const PLIV_EDGE_LIST *EL = SO->EL;
  int n_edges = 0, n_tri = 0, n_nodes = 0;
  std::vector<unsigned char> nodes(SO->N_Node, 0);
  for (int r = 0; r < EL->N_EL; ++r) {
    const float si = value(plane, SO->NodeList + 3 * EL->EL[r][0]), sj = value(plane, SO->NodeList + 3 * EL->EL[r][1]);
    const bool crossed = (si < 0) != (sj < 0);
    ASSERT_EQ(S->EdgeCut[r], crossed ? 1 : 0) << "row " << r;
    if (crossed) {
      nodes[EL->EL[r][0]] = nodes[EL->EL[r][1]] = 1;
      EXPECT_NEAR(value(plane, S->CutPoints + 3 * r), 0.0f, 1e-3f);
      if (EL->ELps[r][2] >= 1) ++n_edges;
    }
  }
  for (int n : nodes) n_nodes += n;
  EXPECT_EQ(S->N_IntersEdges, n_edges);
  EXPECT_EQ(S->N_CutNodes, n_nodes);
  for (int i = 0; i < SO->N_Node; ++i) EXPECT_EQ(S->CutNode[i], nodes[i]);
  for (int t = 0; t < SO->N_FaceSet; ++t) n_tri += S->TriHit[t];
  EXPECT_EQ(S->N_HitTri, n_tri);
  for (int k = 0; k < S->N_HitTri; ++k) {
    const int t = S->HitTri[k];
    int cut = 0;
    for (int j = 0; j < 3; ++j) cut += S->EdgeCut[EL->Tri_limb[t][j]];
    EXPECT_EQ(cut, 2) << "triangle " << t;
  }
}

TEST(PlaneCut, SphereCutGivesOneClosedContourOfTheCircleRadius) {
  const float R = 50.0f;
  auto SO = smoothing_test::icosphere(3, R);
  ASSERT_NE(SO, nullptr);
  for (const float h : {0.0f, 20.0f, -37.5f}) {
    SCOPED_TRACE(h);
    // Tilted plane n.x = h, n not of unit length.
    const float n[3] = {0.6f, -1.2f, 2.0f};
    const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    const float plane[4] = {n[0], n[1], n[2], -h * len};
    Spi S(PLIV_Surf_Plane_Intersect(SO.get(), plane));
    ASSERT_NE(S, nullptr);
    check_cut(SO.get(), plane, S.get());
    DList *strips = PLIV_SPI_to_EdgeStrips(SO.get(), S.get());
    ASSERT_NE(strips, nullptr);
    ASSERT_EQ(strips->size, 1);
    const auto *st = static_cast<const PLIV_EDGE_STRIP *>(strips->head->data);
    EXPECT_EQ(st->Edges->size, S->N_IntersEdges);
    EXPECT_TRUE(PLIV_isEdgeStripClosed(st->Edges, SO.get()));
    EXPECT_GE(PLIV_whichTri_e(SO->EL, edge_row(st->Edges->head), edge_row(st->Edges->tail), 0, true), 0);
    const double r = std::sqrt(R * R - h * h);
    double perimeter = 0.0;
    std::set<int> seen;
    const float *prev = static_cast<const float *>(st->Points->tail->data);
    for (DListElmt *e = st->Edges->head, *p = st->Points->head; e != nullptr; e = e->next, p = p->next) {
      EXPECT_TRUE(seen.insert(edge_row(e)).second);
      const float *pt = static_cast<const float *>(p->data);
      // Distance from the plane's axis through the centre.
      const double along = (pt[0] * n[0] + pt[1] * n[1] + pt[2] * n[2]) / len;
      const double rad = std::sqrt(pt[0] * pt[0] + pt[1] * pt[1] + pt[2] * pt[2] - along * along);
      EXPECT_NEAR(along, h, 1e-3);
      EXPECT_NEAR(rad, r, 0.01 * R);
      EXPECT_GE(pt[3], 0.0f);
      EXPECT_LE(pt[3], 1.0f);
      perimeter += std::sqrt((pt[0] - prev[0]) * (pt[0] - prev[0]) + (pt[1] - prev[1]) * (pt[1] - prev[1]) +
                             (pt[2] - prev[2]) * (pt[2] - prev[2]));
      prev = pt;
    }
    EXPECT_NEAR(perimeter, 2 * M_PI * r, 0.01 * 2 * M_PI * r);
    free_list(strips);

    // The same contour as one triangle branch holding every crossed triangle once.
    int N_Bv = -1;
    PLIV_TRI_BRANCH *Bv = PLIV_AssignTriBranch(SO.get(), S.get(), -1, &N_Bv, true);
    ASSERT_NE(Bv, nullptr);
    ASSERT_EQ(N_Bv, 1);
    EXPECT_EQ(Bv[0].N_TriList, S->N_HitTri);
    EXPECT_EQ(std::set<int>(Bv[0].TriList, Bv[0].TriList + Bv[0].N_TriList).size(), static_cast<size_t>(S->N_HitTri));
    EXPECT_EQ(Bv[0].TriList[0], SO->EL->ELps[S->IntersEdges[0]][1]);
    for (int i = 0; i + 1 < Bv[0].N_TriList; ++i) {
      int common[3];
      EXPECT_EQ(
          PLIV_isTriLinked(SO->FaceSetList + 3 * Bv[0].TriList[i], SO->FaceSetList + 3 * Bv[0].TriList[i + 1], common),
          2);
    }
    EXPECT_GT(S->N_IntersEdges, 0);  // copy flag: the cut is unchanged
    // Without the copy flag the same branch comes back and the cut's list is consumed.
    int N_Bv2 = -1;
    PLIV_TRI_BRANCH *Bv2 = PLIV_AssignTriBranch(SO.get(), S.get(), -1, &N_Bv2, false);
    ASSERT_NE(Bv2, nullptr);
    ASSERT_EQ(N_Bv2, 1);
    EXPECT_EQ(std::vector<int>(Bv2[0].TriList, Bv2[0].TriList + Bv2[0].N_TriList),
              std::vector<int>(Bv[0].TriList, Bv[0].TriList + Bv[0].N_TriList));
    EXPECT_EQ(S->N_IntersEdges, 0);
    PLIV_free_STB(Bv2, N_Bv2);
    PLIV_free_STB(Bv, N_Bv);
  }
}

TEST(PlaneCut, TwoSeparateContoursStaySeparate) {
  // Two spheres of radius 10 side by side along x, cut by the plane z = 3.
  curvature_test::Mesh a, b;
  curvature_test::icosphere(a, 2, 10.0f);
  curvature_test::icosphere(b, 2, 10.0f);
  const int na = static_cast<int>(a.nodes.size() / 3);
  for (size_t i = 0; i < b.nodes.size(); i += 3)
    a.nodes.insert(a.nodes.end(), {b.nodes[i] + 30.0f, b.nodes[i + 1], b.nodes[i + 2]});
  for (int f : b.faces) a.faces.push_back(f + na);
  auto SO = smoothing_test::make_surface(a.nodes, a.faces);
  ASSERT_NE(SO, nullptr);
  const float plane[4] = {0.0f, 0.0f, 1.0f, -3.0f};
  Spi S(PLIV_Surf_Plane_Intersect(SO.get(), plane));
  ASSERT_NE(S, nullptr);
  DList *strips = PLIV_SPI_to_EdgeStrips(SO.get(), S.get());
  ASSERT_NE(strips, nullptr);
  ASSERT_EQ(strips->size, 2);
  for (DListElmt *e = strips->head; e; e = e->next) {
    const auto *st = static_cast<const PLIV_EDGE_STRIP *>(e->data);
    EXPECT_TRUE(PLIV_isEdgeStripClosed(st->Edges, SO.get()));
    EXPECT_EQ(st->Edges->size, S->N_IntersEdges / 2);
  }
  free_list(strips);
  int N_Bv = 0;
  PLIV_TRI_BRANCH *Bv = PLIV_AssignTriBranch(SO.get(), S.get(), -1, &N_Bv, true);
  ASSERT_NE(Bv, nullptr);
  ASSERT_EQ(N_Bv, 2);
  EXPECT_EQ(Bv[0].BranchNumber, 0);
  EXPECT_EQ(Bv[1].BranchNumber, 1);
  EXPECT_EQ(Bv[0].N_TriList + Bv[1].N_TriList, S->N_HitTri);
  PLIV_free_STB(Bv, N_Bv);
}

TEST(PlaneCut, PlaneMissingTheMeshGivesAnEmptyCutAndNoStrips) {
  auto SO = smoothing_test::icosphere(2, 10.0f);
  ASSERT_NE(SO, nullptr);
  const float plane[4] = {0.0f, 0.0f, 1.0f, -11.0f};
  Spi S(PLIV_Surf_Plane_Intersect(SO.get(), plane));
  ASSERT_NE(S, nullptr);
  EXPECT_EQ(S->N_IntersEdges, 0);
  EXPECT_EQ(S->N_HitTri, 0);
  EXPECT_EQ(S->N_CutNodes, 0);
  for (int r = 0; r < SO->EL->N_EL; ++r) ASSERT_EQ(S->EdgeCut[r], 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_SPI_to_EdgeStrips(SO.get(), S.get()), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  int N_Bv = -1;
  PLIV_TRI_BRANCH *Bv = PLIV_AssignTriBranch(SO.get(), S.get(), -1, &N_Bv, false);
  ASSERT_NE(Bv, nullptr);
  EXPECT_EQ(N_Bv, 0);
  PLIV_free_STB(Bv, N_Bv);
  // Bad input fails with a message instead of crashing.
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_Surf_Plane_Intersect(nullptr, plane), nullptr);
  EXPECT_EQ(PLIV_Surf_Plane_Intersect(SO.get(), nullptr), nullptr);
  EXPECT_EQ(PLIV_SPI_to_EdgeStrips(SO.get(), nullptr), nullptr);
  EXPECT_FALSE(PLIV_Show_SPI(nullptr, stderr, SO.get(), nullptr, nullptr));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("NULL spi"), std::string::npos) << err;
  EXPECT_NE(err.find("NULL POINTER."), std::string::npos) << err;
}

TEST(PlaneCut, PlaneThroughNodesOfAnOpenGridAndTheReport) {
  // 5 x 5 grid; the plane x = 2 runs through the nodes of column 2.
  auto SO = smoothing_test::flat_grid(5);
  ASSERT_NE(SO, nullptr);
  for (const float sign : {1.0f, -1.0f}) {
    const float plane[4] = {sign, 0.0f, 0.0f, -2.0f * sign};
    Spi S(PLIV_Surf_Plane_Intersect(SO.get(), plane));
    ASSERT_NE(S, nullptr);
    check_cut(SO.get(), plane, S.get());
    // Only edges from column 2 to the negative side are crossed, at the node.
    for (int k = 0; k < S->N_IntersEdges; ++k) {
      const float *p = S->CutPoints + 3 * S->IntersEdges[k];
      EXPECT_FLOAT_EQ(p[0], 2.0f);
      const int a = SO->EL->EL[S->IntersEdges[k]][0], b = SO->EL->EL[S->IntersEdges[k]][1];
      EXPECT_TRUE(a % 5 == 2 || b % 5 == 2);
    }
    // One strip from border to border after merging; fractions are 0 or 1.
    testing::internal::CaptureStderr();
    DList *strips = PLIV_SPI_to_EdgeStrips(SO.get(), S.get());
    testing::internal::GetCapturedStderr();
    ASSERT_NE(strips, nullptr);
    int total = 0;
    for (DListElmt *e = strips->head; e; e = e->next) {
      const auto *st = static_cast<const PLIV_EDGE_STRIP *>(e->data);
      total += st->Edges->size;
      for (DListElmt *p = st->Points->head; p; p = p->next) {
        const float f = static_cast<const float *>(p->data)[3];
        EXPECT_TRUE(f == 0.0f || f == 1.0f) << f;
      }
    }
    EXPECT_EQ(total, S->N_IntersEdges);
    free_list(strips);
  }
  const float plane[4] = {1.0f, 0.0f, 0.0f, -1.5f};
  Spi S(PLIV_Surf_Plane_Intersect(SO.get(), plane));
  ASSERT_NE(S, nullptr);
  ornu_test::TempDir dir("plane_cut");
  ASSERT_TRUE(dir.ok());
  const std::string pref = dir.path() + "/cut";
  FILE *out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  EXPECT_TRUE(PLIV_Show_SPI(S.get(), out, SO.get(), pref.c_str(), nullptr));
  std::fclose(out);
  const std::string edges = ornu_test::read_file(pref + "_edges.1D");
  EXPECT_EQ(edges.rfind("#segments\n#segments intersected by plane\n", 0), 0u) << edges;
  const auto nums = ornu_test::parse_numbers(edges.substr(edges.find("plane\n") + 6));
  EXPECT_EQ(nums.size(), 6u * S->N_IntersEdges);
  // An existing output is kept unless overwriting is allowed.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_Show_SPI(S.get(), out = std::tmpfile(), SO.get(), pref.c_str(), nullptr));
  std::fclose(out);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("exists"), std::string::npos);
}

std::vector<std::pair<int, void *>> g_shown;
bool keep_object(void *obj, int type, int coord_type) {
  g_shown.push_back({type, obj});
  return coord_type == 2;
}
bool registered(void *) { return true; }

TEST(PlaneCut, ShownCutBecomesSegmentAndSphereObjects) {
  auto SO = smoothing_test::icosphere(2, 10.0f);
  ASSERT_NE(SO, nullptr);
  const float plane[4] = {1.0f, 0.0f, 0.0f, -1.0f};
  Spi S(PLIV_Surf_Plane_Intersect(SO.get(), plane));
  ASSERT_NE(S, nullptr);
  int viewer = 0;
  FILE *out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  // Without a viewer library the objects cannot be added.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_Show_SPI(S.get(), out, SO.get(), nullptr, &viewer));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Failed in PLIV_AddDO."), std::string::npos);
  {
    PLIV_UpcallScope upcalls;
    upcalls.set(&PLIV_GeometryUpcalls::plane_intersection, {keep_object, registered, nullptr});
    EXPECT_TRUE(PLIV_Show_SPI(S.get(), out, SO.get(), nullptr, &viewer));
  }
  std::fclose(out);
  ASSERT_EQ(g_shown.size(), 2u);
  ASSERT_EQ(g_shown[0].first, 6);
  ASSERT_EQ(g_shown[1].first, 12);
  auto *segs = static_cast<PLIV_SegmentDO *>(g_shown[0].second);
  auto *balls = static_cast<PLIV_SphereDO *>(g_shown[1].second);
  EXPECT_EQ(segs->N_n, S->N_IntersEdges);
  EXPECT_STREQ(segs->Label, "Show_SPI_segs");
  EXPECT_EQ(balls->N_n, S->N_IntersEdges);
  EXPECT_FLOAT_EQ(balls->DefaultRad, SO->EL->AvgLe / 6.0f);
  const float *p = S->CutPoints + 3 * S->IntersEdges[1];
  EXPECT_EQ(balls->cxyz[3], p[0]);
  PLIV_free_SegmentDO(segs);
  PLIV_free_SphereDO(balls);
  g_shown.clear();
}

TEST(PlaneCut, EdgeOfThreeTrianglesStopsTheStripBuilder) {
  // Three triangles on the edge 0-1 (z axis), and a plane z = 0.5.
  auto SO = smoothing_test::make_surface({0, 0, 0, 0, 0, 1, 1, 0, 0, -1, 0, 0, 0, 1, 0}, {0, 1, 2, 1, 0, 3, 0, 1, 4});
  ASSERT_NE(SO, nullptr);
  const float plane[4] = {0.0f, 0.0f, 1.0f, -0.5f};
  Spi S(PLIV_Surf_Plane_Intersect(SO.get(), plane));
  ASSERT_NE(S, nullptr);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_SPI_to_EdgeStrips(SO.get(), S.get()), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Surface not 2 manifold. Will not proceed."),
            std::string::npos);
}

// Eight triangles in a strip along x: nodes 0-4 at y = 1, nodes 5-9 at y = 0.
smoothing_test::Surface strip_of_eight() {
  std::vector<float> nodes;
  for (int row = 1; row >= 0; --row)
    for (int i = 0; i < 5; ++i) nodes.insert(nodes.end(), {static_cast<float>(i), static_cast<float>(row), 0.0f});
  std::vector<int> tris;
  for (int i = 0; i < 4; ++i) tris.insert(tris.end(), {i, i + 5, i + 6, i, i + 6, i + 1});
  return smoothing_test::make_surface(nodes, tris);
}

// A walk along a strip of triangles whose third crossing edge is not listed
// fails in its third triangle, two steps in: one line for each step taken.
TEST(PlaneCut, FailedBranchWalkReportsOncePerStepTaken) {
  auto SO = strip_of_eight();
  ASSERT_NE(SO, nullptr);
  const PLIV_EDGE_LIST *EL = SO->EL;
  const int E = PLIV_FindEdge(EL, 0, 6);
  ASSERT_GE(E, 0);
  std::vector<int> inter = {PLIV_FindEdge(EL, 1, 6), PLIV_FindEdge(EL, 1, 7)};
  int n_inter = 2;
  std::vector<int> branch(static_cast<size_t>(SO->N_FaceSet) + 1, 0), visit(64, 0);
  branch[EL->ELps[E][1]] = 1;
  int ivisit = 0;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_Mark_Tri(EL, E, 1, branch.data(), inter.data(), &n_inter, visit.data(), &ivisit, 64));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err,
            "Error PLIV_Mark_Tri: No second edge found.\nError PLIV_Mark_Tri: Failed in PLIV_Mark_Tri.\n"
            "Error PLIV_Mark_Tri: Failed in PLIV_Mark_Tri.\n");
  EXPECT_EQ(ivisit, 3);
  EXPECT_EQ(n_inter, 0);
}

// A walk along the cut of a strip of eight triangles by y = 0.5 that never
// meets its target node fails where the strip ends: after the failing
// step's own message, each step before it reports once.
TEST(CutTrianglePaths, FailedWalkReportsOncePerStepBeforeTheFailure) {
  auto SO = strip_of_eight();
  ASSERT_NE(SO, nullptr);
  const float plane[4] = {0.0f, 1.0f, 0.0f, -0.5f};
  Spi S(PLIV_Surf_Plane_Intersect(SO.get(), plane));
  ASSERT_NE(S, nullptr);
  const PLIV_EDGE_LIST *EL = SO->EL;
  const std::string head = "Error PLIV_FromIntEdgeToIntEdge: ";
  const std::string unwind = head + "Failed in PLIV_FromIntEdgeToIntEdge.\n";
  struct Case {
    int T, E1, E2;
    std::string own;  // the failing step's message
    int before;       // steps taken before it
  };
  const Case cases[] = {
      {-1, 0, 0, "Tri (-1) or E1 (0) or E2 (0) is negative!\n", 0},
      {0, PLIV_FindEdge(EL, 0, 5), PLIV_FindEdge(EL, 0, 6), "Could not find next triangle.\n", 7},
      {6, PLIV_FindEdge(EL, 3, 8), PLIV_FindEdge(EL, 3, 9), "Could not find next triangle.\n", 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.T);
    std::vector<unsigned char> visited(static_cast<size_t>(SO->N_FaceSet), 0);
    std::vector<int> path(static_cast<size_t>(SO->N_FaceSet) + 1);
    int n = 0;
    float d = 0.0f;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(PLIV_FromIntEdgeToIntEdge(c.T, c.E1, c.E2, EL, S.get(), -1, 1e6f, visited.data(), &d, path.data(), &n));
    std::string want = head + c.own;
    for (int i = 0; i < c.before; ++i) want += unwind;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), want);
  }
}

// A node path whose two edges lie on one crossed triangle meets that
// triangle twice: the triangle path is refused.
TEST(CutTrianglePaths, SameTriangleTwiceIsRefused) {
  auto SO = smoothing_test::make_surface({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, {0, 1, 3, 0, 3, 2});
  ASSERT_NE(SO, nullptr);
  const float plane[4] = {0.0f, 1.0f, 0.0f, -0.5f};
  Spi S(PLIV_Surf_Plane_Intersect(SO.get(), plane));
  ASSERT_NE(S, nullptr);
  ASSERT_TRUE(S->TriHit[0]);
  const int path[3] = {0, 1, 3};
  int N_t = -1;
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_NodePath_to_TriPath_Inters(SO.get(), S.get(), path, 3, &N_t), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Error PLIV_NodePath_to_TriPath_Inters: Triangles 0 and 0 are identical."), std::string::npos)
      << err;
}

TEST(MergeStrips, ListsOfFewerThanTwoStripsPassAndOtherModesFail) {
  auto SO = smoothing_test::flat_grid(3);
  DList l;
  dlist_init(&l, PLIV_free_strip);
  EXPECT_TRUE(PLIV_MergeStrips(&l, SO.get(), "nodes"));
  dlist_ins_next(&l, l.tail, PLIV_alloc_strip("x"));
  EXPECT_TRUE(PLIV_MergeStrips(&l, SO.get(), "nodes"));
  dlist_ins_next(&l, l.tail, PLIV_alloc_strip("y"));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_MergeStrips(&l, SO.get(), "nodes"));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Not ready for this, no sir."), std::string::npos);
  dlist_destroy(&l);
}

TEST(CutTrianglePaths, WalksAlongASphereCutBetweenTwoNodes) {
  auto SO = smoothing_test::icosphere(3, 50.0f);
  ASSERT_NE(SO, nullptr);
  // Two nodes and a third point: the ROI path runs over the cut's nodes.
  const int Nx = 0;
  int Ny = -1;
  for (int i = 1; i < SO->N_Node && Ny < 0; ++i) {
    const float *a = SO->NodeList, *b = SO->NodeList + 3 * i;
    const float dot = (a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) / 2500.0f;
    if (dot < 0.2f && dot > 0.0f) Ny = i;
  }
  ASSERT_GE(Ny, 0);
  const float centre[3] = {0.0f, 0.0f, 0.0f};
  PLIV_ROI_DATUM *roi = PLIV_Surf_Plane_Intersect_ROI(SO.get(), Nx, Ny, centre);
  ASSERT_NE(roi, nullptr);
  ASSERT_GE(roi->N_n, 2);
  EXPECT_EQ(roi->Type, 4);
  EXPECT_EQ(roi->nPath[0], Nx);
  EXPECT_EQ(roi->nPath[roi->N_n - 1], Ny);
  // The datum carries the path's length: the sum of its steps.
  double steps = 0.0;
  for (int i = 1; i < roi->N_n; ++i) {
    const float *a = SO->NodeList + 3 * roi->nPath[i - 1], *b = SO->NodeList + 3 * roi->nPath[i];
    steps += std::sqrt(double(a[0] - b[0]) * (a[0] - b[0]) + double(a[1] - b[1]) * (a[1] - b[1]) +
                       double(a[2] - b[2]) * (a[2] - b[2]));
  }
  EXPECT_GT(roi->PathLength, 0.0f);
  EXPECT_NEAR(roi->PathLength, steps, 1e-4 * steps);
  // The same plane's cut: every path node is a cut node.
  const float *X = SO->NodeList, *Y = SO->NodeList + 3 * Ny;
  const float plane[4] = {X[1] * Y[2] - X[2] * Y[1], X[2] * Y[0] - X[0] * Y[2], X[0] * Y[1] - X[1] * Y[0], 0.0f};
  Spi S(PLIV_Surf_Plane_Intersect(SO.get(), plane));
  ASSERT_NE(S, nullptr);
  for (int i = 0; i < roi->N_n; ++i) EXPECT_TRUE(S->CutNode[roi->nPath[i]]) << roi->nPath[i];
  int N_e = -1;
  int *ep = PLIV_NodePath_to_EdgePath(SO->EL, roi->nPath, roi->N_n, &N_e);
  ASSERT_NE(ep, nullptr);
  EXPECT_EQ(N_e, roi->N_n - 1);
  for (int i = 0; i < N_e; ++i) {
    const int a = roi->nPath[i], b = roi->nPath[i + 1];
    EXPECT_EQ(SO->EL->EL[ep[i]][0], std::min(a, b));
    EXPECT_EQ(SO->EL->EL[ep[i]][1], std::max(a, b));
  }
  std::free(ep);

  testing::internal::CaptureStderr();
  int N_t = -1;
  float d = -1.0f;
  int *tp = PLIV_IntersectionStrip(SO.get(), S.get(), roi->nPath, roi->N_n, &d, &N_t, 1e6f);
  int N_t2 = -1;
  int *tp2 = PLIV_NodePath_to_TriPath_Inters(SO.get(), S.get(), roi->nPath, roi->N_n, &N_t2);
  testing::internal::GetCapturedStderr();
  ASSERT_NE(tp, nullptr);
  ASSERT_NE(tp2, nullptr);
  // The walk along the cut takes the shorter way round: an arc between the
  // two nodes' directions (angle below 90 degrees) on the great circle.
  const double angle = std::acos((X[0] * Y[0] + X[1] * Y[1] + X[2] * Y[2]) / 2500.0);
  EXPECT_GT(N_t, 0);
  EXPECT_LT(d, 50.0 * angle * 1.1 + 2 * SO->EL->AvgLe);
  EXPECT_GT(d, 50.0 * angle * 0.9 - 2 * SO->EL->AvgLe);
  for (int i = 0; i < N_t; ++i) EXPECT_TRUE(S->TriHit[tp[i]]);
  for (int i = 0; i < N_t2; ++i) EXPECT_TRUE(S->TriHit[tp2[i]] || i > 0);
  std::free(tp);
  std::free(tp2);
  // A maximum distance below the first step stops both walks at once.
  testing::internal::CaptureStderr();
  tp = PLIV_IntersectionStrip(SO.get(), S.get(), roi->nPath, roi->N_n, &d, &N_t, 1e-6f);
  testing::internal::GetCapturedStderr();
  ASSERT_NE(tp, nullptr);
  EXPECT_EQ(N_t, 0);
  EXPECT_GT(d, 1e-6f);
  std::free(tp);
  PLIV_FreeROIDatum(roi);

  // Nodes that a cut does not link: the ROI fails with its message.
  testing::internal::CaptureStderr();
  const float on_line[3] = {2 * X[0], 2 * X[1], 2 * X[2]};
  EXPECT_EQ(PLIV_Surf_Plane_Intersect_ROI(SO.get(), Nx, Nx, on_line), nullptr);
  testing::internal::GetCapturedStderr();
}

}  // namespace
