// Nodes in a sphere or box: boundaries, the three result forms and their
// release.
#include "surface/mesh/regions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

// Node 0 on the sphere of radius 2 (and on the box faces of edge 4), node 1
// inside, node 2 outside, node 3 at the centre.
const float kNodes[] = {0, 0, 2, 1, 1, 1, 3, 0, 0, 0, 0, 0};
const float kCentre[3] = {0, 0, 0};

// A boundary flag of 1 keeps nodes at exactly the radius, 0 drops them. Radius 2 gives nodes 0, 1
// and 3 with the flag and only 1 and 3 without it; radius 0 with the flag still finds node 3 at
// the centre; a negative radius finds nothing.
TEST(Regions, SphereBoundaryAndForms) {
  struct Case {
    float radius;
    int bound, n;
  } cases[] = {{2, 1, 3}, {2, 0, 2}, {0, 1, 1}, {-1, 1, 0}};
  for (const Case &c : cases) {
    PLIV_IsInSphere IS = PLIV_isinsphere(kNodes, 4, kCentre, c.radius, c.bound);
    EXPECT_EQ(IS.N_nodes, c.n) << c.radius << " " << c.bound;
    EXPECT_NE(IS.nodes, nullptr);  // empty results are zero-length arrays
    EXPECT_EQ(PLIV_Free_IsInSphere(&IS), 1);
    EXPECT_EQ(PLIV_Free_IsInSphere(&IS), 1);  // harmless twice
  }
  PLIV_IsInSphere IS = PLIV_isinsphere(kNodes, 4, kCentre, 2, 1);
  ASSERT_EQ(IS.N_nodes, 3);
  EXPECT_EQ(IS.nodes[0], 0);
  EXPECT_EQ(IS.nodes[1], 1);
  EXPECT_EQ(IS.nodes[2], 3);
  // Distances in the struct are plain lengths, sqrt(3) for node 1 at (1,1,1), while the
  // caller-array form below reports squares, 4 for node 0.
  EXPECT_FLOAT_EQ(IS.dist[1], std::sqrt(3.0f));
  PLIV_Free_IsInSphere(&IS);

  int idx[4];
  float d2[4];
  EXPECT_EQ(PLIV_nodesinsphere2(kNodes, 4, kCentre, 2, idx, d2), 3);  // boundary always in
  EXPECT_FLOAT_EQ(d2[0], 4.0f);
  unsigned char *m = PLIV_isinsphere_bm(kNodes, 4, kCentre, 2, 0);
  ASSERT_NE(m, nullptr);
  // Weights 1, 2, 4 and 8 fold the mask into one number: 10 means that nodes 1 and 3 are set and 0
  // and 2 are clear.
  EXPECT_EQ(m[0] + 2 * m[1] + 4 * m[2] + 8 * m[3], 2 + 8);
  std::free(m);
}

TEST(Regions, BoxBoundaryAndForms) {
  const float edge4[3] = {4, 4, 4}, edge5[3] = {5, 5, 5};
  // Edges are full lengths, so edge 5 reaches 2.5 either way and takes in node 0 at z = 2. Only
  // three nodes are passed, which leaves out the one at the centre.
  PLIV_IsInBox IB = PLIV_isinbox(kNodes, 3, kCentre, edge5, 1);
  ASSERT_EQ(IB.N_nodes, 2);
  EXPECT_EQ(IB.nodes[0], 0);
  EXPECT_EQ(IB.nodes[1], 1);
  EXPECT_FLOAT_EQ(IB.dist[0], 2.0f);
  EXPECT_FLOAT_EQ(IB.dist[1], std::sqrt(3.0f));
  PLIV_Free_IsInBox(&IB);
  IB = PLIV_isinbox(kNodes, 4, kCentre, edge4, 0);  // node 0 on a face: out
  EXPECT_EQ(IB.N_nodes, 2);
  PLIV_Free_IsInBox(&IB);
  const float far[3] = {100, 100, 100};
  IB = PLIV_isinbox(kNodes, 4, far, edge4, 1);
  EXPECT_EQ(IB.N_nodes, 0);
  // An empty box result has null arrays, unlike the sphere's, yet its release still returns 1.
  EXPECT_EQ(IB.nodes, nullptr);
  EXPECT_EQ(IB.dist, nullptr);
  EXPECT_EQ(PLIV_Free_IsInBox(&IB), 1);

  int idx[4];
  EXPECT_EQ(PLIV_nodesinbox2(kNodes, 4, kCentre, edge4, idx, nullptr), 3);
  unsigned char mask[4] = {0, 0, 1, 0};  // node 2 was marked by an earlier query
  // A mask from the caller is added to, not cleared, and comes back as the same pointer: nodes 0,
  // 1 and 3 join node 2, sum 4.
  EXPECT_EQ(PLIV_nodesinbox2_bm(kNodes, 4, kCentre, edge4, mask), mask);
  EXPECT_EQ(mask[0] + mask[1] + mask[2] + mask[3], 4);
  // With a null mask the function allocates one, which the caller frees. Radius 1.8 lies between
  // node 1 at 1.732 and node 0 at 2.
  unsigned char *m = PLIV_nodesinsphere2_bm(kNodes, 4, kCentre, 1.8f, nullptr);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m[1] + m[3], 2);
  EXPECT_EQ(m[0] + m[2], 0);
  std::free(m);
}

TEST(Regions, BadInputAndNullRelease) {
  EXPECT_EQ(PLIV_isinsphere_bm(nullptr, 4, kCentre, 1, 1), nullptr);
  EXPECT_EQ(PLIV_nodesinbox2_bm(kNodes, 0, kCentre, kCentre, nullptr), nullptr);
  EXPECT_EQ(PLIV_isinbox(kNodes, 0, kCentre, kCentre, 1).N_nodes, 0);
  testing::internal::CaptureStderr();
  PLIV_IsInSphere IS = PLIV_isinsphere(nullptr, 4, kCentre, 1, 1);
  EXPECT_EQ(IS.N_nodes, 0);
  EXPECT_EQ(IS.nodes, nullptr);
  // A null struct pointer returns 0 with a message; a struct already released returns 1.
  EXPECT_EQ(PLIV_Free_IsInSphere(nullptr), 0);
  EXPECT_EQ(PLIV_Free_IsInBox(nullptr), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Error PLIV_Free_IsInSphere: pointer to null cannot be freed\n"), std::string::npos);
  EXPECT_NE(err.find("Error PLIV_Free_IsInBox: pointer to null cannot be freed\n"), std::string::npos);
}

}  // namespace
