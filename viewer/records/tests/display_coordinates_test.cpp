// Visual transforms applied to the drawn copy and in place, the coordinate
// swap of a drawing pass, the axis box transform and the record report.

#include "viewer/records/display_coordinates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "surface/objects/axis_objects.h"
#include "surface/objects/icosahedron.h"
#include "surface/objects/surface_object.h"
#include "viewer/view/visual_transform_chain.h"

namespace {

// Owns the test surface and frees it when the test ends, also when a failed ASSERT returns early.
struct Sphere {
  PLIV_SurfaceObject *SO = PLIV_Bexalite(50.0f, 2, nullptr, "y", 1);
  ~Sphere() { PLIV_Free_Surface_Object(SO); }
  // Copies three floats per node into a new vector, so the snapshot keeps its values when the
  // surface's nodes are moved or its pointer is swapped.
  std::vector<float> nodes() const { return {SO->NodeList, SO->NodeList + 3 * SO->N_Node}; }
};

// An affine turn about z with a shift, then a per-node displacement.
void fill_chain(PLIV_SurfaceObject *SO, DList *chain) {
  // "Prying" is put in first, and "CoordBias" is then placed before it with the position -1, so
  // the displacement acts ahead of the turn although it is added second.
  PLIV_VisXdatum *a = PLIV_Fetch_VisX_Datum("Prying", chain, 1, nullptr);
  a->XformType = AFFINE;
  const double c = std::cos(0.3), s = std::sin(0.3);
  // Rows come first and the shift stands in the last column: the turn is 0.3 radians about z,
  // followed by a move of (12.5, -3.25, 7).
  const double m[4][4] = {{c, -s, 0, 12.5}, {s, c, 0, -3.25}, {0, 0, 1, 7}, {0, 0, 0, 1}};
  std::memcpy(a->Xform, m, sizeof m);
  PLIV_VisXdatum *d = PLIV_Fetch_VisX_Datum("CoordBias", chain, -1, "Prying");
  d->XformType = DISP;
  d->dxyz = static_cast<float *>(std::calloc(3 * SO->N_Node, sizeof(float)));
  // Only z is displaced and by a different amount per node: node 0 stays, node 7 rises by 0.07.
  // Mixing up node offsets would therefore show in the results.
  for (int i = 0; i < SO->N_Node; ++i) d->dxyz[3 * i + 2] = 0.01f * i;
}

TEST(VisualTransforms, DrawnCopyIsSwappedInOnlyForDrawingAndUndoneBitIdentical) {
  Sphere s;
  ASSERT_NE(s.SO, nullptr);
  const std::vector<float> before = s.nodes();
  fill_chain(s.SO, s.SO->VisX.Xchain);
  ASSERT_TRUE(PLIV_ApplyVisXform(s.SO, "VisX", 1, 1));
  ASSERT_TRUE(PLIV_ApplyVisXform(s.SO, "VisX", 1, 1));  // once only
  EXPECT_EQ(s.nodes(), before);                          // NodeList never moves
  ASSERT_NE(s.SO->VisX.XformedCoords, nullptr);
  // the copy: displacement first (it stands before "Prying"), then the turn
  const double c = std::cos(0.3), sn = std::sin(0.3);
  const float *X = s.SO->VisX.XformedCoords;
  // Node 0 has no displacement and the last node has the largest. For node 7 the expected z is its
  // old z + 0.07 + 7.
  for (int i : {0, 7, s.SO->N_Node - 1}) {
    const double x = before[3 * i], y = before[3 * i + 1], z = before[3 * i + 2] + 0.01f * i;
    EXPECT_NEAR(X[3 * i], c * x - sn * y + 12.5, 1e-3);
    EXPECT_NEAR(X[3 * i + 1], sn * x + c * y - 3.25, 1e-3);
    EXPECT_NEAR(X[3 * i + 2], z + 7, 1e-3);
  }
  // While swapped, NodeList points at the transformed copy, so nodes() would read moved
  // coordinates until the call with 0 restores the original pointer.
  ASSERT_TRUE(PLIV_VisX_Pointers4Display(s.SO, 1));
  EXPECT_EQ(s.SO->NodeList, X);
  EXPECT_EQ(s.SO->glar_NodeList, X);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_VisX_Pointers4Display(s.SO, 1));  // never twice
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Coordinate swapping"), std::string::npos);
  ASSERT_TRUE(PLIV_VisX_Pointers4Display(s.SO, 0));
  EXPECT_EQ(s.SO->NodeList_swp, nullptr);
  EXPECT_EQ(s.nodes(), before);

