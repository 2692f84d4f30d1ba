// Depths on known shapes: a tilted slab of points whose depth is its
// distance below the top along the slab's long axis, a voxel column with
// the mask applied, z-percentile levels with clamping, plane cuts in two
// storage orders, and the node-depth table.
#include "surface/geometry/node_voxel_depth.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "surface/tests/mesh_geometry_fixtures.h"
#include "tests/support/oracle.h"

namespace {

// Points s * u + a * w + b * y for s in 0..20, a, b in {-1, 0, 1}: u the long
// axis; its covariance is diagonal in (u, w, y), so u is the first axis.
std::vector<float> slab(const float u[3], std::vector<float> *s_of) {
  const float w[3] = {u[2], 0, -u[0]};
  std::vector<float> p;
  for (int s = 0; s <= 20; ++s)
    for (int a = -1; a <= 1; ++a)
      for (int b = -1; b <= 1; ++b) {
        for (int d = 0; d < 3; ++d) p.push_back(s * u[d] + a * w[d] + (d == 1 ? static_cast<float>(b) : 0.0f));
        s_of->push_back(static_cast<float>(s));
      }
  return p;
}

TEST(NodeDepth, DepthIsDistanceBelowTheTopAlongTheLongAxis) {
  for (float sign : {1.0f, -1.0f}) {  // the long axis pointing up, then down
    const float u[3] = {0.6f * sign, 0.0f, 0.8f * sign};
    std::vector<float> s;
    const std::vector<float> p = slab(u, &s);
    const int N = static_cast<int>(s.size());
    for (int prjdir : {6, 9}) {
      float *dpth = nullptr, dmax = -1;
      unsigned char *mask = nullptr;
      PLIV_PC_XYZ_PROJ *pc = nullptr;
      const int n = PLIV_NodeDepth(p.data(), N, prjdir, &dpth, &mask, &dmax, 5.5f, &pc);
      ASSERT_EQ(n, 6 * 9) << sign;
      ASSERT_NE(pc, nullptr);
      EXPECT_NEAR(dmax, 20.0f, 1e-3f);
      for (int i = 0; i < N; ++i) {
        const float want = sign > 0 ? 20.0f - s[i] : s[i];  // the top is the highest end
        EXPECT_NEAR(dpth[i], want, 1e-3f) << i;
        EXPECT_EQ(mask[i], want <= 5.5f ? 1 : 0);
      }
      EXPECT_NEAR(p[3 * pc->top_node + 2] > p[3 * pc->bottom_node + 2], 1, 0);
      // The projections of the extremes lie on the axis through CM.
      EXPECT_NEAR(pc->top_proj[2], sign > 0 ? 16.0f : 0.0f, 1e-3f);
      EXPECT_NEAR(pc->bottom_proj[0], sign > 0 ? 0.0f : -12.0f, 1e-3f);
      std::free(dpth);
      std::free(mask);
      PLIV_Free_PC_XYZ_Proj(pc);
    }
  }
}

TEST(NodeDepth, SinglePointAndRefusals) {
  const float one[3] = {1, 2, 3};
  float *d = nullptr, dmax = -1;
  EXPECT_EQ(PLIV_NodeDepth(one, 1, 6, &d, nullptr, &dmax, 0.0f, nullptr), 1);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d[0], 0.0f);
  EXPECT_EQ(dmax, 0.0f);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_NodeDepth(one, 1, 6, &d, nullptr, nullptr, 0.0f, nullptr), -1);  // *dpth not null
  EXPECT_EQ(PLIV_NodeDepth(one, 1, 7, nullptr, nullptr, nullptr, 0.0f, nullptr), -1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("If passing dpth, *dpth must be NULL"), std::string::npos);
  EXPECT_NE(err.find("Not tested for prjdir = 7"), std::string::npos);
  std::free(d);
}

