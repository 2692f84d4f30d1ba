// Icosahedral spheres: counts for both subdivision schemes, nodes on the
// sphere and outward winding checked by numpy, flat faces without
// projection, and refusal of depths whose counts do not fit.
#include "surface/objects/icosahedron.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>

#include "tests/support/oracle.h"

namespace {

struct CountCase {
  int depth;
  const char *bin;
  int nodes, tris;
};

TEST(Icosahedron, CountsMatchTheTableForBothSchemes) {
  const CountCase cases[] = {{0, "n", 12, 20}, {0, "y", 12, 20},    {1, "n", 12, 20},      {2, "n", 42, 80},
                             {1, "y", 42, 80}, {2, "y", 162, 320},  {5, "n", 252, 500},    {5, "yes", 252, 500},
                             {2, "Y", 42, 80}, {3, "y", 642, 1280}, {20, "n", 4002, 8000}, {2, nullptr, 42, 80}};
  for (const auto &c : cases) {
    PLIV_SurfaceObject *SO = PLIV_Bexalite(30.0f, c.depth, nullptr, c.bin, 1);
    ASSERT_NE(SO, nullptr) << c.depth << " " << (c.bin ? c.bin : "null");
    EXPECT_EQ(SO->N_Node, c.nodes) << c.depth << " " << (c.bin ? c.bin : "null");
    EXPECT_EQ(SO->N_FaceSet, c.tris);
    ASSERT_NE(SO->EL, nullptr);
    EXPECT_EQ(SO->EL->N_Unique_Edges, c.tris * 3 / 2);
    EXPECT_EQ(SO->EL->max_N_Hosts, 2);
    EXPECT_EQ(SO->EL->min_N_Hosts, 2);
    ASSERT_NE(SO->FN, nullptr);
    ASSERT_NE(SO->MF, nullptr);
    ASSERT_NE(SO->NodeNormList, nullptr);
    EXPECT_EQ(SO->isSphere, 1);
    EXPECT_EQ(SO->normdir, 1);
    PLIV_Free_Surface_Object(SO);
  }
}

// numpy: every node at distance r from the centre, every triangle's normal
// pointing away from the centre, every edge walked once each way, no two
// nodes at one place.  Prints "ok" or what failed.
const char *kCheck = R"PY(
import sys, numpy as np
nodes = np.loadtxt(sys.argv[1]).reshape(-1, 3)
tris = np.loadtxt(sys.argv[2], dtype=int).reshape(-1, 3)
c = np.array([float(v) for v in sys.argv[3:6]]); r = float(sys.argv[6]); proj = sys.argv[7] == '1'
d = np.linalg.norm(nodes - c, axis=1)
bad = []
if proj and np.max(np.abs(d - r)) > 1e-4 * r: bad.append('radius %g' % np.max(np.abs(d - r)))
if not proj:
    if np.max(np.abs(d[:12] - r)) > 1e-4 * r: bad.append('vertices')
    if np.any(d[12:] >= r * (1 - 1e-6)): bad.append('not flat')
p = nodes[tris]
n = np.cross(p[:, 1] - p[:, 0], p[:, 2] - p[:, 0])
if np.any(np.einsum('ij,ij->i', n, p.mean(axis=1) - c) <= 0): bad.append('inward triangle')
e = np.concatenate([tris[:, [0, 1]], tris[:, [1, 2]], tris[:, [2, 0]]])
if len({tuple(x) for x in e}) != len(e): bad.append('edge walked twice the same way')
if {tuple(x) for x in e} != {(b, a) for a, b in e}: bad.append('edge without its reverse')
q = np.round(nodes / (1e-3 * r))
if len(np.unique(q, axis=0)) != len(nodes): bad.append('duplicate nodes')
print('ok' if not bad else ' '.join(bad))
)PY";

std::string check_with_numpy(const PLIV_SurfaceObject *SO, const float *c, float r, bool proj) {
  ornu_test::TempDir dir("ico");
  std::ostringstream nodes, tris;
  nodes.precision(9);
  for (int i = 0; i < 3 * SO->N_Node; ++i) nodes << SO->NodeList[i] << (i % 3 == 2 ? '\n' : ' ');
  for (int i = 0; i < 3 * SO->N_FaceSet; ++i) tris << SO->FaceSetList[i] << (i % 3 == 2 ? '\n' : ' ');
  auto res = ornu_test::run_python(
      kCheck, {dir.write("n.txt", nodes.str()), dir.write("t.txt", tris.str()), std::to_string(c[0]),
               std::to_string(c[1]), std::to_string(c[2]), std::to_string(r), proj ? "1" : "0"});
  return res.out;
}

