// Voxel neighbours in their fixed order, refusals outside the grid, and the
// flood fill inside a closed shell of mask voxels.
#include "surface/geometry/voxel_flood_fill.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<int> neighbours(int v, int n, int type) {
  int nl[26];
  const int c = PLIV_VoxelNeighbors(v, n, n, n, type, nl);
  return std::vector<int>(nl, nl + c);
}

TEST(VoxelNeighbors, OrderAndCountsOnA3Grid) {
  EXPECT_EQ(neighbours(13, 3, 0), (std::vector<int>{12, 10, 4, 14, 16, 22}));
  EXPECT_EQ(neighbours(13, 3, 1).size(), 18u);
  EXPECT_EQ(neighbours(13, 3, 2).size(), 26u);
  EXPECT_EQ(neighbours(0, 3, 0), (std::vector<int>{1, 3, 9}));
  EXPECT_EQ(neighbours(0, 3, 1), (std::vector<int>{1, 3, 9, 4, 10, 12}));
  EXPECT_EQ(neighbours(0, 3, 2), (std::vector<int>{1, 3, 9, 4, 10, 12, 13}));
  // The edge neighbours of the centre, in their order.
  const std::vector<int> e = neighbours(13, 3, 1);
  EXPECT_EQ(std::vector<int>(e.begin() + 6, e.end()), (std::vector<int>{9, 15, 3, 21, 1, 19, 11, 17, 5, 23, 7, 25}));
}

TEST(VoxelNeighbors, VoxelsOutsideTheGridAreRefused) {
  int nl[26];
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_VoxelNeighbors(-1, 3, 3, 3, 0, nl), 0);
  EXPECT_EQ(PLIV_VoxelNeighbors(27, 3, 3, 3, 0, nl), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Voxel out of bounds along i direction"), std::string::npos) << err;
  EXPECT_NE(err.find("Voxel out of bounds along k direction"), std::string::npos) << err;
}

TEST(FillToVoxelMask, EmptyMaskFillsTheGrid) {
  std::vector<unsigned char> mask(8, 0);
  int n = -1;
  unsigned char *r = PLIV_FillToVoxelMask(mask.data(), 0, 2, 2, 2, &n, nullptr);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(n, 8);
  for (int v = 0; v < 8; ++v) EXPECT_EQ(r[v], 1);
  std::free(r);
}

// A 7^3 grid with a hollow 5^3 cube shell (3^3 cavity); a corner hole of
// the shell joined only along an edge does not let the fill out.
TEST(FillToVoxelMask, StaysInsideAClosedShell) {
  const int n = 7;
  std::vector<unsigned char> mask(n * n * n, 0);
  auto id = [&](int i, int j, int k) { return i + n * (j + n * k); };
  for (int k = 1; k <= 5; ++k)
    for (int j = 1; j <= 5; ++j)
      for (int i = 1; i <= 5; ++i)
        if (i == 1 || i == 5 || j == 1 || j == 5 || k == 1 || k == 5) mask[id(i, j, k)] = 1;
  mask[id(1, 1, 3)] = 0;  // on a shell edge: touches the cavity only along an edge
  int count = 0;
  std::vector<unsigned char> out(n * n * n, 0);
  out[0] = 1;  // what the caller's result held stays
  ASSERT_EQ(PLIV_FillToVoxelMask(mask.data(), id(3, 3, 3), n, n, n, &count, out.data()), out.data());
  EXPECT_EQ(count, 27);
  int set = 0;
  for (int k = 0; k < n; ++k)
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        const bool cavity = i >= 2 && i <= 4 && j >= 2 && j <= 4 && k >= 2 && k <= 4;
        if (id(i, j, k) == 0) continue;
        EXPECT_EQ(out[id(i, j, k)], cavity ? 1 : 0) << i << " " << j << " " << k;
        set += out[id(i, j, k)];
      }
  EXPECT_EQ(set, 27);
  EXPECT_EQ(out[0], 1);
}

TEST(FillToVoxelMask, SeedOnTheMaskIsRefused) {
  std::vector<unsigned char> mask(8, 0);
  mask[3] = 1;
  int count = 5;
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_FillToVoxelMask(mask.data(), 3, 2, 2, 2, &count, nullptr), nullptr);
  EXPECT_EQ(PLIV_FillToVoxelMask(nullptr, 0, 2, 2, 2, &count, nullptr), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Seed is on mask. Bad business."), std::string::npos);
  EXPECT_NE(err.find("Nothing to do"), std::string::npos);
  EXPECT_EQ(count, 0);
}

}  // namespace
