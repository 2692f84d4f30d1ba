// Box voxels in their order and with a capacity, triangle-voxel crossings
// with their plane values (sign flipped on a left-handed grid), the volume
// of smallest values, and refusals.
#include "surface/geometry/voxel_triangle_intersection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "surface/tests/mesh_geometry_fixtures.h"

namespace {

TEST(VoxelsInBox, EnumeratesIOuterToKAndHonoursTheCapacity) {
  int v[3 * 64];
  const float lo[3] = {0.5f, 0.5f, 0.5f}, hi[3] = {1.5f, 1.5f, 1.5f};
  int n = 0;
  ASSERT_EQ(PLIV_VoxelsInBox(v, &n, lo, hi), 1);
  ASSERT_EQ(n, 27);
  EXPECT_EQ(std::vector<int>(v, v + 12), (std::vector<int>{0, 0, 0, 1, 0, 0, 2, 0, 0, 0, 1, 0}));
  EXPECT_EQ(std::vector<int>(v + 78, v + 81), (std::vector<int>{2, 2, 2}));
  n = 8;
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_VoxelsInBox(v, &n, lo, hi), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("More voxels inbox than allocated (8)"), std::string::npos);
  EXPECT_EQ(n, 8);
  const float p[3] = {0.2f, 0.0f, 0.0f};
  n = 0;
  ASSERT_EQ(PLIV_VoxelsInBox(v, &n, p, p), 1);
  EXPECT_EQ(n, 2);
  const float neg[3] = {-0.5f, 0.0f, 0.0f}, two[3] = {2.0f, 0.0f, 0.0f};
  n = 0;
  ASSERT_EQ(PLIV_VoxelsInBox(v, &n, neg, two), 1);
  EXPECT_EQ(n, 3);  // 0, 1, 2
}

struct Crossing : ::testing::Test {
  // A triangle in the plane z = 2.3 spanning x, y in [1, 5]; grid 8^3.
  std::vector<float> nodes = {1, 1, 2.3f, 5, 1, 2.3f, 1, 5, 2.3f};
  std::vector<int> tris = {0, 1, 2};
};

TEST_F(Crossing, TriangleVoxelsHoldPlaneValuesSignedByHandedness) {
  PLIV_SurfaceObject *SO = mesh_fixture::surface(nodes, tris);
  ASSERT_NE(SO, nullptr);
  float sign_seen[2] = {0, 0};
  int counts[2] = {0, 0};
  int h = 0;
  for (THD_ivec3 orient : {THD_ivec3{{0, 3, 4}}, THD_ivec3{{1, 3, 4}}}) {
    // Both grids put the triangle on the same voxels; only the handedness differs.
    THD_3DIM_DATASET *ds = mesh_fixture::grid(8, 8, 8, orient);
    PLIV_VOLPAR *vp = PLIV_VolParFromDset(ds);
    ASSERT_NE(vp, nullptr);
    EXPECT_EQ(vp->Hand, h == 0 ? 1 : -1);
    PLIV_VTI *vti = PLIV_CreateVTI(1, nullptr);
    ASSERT_EQ(PLIV_GetVoxelsIntersectingTriangle(SO, vp, nullptr, vti), vti);
    counts[h] = vti->N_HitVoxels[0];
    for (int q = 0; q < vti->N_HitVoxels[0]; ++q) {
      const int v = vti->HitVoxels[0][q];
      const int k = v / 64;
      EXPECT_TRUE(k == 2 || k == 3) << v;  // the cubes around z = 2.3
      // Voxel centre at z = k: plane value 2 * area * (k - 2.3) in index units, area 8.
      const float p = 16.0f * (static_cast<float>(k) - 2.3f);
      EXPECT_NEAR(std::fabs(vti->HitDistance[0][q]), std::fabs(p), 1e-3f);
      if (k == 2) sign_seen[h] = vti->HitDistance[0][q] > 0 ? 1.0f : -1.0f;
    }
    PLIV_FreeVTI(vti);
    PLIV_Free_VolPar(vp);
    THD_free_dataset(ds);
    ++h;
  }
  EXPECT_GT(counts[0], 10);
  EXPECT_EQ(counts[0], counts[1]);
  EXPECT_NE(sign_seen[0], 0.0f);
  EXPECT_EQ(sign_seen[0], -sign_seen[1]);
  PLIV_Free_Surface_Object(SO);
}

TEST_F(Crossing, TinyTriangleInsideOneVoxelAndBoxOutsideTheGrid) {
  // Triangle 0 lies inside voxel (4, 4, 4) touching none of its edges;
  // triangle 1 lies beyond the grid.
  std::vector<float> n = {3.9f, 3.9f, 4.1f, 4.1f, 3.9f, 4.1f, 3.9f, 4.1f, 4.1f, 20, 20, 20, 21, 20, 20, 20, 21, 20};
  PLIV_SurfaceObject *SO = mesh_fixture::surface(n, {0, 1, 2, 3, 4, 5});
  ASSERT_NE(SO, nullptr);
  THD_3DIM_DATASET *ds = mesh_fixture::grid(8, 8, 8);
  PLIV_VOLPAR *vp = PLIV_VolParFromDset(ds);
  PLIV_VTI *vti = PLIV_CreateVTI(2, nullptr);
  ASSERT_EQ(PLIV_GetVoxelsIntersectingTriangle(SO, vp, nullptr, vti), vti);
  EXPECT_EQ(vti->N_HitVoxels[0], 0);
  EXPECT_EQ(vti->N_HitVoxels[1], 0);
  PLIV_FreeVTI(vti);
  PLIV_Free_VolPar(vp);
  THD_free_dataset(ds);
  PLIV_Free_Surface_Object(SO);
}

