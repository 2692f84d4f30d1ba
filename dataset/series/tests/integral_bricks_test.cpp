// Integrality tests, distinct values and rank maps of sub-bricks.
#include "dataset/series/integral_bricks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dataset/editing/edit_items.h"
#include "dataset/editing/edit_substitute_brick.h"
#include "dataset/tests/dsrec_test_util.h"
#include "runtime/prefilter.h"
#include "tests/support/oracle.h"

// Checks the integrality tests, distinct values and rank maps of sub-bricks on small datasets
// built in memory. The integrality checks are a table of independent cases. The rank checks are
// one long sequence on a single dataset, in which u and n carry over from call to call, so the
// order of the steps matters. Ranking in place comes last for each dataset because success
// overwrites its data.
TEST(IntegralBricks, IntegralityByKindAndFactor) {
  struct Case {
    THD_3DIM_DATASET *ds;
    int flag, want;
  };
  // Columns are dataset, flag and expected answer. A float brick passes only with whole values and
  // factor 0. A short brick with factor 0.5 passes under flag 0 and fails under flag 1. MRI_int
  // gives 0 even for whole values.
  const std::vector<Case> cases = {
      {dsrec_test::one_brick(MRI_float, std::vector<float>{1, 2, 3}, 0), 0, 1},
      {dsrec_test::one_brick(MRI_float, std::vector<float>{1, 2, 3}, 2), 0, 0},
      {dsrec_test::one_brick(MRI_float, std::vector<float>{1, 2.5f, 3}, 0), 0, 0},
      {dsrec_test::one_brick(MRI_short, std::vector<int16_t>{1, 2}, 0.5f), 0, 1},
      {dsrec_test::one_brick(MRI_short, std::vector<int16_t>{1, 2}, 0.5f), 1, 0},
      {dsrec_test::one_brick(MRI_int, std::vector<int32_t>{1, 2}, 0), 0, 0},
  };
  for (size_t i = 0; i < cases.size(); i++) {
    EXPECT_EQ(THD_subbrick_is_integral(cases[i].ds, 0, cases[i].flag), cases[i].want) << i;
    EXPECT_EQ(THD_dset_is_integral(cases[i].ds, cases[i].flag), cases[i].want) << i;
    THD_free_dataset(cases[i].ds);
  }
}

TEST(IntegralBricks, DistinctValuesAndRankMaps) {
  ornu_test::TempDir dir("ranks");
  ASSERT_TRUE(dir.ok());
  // The distinct values in order are 3, 7, 100 with ranks 0, 1, 2, so voxels 7, 3, 3, 100 map to
  // 1, 0, 0, 2.
  THD_3DIM_DATASET *ds = dsrec_test::one_brick(MRI_short, std::vector<int16_t>{7, 3, 3, 100}, 0);
  int n = 0;
  int *u = THD_subbrick_unique_values(ds, 0, &n, nullptr);
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(std::vector<int>(u, u + n), (std::vector<int>{3, 7, 100}));
  free(u);
  u = nullptr;
  const std::string map = dir.file("rank.1D");
  int *r = THD_subbrick_rank_map(ds, 0, nullptr, map.c_str(), &u, &n);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(std::vector<int>(r, r + 4), (std::vector<int>{1, 0, 0, 2}));
  EXPECT_EQ(dir.read("rank.1D"),
            "#Rank Map (3 unique values)\n#Col. 0: Rank\n#Col. 1: Input Dset Value\n0   3\n1   7\n2   100\n");
  free(r);
  // An existing map is kept without the overwrite switch; the call fails.
  unsetenv("ORNU_DECONFLICT");
  THD_set_overwrite(0);
  // Keeps the array of the first map reachable while u is null for the two failing calls; it goes
  // back into u for the non-null check and is freed after that.
  int *const first_values = u;
  u = nullptr;
  testing::internal::CaptureStderr();
  EXPECT_EQ(THD_subbrick_rank_map(ds, 0, nullptr, map.c_str(), &u, &n), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Rank map file " + map + " exists, not overwritten"),
            std::string::npos);
  EXPECT_EQ(u, nullptr);
  EXPECT_EQ(dir.read("rank.1D").substr(0, 11), "#Rank Map (");
  // A map in a directory that does not exist is reported, not skipped.
  testing::internal::CaptureStderr();
  EXPECT_EQ(THD_subbrick_rank_map(ds, 0, nullptr, dir.file("no/such/rank.1D").c_str(), &u, &n), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Can't write rank map file"), std::string::npos);
  u = first_values;
  // The pointer for the distinct values must hold null.
  testing::internal::CaptureStderr();
  EXPECT_EQ(THD_subbrick_rank_map(ds, 0, nullptr, nullptr, &u, &n), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("not initialized properly to NULL"), std::string::npos);
  free(u);
  u = nullptr;
  // The voxel masked out counts as 0 rather than being dropped. The data act as 7, 3, 0, 100, so 0
  // joins the distinct values and takes rank 0.
  const uint8_t mask[4] = {1, 1, 0, 1};
  r = THD_subbrick_rank_map(ds, 0, mask, nullptr, &u, &n);
  EXPECT_EQ(std::vector<int>(u, u + n), (std::vector<int>{0, 3, 7, 100}));
  EXPECT_EQ(std::vector<int>(r, r + 4), (std::vector<int>{2, 1, 0, 3}));
  free(r);
  free(u);
  EXPECT_EQ(THD_rank_subbrick_inplace(ds, 0, nullptr, nullptr, nullptr, nullptr), 1);
  const int16_t *v = static_cast<const int16_t *>(DSET_ARRAY(ds, 0));
  EXPECT_EQ(std::vector<int>(v, v + 4), (std::vector<int>{1, 0, 0, 2}));
  EXPECT_EQ(DSET_BRICK_FACTOR(ds, 0), 0.0f);
  THD_free_dataset(ds);

  // Values run from -16500 to 16499, all distinct, so ranks would reach 32999, above the 32767 a
  // short can hold.
  std::vector<int16_t> many(33000);
  for (size_t i = 0; i < many.size(); i++) many[i] = int16_t(int(i) - 16500);
  ds = dsrec_test::one_brick(MRI_short, many, 3);
  testing::internal::CaptureStderr();
  EXPECT_EQ(THD_rank_subbrick_inplace(ds, 0, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("too many unique values (32999) for datatype short"),
            std::string::npos);
  // A refused ranking leaves both data and factor as they were.
  EXPECT_EQ(static_cast<const int16_t *>(DSET_ARRAY(ds, 0))[0], -16500);
  EXPECT_EQ(DSET_BRICK_FACTOR(ds, 0), 3.0f);
  THD_free_dataset(ds);
}
