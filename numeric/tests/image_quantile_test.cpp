/*
 * Checks quantiles, percentile tables and rank flattening on tiny images whose sorted order can be
 * read by eye. The two helpers build one-row images, which each test frees itself. The linear
 * weight of the flattening is a setting shared by later calls, so the test that changes it puts it
 * back to 0.
 */
#include "numeric/image_quantile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {
MRI_IMAGE* float_image(const std::vector<float>& v) {
  MRI_IMAGE* im = mri_new(static_cast<int>(v.size()), 1, MRI_float);
  float* p = MRI_FLOAT_PTR(im);
  for (size_t k = 0; k < v.size(); ++k) p[k] = v[k];
  return im;
}
// Copies all pixels in one block, which relies on rgbyte having the same layout as the image's RGB
// data.
MRI_IMAGE* rgb_image(const std::vector<rgbyte>& v) {
  MRI_IMAGE* im = mri_new(static_cast<int>(v.size()), 1, MRI_rgb);
  std::memcpy(im->data, v.data(), sizeof(rgbyte) * v.size());
  return im;
}
}  // namespace

TEST(ImageQuantile, InterpolatedValuesAndTables) {
  // Sorted, each value equals its index, so a quantile shows the position used: alpha * 10,
  // limited to 9. Thus 0.25 gives 2.5, between two values, and 0.95 gives 9.5, limited to 9.
  MRI_IMAGE* im = float_image({9, 3, 1, 0, 7, 5, 2, 8, 4, 6});
  const float alphas[] = {0.5f, 0.25f, 0.95f, 0.0f, 1.0f};
  const float want[] = {5.0f, 2.5f, 9.0f, 0.0f, 9.0f};
  for (int k = 0; k < 5; ++k) EXPECT_FLOAT_EQ(mri_quantile(im, alphas[k]), want[k]);
  float_pair p = mri_twoquantiles(im, 0.25f, 0.5f);
  EXPECT_FLOAT_EQ(p.a, 2.5f);
  EXPECT_FLOAT_EQ(p.b, 5.0f);
  p = mri_twoquantiles(im, 0.0f, 1.0f);
  EXPECT_EQ(p.a, 0.0f);
  EXPECT_EQ(p.b, 9.0f);
  float t2[3], t4[5], t20[21];
  mri_percentile_table(im, 2, t2);
  EXPECT_EQ(t2[1], 5.0f);
  mri_percentile_table(im, 4, t4);
  const float w4[5] = {0, 2.5f, 5, 7.5f, 9};
  for (int k = 0; k < 5; ++k) EXPECT_FLOAT_EQ(t4[k], w4[k]);
  mri_percentile_table(im, 20, t20);
  // Entry k sits at position k / 2, which reaches the last value at k = 18; the two entries after
  // it stay at 9.
  for (int k = 0; k < 19; ++k) EXPECT_FLOAT_EQ(t20[k], 0.5f * k);
  EXPECT_EQ(t20[19], 9.0f);
  EXPECT_EQ(t20[20], 9.0f);
  mri_free(im);
  MRI_IMAGE* sh = mri_new(2, 1, MRI_short);
  mri_short_ptr(sh)[0] = 1;
  mri_short_ptr(sh)[1] = 0;
  // Position 0.25 * 2 = 0.5 lies between 0 and 1, and the result is not rounded to the image's
  // short type.
  EXPECT_FLOAT_EQ(mri_quantile(sh, 0.25f), 0.5f);
  mri_free(sh);
  EXPECT_EQ(mri_quantile(nullptr, 0.5f), 0.0f);

  // An image without pixels has no order statistics and nothing to flatten.
  for (int kind : {MRI_float, MRI_short}) {
    MRI_IMAGE* empty = mri_new_3D_nodata(4, 1, 1, kind);
    EXPECT_EQ(mri_quantile(empty, 0.5f), 0.0f);
    p = mri_twoquantiles(empty, 0.25f, 0.5f);
    EXPECT_EQ(p.a, 0.0f);
    EXPECT_EQ(p.b, 0.0f);
    float tab[3] = {7, 7, 7};
    mri_percentile_table(empty, 2, tab);  // the short copy is all zeros
    // For the float image the caller's table is left untouched, which the 7 shows.
    EXPECT_EQ(tab[1], kind == MRI_float ? 7.0f : 0.0f);
    EXPECT_EQ(mri_flatten(empty), nullptr);
    mri_free(empty);
  }
}

