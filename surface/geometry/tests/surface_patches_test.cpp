// Patches of selected nodes and their contours, on an icosphere cap and on
// a small fan built to hold a bow-tie.
#include "surface/geometry/surface_patches.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "surface/geometry/patch_contours.h"
#include "surface/objects/icosahedron.h"
#include "surface/objects/member_face_sets.h"

namespace {

// Selects the nodes of a sphere with z above 6.1 and checks which triangles and contour edges come
// back for them. The fixture keeps the surface and the node list, and in_cap repeats the same
// threshold so that tests can recount the answer from coordinates alone. Patches are built from
// the node list and the surface's node-to-triangle record, and contours from the surface and the
// same list. Patches go back through PLIV_freePatch, while edge lists and masks are released with
// free. The last test needs no sphere and uses a fan of seven nodes.
class Cap : public testing::Test {
 protected:
  void SetUp() override {
    SO = PLIV_Bexalite(10.0f, 3, nullptr, "y", 1);
    ASSERT_NE(SO, nullptr);
    ASSERT_NE(SO->MF, nullptr);
    // Nodes enter in rising order and once each. The second matters because a repeated node counts
    // as a further hit.
    for (int n = 0; n < SO->N_Node; ++n)
      if (SO->NodeList[3 * n + 2] > 6.1f) cap.push_back(n);
    ASSERT_GT(cap.size(), 10u);
  }
  void TearDown() override { PLIV_Free_Surface_Object(SO); }
  bool in_cap(int n) const { return SO->NodeList[3 * n + 2] > 6.1f; }
  PLIV_SurfaceObject *SO = nullptr;
  std::vector<int> cap;
};

TEST_F(Cap, MinHitsSelectsTrianglesBySelectedCorners) {
  for (int minhits : {1, 2, 3}) {
    SCOPED_TRACE(minhits);
    PLIV_PATCH *P = PLIV_getPatch(cap.data(), static_cast<int>(cap.size()), SO->N_Node, SO->FaceSetList, SO->N_FaceSet,
                                  SO->MF, minhits, 0, 0);
    ASSERT_NE(P, nullptr);
    // Recounts by brute force over the whole surface. A triangle with two corners in the cap has 2
    // hits, so it is expected for minhits 1 and 2 but not for 3.
    int expected = 0;
    for (int t = 0; t < SO->N_FaceSet; ++t) {
      int hits = 0;
      for (int k = 0; k < 3; ++k) hits += in_cap(SO->FaceSetList[3 * t + k]);
      expected += hits >= minhits;
    }
    ASSERT_EQ(P->N_FaceSet, expected);
    for (int i = 0; i < P->N_FaceSet; ++i) {
      const int t = P->FaceSetIndex[i];
      // Strictly rising indices show that no triangle is listed twice, although one with several
      // selected corners can be reached from each of them.
      if (i) {
        EXPECT_LT(P->FaceSetIndex[i - 1], t);
      }
      int hits = 0;
      for (int k = 0; k < 3; ++k) {
        // Corners must keep their order too, since that order carries the triangle's orientation.
        EXPECT_EQ(P->FaceSetList[3 * i + k], SO->FaceSetList[3 * t + k]);
        hits += in_cap(SO->FaceSetList[3 * t + k]);
      }
      EXPECT_EQ(P->nHits[i], hits);
    }
    PLIV_freePatch(P);
  }
}

TEST_F(Cap, EmptyDuplicateAndForeignSelections) {
  // A count of 0 is a valid request that gives an empty patch, unlike a bad node, which gives
  // null.
  PLIV_PATCH *P = PLIV_getPatch(cap.data(), 0, SO->N_Node, SO->FaceSetList, SO->N_FaceSet, SO->MF, 1, 0, 0);
  ASSERT_NE(P, nullptr);
  EXPECT_EQ(P->N_FaceSet, 0);
  PLIV_freePatch(P);
  // A node given twice satisfies MinHits 2 alone: its whole fan.
  const int twice[2] = {cap[0], cap[0]};
  P = PLIV_getPatch(twice, 2, SO->N_Node, SO->FaceSetList, SO->N_FaceSet, SO->MF, 2, 0, 0);
  ASSERT_NE(P, nullptr);
  EXPECT_EQ(P->N_FaceSet, SO->MF->N_Memb[cap[0]]);
  PLIV_freePatch(P);
  // N_Node is the first index past the end. One such node refuses the whole selection, even beside
  // a good one.
  const int foreign[2] = {cap[0], SO->N_Node};
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_getPatch(foreign, 2, SO->N_Node, SO->FaceSetList, SO->N_FaceSet, SO->MF, 1, 0, 0), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("surface of " + std::to_string(SO->N_Node) + " nodes"), std::string::npos) << err;
}

