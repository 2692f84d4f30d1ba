// Neighbourhood statistics of whole datasets, and the local smoothness
// estimates, checked against numpy.
#include "dataset/local_statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dataset/neighbourhood_smoothness.h"
#include "dataset/tests/dsrec_test_util.h"
#include "image/mri_purge.h"
#include "tests/support/oracle.h"

namespace {

// Runs neighbourhood statistics over small whole datasets and smoothness estimates at one voxel,
// against numpy or values worked by hand. make_input fills a dataset from value_at, a formula the
// Python script repeats, and out_at reads results back by sub-brick and linear voxel index.
// THD_localstat gives a new dataset that the test frees, or null when it refuses its parameters.
// Its output datum is a setting that outlives a call, so the test that changes it sets it again at
// the end.
constexpr int NX = 6, NY = 5, NZ = 4;

// The script rounds the sine's argument to float32 as this does, so change both together. iv
// shifts both the phase and the level, so swapped sub-bricks would show.
float value_at(int iv, int i, int j, int k) { return std::sin(0.7f * i + 1.3f * j + 0.4f * k + iv) * 10.0f + iv; }

THD_3DIM_DATASET *make_input() {
  THD_3DIM_DATASET *ds = dsrec_test::make_dataset(NX, NY, NZ, 2, MRI_float);
  for (int iv = 0; iv < 2; ++iv) {
    float *p = static_cast<float *>(mri_data_pointer(ds->dblk->brick->imarr[iv]));
    // x runs fastest: voxel (1, 2, 3) is at 1 + 6 * (2 + 5 * 3) = 103.
    for (int k = 0; k < NZ; ++k)
      for (int j = 0; j < NY; ++j)
        for (int i = 0; i < NX; ++i) p[i + NX * (j + NY * k)] = value_at(iv, i, j, k);
  }
  return ds;
}

// The 27 offsets of a 3x3x3 box, centre included.
KDX_CLUSTER *box27() {
  KDX_CLUSTER *cl = KDX_new_cluster();
  for (int k = -1; k <= 1; ++k)
    for (int j = -1; j <= 1; ++j)
      for (int i = -1; i <= 1; ++i) KDX_add_point(cl, short(i), short(j), short(k), 0.0f);
  return cl;
}

// Reads the pixels as floats and applies no brick factor, so it suits float output only. The short
// dataset made further down is checked by its kind alone.
float out_at(THD_3DIM_DATASET *ds, int sub, int v) {
  return static_cast<float *>(mri_data_pointer(ds->dblk->brick->imarr[sub]))[v];
}

TEST(LocalStatistics, MeanAndDeviationPerSubBrickAgreeWithNumpy) {
  THD_3DIM_DATASET *in = make_input();
  KDX_CLUSTER *nb = box27();
  // Two codes on two sub-bricks give four outputs, grouped by input sub-brick: mean 0, deviation
  // 0, mean 1, deviation 1.
  const int codes[2] = {0, 2};
  THD_3DIM_DATASET *out = THD_localstat(in, nullptr, nb, 2, codes, nullptr, nullptr, -1);
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(DSET_NVALS(out), 4);
  // The slices cut the box at the grid's edges, so a corner voxel averages 2*2*2 = 8 values, not
  // 27. The loops print in voxel order, ii fastest.
  const std::string py =
      "import numpy as np\n"
      "NX,NY,NZ=6,5,4\n"
      "for iv in range(2):\n"
      "  i,j,k=np.meshgrid(np.arange(NX),np.arange(NY),np.arange(NZ),indexing='ij')\n"
      "  a=(np.sin((0.7*i+1.3*j+0.4*k+iv).astype(np.float32))*10+iv).astype(np.float32)\n"
      "  for kk in range(NZ):\n"
      "    for jj in range(NY):\n"
      "      for ii in range(NX):\n"
      "        b=a[max(ii-1,0):ii+2,max(jj-1,0):jj+2,max(kk-1,0):kk+2].ravel().astype(np.float64)\n"
      "        print(b.mean(), b.std(ddof=1))\n";
  const ornu_test::RunResult r = ornu_test::run_python(py);
  ASSERT_TRUE(r.ok()) << r.err;
  const std::vector<double> want = ornu_test::parse_numbers(r.out);
  ASSERT_EQ(want.size(), 2u * 2 * NX * NY * NZ);
  for (int iv = 0; iv < 2; ++iv)
    for (int v = 0; v < NX * NY * NZ; ++v) {
      // The script prints two numbers per voxel: iv = 1, v = 3 starts at (120 + 3) * 2 = 246.
      const size_t w = ((size_t)iv * NX * NY * NZ + v) * 2;
      EXPECT_NEAR(out_at(out, iv * 2 + 0, v), want[w], 1e-4) << iv << " " << v;
      EXPECT_NEAR(out_at(out, iv * 2 + 1, v), want[w + 1], 1e-4) << iv << " " << v;
    }
  THD_free_dataset(out);

  // reduced grid, restored by nearest neighbour: back on the input grid
  const float reduce[3] = {2, 2, 2};
  testing::internal::CaptureStderr();
  out = THD_localstat(in, nullptr, nb, 2, codes, nullptr, reduce, 0);
  (void)testing::internal::GetCapturedStderr();
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(DSET_NX(out), NX);
  EXPECT_EQ(DSET_NZ(out), NZ);
  THD_free_dataset(out);
  KDX_free_cluster(nb);
  THD_free_dataset(in);
}

TEST(LocalStatistics, HistogramsPercentilesAndRefusals) {
  // one sub-brick of 3 voxels in a row holding 2.5, 10 and 12; a list
  // reaching all three from the middle voxel
  THD_3DIM_DATASET *in = dsrec_test::make_dataset(3, 1, 1, 1, MRI_float);
  float *p = static_cast<float *>(mri_data_pointer(in->dblk->brick->imarr[0]));
  p[0] = 2.5f;
  p[1] = 10.0f;
  p[2] = 12.0f;
  KDX_CLUSTER *nb = KDX_new_cluster();
  for (int i = -1; i <= 1; ++i) KDX_add_point(nb, short(i), 0, 0, 0.0f);
  // Each code has a record of 17 floats, a count followed by up to 16 parameters, so four codes
  // take 4 * 17. Here only the first record is filled, and it serves all four outputs.
  std::vector<float> rec(4 * 17, 0.0f);
  // Four parameters: range 0 to 10, 4 bins, and a switch that leaves out values beyond the range.
  const float hist[5] = {4, 0, 10, 4, 1};
  std::copy(hist, hist + 5, rec.begin());
  const int codes[4] = {43, 43, 43, 43};
  THD_3DIM_DATASET *out = THD_localstat(in, nullptr, nb, 4, codes, rec.data(), nullptr, -1);
  ASSERT_NE(out, nullptr);
  // Bins are 2.5 wide, so 2.5 falls in bin 1 and 10, the upper end, in bin 3. The value 12 is left
  // out, and each of the other two counts for 1/2.
  const float with_switch[4] = {0, 0.5f, 0, 0.5f};
  for (int b = 0; b < 4; ++b) EXPECT_FLOAT_EQ(out_at(out, b, 1), with_switch[b]) << b;
  THD_free_dataset(out);
  // With the switch off, 12 is counted in the last bin, which then holds 2 of 3 values.
  rec[4] = 0;
  out = THD_localstat(in, nullptr, nb, 4, codes, rec.data(), nullptr, -1);
  ASSERT_NE(out, nullptr);
  EXPECT_FLOAT_EQ(out_at(out, 1, 1), 1.0f / 3);
  EXPECT_FLOAT_EQ(out_at(out, 3, 1), 2.0f / 3);
  THD_free_dataset(out);

  const int pcodes[3] = {19, 19, 19};
  std::vector<float> prec(3 * 17, 0.0f);
  // Three parameters, the percentiles 0, 50 and 100, give one output each: smallest, median and
  // largest value.
  prec[0] = 3;
  prec[1] = 0;
  prec[2] = 50;
  prec[3] = 100;
  out = THD_localstat(in, nullptr, nb, 3, pcodes, prec.data(), nullptr, -1);
  ASSERT_NE(out, nullptr);
  EXPECT_FLOAT_EQ(out_at(out, 0, 1), 2.5f);
  EXPECT_FLOAT_EQ(out_at(out, 1, 1), 10.0f);
  EXPECT_FLOAT_EQ(out_at(out, 2, 1), 12.0f);
  THD_free_dataset(out);

  // One more than a record can hold.
  prec[0] = 17;
  testing::internal::CaptureStderr();
  EXPECT_EQ(THD_localstat(in, nullptr, nb, 3, pcodes, prec.data(), nullptr, -1), nullptr);
  EXPECT_EQ(THD_localstat(in, nullptr, nb, 3, pcodes, nullptr, nullptr, -1), nullptr);
  // The record asks for 4 bins but only two codes are given, so there are too few outputs for the
  // histogram.
  const int short_list[2] = {43, 43};
  EXPECT_EQ(THD_localstat(in, nullptr, nb, 2, short_list, rec.data(), nullptr, -1), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Cannot exceed 16 params but have 17!"), std::string::npos) << err;
  EXPECT_NE(err.find("No percentile parameters set!"), std::string::npos) << err;
  EXPECT_EQ(THD_localstat(in, nullptr, nb, 0, codes, nullptr, nullptr, -1), nullptr);

  testing::internal::CaptureStderr();
  // Datum 2 is not accepted and falls back to float with a message; 1 is accepted and gives short
  // output.
  THD_localstat_set_datum(2);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Setting datum to float default."), std::string::npos);
  THD_localstat_set_datum(1);
  const int mean[1] = {0};
  out = THD_localstat(in, nullptr, nb, 1, mean, nullptr, nullptr, -1);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->dblk->brick->imarr[0]->kind, MRI_short);
  THD_free_dataset(out);
  // Without this, datasets made by later tests would also be shorts.
  THD_localstat_set_datum(3);
  KDX_free_cluster(nb);
  THD_free_dataset(in);
}

TEST(NeighbourhoodSmoothness, RejectionsAndMeans) {
  MRI_IMAGE *im = mri_new_vol(8, 8, 8, MRI_float);
  float *v = mri_float_ptr(im);
  for (int q = 0; q < 512; ++q) v[q] = 3.0f;
  KDX_CLUSTER *nb = box27();
  // A constant image has no differences to measure, so each axis is rejected with -1, while the
  // mean over the axes reports 0.
  const THD_fvec3 c1 = mri_nbhd_FWHM_diff1(4, 4, 4, im, nullptr, nb);
  const THD_fvec3 c2 = mri_nbhd_FWHM_diffmad(4, 4, 4, im, nullptr, nb, nullptr);
  for (int a = 0; a < 3; ++a) {
    EXPECT_EQ(c1.xyz[a], -1.0f);
    EXPECT_EQ(c2.xyz[a], -1.0f);
  }
  EXPECT_EQ(mri_nbhd_FWHM_diff1_mean(4, 4, 4, im, nullptr, nb), 0.0f);
  // a smooth ramp with noise: every axis gets a positive width
  unsigned s = 7;
  for (int q = 0; q < 512; ++q) {
    // Unsigned arithmetic wraps on overflow, so this generator gives the same noise, 0 to 0.99, on
    // every run.
    s = s * 1103515245u + 12345u;
    // q is split into x, y and z: q = 300 is voxel (4, 5, 4).
    v[q] = std::sin(0.5f * (q % 8)) + std::cos(0.4f * (q / 8 % 8)) + std::sin(0.3f * (q / 64)) + ((s >> 16) % 100) * 1e-2f;
  }
  const THD_fvec3 w = mri_nbhd_FWHM_diff1(4, 4, 4, im, nullptr, nb);
  for (int a = 0; a < 3; ++a) EXPECT_GT(w.xyz[a], 0.0f) << a;
  // a purged image is brought back; one without pixels is rejected
  mri_purge(im);
  ASSERT_EQ(im->data, nullptr);
  const THD_fvec3 wp = mri_nbhd_FWHM_diff1(4, 4, 4, im, nullptr, nb);
  for (int a = 0; a < 3; ++a) EXPECT_EQ(wp.xyz[a], w.xyz[a]) << a;
  // The estimate above brought the pixels back, so they are purged again to make the second
  // estimator fetch them itself.
  mri_purge(im);
  EXPECT_GT(mri_nbhd_FWHM_diffmad(4, 4, 4, im, nullptr, nb, nullptr).xyz[0], 0.0f);
  // This image has no pixels and was not purged, so there is nothing to bring back.
  MRI_IMAGE *bare = mri_new_vol_empty(8, 8, 8, MRI_float);
  EXPECT_EQ(mri_nbhd_FWHM_diff1(4, 4, 4, bare, nullptr, nb).xyz[0], -1.0f);
  EXPECT_EQ(mri_nbhd_FWHM_diffmad(4, 4, 4, bare, nullptr, nb, nullptr).xyz[0], -1.0f);
  mri_free(bare);
  KDX_CLUSTER *small = KDX_new_cluster();
  // q / 9 - 1 reaches only -1 and 0, so the list has two of the box's three layers: too few for
  // the first estimator, enough for the second.
  for (int q = 0; q < 18; ++q) KDX_add_point(small, short(q % 3 - 1), short(q / 3 % 3 - 1), short(q / 9 - 1), 0.0f);
  EXPECT_EQ(mri_nbhd_FWHM_diff1(4, 4, 4, im, nullptr, small).xyz[0], -1.0f);
  EXPECT_GT(mri_nbhd_FWHM_diffmad(4, 4, 4, im, nullptr, small, nullptr).xyz[0], 0.0f);  // 9 points suffice here
  KDX_free_cluster(small);
  KDX_free_cluster(nb);
  mri_free(im);
}

}  // namespace
