// Smoothness of datasets and image arrays.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "dataset/dataset_smoothness.h"
#include "dataset/editing/edit_items.h"
#include "dataset/editing/edit_substitute_brick.h"
#include "dataset/tests/dsrec_test_util.h"

namespace {

// A smooth random field: white noise averaged over three neighbours along
// each axis.
std::vector<float> smooth_field(int nx, int ny, int nz, uint32_t seed) {
  std::vector<float> f(size_t(nx) * ny * nz);
  for (float &v : f) {
    // The 32-bit unsigned product wraps by definition, so a seed gives the same field on every
    // run. The upper 24 bits divided by 2^24 lie in [0, 1), and the shift centres them on zero.
    seed = seed * 1664525u + 1013904223u;
    v = float(seed >> 8) / 16777216.0f - 0.5f;
  }
  const int64_t stride[3] = {1, nx, int64_t(nx) * ny};
  const int len[3] = {nx, ny, nz};
  for (int a = 0; a < 3; a++) {
    std::vector<float> g(f);
    for (int64_t v = 0; v < int64_t(f.size()); v++) {
      // Recovers the position along axis a from the flat index. In a 16 x 14 x 12 grid, voxel 500
      // has y = (500 / 16) % 14 = 3.
      const int c = int((v / stride[a]) % len[a]);
      // Reads come from f and writes go to g, so no sum picks up a neighbour already changed in
      // this pass. A voxel on a face has one term fewer.
      float s = f[size_t(v)];
      if (c > 0) s += f[size_t(v - stride[a])];
      if (c + 1 < len[a]) s += f[size_t(v + stride[a])];
      g[size_t(v)] = s;
    }
    // The result of this axis becomes the input of the next, which spreads the smoothing over all
    // three directions.
    f.swap(g);
  }
  return f;
}

}  // namespace

TEST(DatasetSmoothness, PerBrickEstimatesAndTheArrayMean) {
  const int nx = 16, ny = 14, nz = 12;
  THD_3DIM_DATASET *ds = dsrec_test::make_dataset(nx, ny, nz, 3, MRI_float);
  const std::vector<float> f0 = smooth_field(nx, ny, nz, 1), f2 = smooth_field(nx, ny, nz, 2);
  memcpy(DSET_ARRAY(ds, 0), f0.data(), sizeof(float) * f0.size());
  memcpy(DSET_ARRAY(ds, 2), f2.data(), sizeof(float) * f2.size());  // sub-brick 1 stays all zero
  MRI_IMAGE *r = THD_estimate_FWHM_all(ds, nullptr, 0, 0);
  ASSERT_NE(r, nullptr);
  const float *o = MRI_FLOAT_PTR(r);
  // The result holds three floats per sub-brick, so o[3 + a] belongs to sub-brick 1.
  for (int a = 0; a < 3; a++) {
    EXPECT_GT(o[a], 1.0f) << a;
    EXPECT_LT(o[a], 6.0f) << a;
    EXPECT_EQ(o[3 + a], 0.0f);  // the all-zero sub-brick
  }
  mri_free(r);
  // The estimator stays in force for later calls, so it is set back with nullptr once this check
  // is done.
  mri_fwhm_set_estimator(mri_estimate_FWHM_diff2);
  r = THD_estimate_FWHM_all(ds, nullptr, 1, 0);
  ASSERT_NE(r, nullptr);
  EXPECT_GT(MRI_FLOAT_PTR(r)[0], 1.0f);
  mri_free(r);
  mri_fwhm_set_estimator(nullptr);

  KDX_CLUSTER *acf = THD_estimate_ACF(ds, nullptr, 0, 0, 3.0f);
  ASSERT_NE(acf, nullptr);
  // The first entry is the correlation at zero offset, which is exactly 1 by normalisation.
  EXPECT_EQ(acf->mag[0], 1.0f);
  EXPECT_GT(acf->mag[1], 0.3f);  // neighbours of a smooth field correlate
  KDX_free_cluster(acf);

  MRI_IMARR *arr = mri_imarr_new();
  for (int i = 0; i < 3; i++) {
    MRI_IMAGE *im = mri_new_3D(nx, ny, nz, MRI_float);
    const std::vector<float> f = smooth_field(nx, ny, nz, uint32_t(10 + i));
    memcpy(MRI_FLOAT_PTR(im), f.data(), sizeof(float) * f.size());
    mri_imarr_add(arr, im);
  }
  // Seeds 10 to 12 make the three images differ; identical images would leave nothing after the
  // voxelwise normalisation.
  const float_triple m = mriarr_estimate_FWHM_diff1(arr, nullptr, 1);
  // Three images normalised voxel by voxel keep only part of their
  // smoothness, but every axis is still estimated.
  EXPECT_GT(m.a, 0.5f);
  EXPECT_GT(m.c, 0.5f);
  const float acf_fwhm = mriarr_estimate_FWHM_acf(arr, nullptr, 0, 4.0f);
  EXPECT_GT(acf_fwhm, 0.5f);
  mri_imarr_destroy(arr);
  THD_free_dataset(ds);
  // Null input is reported by the kind of result: a null image here, a width of 0 from the array
  // routine.
  EXPECT_EQ(THD_estimate_FWHM_all(nullptr, nullptr, 0, 0), nullptr);
  EXPECT_EQ(mriarr_estimate_FWHM_acf(nullptr, nullptr, 0, 4.0f), 0.0f);
}
