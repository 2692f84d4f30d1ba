// Compact surfaces of the nodes a triangle list uses, and merged surfaces
// that keep every node and triangle with shifted indices.
#include "surface/geometry/compact_merged_surfaces.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "surface/objects/icosahedron.h"

namespace {

// Compaction renumbers nodes in the order the triangle list first meets them, drops the rest, and
// returns a new surface that the caller must free.
TEST(CompactSurface, KeepsUsedNodesInOrderOfFirstUse) {
  std::vector<float> nodes(30);
  for (int i = 0; i < 30; ++i) nodes[i] = static_cast<float>(i);
  // Read left to right, 5, 9, 7 become 0, 1, 2; in the second triangle 9 is already 1, 2 becomes 3
  // and 5 is already 0, hence {1, 3, 0}.
  const int faces[6] = {5, 9, 7, 9, 2, 5};
  PLIV_SurfaceObject *S = PLIV_Patch2Surf(nodes.data(), 10, faces, 2, 3);
  ASSERT_NE(S, nullptr);
  ASSERT_EQ(S->N_Node, 4);
  EXPECT_EQ(std::vector<int>(S->FaceSetList, S->FaceSetList + 6), (std::vector<int>{0, 1, 2, 1, 3, 0}));
  const int order[4] = {5, 9, 7, 2};
  for (int k = 0; k < 4; ++k)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(S->NodeList[3 * k + j], nodes[3 * order[k] + j]);
  PLIV_Free_Surface_Object(S);
  // Zero triangles is valid input and gives an empty surface, not null.
  S = PLIV_Patch2Surf(nodes.data(), 10, faces, 0, 3);
  ASSERT_NE(S, nullptr);
  EXPECT_EQ(S->N_Node, 0);
  EXPECT_EQ(S->N_FaceSet, 0);
  PLIV_Free_Surface_Object(S);
  const int bad[3] = {1, 2, 10};
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_Patch2Surf(nodes.data(), 10, bad, 1, 3), nullptr);
  EXPECT_EQ(PLIV_Patch2Surf(nullptr, 10, faces, 2, 3), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("outside 0..9"), std::string::npos);
  EXPECT_NE(err.find("Null input"), std::string::npos);
}

TEST(MergedSurfaces, KeepCountsAndShiftIndices) {
  PLIV_SurfaceObject *a = PLIV_Bexalite(5.0f, 1, nullptr, "y", 1);
  PLIV_SurfaceObject *b = PLIV_Bexalite(9.0f, 2, nullptr, "y", 1);
  PLIV_SurfaceObject *odd = PLIV_Bexalite(2.0f, 0, nullptr, "y", 1);
  ASSERT_TRUE(a && b && odd);
  // With NodeDim 2 this surface is reported and left out, so its nodes and triangles are absent
  // from the totals below.
  odd->NodeDim = 2;
  odd->Label = strdup("odd one");
  PLIV_SurfaceObject *list[4] = {a, nullptr, odd, b};
  testing::internal::CaptureStderr();
  PLIV_SurfaceObject *M = PLIV_MergeSurfs(list, 4);
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_NE(M, nullptr);
  EXPECT_NE(err.find("Bad dimensions for odd one, skipping it"), std::string::npos);
  // Skipping clears the entry in the caller's list without freeing the surface, so the separate
  // pointer odd is needed to release it later.
  EXPECT_EQ(list[2], nullptr);
  ASSERT_EQ(M->N_Node, a->N_Node + b->N_Node);
  ASSERT_EQ(M->N_FaceSet, a->N_FaceSet + b->N_FaceSet);
  for (int i = 0; i < 3 * a->N_Node; ++i) ASSERT_EQ(M->NodeList[i], a->NodeList[i]);
  for (int i = 0; i < 3 * b->N_Node; ++i) ASSERT_EQ(M->NodeList[3 * a->N_Node + i], b->NodeList[i]);
  for (int i = 0; i < 3 * a->N_FaceSet; ++i) ASSERT_EQ(M->FaceSetList[i], a->FaceSetList[i]);
  // Triangles of b follow those of a, and each index grows by a's node count because b's nodes sit
  // behind a's.
  for (int i = 0; i < 3 * b->N_FaceSet; ++i)
    ASSERT_EQ(M->FaceSetList[3 * a->N_FaceSet + i], b->FaceSetList[i] + a->N_Node);
  PLIV_Free_Surface_Object(M);
  odd->NodeDim = 3;
  PLIV_Free_Surface_Object(odd);
  // A first surface of nodes without triangles still shifts the others.
  const int a_tri = a->N_FaceSet;
  // The nodes stay while the triangle count is zero, so the shift has to come from the node count.
  a->N_FaceSet = 0;
  PLIV_SurfaceObject *list2[2] = {a, b};
  M = PLIV_MergeSurfs(list2, 2);
  ASSERT_NE(M, nullptr);
  EXPECT_EQ(M->N_FaceSet, b->N_FaceSet);
  EXPECT_EQ(M->FaceSetList[0], b->FaceSetList[0] + a->N_Node);
  a->N_FaceSet = a_tri;
  PLIV_Free_Surface_Object(M);
  PLIV_Free_Surface_Object(a);
  PLIV_Free_Surface_Object(b);
}

}  // namespace
