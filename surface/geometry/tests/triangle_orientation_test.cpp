// Triangle orientation about a centre: a planted flipped triangle is put
// back, whole-list decisions describe the list before the change, and the
// node normals of an outward sphere point away from its centre.
#include "surface/geometry/triangle_orientation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "surface/objects/icosahedron.h"

namespace {

// Takes an outward sphere, disturbs its triangles and checks that the orientation calls restore or
// reverse them as asked. The fixture keeps a copy of the triangle list from before any change, and
// the tests compare against it. The calls edit the surface's own list in place, so each step
// starts from what the previous one left. The final test looks at the node normals instead, before
// and after the whole surface is flipped.
class Orientation : public testing::Test {
 protected:
  void SetUp() override {
    SO = PLIV_Bexalite(10.0f, 2, nullptr, "y", 1);
    ASSERT_NE(SO, nullptr);
    original.assign(SO->FaceSetList, SO->FaceSetList + 3 * SO->N_FaceSet);
  }
  void TearDown() override { PLIV_Free_Surface_Object(SO); }
  std::vector<int> faces() const { return {SO->FaceSetList, SO->FaceSetList + 3 * SO->N_FaceSet}; }
  PLIV_SurfaceObject *SO = nullptr;
  std::vector<int> original;
};

TEST_F(Orientation, PlantedFlippedTriangleIsPutBackOneByOne) {
  // Swapping the first and third corners reverses the winding and leaves the triangle itself the
  // same.
  std::swap(SO->FaceSetList[3 * 7], SO->FaceSetList[3 * 7 + 2]);
  unsigned char flipped = 0;
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_OrientSOTriangles(SO, 1, 1, nullptr), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Using Force option!"), std::string::npos);
  EXPECT_EQ(faces(), original);
  ASSERT_NE(SO->EL, nullptr);
  // Force 2 does the same without the warning; a consistent list stays.
  std::swap(SO->FaceSetList[3 * 3], SO->FaceSetList[3 * 3 + 2]);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_OrientTriangles(SO->NodeList, SO->N_Node, SO->FaceSetList, SO->N_FaceSet, 1, 2, nullptr, &flipped), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr().find("Force"), std::string::npos);
  EXPECT_EQ(flipped, 1);
  EXPECT_EQ(faces(), original);
  // Run again on the mended list, the call finds nothing to turn and flipped drops back to 0.
  EXPECT_EQ(PLIV_OrientTriangles(SO->NodeList, SO->N_Node, SO->FaceSetList, SO->N_FaceSet, 1, 2, nullptr, &flipped), 1);
  EXPECT_EQ(flipped, 0);
}

TEST_F(Orientation, WholeListDecisions) {
  // Neither 0 nor 1, so a call that left it alone would be noticed.
  unsigned char flipped = 9;
  // Outward asked for an outward sphere: nothing; orient 0: nothing.
  for (int orient : {1, 0}) {
    EXPECT_EQ(
        PLIV_OrientTriangles(SO->NodeList, SO->N_Node, SO->FaceSetList, SO->N_FaceSet, orient, 0, nullptr, &flipped),
        1);
    EXPECT_EQ(flipped, 0);
    EXPECT_EQ(faces(), original);
  }
  // Inward: every triangle flips, the result still describes the list before.
  EXPECT_EQ(PLIV_OrientTriangles(SO->NodeList, SO->N_Node, SO->FaceSetList, SO->N_FaceSet, -1, 0, nullptr, &flipped),
            1);
  EXPECT_EQ(flipped, 1);
  for (int t = 0; t < SO->N_FaceSet; ++t) {
    // The middle corner stays put, so a second flip restores the list exactly.
    EXPECT_EQ(SO->FaceSetList[3 * t], original[3 * t + 2]);
    EXPECT_EQ(SO->FaceSetList[3 * t + 2], original[3 * t]);
  }
  // The list was inward on entry, hence -1, although it is outward again afterwards. A return of 0
  // is kept for bad input.
  EXPECT_EQ(PLIV_OrientTriangles(SO->NodeList, SO->N_Node, SO->FaceSetList, SO->N_FaceSet, 1, 0, nullptr, &flipped),
            -1);
  EXPECT_EQ(faces(), original);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_OrientTriangles(nullptr, SO->N_Node, SO->FaceSetList, SO->N_FaceSet, 1, 0, nullptr, &flipped), 0);
  EXPECT_EQ(PLIV_FlipTriangles(nullptr, 3), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Null or no input"), std::string::npos);
}

TEST_F(Orientation, DotNormalsAndFlippingTheSurface) {
  float *dots = nullptr;
  ASSERT_EQ(PLIV_DotNormals(SO, nullptr, &dots), 1);
  // Without a direction, each normal is compared with the line from the node to the centre, so
  // outward normals give -1.
  for (int n = 0; n < SO->N_Node; ++n) EXPECT_NEAR(dots[n], -1.0f, 0.02f);
  const float up[3] = {0.0f, 0.0f, 5.0f};
  ASSERT_EQ(PLIV_DotNormals(SO, up, &dots), 1);
  // The direction has length 5 but the expected value is z / 10, so it is normalised: a node at z
  // = 10 gives 1 and not 5.
  for (int n = 0; n < SO->N_Node; ++n) EXPECT_NEAR(dots[n], SO->NodeList[3 * n + 2] / 10.0f, 0.02f);
  ASSERT_EQ(PLIV_FlipSOTriangles(SO), 1);
  ASSERT_EQ(PLIV_DotNormals(SO, nullptr, &dots), 1);
  // The sign turns from -1 to 1, so flipping the surface must reverse its node normals along with
  // the triangles.
  for (int n = 0; n < SO->N_Node; ++n) EXPECT_NEAR(dots[n], 1.0f, 0.02f);
  free(dots);
  EXPECT_EQ(PLIV_FlipSOTriangles(nullptr), 0);
}

}  // namespace