TEST_F(Cap, BoundaryContourIsOneClosedLoopRoundTheCap) {
  int n_edges = 0;
  PLIV_CONTOUR_EDGES *CE =
      PLIV_GetContour(SO, cap.data(), static_cast<int>(cap.size()), &n_edges, 1, nullptr, nullptr, 0);
  ASSERT_NE(CE, nullptr);
  ASSERT_GT(n_edges, 3);
  // Mode 1 (MinHits 1) boundary: every edge joins two nodes outside the cap,
  // every boundary node has exactly two edges, and the edges are sorted.
  std::map<int, int> degree;
  for (int i = 0; i < n_edges; ++i) {
    // With the smaller node first an edge has a single spelling, so the strict ordering below also
    // rules out duplicates.
    EXPECT_LT(CE[i].n1, CE[i].n2);
    if (i) {
      EXPECT_TRUE(CE[i - 1].n1 < CE[i].n1 || (CE[i - 1].n1 == CE[i].n1 && CE[i - 1].n2 < CE[i].n2));
    }
    EXPECT_FALSE(in_cap(CE[i].n1) || in_cap(CE[i].n2));
    ++degree[CE[i].n1], ++degree[CE[i].n2];
  }
  for (auto [n, d] : degree) EXPECT_EQ(d, 2) << "node " << n;
  // Each edge adds 2 to the sum of degrees, so when every node has degree 2 there are as many
  // nodes as edges.
  EXPECT_EQ(degree.size(), static_cast<size_t>(n_edges));
  free(CE);

  // Mode 0: the region's border through selected nodes; the mask is handed over.
  unsigned char *mask = nullptr;
  // The caller owns the mask as well as the edges here, so both are freed below.
  CE = PLIV_GetContour(SO, cap.data(), static_cast<int>(cap.size()), &n_edges, 0, nullptr, &mask, 0);
  ASSERT_NE(CE, nullptr);
  ASSERT_NE(mask, nullptr);
  degree.clear();
  for (int i = 0; i < n_edges; ++i) {
    EXPECT_TRUE(in_cap(CE[i].n1) && in_cap(CE[i].n2));
    ++degree[CE[i].n1], ++degree[CE[i].n2];
  }
  for (auto [n, d] : degree) EXPECT_EQ(d, 2) << "node " << n;
  free(CE);
  free(mask);
}

TEST_F(Cap, ContoursWithoutEdges) {
  // Starts at a value no case expects, which proves that the call writes it.
  int n_edges = 5;
  // One node forms no MinHits-2 triangle: no patch, -1.
  EXPECT_EQ(PLIV_GetContour(SO, cap.data(), 1, &n_edges, 0, nullptr, nullptr, 0), nullptr);
  // Null comes back both for no patch and for no boundary, so only the count, -1 or 0, tells them
  // apart.
  EXPECT_EQ(n_edges, -1);
  // The whole closed surface has no boundary: 0.
  std::vector<int> all(SO->N_Node);
  for (int n = 0; n < SO->N_Node; ++n) all[n] = n;
  EXPECT_EQ(PLIV_GetContour(SO, all.data(), SO->N_Node, &n_edges, 1, nullptr, nullptr, 0), nullptr);
  EXPECT_EQ(n_edges, 0);
  // A node outside the surface and a bad mode are refused.
  const int bad[1] = {SO->N_Node + 3};
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_GetContour(SO, bad, 1, &n_edges, 1, nullptr, nullptr, 0), nullptr);
  EXPECT_EQ(PLIV_GetContour(SO, cap.data(), 3, &n_edges, 7, nullptr, nullptr, 0), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(">= SO->N_Node"), std::string::npos);
  EXPECT_NE(err.find("Bad contour mode"), std::string::npos);
  // The count was 0 before the refusals, so -1 must have been written by them.
  EXPECT_EQ(n_edges, -1);
}

TEST_F(Cap, NodeMaskOfAClosedSurfaceIsFull) {
  int used = -1;
  unsigned char *mask = PLIV_MaskOfNodesInPatch(SO, &used);
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(used, SO->N_Node);
  for (int n = 0; n < SO->N_Node; ++n) EXPECT_EQ(mask[n], 1);
  free(mask);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_MaskOfNodesInPatch(nullptr, &used), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("NULL SO"), std::string::npos);
  // The count is reset on refusal too, so the full count from the earlier call does not linger.
  EXPECT_EQ(used, 0);
}

// A hexagonal fan round node 0 (ring 1..6); selecting 0, 1, 2, 4, 5 with
// MinHits 3 keeps triangles (0,1,2) and (0,4,5), which meet only at node 0.
TEST(PatchBowTie, ReportedOrRepaired) {
  // Triangle i is (0, i, i + 1), and the last closes the ring with (0, 6, 1).
  const std::vector<int> faces = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5, 0, 5, 6, 0, 6, 1};
  PLIV_MemberFaceSetsRecord *MF = PLIV_MemberFaceSets(7, faces.data(), 6, 3, nullptr);
  ASSERT_NE(MF, nullptr);
  // Nodes 3 and 6 are left out, so the other four triangles have only 2 hits each: (0,2,3),
  // (0,3,4), (0,5,6) and (0,6,1).
  const int sel[5] = {0, 1, 2, 4, 5};
  struct Case {
    int mode;
    int minhits;
    int triangles;
    const char *message;
  };
  // Mode 0 keeps the two triangles with no message checked, mode 1 reports the bow-tie but keeps
  // them, and mode 2 fills in the fan to all six.
  for (const Case &c :
       {Case{0, 3, 2, nullptr}, Case{1, 3, 2, "Patch will not be modified"}, Case{2, 3, 6, "Patch will be modified"}}) {
    SCOPED_TRACE(c.mode * 10 + c.minhits);
    testing::internal::CaptureStderr();
    PLIV_PATCH *P = PLIV_getPatch(sel, 5, 7, faces.data(), 6, MF, c.minhits, c.mode, 1);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_NE(P, nullptr);
    EXPECT_EQ(P->N_FaceSet, c.triangles);
    if (c.message) {
      EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
    if (c.mode == 2 && c.minhits == 3) {
      // The four added triangles had 2 selected corners, yet each now reports 3, so after a repair
      // nHits no longer counts the caller's selection alone.
      const std::vector<int> hits(P->nHits, P->nHits + 6);
      EXPECT_EQ(hits, (std::vector<int>{3, 3, 3, 3, 3, 3}));
    }
    PLIV_freePatch(P);
  }
  PLIV_Free_MemberFaceSets(MF);
}

}  // namespace