TEST(Icosahedron, NodesOnTheSphereAndTrianglesWoundOutward) {
  const float cen[3] = {5.0f, -3.0f, 12.5f};
  struct {
    int depth;
    const char *bin;
  } cases[] = {{0, "n"}, {1, "n"}, {2, "n"}, {7, "n"}, {1, "y"}, {3, "y"}};
  for (const auto &c : cases)
    for (int proj = 0; proj <= 1; ++proj) {
      PLIV_SurfaceObject *SO = PLIV_Bexalite(20.0f, c.depth, cen, c.bin, proj);
      ASSERT_NE(SO, nullptr);
      EXPECT_EQ(check_with_numpy(SO, cen, 20.0f, proj), "ok\n") << c.depth << c.bin << " proj " << proj;
      EXPECT_EQ(SO->isSphere, proj ? 1 : 2);
      for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(SO->SphereCenter[i], cen[i]);
        EXPECT_EQ(SO->Center[i], cen[i]);
      }
      EXPECT_FLOAT_EQ(SO->SphereRadius, 20.0f);
      PLIV_Free_Surface_Object(SO);
    }
}

TEST(Icosahedron, DepthZeroKeepsItsFaceOrderAndNodeTable) {
  PLIV_SurfaceObject *SO = PLIV_Bexalite(1.0f, 0, nullptr, "y", 0);
  ASSERT_NE(SO, nullptr);
  const int first[3][3] = {{0, 4, 6}, {1, 6, 4}, {0, 9, 4}};
  for (int t = 0; t < 3; ++t)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(SO->FaceSetList[3 * t + k], first[t][k]);
  EXPECT_NEAR(SO->NodeList[1], 0.5257311121191336, 1e-6);  // node 0: (0, A, -B)
  EXPECT_NEAR(SO->NodeList[2], -0.85065080835204, 1e-6);
  EXPECT_NEAR(SO->NodeList[3 * 8], 0.85065080835204, 1e-6);  // node 8: (B, 0, A)
  PLIV_Free_Surface_Object(SO);
}

TEST(Icosahedron, RefusesBadOrOversizedDepths) {
  EXPECT_EQ(PLIV_Bexalite(30.0f, -1, nullptr, "n", 1), nullptr);
  EXPECT_EQ(PLIV_Bexalite(30.0f, 20, nullptr, "y", 1), nullptr);  // 20 * 4^20 triangles
  EXPECT_EQ(PLIV_Bexalite(30.0f, 100, nullptr, "y", 1), nullptr);
}

// A centre or radius whose nodes cannot be told apart in float (a mask
// file's ball at 1e20) is refused with a message, as is one not finite;
// a small ball far out but still distinct is built.
TEST(Icosahedron, RefusesSpheresThatCannotBeBuilt) {
  const float far[3] = {1e20f, 0.0f, 0.0f}, out[3] = {500.0f, -300.0f, 20.0f};
  const float inf[3] = {std::numeric_limits<float>::infinity(), 0.0f, 0.0f};
  const struct {
    float r;
    const float *cen;
  } bad[] = {{1.0f, far}, {-1.0f, far}, {std::nanf(""), nullptr}, {1.0f, inf}};
  for (const auto &b : bad) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_Bexalite(b.r, 5, b.cen, "n", 1), nullptr) << b.r;
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot be built"), std::string::npos) << b.r;
  }
  PLIV_SurfaceObject *SO = PLIV_Bexalite(0.5f, 5, out, "n", 1);
  ASSERT_NE(SO, nullptr);
  EXPECT_NEAR(SO->NodeList[0], 500.0f, 0.5f);
  PLIV_Free_Surface_Object(SO);
  // A negative radius builds a sphere of its size.
  PLIV_SurfaceObject *neg = PLIV_Bexalite(-2.0f, 2, nullptr, "n", 1);
  PLIV_SurfaceObject *pos = PLIV_Bexalite(2.0f, 2, nullptr, "n", 1);
  ASSERT_NE(neg, nullptr);
  ASSERT_NE(pos, nullptr);
  EXPECT_EQ(neg->N_Node, pos->N_Node);
  EXPECT_EQ(neg->N_FaceSet, pos->N_FaceSet);
  EXPECT_FLOAT_EQ(neg->SphereRadius, -2.0f);
  for (int n = 0; n < neg->N_Node; ++n) {
    const float *p = neg->NodeList + 3 * n;
    EXPECT_NEAR(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]), 2.0f, 1e-5f) << n;
  }
  PLIV_Free_Surface_Object(neg);
  PLIV_Free_Surface_Object(pos);
}

}  // namespace
