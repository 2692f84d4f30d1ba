// Autocorrelation offsets and estimates of one image, against numpy.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dataset/image_acf.h"
#include "image/mri_image.h"
#include "tests/support/oracle.h"

// Checks the two halves of an autocorrelation estimate: the list of voxel offsets, and the values
// computed at them. The first test builds lists at radius 2 and 9 and reads their size and stored
// values. The second lets mri_estimate_ACF overwrite the mag of points added by hand, and compares
// them with numpy on the same smoothed noise. The 2D switch outlives a call, so the first test
// sets it back to 0 at its end.
TEST(ImageAcf, OffsetListsSmallAndThinned) {
  mri_ACF_set_2D(0);
  KDX_CLUSTER *small = mri_ACF_offset_list(1, 1, 1, 2.0f);
  EXPECT_LT(small->num_points, 666);
  EXPECT_EQ(small->i[0], 0);
  EXPECT_EQ(small->mag[0], 0.0f);
  EXPECT_FLOAT_EQ(small->mag[small->num_points - 1], 2.0f);  // values are distances
  KDX_free_cluster(small);
  KDX_CLUSTER *big = mri_ACF_offset_list(1, 1, 1, 9.0f);  // thousands of points
  EXPECT_GT(big->num_points, 600);
  EXPECT_LT(big->num_points, 720);  // 111 nearest and about 555 more
  for (int p = 0; p < big->num_points; p++) EXPECT_EQ(big->mag[p], 0.0f);
  KDX_free_cluster(big);
  mri_ACF_set_2D(1);
  big = mri_ACF_offset_list(1, 1, 1, 9.0f);
  for (int p = 0; p < big->num_points; p++) EXPECT_EQ(big->k[p], 0) << p;
  KDX_free_cluster(big);
  mri_ACF_set_2D(0);
}

TEST(ImageAcf, EstimateAgreesWithNumpy) {
  const ornu_test::RunResult o = ornu_test::run_python(R"(
import numpy as np, scipy.ndimage as nd
rng = np.random.default_rng(8)
f = nd.gaussian_filter(rng.standard_normal((10, 12, 14)), 1.2).astype(np.float32)   # z, y, x
g = f.astype(float); m = g.mean(); V = g.var(ddof=1)
def acf(i, j, k):
    nz, ny, nx = g.shape
    a = g[max(0, -k):nz - max(0, k), max(0, -j):ny - max(0, j), max(0, -i):nx - max(0, i)]
    b = g[max(0, k):nz + min(0, k), max(0, j):ny + min(0, j), max(0, i):nx + min(0, i)]
    return ((a - m) * (b - m)).sum() / ((a.size - 1) * V)
print(' '.join('%.9g' % v for v in f.ravel()))
print(acf(1, 0, 0), acf(0, -1, 0), acf(0, 0, 1), acf(1, 1, 0))
)");
  ASSERT_EQ(o.status, 0);
  std::vector<double> v = ornu_test::parse_numbers(o.out);
  ASSERT_EQ(v.size(), size_t(14 * 12 * 10 + 4));
  MRI_IMAGE *im = mri_new_3D(14, 12, 10, MRI_float);
  // numpy prints the (z, y, x) array with x fastest, which is the image's voxel order, so value i
  // belongs to voxel i.
  for (int i = 0; i < 14 * 12 * 10; i++) MRI_FLOAT_PTR(im)[i] = float(v[size_t(i)]);
  KDX_CLUSTER *cl = KDX_new_cluster();
  // The last offset reaches from corner to corner of the 14x12x10 grid: 14-13, 12-11 and 10-9 each
  // leave one position, so one pair remains.
  const short offs[6][3] = {{0, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 0, 1}, {1, 1, 0}, {13, 11, 9}};
  for (const auto &o3 : offs) KDX_add_point(cl, o3[0], o3[1], o3[2], 5.0f);
  ASSERT_EQ(mri_estimate_ACF(im, nullptr, cl), 0);
  EXPECT_EQ(cl->mag[0], 1.0f);
  for (int p = 1; p < 5; p++) EXPECT_NEAR(cl->mag[p], v[size_t(14 * 12 * 10 + p - 1)], 1e-5) << p;
  EXPECT_EQ(cl->mag[5], 0.0f);  // one pair only
  // A mask of 8 voxels is too small and is refused with -1, as is the list of 4 points below.
  std::vector<uint8_t> eight(14 * 12 * 10, 0);
  for (int i = 0; i < 8; i++) eight[size_t(i)] = 1;
  EXPECT_EQ(mri_estimate_ACF(im, eight.data(), cl), -1);
  KDX_CLUSTER *four = KDX_new_cluster();
  for (int p = 0; p < 4; p++) KDX_add_point(four, short(p), 0, 0, 0);
  EXPECT_EQ(mri_estimate_ACF(im, nullptr, four), -1);
  KDX_free_cluster(four);
  KDX_free_cluster(cl);
  mri_free(im);
}
