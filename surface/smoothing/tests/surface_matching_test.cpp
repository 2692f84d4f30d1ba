// Matching a surface to a reference: area and volume by radial rescaling
// (a copy scaled by two, a reference out of reach), the zero search's
// limits, centres with each recompute mode, local size, and projection
// onto a sphere.
#include "surface/smoothing/surface_matching.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "surface/geometry/mesh_area_volume.h"
#include "surface/tests/smoothing_test_surface.h"

namespace {

// A copy of SO with its nodes scaled by f and shifted by t.
smoothing_test::Surface scaled_copy(const PLIV_SurfaceObject *SO, float f, const float t[3] = nullptr) {
  // The copy owns its own coordinate array, so changing it leaves SO alone. Coordinates are stored
  // as x, y, z per node, which is why i % 3 picks the axis of the shift; scaling is about the
  // origin and comes before the shift.
  std::vector<float> X(SO->NodeList, SO->NodeList + 3 * SO->N_Node);
  for (size_t i = 0; i < X.size(); ++i) X[i] = X[i] * f + (t ? t[i % 3] : 0.0f);
  return smoothing_test::make_surface(X, std::vector<int>(SO->FaceSetList, SO->FaceSetList + 3 * SO->N_FaceSet));
}

double dist(const float *p, const float *c) { return std::hypot(p[0] - c[0], p[1] - c[1], p[2] - c[2]); }

// Both meshes are centred on the origin, so doubling the radius is the one radial rescaling that
// gives the reference area, four times the original. The area is about 5000 and grows with the
// square of the radius, so an area error of 0.1 is a relative radius error near 1e-5, or 2e-4 on a
// coordinate of 20, well inside the 1e-3 allowed per coordinate.
TEST(SurfaceMatching, AreasOfACopyScaledByTwo) {
  auto SO = smoothing_test::icosphere(2, 10.0f);
  auto Ref = scaled_copy(SO.get(), 2.0f);
  // The nodes are rewritten in place, so the starting coordinates must be copied before the call.
  const std::vector<float> X0(SO->NodeList, SO->NodeList + 3 * SO->N_Node);
  const double Aref = PLIV_Mesh_Area(Ref.get(), nullptr, -1);
  testing::internal::CaptureStderr();
  ASSERT_TRUE(PLIV_EquateSurfaceAreas(SO.get(), Ref.get(), 0.1f, nullptr));
  testing::internal::GetCapturedStderr();
  EXPECT_NEAR(PLIV_Mesh_Area(SO.get(), nullptr, -1), Aref, 0.1);
  for (int i = 0; i < 3 * SO->N_Node; ++i) EXPECT_NEAR(SO->NodeList[i], 2.0f * X0[i], 1e-3) << i;
}

TEST(SurfaceMatching, VolumesMatchTheMeasureOfTheRescaledMesh) {
  auto SO = smoothing_test::icosphere(2, 10.0f);
  auto Ref = scaled_copy(SO.get(), 1.5f);
  const double Vref = PLIV_Mesh_Volume(Ref.get(), nullptr, -1, 0, nullptr);
  testing::internal::CaptureStderr();
  const bool ok = PLIV_EquateSurfaceVolumes(SO.get(), Ref.get(), 0.5f, nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(ok) << err;
  // Measure the result afresh, from its own areas and normals.
  std::free(SO->PolyArea);
  // Nulling each pointer right after its free keeps later calls from reading or freeing the old
  // block through SO.
  SO->PolyArea = nullptr;
  std::free(SO->FaceNormList);
  SO->FaceNormList = nullptr;
  EXPECT_NEAR(PLIV_Mesh_Volume(SO.get(), nullptr, -1, 0, nullptr), Vref, 1.0) << err;
  EXPECT_NEAR(dist(SO->NodeList, SO->Center), 15.0, 0.01);
}

TEST(SurfaceMatching, ReferenceOutOfReachLeavesSurface) {
  auto SO = smoothing_test::icosphere(1, 1.0f);
  auto Ref = scaled_copy(SO.get(), 1e10f);
  const std::vector<float> X0(SO->NodeList, SO->NodeList + 3 * SO->N_Node);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_EquateSurfaceAreas(SO.get(), Ref.get(), 0.1f, nullptr));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Failed to find segment."), std::string::npos);
  EXPECT_NE(err.find("Failed to get range"), std::string::npos);
  // Exact equality is meant here: a failed match must leave the coordinates bit for bit as they
  // were, not merely close.
  EXPECT_EQ(std::vector<float>(SO->NodeList, SO->NodeList + 3 * SO->N_Node), X0);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_EquateSurfaceAreas(nullptr, Ref.get(), 0.1f, nullptr));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("NULL surfaces"), std::string::npos);
}

