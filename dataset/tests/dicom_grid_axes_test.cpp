// Grid orientation, origins and spacing signs from a DICOM series' matrix.
#include "dataset/dicom_grid_axes.h"

#include <gtest/gtest.h>

#include "dataset/tests/dsrec_test_util.h"

namespace {

TEST(DicomGridAxes, CodesOriginsAndSignsFollowTheMatrix) {
  THD_3DIM_DATASET *ds = dsrec_test::make_dataset(4, 4, 4, 1, MRI_short, false);
  ASSERT_NE(ds, nullptr);
  THD_DATAXES *ax = ds->daxes;
  ax->xxdel = ax->yydel = ax->zzdel = 1.0f;
  const float M[4][4] = {{-2, 0, 0, 10}, {0, -3, 0, 20}, {0, 0, 4, 30}, {0, 0, 0, 1}};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) ax->ijk_to_dicom_real.m[r][c] = M[r][c];
  dicom_obliquity_to_axes(ds);
  // i runs toward the right (left-to-right), j toward the front, k up
  EXPECT_EQ(ax->xxorient, 1);
  EXPECT_EQ(ax->yyorient, 2);
  EXPECT_EQ(ax->zzorient, 4);
  EXPECT_FLOAT_EQ(ax->xxorg, 10.0f);
  EXPECT_FLOAT_EQ(ax->yyorg, 20.0f);
  EXPECT_FLOAT_EQ(ax->zzorg, 30.0f);
  EXPECT_LT(ax->xxdel, 0.0f);
  EXPECT_LT(ax->yydel, 0.0f);
  EXPECT_GT(ax->zzdel, 0.0f);

  // a permuted grid: i along z, j along x, k along y
  const float P[4][4] = {{0, 2, 0, -5}, {0, 0, 3, -6}, {-4, 0, 0, 7}, {0, 0, 0, 1}};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) ax->ijk_to_dicom_real.m[r][c] = P[r][c];
  dicom_obliquity_to_axes(ds);
  EXPECT_EQ(ax->xxorient, 5);  // superior to inferior
  EXPECT_EQ(ax->yyorient, 0);  // right to left
  EXPECT_EQ(ax->zzorient, 3);  // anterior to posterior
  EXPECT_FLOAT_EQ(ax->xxorg, 7.0f);
  EXPECT_FLOAT_EQ(ax->yyorg, -5.0f);
  EXPECT_FLOAT_EQ(ax->zzorg, -6.0f);
  EXPECT_LT(ax->xxdel, 0.0f);
  EXPECT_GT(ax->yydel, 0.0f);
  EXPECT_GT(ax->zzdel, 0.0f);
  dicom_obliquity_to_axes(nullptr);
  THD_free_dataset(ds);
}

}  // namespace