  ASSERT_TRUE(PLIV_ApplyVisXform(s.SO, "VisX", 0, 1));
  EXPECT_EQ(s.SO->VisX.Applied, 0);
  EXPECT_EQ(s.SO->VisX.XformedCoords, nullptr);
  // Compares bytes, which is stricter than comparing floats: 0.0 and -0.0 are equal as floats but
  // differ here.
  EXPECT_EQ(0, std::memcmp(s.SO->NodeList, before.data(), before.size() * sizeof(float)));
  EXPECT_TRUE(PLIV_ApplyVisXform(s.SO, "VisX", 0, 1));  // undoing again: nothing
}

TEST(VisualTransforms, InPlaceChainMovesNodesAndDimensionsAndIsUndone) {
  Sphere s;
  const std::vector<float> before = s.nodes();
  fill_chain(s.SO, s.SO->VisX0.Xchain);
  ASSERT_TRUE(PLIV_ApplyVisXform(s.SO, "VisX0", 1, 0));
  // The sphere is centred on the origin and nothing is displaced in x, so the turn leaves the
  // centre's x at 0 and the shift makes it 12.5.
  EXPECT_NEAR(s.SO->Center[0], 12.5, 1e-3);
  EXPECT_NE(s.nodes(), before);
  ASSERT_TRUE(PLIV_ApplyVisXform(s.SO, "VisX0", 0, 0));
  // Here the nodes themselves were moved and moved back in float arithmetic, so they return within
  // a tolerance and not bit for bit as with the drawn copy.
  for (size_t k = 0; k < before.size(); ++k) ASSERT_NEAR(s.SO->NodeList[k], before[k], 1e-4) << k;
  EXPECT_NEAR(s.SO->Center[0], 0, 1e-3);

  // errors leave Applied as it was
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_ApplyVisXform(nullptr, "VisX", 1, 0));
  // The chain name is matched with its case, so "visx" is refused.
  EXPECT_FALSE(PLIV_ApplyVisXform(s.SO, "visx", 1, 0));
  PLIV_VisXdatum *bad = PLIV_Fetch_VisX_Datum("broken", s.SO->VisX.Xchain, 1, nullptr);
  bad->XformType = DISP;  // no offsets: the chain fails
  EXPECT_FALSE(PLIV_ApplyVisXform(s.SO, "VisX", 1, 0));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("NULL input"), std::string::npos);
  EXPECT_NE(err.find("Bad string form which visx"), std::string::npos);
  EXPECT_NE(err.find("Mille millions de mille sabords!"), std::string::npos);
  EXPECT_EQ(s.SO->VisX.Applied, 0);
  EXPECT_EQ(s.SO->VisX.XformedCoords, nullptr);
}

TEST(VisualTransforms, AxisBoxGrowsUnderATurnAndReportListsTheChain) {
  PLIV_Axis ax{};
  const float br[3][2] = {{-1, 1}, {-1, 1}, {-1, 1}};
  std::memcpy(ax.BR, br, sizeof br);
  // A turn of 45 degrees about z takes the corner (1, -1) to x = r + r = 1.414, so the box grows
  // to the square root of 2 in x and y while z keeps its range of -1 to 1.
  const double r = std::sqrt(0.5);
  const double m[4][4] = {{r, -r, 0, 0}, {r, r, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  PLIV_Axis out{};
  ASSERT_TRUE(PLIV_XformAxis(&ax, m, 0, &out));
  EXPECT_NEAR(out.BR[0][1], std::sqrt(2.0), 1e-5);
  EXPECT_NEAR(out.BR[1][0], -std::sqrt(2.0), 1e-5);
  EXPECT_NEAR(out.BR[2][1], 1, 1e-6);
  EXPECT_EQ(ax.BR[0][1], 1);  // the input stays

  PLIV_VisXform empty{};
  // With a null title the text starts directly with the count of transforms.
  char *t = PLIV_VisX_Info(&empty, 0, nullptr);
  EXPECT_STREQ(t, "0 xforms ((nil)), Applied 0, XformedCoords (nil)\n");
  std::free(t);
  Sphere s;
  fill_chain(s.SO, s.SO->VisX.Xchain);
  t = PLIV_VisX_Info(&s.SO->VisX, s.SO->N_Node, "VisX: ");
  const std::string info = t;
  std::free(t);
  // Number 0 for "CoordBias" confirms its place before "Prying", and the zeros are the
  // displacement of node 0.
  EXPECT_NE(info.find("   Xform #0, CoordBias, Type Displacement\n       Disp: 0.000 0.000 0.000 \n"), std::string::npos);
  EXPECT_NE(info.find("   Xform #1, Prying, Type Affine\n"), std::string::npos);
  EXPECT_NE(info.find("12.500 \n"), std::string::npos);
}

}  // namespace