TEST(VoxelDepth, ColumnOfShortsLosesItsDeepVoxels) {
  // A 3 x 3 x 10 column of 5s at x, y 1..3 of a 5 x 5 x 10 grid.
  std::vector<float> v(5 * 5 * 10, 0.0f);
  for (int k = 0; k < 10; ++k)
    for (int j = 1; j <= 3; ++j)
      for (int i = 1; i <= 3; ++i) v[i + 5 * (j + 5 * k)] = 5;
  THD_3DIM_DATASET *ds = mesh_fixture::grid(5, 5, 10, THD_ivec3{{0, 3, 4}}, THD_fvec3{{0, 0, 0}}, MRI_short, v);
  float *dpth = nullptr;
  unsigned char *mask = nullptr;
  EXPECT_EQ(PLIV_VoxelDepth(ds, 6, &dpth, &mask, 1, 3.0f), 9 * 4);
  const auto *s = static_cast<const short *>(DSET_ARRAY(ds, 0));
  for (int k = 0; k < 10; ++k)
    for (int j = 0; j < 5; ++j)
      for (int i = 0; i < 5; ++i) {
        const int q = i + 5 * (j + 5 * k);
        const bool col = v[q] != 0;
        EXPECT_EQ(s[q], col && k >= 6 ? 5 : 0) << i << j << k;
        EXPECT_EQ(mask[q], col && k >= 6 ? 1 : 0);
        EXPECT_NEAR(dpth[q], col ? 9.0f - k : 0.0f, 1e-4f);
      }
  std::free(dpth);
  std::free(mask);
  THD_free_dataset(ds);
}

// A kind of voxel that cannot be zeroed is reported before any voxel is
// looked at, also when none lies too deep; a grid without a set voxel
// reaches the depth routine's own refusal.
TEST(VoxelDepth, UnsupportedKindAndEmptyGrid) {
  THD_3DIM_DATASET *ds = mesh_fixture::grid(3, 3, 3);
  auto *ints = static_cast<int *>(std::calloc(27, sizeof(int)));
  ints[13] = 7;
  EDIT_substitute_brick(ds, 0, MRI_int, ints);
  std::vector<unsigned char> cm(27, 0);
  cm[13] = 1;
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_VoxelDepth_Z(ds, cm.data(), nullptr, nullptr, 1, nullptr, 100.0f, 50), 1);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Dset type " + std::to_string(MRI_int) + " not supported"), std::string::npos) << err;
  THD_free_dataset(ds);
  ds = mesh_fixture::grid(3, 3, 3, THD_ivec3{{0, 3, 4}}, THD_fvec3{{0, 0, 0}}, MRI_short, std::vector<float>(27, 0.0f));
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_VoxelDepth(ds, 6, nullptr, nullptr, 1, 100.0f), -1);
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("NULL input or no points"), std::string::npos) << err;
  THD_free_dataset(ds);
}

TEST(VoxelDepthZ, PercentileLevelsAreClamped) {
  // Five voxels at z = 0 .. 4.
  THD_3DIM_DATASET *ds =
      mesh_fixture::grid(1, 1, 5, THD_ivec3{{0, 3, 4}}, THD_fvec3{{0, 0, 0}}, MRI_float, {1, 1, 1, 1, 1});
  struct Case {
    float pct, level;
    int within1;
  };
  for (const Case c : {Case{50, 2, 4}, Case{-50, 4, 2}, Case{150, 0, 5}, Case{0, 4, 2}, Case{100, 0, 5}}) {
    float zmax = -9;
    float *d = nullptr;
    EXPECT_EQ(PLIV_VoxelDepth_Z(ds, nullptr, &d, nullptr, 0, &zmax, 1.0f, c.pct), c.within1) << c.pct;
    EXPECT_EQ(zmax, c.level) << c.pct;
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d[4], c.level - 4);
    std::free(d);
  }
  const unsigned char none[5] = {0, 0, 0, 0, 0};
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_VoxelDepth_Z(ds, none, nullptr, nullptr, 0, nullptr, 1.0f, 50), -1);
  EXPECT_EQ(PLIV_VoxelDepth_Z(nullptr, nullptr, nullptr, nullptr, 0, nullptr, 1.0f, 50), -1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("NULL input"), std::string::npos);
  THD_free_dataset(ds);
}

