// Clip level and automatic mask of float volumes holding infinities or
// NaNs: such voxels are left out of the histogram scale and of the octant
// centre instead of collapsing the scale (and indexing outside the histogram).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>

#include "dataset/thd_automask.h"
#include "dataset/thd_cliplevel.h"
#include "image/mri_image.h"

namespace {

MRI_IMAGE *bright_cube(int n) {
  MRI_IMAGE *im = mri_new_3D(n, n, n, MRI_float);
  float *f = mri_float_ptr(im);
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> noise(1.0f, 40.0f);
  for (int k = 0, p = 0; k < n; k++)
    for (int j = 0; j < n; j++)
      for (int i = 0; i < n; i++, p++) {
        const bool in = i > n / 4 && i < 3 * n / 4 && j > n / 4 && j < 3 * n / 4 && k > n / 4 && k < 3 * n / 4;
        f[p] = noise(rng) + (in ? 900.0f : 0.0f);
      }
  return im;
}

TEST(ReviewAutomask, InfiniteVoxelsAreLeftOutOfTheClipLevel) {
  const int n = 16;
  MRI_IMAGE *ref = bright_cube(n);
  MRI_IMAGE *inf = bright_cube(n);
  const float big = std::numeric_limits<float>::infinity();
  mri_float_ptr(ref)[5] = 0.0f;  // a zero voxel is not positive, so it is not binned either
  mri_float_ptr(inf)[5] = big;
  mri_float_ptr(ref)[7] = 0.0f;
  mri_float_ptr(inf)[7] = std::numeric_limits<float>::quiet_NaN();
  const float expect = THD_cliplevel(ref, 0.5f);
  EXPECT_GT(expect, 40.0f);
  const float got = THD_cliplevel(inf, 0.5f);
  EXPECT_TRUE(std::isfinite(got));
  EXPECT_EQ(got, expect);

  uint8_t *ma = mri_automask_image(ref);
  uint8_t *mb = mri_automask_image(inf);
  ASSERT_NE(ma, nullptr);
  ASSERT_NE(mb, nullptr);
  int na = 0, nb = 0;
  for (int i = 0; i < n * n * n; i++) na += ma[i] != 0, nb += mb[i] != 0;
  EXPECT_GT(na, 0);
  EXPECT_NEAR(nb, na, 2);
  free(ma);
  free(mb);
  mri_free(ref);
  mri_free(inf);
}

TEST(ReviewAutomask, OnlyInfinitePositiveValuesGiveNoLevel) {
  MRI_IMAGE *im = mri_new_3D(8, 8, 8, MRI_float);
  float *f = mri_float_ptr(im);
  for (int i = 0; i < 512; i++) f[i] = (i % 3 == 0) ? std::numeric_limits<float>::infinity() : -1.0f;
  EXPECT_EQ(THD_cliplevel(im, 0.5f), 0.0f);
  mri_free(im);
}

}  // namespace

namespace {

// Odd grid shapes (a line, a plane on its side, two voxels thick, a single
// voxel pair, a single plane) with bright voxels: the automatic mask must run to the end on each.
TEST(ReviewAutomask, OddGridShapesDoNotFail) {
  const int shapes[][3] = {{1, 1, 2}, {20, 20, 1}, {1, 1, 300}, {1, 20, 20}, {20, 1, 20}, {2, 2, 2}, {2, 30, 30}, {30, 30, 2},
                           {3, 3, 3}, {40, 3, 40}, {5, 5, 400}};
  for (const auto &s : shapes) {
    MRI_IMAGE *im = mri_new_3D(s[0], s[1], s[2], MRI_float);
    float *f = mri_float_ptr(im);
    const int64_t n = im->nvox;
    for (int64_t i = 0; i < n; i++) f[i] = (i % 7 == 0) ? 0.0f : ((i * 3 % 5 < 3) ? 1000.0f : 5.0f);
    uint8_t *m = mri_automask_image(im);
    EXPECT_NE(m, nullptr) << s[0] << "x" << s[1] << "x" << s[2];
    free(m);
    mri_free(im);
  }
}

}  // namespace