TEST(ImageQuantile, NonzeroAbsoluteQuantile) {
  float few[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // Fewer than nine values are too few and give 0.
  EXPECT_EQ(nonzero_abs_quantile(8, few, 0.5f), 0.0f);
  float two[9] = {0, 0, 0, 0, 0, 0, 0, 5, -2};
  // Zeros are dropped and signs removed, leaving 2 and 5. With only two values one of them is
  // picked, with no interpolation.
  EXPECT_EQ(nonzero_abs_quantile(9, two, 0.3f), 2.0f);
  EXPECT_EQ(nonzero_abs_quantile(9, two, 0.7f), 5.0f);
  float nine[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  // Position 0.25 * 9 = 2.25 lies a quarter of the way from 3 to 4. A fraction above 1, such as 50
  // below, is read as a percentage.
  EXPECT_FLOAT_EQ(nonzero_abs_quantile(9, nine, 0.25f), 3.25f);
  EXPECT_FLOAT_EQ(nonzero_abs_quantile(9, nine, 0.99f), 9.0f);
  EXPECT_FLOAT_EQ(nonzero_abs_quantile(9, nine, 50.0f), nonzero_abs_quantile(9, nine, 0.5f));
}

TEST(ImageQuantile, FlattenRanks) {
  MRI_IMAGE* im = float_image({4, 0, 7, 3, 0, 4});  // sorted 0 0 3 4 4 7
  mri_add_name("flat", im);
  MRI_IMAGE* f = mri_flatten(im);
  ASSERT_NE(f, nullptr);
  const float* v = MRI_FLOAT_PTR(f);
  EXPECT_EQ(v[1], 0.0f);
  EXPECT_EQ(v[4], 0.0f);
  // Ranks are measured from the last zero, at index 1, to the top, at index 5. The 3 at index 2
  // gives x = 1/4, and 3x^2 - 2x^3 makes that 0.15625. The tied 4s share index 3.5, so x = 0.625
  // gives 0.6835938.
  EXPECT_FLOAT_EQ(v[3], 0.15625f);
  EXPECT_NEAR(v[0], 0.6835938f, 1e-6);
  EXPECT_NEAR(v[5], 0.6835938f, 1e-6);
  EXPECT_EQ(v[2], 1.0f);
  EXPECT_STREQ(f->name, "flat");
  mri_free(f);
  mri_flatten_set_linear_weight(1.0f);
  MRI_IMAGE* g = mri_flatten(im);
  // At full linear weight the rank fraction 1/4 comes through without the cubic curve.
  EXPECT_FLOAT_EQ(MRI_FLOAT_PTR(g)[3], 0.25f);
  mri_free(g);
  mri_flatten_set_linear_weight(0.0f);
  mri_free(im);
  MRI_IMAGE* zeros = float_image({0, 0, 0, 5});
  EXPECT_EQ(mri_flatten(zeros), nullptr);
  mri_free(zeros);
  MRI_IMAGE* one = float_image({3});
  MRI_IMAGE* o = mri_flatten(one);
  EXPECT_EQ(MRI_FLOAT_PTR(o)[0], 1.0f);
  mri_free(o);
  mri_free(one);
}

TEST(ImageQuantile, FlattenRgbKeepsHue) {
  MRI_IMAGE *rgb = rgb_image({{100, 100, 100}, {200, 200, 200}, {0, 0, 0}});
  MRI_IMAGE *fl = mri_flatten_rgb(rgb);
  ASSERT_NE(fl, nullptr);
  ASSERT_EQ(fl->kind, MRI_rgb);
  // The brightest pixel has flattened level 1.
  const float b = static_cast<float>((0.299 * 200 + 0.587 * 200) + 0.114 * 200);
  // One factor scales all three channels, which keeps their ratios. Here it is 255.9 / 200 * 0.6 +
  // 0.4 = 1.1677, and 200 times that is cut to 233.
  const float fac = ((1.0f * 255.9f) / b) * 0.6f + 0.4f;
  const uint8_t expect = static_cast<uint8_t>(200 * fac);
  const uint8_t *p = static_cast<const uint8_t *>(fl->data);
  EXPECT_EQ(p[3], expect);
  EXPECT_EQ(p[4], expect);
  EXPECT_EQ(p[5], expect);
  EXPECT_EQ(p[6], 0);  // black stays black
  mri_free(fl);
  mri_free(rgb);

  MRI_IMAGE *black = mri_new(3, 3, MRI_rgb);
  fl = mri_flatten_rgb(black);  // nothing to flatten: still a sound image
  ASSERT_NE(fl, nullptr);
  EXPECT_EQ(fl->nvox, 9);
  mri_free(fl);
  mri_free(black);
}