TEST(VoxelPlaneCut, KeepsTheVoxelsAboveThePlaneInBothStorageOrders) {
  // DICOM order: z is the third axis.
  std::vector<float> ones(4 * 4 * 20, 1.0f);
  THD_3DIM_DATASET *ds = mesh_fixture::grid(4, 4, 20, THD_ivec3{{0, 3, 4}}, THD_fvec3{{0, 0, 0}}, MRI_float, ones);
  float plane[4] = {0, 0, 1, 10};
  unsigned char *mask = nullptr;
  EXPECT_EQ(PLIV_VoxelPlaneCut(ds, plane, &mask, 1), 16 * 10);
  EXPECT_EQ(plane[0], 0.0f);
  EXPECT_EQ(plane[2], 1.0f);
  const float *f = static_cast<const float *>(DSET_ARRAY(ds, 0));
  for (int k = 0; k < 20; ++k) EXPECT_EQ(f[16 * k], k >= 10 ? 1.0f : 0.0f);
  EXPECT_EQ(mask[16 * 9], 0);
  EXPECT_EQ(mask[16 * 10], 1);
  std::free(mask);
  THD_free_dataset(ds);
  // Stored with z (I-S) as the first axis: the normal moves to the first slot.
  THD_3DIM_DATASET *perm = mesh_fixture::grid(20, 4, 4, THD_ivec3{{4, 0, 3}}, THD_fvec3{{0, 0, 0}}, MRI_float, ones);
  float p2[4] = {0, 0, 1, 10};
  EXPECT_EQ(PLIV_VoxelPlaneCut(perm, p2, nullptr, 0), 16 * 10);
  EXPECT_EQ(p2[0], 1.0f);
  EXPECT_EQ(p2[2], 0.0f);
  THD_free_dataset(perm);
}

TEST(WriteNodeDepth, TableOnStandardOutputAndRefusedOverwrite) {
  const float u[3] = {0, 0, 1};
  std::vector<float> s;
  const std::vector<float> p = slab(u, &s);
  float *d = nullptr, dmax = 0;
  PLIV_PC_XYZ_PROJ *pc = nullptr;
  ASSERT_GT(PLIV_NodeDepth(p.data(), static_cast<int>(s.size()), 6, &d, nullptr, &dmax, 100.0f, &pc), 0);
  testing::internal::CaptureStdout();
  EXPECT_TRUE(PLIV_WriteNodeDepth(nullptr, pc, d, dmax));
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("#   Col. 2 == Node Height (from bottom)\n"), std::string::npos);
  const auto nums = ornu_test::parse_numbers(out.substr(out.find("(from bottom)\n") + 14));
  ASSERT_EQ(nums.size(), 3 * s.size());
  EXPECT_NEAR(nums[3 * pc->top_node + 2], dmax, 1e-4);
  ornu_test::TempDir dir("depth");
  const std::string prefix = dir.file("dp");
  ASSERT_TRUE(ornu_test::write_file(prefix + ".pcdepth.1D.dset", "keep\n"));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_WriteNodeDepth(prefix.c_str(), pc, d, dmax));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("will not overwrite"), std::string::npos);
  EXPECT_EQ(dir.read("dp.pcdepth.1D.dset"), "keep\n");
  // A dangling link is a taken name too; a fresh name gets the whole table.
  const std::string link = dir.file("ln.pcdepth.1D.dset");
  ASSERT_EQ(symlink(dir.file("nowhere").c_str(), link.c_str()), 0);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_WriteNodeDepth(dir.file("ln").c_str(), pc, d, dmax));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("will not overwrite"), std::string::npos);
  EXPECT_NE(access(dir.file("nowhere").c_str(), F_OK), 0);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_WriteNodeDepth(dir.file("no/such/dir/dp").c_str(), pc, d, dmax));
  const std::string perm = testing::internal::GetCapturedStderr();
  EXPECT_NE(perm.find("No write permissions for " + dir.file("no/such/dir/dp.pcdepth.1D.dset") + "?"),
            std::string::npos)
      << perm;
  EXPECT_EQ(perm.find("Failed in opening"), std::string::npos) << perm;
  ASSERT_TRUE(PLIV_WriteNodeDepth(dir.file("fresh").c_str(), pc, d, dmax));
  EXPECT_EQ(dir.read("fresh.pcdepth.1D.dset"), out);
  EXPECT_FALSE(PLIV_WriteNodeDepth(nullptr, nullptr, d, dmax));
  std::free(d);
  PLIV_Free_PC_XYZ_Proj(pc);
}

}  // namespace
