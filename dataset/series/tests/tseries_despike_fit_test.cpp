// Despiking and time fits of datasets.
#include <gtest/gtest.h>

#include <cmath>

#include "dataset/analysis.h"
#include "dataset/series/despike.h"
#include "dataset/series/time_fit.h"
#include "dataset/tests/tseries_util.h"

using namespace tseries_test;

// The expected 11 can be worked out by hand: the nine points centred on index 10 are 6, 7, 8, 9,
// 100, 11, 12, 13, 14, and their median is 11. The other points must come back bit for bit, and
// the return value counts the points replaced.
TEST(TseriesDespike, RampSpikeAndFlat) {
  std::vector<float> r(20);
  for (int i = 0; i < 20; i++) r[i] = (float)i;
  r[10] = 100.0f;
  EXPECT_EQ(THD_despike9_vector(20, r.data()), 1);
  EXPECT_EQ(r[10], 11.0f);
  for (int i = 0; i < 20; i++)
    if (i != 10) {
      EXPECT_EQ(r[i], (float)i);
    }
  // Around this spike eight of nine values are equal, so the median absolute deviation is 0 and
  // gives no yardstick for a spike. The series is expected back unchanged with a count of 0.
  std::vector<float> z(10, 0.0f);
  z[5] = 100.0f;
  EXPECT_EQ(THD_despike9_vector(10, z.data()), 0);
  EXPECT_EQ(z[5], 100.0f);
  // Eight points cannot fill a window of nine.
  std::vector<float> s8(8, 1.0f);
  EXPECT_EQ(THD_despike9_vector(8, s8.data()), 0);

  // Both voxels carry the same spike (110 at t = 10), so the mask alone explains the difference:
  // voxel 0 is repaired to 11 and masked-out voxel 1 is 0 in the output.
  DsetPtr ds(make_dataset(2, 1, 1, 20, MRI_float));
  for (int t = 0; t < 20; t++)
    for (int v = 0; v < 2; v++) mri_float_ptr(DSET_BRICK(ds.get(), t))[v] = (float)t + (t == 10 ? 100.0f : 0.0f);
  uint8_t mask[2] = {1, 0};
  DsetPtr out(THD_despike9_dataset(ds.get(), mask));
  ASSERT_TRUE(out);
  EXPECT_EQ(mri_float_ptr(DSET_BRICK(out.get(), 10))[0], 11.0f);
  EXPECT_EQ(mri_float_ptr(DSET_BRICK(out.get(), 10))[1], 0.0f);
  DsetPtr d8(make_dataset(2, 1, 1, 8, MRI_float));
  EXPECT_EQ(THD_despike9_dataset(d8.get(), nullptr), nullptr);
}

TEST(TseriesTimeFit, ConstantSeriesAndL1) {
  DsetPtr ds(make_dataset(2, 1, 1, 4, MRI_float));
  for (int t = 0; t < 4; t++)
    for (int v = 0; v < 2; v++) mri_float_ptr(DSET_BRICK(ds.get(), t))[v] = 5.0f;
  // With a single reference of ones the fit is the mean level: coefficient 5, residuals 0, scale
  // 0.
  std::vector<float> ones(4, 1.0f);
  float *ref[1] = {ones.data()};
  uint8_t mask[2] = {1, 0};
  MRI_IMARR *fit = nullptr;
  DsetPtr det(THD_detrend_dataset(ds.get(), 1, ref, 0, 1, mask, &fit));
  ASSERT_TRUE(det && fit);
  EXPECT_NEAR(mri_float_ptr(fit->imarr[0])[0], 5.0f, 1e-5);
  EXPECT_EQ(mri_float_ptr(fit->imarr[0])[1], 0.0f);
  EXPECT_NEAR(mri_float_ptr(fit->imarr[1])[0], 0.0f, 1e-5);
  for (int t = 0; t < 4; t++) EXPECT_NEAR(mri_float_ptr(DSET_BRICK(det.get(), t))[0], 0.0f, 1e-5);
  EXPECT_EQ(THD_retrend_dataset(det.get(), 1, ref, 0, mask, fit), 1);
  for (int t = 0; t < 4; t++) EXPECT_NEAR(mri_float_ptr(DSET_BRICK(det.get(), t))[0], 5.0f, 1e-5);
  EXPECT_EQ(mri_float_ptr(DSET_BRICK(det.get(), 0))[1], 0.0f);
  // THD_detrend_dataset handed the fit over through its last argument, so it is released here.
  mri_imarr_destroy(fit);
  std::vector<float *> four(4, ones.data());
  EXPECT_EQ(THD_time_fit_dataset(ds.get(), 4, four.data(), 0, nullptr), nullptr);
  // Three references over four time points leave nothing to fit: refused.
  EXPECT_EQ(THD_time_fit_dataset(ds.get(), 3, four.data(), 0, nullptr), nullptr);

  DsetPtr l1(make_dataset(1, 1, 1, 5, MRI_float));
  const float ser[5] = {1, 2, 3, 4, 100};
  for (int t = 0; t < 5; t++) mri_float_ptr(DSET_BRICK(l1.get(), t))[0] = ser[t];
  std::vector<float> o5(5, 1.0f);
  float *r5[1] = {o5.data()};
  // The L1 constant is the median of 1, 2, 3, 4, 100, which is 3. The absolute residuals 2, 1, 0,
  // 1, 97 have median 1, so the outlier moves neither number.
  MRI_IMARR *f1 = THD_time_fit_dataset(l1.get(), 1, r5, 1, nullptr);
  ASSERT_NE(f1, nullptr);
  EXPECT_NEAR(mri_float_ptr(f1->imarr[0])[0], 3.0f, 1e-4);
  EXPECT_NEAR(mri_float_ptr(f1->imarr[1])[0], 1.0f, 1e-4);
  mri_imarr_destroy(f1);
}