// Counts the evaluations made with non-null data. It is shared by the searches below, so it goes
// back to 0 before each one.
int calls = 0;
// The root is at 3, and the values -3 at 0 and 7 at 10 have opposite signs, so the interval
// brackets it. Null data gives 0 without counting, the same answer the area and volume differences
// are checked for below.
double shifted(double x, void *data) {
  if (data == nullptr) return 0.0;
  ++calls;
  return x - 3.0;
}

TEST(SurfaceMatching, ZeroSearchLimits) {
  // Only the address matters: it makes the data pointer non-null so that evaluations are counted.
  int dummy = 0;
  calls = 0;
  EXPECT_NEAR(PLIV_BinaryZeroSearch(0, 10, shifted, &dummy, 100, 1e-6), 3.0, 1e-6);
  calls = 0;
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_BinaryZeroSearch(0, 10, shifted, &dummy, 0, 1e-6), 0.0);
  EXPECT_EQ(calls, 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Reached iteration limit\nwithout converging."),
            std::string::npos);
  calls = 0;
  testing::internal::CaptureStderr();
  // A limit of -1 does not mean unlimited: the search stops after 1000 evaluations, as the count
  // below shows.
  PLIV_BinaryZeroSearch(0, 10, shifted, &dummy, -1, -1.0);  // never converges
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(calls, 1000);
  EXPECT_EQ(PLIV_AreaDiff(1.0, nullptr), 0.0);
  EXPECT_EQ(PLIV_VolDiff(1.0, nullptr), 0.0);
}

// Mode 0 uses both stored centres, mode 1 recomputes only the surface's, and mode 2 recomputes
// both. The x shift of the nodes is therefore 7 - 1 = 6, 7 - 0 = 7 and 5 - 0 = 5 in turn.
TEST(SurfaceMatching, CentresByRecomputeMode) {
  auto base = smoothing_test::icosphere(1, 3.0f);
  const float t[3] = {5.0f, -2.0f, 1.0f};
  for (int mode : {0, 1, 2}) {
    auto SO = scaled_copy(base.get(), 1.0f);
    auto Ref = scaled_copy(base.get(), 1.0f, t);
    // Stored centres that differ from the true ones.
    SO->Center[0] = 1.0f;
    Ref->Center[0] = 7.0f;
    const float expect_ref_x = mode == 2 ? 5.0f : 7.0f;
    const float so_x = mode >= 1 ? 0.0f : 1.0f;
    const float X0 = SO->NodeList[0];
    ASSERT_TRUE(PLIV_EquateSurfaceCenters(SO.get(), Ref.get(), mode));
    EXPECT_NEAR(SO->Center[0], expect_ref_x, 1e-4) << mode;
    EXPECT_NEAR(SO->NodeList[0], X0 - (so_x - expect_ref_x), 1e-4) << mode;
  }
}

TEST(SurfaceMatching, SizeFromTheReferenceAndSphereProjection) {
  auto SO = smoothing_test::icosphere(2, 10.0f);
  auto Ref = scaled_copy(SO.get(), 1.0f);
  // The factor runs from 2.00 to 2.06 with the node index, so radii range from 20 to 20.6 and no
  // single global scale could pass the node-by-node comparison.
  for (int i = 0; i < Ref->N_Node; ++i)
    for (int c = 0; c < 3; ++c) Ref->NodeList[3 * i + c] *= 2.0f + 0.01f * (i % 7);
  // Both centres are pinned to the point the nodes were scaled about, so a distance from Center is
  // exactly the radius given to that node.
  for (int c = 0; c < 3; ++c) Ref->Center[c] = SO->Center[c] = 0.0f;
  ASSERT_TRUE(PLIV_EquateSurfaceSize(SO.get(), Ref.get(), 1e-3f, nullptr));
  for (int i = 0; i < SO->N_Node; ++i)
    EXPECT_NEAR(dist(SO->NodeList + 3 * i, SO->Center), dist(Ref->NodeList + 3 * i, Ref->Center), 1e-4) << i;
  // Size matching pairs nodes by index, so a mesh of another subdivision depth has to be refused.
  auto Small = smoothing_test::icosphere(1, 1.0f);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_EquateSurfaceSize(SO.get(), Small.get(), 1.0f, nullptr));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Surfaces not isotopic"), std::string::npos);
  // The nodes enter at unequal radii and must all leave at 4, with the sphere flag and radius on
  // the surface updated to agree.
  ASSERT_TRUE(PLIV_ProjectSurfaceToSphere(SO.get(), nullptr, nullptr, 4.0f));
  EXPECT_EQ(SO->isSphere, 1);
  EXPECT_EQ(SO->SphereRadius, 4.0f);
  for (int i = 0; i < SO->N_Node; ++i) EXPECT_NEAR(dist(SO->NodeList + 3 * i, SO->Center), 4.0, 1e-5);
}

}  // namespace
