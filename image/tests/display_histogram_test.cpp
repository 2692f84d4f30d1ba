// Display editing, histograms and padding to square sizes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "image/display_edit.h"
#include "image/histogram_square_size.h"
#include "image/mri_image.h"

namespace {

// The caller frees the image. There is no bounds check, so v must hold no more than nx * ny
// values.
MRI_IMAGE *floats(int nx, int ny, const std::vector<float> &v) {
  MRI_IMAGE *im = mri_new(nx, ny, MRI_float);
  for (size_t i = 0; i < v.size(); i++) MRI_FLOAT_PTR(im)[i] = v[i];
  return im;
}

}  // namespace

TEST(DisplayEdit, CutStretchAndPower) {
  MRI_IMAGE *im = floats(4, 1, {-4, 1, 2, 3});
  MRI_IMAGE *r = mri_edit_image(im, 0.5f, 1.0f);
  // The results use magnitudes and lie on the line (|v| - 1.75) * 4 / 2.25: 4 stays 4, 3 gives
  // 2.2222, 2 gives 0.4444, and 1 falls below zero and becomes 0.
  const std::vector<float> want = {4, 0, 0.4444f, 2.2222f};
  for (int i = 0; i < 4; i++) EXPECT_NEAR(MRI_FLOAT_PTR(r)[i], want[size_t(i)], 1e-4f) << i;
  mri_free(r);
  r = mri_edit_image(im, 0.0f, 1.0f);
  EXPECT_EQ(MRI_FLOAT_PTR(r)[0], -4.0f);  // plain copy: signs stay
  mri_free(r);
  r = mri_edit_image(im, 1.0f, 2.0f);  // cut 1 does no cutting
  EXPECT_EQ(MRI_FLOAT_PTR(r)[0], 16.0f);
  EXPECT_EQ(MRI_FLOAT_PTR(r)[1], 1.0f);
  mri_free(r);
  mri_free(im);
  // With a maximum of 0, a stretch to the maximum could end in 0/0; the NaN would fail these
  // comparisons.
  MRI_IMAGE *zero = floats(3, 1, {0, 0, 0});
  r = mri_edit_image(zero, 0.3f, 1.0f);
  for (int i = 0; i < 3; i++) EXPECT_EQ(MRI_FLOAT_PTR(r)[i], 0.0f);
  mri_free(r);
  mri_free(zero);
}

TEST(Histogram, BinsBoundsAndAccumulation) {
  MRI_IMAGE *im = floats(8, 1, {0, 0.5f, 1.0f, 9.99f, 10.0f, 10.01f, -0.01f, NAN});
  // The bins start at 7 to show that a second argument of 1 clears them before counting.
  std::vector<int> h(10, 7);
  mri_histogram(im, 1, 10, h.data(), 0.0f, 10.0f);
  // 1.0 still falls in bin 0, and the top value 10.0 is counted in the last bin. The two values
  // outside the range and the NaN are dropped, leaving 5 of 8.
  EXPECT_EQ(h, (std::vector<int>{3, 0, 0, 0, 0, 0, 0, 0, 0, 2}));
  // With 0 the counts are added to the old ones, so 3 becomes 6.
  mri_histogram(im, 0, 10, h.data(), 0.0f, 10.0f);
  EXPECT_EQ(h[0], 6);
  std::vector<int> untouched(1, 5);
  mri_histogram(im, 1, 1, untouched.data(), 0.0f, 10.0f);
  EXPECT_EQ(untouched[0], 5);
  // An empty range returns before the clearing step, so the old 6 survives even though clearing
  // was asked for.
  mri_histogram(im, 1, 10, h.data(), 3.0f, 3.0f);
  EXPECT_EQ(h[0], 6);
  mri_free(im);

  MRI_IMAGE *b = mri_new(3, 1, MRI_byte);
  mri_byte_ptr(b)[0] = 0;
  mri_byte_ptr(b)[1] = 200;
  mri_byte_ptr(b)[2] = 255;
  std::vector<int> hb(2, 0);
  mri_histogram(b, 1, 2, hb.data(), 0.0f, 255.0f);
  EXPECT_EQ(hb, (std::vector<int>{1, 2}));
  mri_free(b);
}

TEST(SquareSizeDeathTest, PaddingAndRefusals) {
  struct Case {
    int nx, ny, N, xoff, yoff;
  };
  // The offsets are half the spare space, rounded down: (32 - 20) / 2 = 6, and (64 - 33) / 2 = 15.
  for (const Case &c : std::vector<Case>{{20, 10, 32, 6, 11}, {33, 5, 64, 15, 29}, {1024, 1024, 1024, 0, 0}}) {
    MRI_IMAGE *im = mri_new(c.nx, c.ny, MRI_short);
    // Pixels run from 1 to 100 and are never 0, so they cannot be mistaken for padding.
    for (int i = 0; i < c.nx * c.ny; i++) mri_short_ptr(im)[i] = int16_t(1 + i % 100);
    mri_add_name("padded", im);
    im->dx = 2.0f;
    im->xo = -3.0f;
    MRI_IMAGE *r = mri_nsize(im);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->nx, c.N);
    EXPECT_EQ(r->ny, c.N);
    EXPECT_EQ(mri_short_ptr(r)[c.yoff * c.N + c.xoff], 1);
    EXPECT_EQ(mri_short_ptr(r)[(c.yoff + c.ny - 1) * c.N + c.xoff + c.nx - 1], mri_short_ptr(im)[c.nx * c.ny - 1]);
    // Without padding there is no pixel to the left, and the index would be -1.
    if (c.xoff > 0) {
      EXPECT_EQ(mri_short_ptr(r)[c.yoff * c.N + c.xoff - 1], 0);
    }
    EXPECT_EQ(std::string(r->name), "padded");
    EXPECT_EQ(r->dx, 2.0f);
    // The origin is copied as it is, not moved for the added columns.
    EXPECT_EQ(r->xo, -3.0f);
    // Both images are freed, so even the 1024 case, which needs no padding, must return a separate
    // image.
    mri_free(r);
    mri_free(im);
  }
  MRI_IMAGE *big = mri_new(1025, 2, MRI_byte);
  testing::internal::CaptureStderr();
  EXPECT_EQ(mri_nsize(big), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot scale up 1025 x 2 images!"), std::string::npos);
  mri_free(big);
  MRI_IMAGE *row = mri_new(5, 1, MRI_byte);
  // The call ends the process, so EXPECT_EXIT runs it in a child; row is still valid here and has
  // to be freed.
  EXPECT_EXIT(mri_nsize(row), ::testing::ExitedWithCode(1), "FATAL ERROR:.* mri_nsize only works on 2D images!");
  mri_free(row);
}