TEST_F(Crossing, VolumeKeepsTheValueOfSmallestMagnitude) {
  // Two parallel triangles at z = 2.3 and z = 1.9 cross the voxels at
  // k = 2 (cubes 1.5 to 2.5): the nearer plane's value (+1.6) beats -4.8.
  std::vector<float> n = nodes;
  n.insert(n.end(), {1, 1, 1.9f, 5, 1, 1.9f, 1, 5, 1.9f});
  PLIV_SurfaceObject *SO = mesh_fixture::surface(n, {0, 1, 2, 3, 4, 5});
  ASSERT_NE(SO, nullptr);
  THD_3DIM_DATASET *ds = mesh_fixture::grid(8, 8, 8);
  THD_3DIM_DATASET *out = PLIV_SurfaceIntersectionVolume(SO, ds);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(DSET_BRICK_TYPE(out, 0), MRI_short);
  EXPECT_STREQ(out->dblk->brick_lab[0], "minIJKdistance");
  const float fac = DSET_BRICK_FACTOR(out, 0);
  ASSERT_GT(fac, 0.0f);
  const auto *s = static_cast<const short *>(DSET_ARRAY(out, 0));
  const int v = 2 + 8 * (2 + 8 * 2);  // (2, 2, 2)
  EXPECT_NEAR(s[v] * fac, 16.0f * (2.0f - 1.9f), 0.01f);
  EXPECT_EQ(s[0], 0);
  THD_free_dataset(out);
  THD_free_dataset(ds);
  PLIV_Free_Surface_Object(SO);
}

TEST_F(Crossing, DegenerateTriangleGivesZeroValuesAndEmptyVolume) {
  // Three collinear nodes: no plane, so every value is 0 and the volume,
  // which takes 0 as empty, stays empty.
  PLIV_SurfaceObject *SO = mesh_fixture::surface({1, 1, 1, 3, 3, 3, 5, 5, 5}, {0, 1, 2});
  ASSERT_NE(SO, nullptr);
  THD_3DIM_DATASET *ds = mesh_fixture::grid(8, 8, 8);
  PLIV_VOLPAR *vp = PLIV_VolParFromDset(ds);
  PLIV_VTI *vti = PLIV_CreateVTI(1, nullptr);
  ASSERT_EQ(PLIV_GetVoxelsIntersectingTriangle(SO, vp, nullptr, vti), vti);
  for (int q = 0; q < vti->N_HitVoxels[0]; ++q) EXPECT_EQ(vti->HitDistance[0][q], 0.0f);
  PLIV_FreeVTI(vti);
  THD_3DIM_DATASET *out = PLIV_SurfaceIntersectionVolume(SO, ds);
  ASSERT_NE(out, nullptr);
  const auto *s = static_cast<const short *>(DSET_ARRAY(out, 0));
  for (int v = 0; v < 512; ++v) EXPECT_EQ(s[v], 0);
  THD_free_dataset(out);
  PLIV_Free_VolPar(vp);
  THD_free_dataset(ds);
  PLIV_Free_Surface_Object(SO);
}

TEST_F(Crossing, RefusesBadRecordsAndNodesOutsideIndexUnits) {
  PLIV_SurfaceObject *SO = mesh_fixture::surface(nodes, tris);
  THD_3DIM_DATASET *ds = mesh_fixture::grid(8, 8, 8);
  PLIV_VOLPAR *vp = PLIV_VolParFromDset(ds);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_CreateVTI(0, nullptr), nullptr);
  EXPECT_EQ(PLIV_GetVoxelsIntersectingTriangle(SO, vp, nullptr, nullptr), nullptr);
  PLIV_VTI *vti = PLIV_CreateVTI(1, nullptr);
  const float ijk[9] = {1, 1, 1, 8, 1, 1, 1, 2, 1};  // node 1 at x == nx
  EXPECT_EQ(PLIV_GetVoxelsIntersectingTriangle(SO, vp, ijk, vti), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Nothing to do !"), std::string::npos);
  EXPECT_NE(err.find("vti must be non NULL"), std::string::npos);
  EXPECT_NE(err.find("At node 1, have 8.000000 1.000000 1.000000"), std::string::npos) << err;
  EXPECT_EQ(PLIV_FreeVTI(vti), nullptr);
  EXPECT_EQ(PLIV_FreeVTI(nullptr), nullptr);
  PLIV_Free_VolPar(vp);
  THD_free_dataset(ds);
  PLIV_Free_Surface_Object(SO);
}

}  // namespace
