// Colour images, edge strength and sharpening.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "image/image.h"
#include "image/tests/oracle.h"

namespace {

// The list is copied byte for byte with no check: T must have the pixel size of the kind, and
// there must be no more values than pixels. A shorter list leaves the rest at zero, as mri_new
// made them.
template <typename T>
MRI_IMAGE *make(int kind, int nx, int ny, std::initializer_list<T> vals) {
  MRI_IMAGE *im = mri_new(nx, ny, kind);
  std::memcpy(im->data, vals.begin(), sizeof(T) * vals.size());
  return im;
}

TEST(Rgb, ConversionsToRgb) {
  // Colours are scaled by alpha / 255: with alpha 128, 200 becomes 100.4 and is stored as 100, 100
  // becomes 50 and 50 becomes 25. Alpha 255 leaves the second pixel as it was.
  MRI_IMAGE *ra = make<rgba>(MRI_rgba, 2, 1, {{200, 100, 50, 128}, {1, 2, 3, 255}});
  MRI_IMAGE *c = mri_to_rgb(ra);
  const uint8_t *p = mri_rgb_bytes(c);
  EXPECT_EQ(p[0], 100); EXPECT_EQ(p[1], 50); EXPECT_EQ(p[2], 25);
  EXPECT_EQ(p[3], 1); EXPECT_EQ(p[5], 3);
  mri_free(c);
  mri_free(ra);
  // Shorts keep only their low byte: 300 - 256 = 44, and -1 becomes 255. They are not clamped.
  MRI_IMAGE *s = make<int16_t>(MRI_short, 2, 1, {300, -1});
  c = mri_to_rgb(s);
  EXPECT_EQ(mri_rgb_bytes(c)[0], 44);
  EXPECT_EQ(mri_rgb_bytes(c)[3], 255);
  mri_free(c);
  mri_free(s);
  // Floats drop the fraction, so 12.9 gives 12, and a value far outside the byte range gives 0,
  // not 255.
  MRI_IMAGE *f = make<float>(MRI_float, 2, 1, {12.9f, 1e20f});
  c = mri_to_rgb(f);
  EXPECT_EQ(mri_rgb_bytes(c)[0], 12);
  EXPECT_EQ(mri_rgb_bytes(c)[3], 0);
  mri_free(c);
  mri_free(f);
  // No conversion exists for this kind, so the result is null and the message names the kind
  // number. The caller still owns the input.
  MRI_IMAGE *in = mri_new(1, 1, MRI_int);
  testing::internal::CaptureStderr();
  EXPECT_EQ(mri_to_rgb(in), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("mri_to_rgb: unrecognized image conversion 2"),
            std::string::npos);
  mri_free(in);
}

TEST(Rgb, ChannelsSplitAndJoin) {
  MRI_IMAGE *rgb = make<rgbyte>(MRI_rgb, 2, 2, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}});
  mri_add_name("pic", rgb);
  MRI_IMARR *b3 = mri_rgb_to_3byte(rgb);
  ASSERT_EQ(b3->num, 3);
  // Each channel image keeps the pixel order, so index 3 of the first one is the red of the fourth
  // pixel.
  EXPECT_EQ(mri_byte_ptr(b3->imarr[0])[3], 10);
  EXPECT_EQ(b3->imarr[0]->name, nullptr);
  MRI_IMAGE *j = mri_3to_rgb(b3->imarr[0], b3->imarr[1], b3->imarr[2]);
  EXPECT_TRUE(mri_equal(j, rgb));
  mri_free(j);
  mri_imarr_destroy(b3);
  MRI_IMARR *f3 = mri_rgb_to_3float(rgb);
  EXPECT_EQ(mri_float_ptr(f3->imarr[2])[1], 6.0f);
  // Joining float channels treats out-of-range values differently from mri_to_rgb on shorts: 300
  // gives 255 here but 44 there.
  mri_float_ptr(f3->imarr[0])[0] = 300.0f;  // clamped, not wrapped
  mri_float_ptr(f3->imarr[0])[1] = -5.0f;
  j = mri_3to_rgb(f3->imarr[0], f3->imarr[1], f3->imarr[2]);
  EXPECT_EQ(mri_rgb_bytes(j)[0], 255);
  EXPECT_EQ(mri_rgb_bytes(j)[3], 0);
  EXPECT_EQ(j->name, nullptr);
  mri_free(j);
  mri_imarr_destroy(f3);
  EXPECT_EQ(mri_rgb_to_3float(nullptr), nullptr);

  MRI_IMAGE *ra = mri_to_rgba(rgb);
  EXPECT_EQ(mri_rgba_ptr(ra)[1].g, 5);
  // Rgb has no alpha, so the conversion fills in 255, fully opaque.
  EXPECT_EQ(mri_rgba_ptr(ra)[1].a, 255);
  MRI_IMARR *b4 = mri_rgba_to_4byte(ra);
  ASSERT_EQ(b4->num, 4);
  EXPECT_EQ(mri_byte_ptr(b4->imarr[3])[0], 255);
  mri_imarr_destroy(b4);
  MRI_IMARR *f4 = mri_rgba_to_4float(ra);
  ASSERT_EQ(f4->num, 4);
  EXPECT_EQ(mri_float_ptr(f4->imarr[1])[1], 5.0f);
  EXPECT_EQ(mri_float_ptr(f4->imarr[3])[1], 255.0f);
  mri_imarr_destroy(f4);
  EXPECT_EQ(mri_rgba_to_4float(rgb), nullptr);  // not rgba
  mri_free(ra);
  mri_free(rgb);

  MRI_IMAGE *ch[4];
  // The four values cover both clamps and the rounding: -3 gives 0 and 255.6 gives 255. Halves go
  // to the even neighbour, so 2.5 gives 2 while 3.5 gives 4.
  const float vals[4] = {-3.0f, 255.6f, 2.5f, 3.5f};
  for (int k = 0; k < 4; ++k) {
    ch[k] = mri_new(1, 1, MRI_float);
    mri_float_ptr(ch[k])[0] = vals[k];
  }
  ra = mri_4to_rgba(ch[0], ch[1], ch[2], ch[3]);
  EXPECT_EQ(mri_rgba_ptr(ra)[0].r, 0);
  EXPECT_EQ(mri_rgba_ptr(ra)[0].g, 255);
  EXPECT_EQ(mri_rgba_ptr(ra)[0].b, 2);
  EXPECT_EQ(mri_rgba_ptr(ra)[0].a, 4);
  mri_free(ra);
  for (auto *im : ch) mri_free(im);

  MRI_IMAGE *s = make<int16_t>(MRI_short, 1, 1, {300});
  ra = mri_to_rgba(s);
  // Shorts wrap here as they do in mri_to_rgb: 300 becomes 44.
  EXPECT_EQ(mri_rgba_ptr(ra)[0].r, 44);
  mri_free(ra);
  mri_free(s);
  MRI_IMAGE *in = mri_new(1, 1, MRI_int);
  testing::internal::CaptureStderr();
  EXPECT_EQ(mri_to_rgba(in), nullptr);
  // The whole of stderr is compared, so even the two spaces after the colon count.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "mri_to_rgb:  unrecognized image conversion 2\n");
  mri_free(in);
}

TEST(Rgb, InPlaceEditsAndRamp) {
  MRI_IMAGE *rgb = make<rgbyte>(MRI_rgb, 2, 1, {{10, 200, 30}, {0, 0, 0}});
  MRI_IMAGE *orig = mri_copy(rgb);
  // Gamma 1 must be an exact identity, with no rounding drift in any byte.
  mri_gamma_rgb_inplace(rgb, 1.0f);
  EXPECT_TRUE(mri_equal(rgb, orig));
  // Each byte v becomes 255 - v, so 10 turns into 245 and a second call restores the image
  // exactly.
  mri_invert_inplace(rgb);
  EXPECT_EQ(mri_rgb_bytes(rgb)[0], 245);
  mri_invert_inplace(rgb);
  EXPECT_TRUE(mri_equal(rgb, orig));
  mri_free(orig);
  mri_free(rgb);
  MRI_IMAGE *f = make<float>(MRI_float, 1, 1, {3.0f});
  // Inverting leaves a float image as it is.
  mri_invert_inplace(f);
  EXPECT_EQ(mri_float_ptr(f)[0], 3.0f);
  mri_free(f);
  MRI_IMAGE *black = mri_new(3, 3, MRI_rgb);
  mri_gamma_rgb_inplace(black, 2.0f);
  EXPECT_EQ(mri_allzero(black), 1);
  mri_free(black);

  const uint8_t bw[6] = {0, 0, 0, 255, 255, 255};
  // The requested 0 by 0 is raised to the smallest size, 8 by 4. The ramp runs down the rows
  // between the two colours in bw.
  MRI_IMAGE *ramp = mri_rgb_ramp(0, 0, 2, bw);
  ASSERT_EQ(ramp->nx, 8);
  ASSERT_EQ(ramp->ny, 4);
  // Even steps would be 0, 85, 170 and 255. The values fall one short after the first row, so the
  // last row does not quite reach the second colour.
  const uint8_t grey[4] = {0, 84, 169, 254};
  for (int r = 0; r < 4; ++r) EXPECT_EQ(mri_rgb_bytes(ramp)[3 * 8 * r], grey[r]) << r;
  mri_free(ramp);
  // One colour leaves nothing to blend between, so the result is null.
  EXPECT_EQ(mri_rgb_ramp(4, 4, 1, bw), nullptr);
}

TEST(Edges, SobelOnStep) {
  const int nx = 8, ny = 6;
  MRI_IMAGE *im = mri_new(nx, ny, MRI_float);
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) mri_float_ptr(im)[i + nx * j] = (i >= 4) ? 10.0f : 0.0f;
  MRI_IMAGE *e = mri_sobel(0, 0, im);
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      bool interior = i > 0 && i < nx - 1 && j > 0 && j < ny - 1;
      // The weights 1, 2, 1 sum to 4 and the step is 10, giving 40. Only columns 3 and 4 have the
      // step between their left and right neighbours. Border pixels lack a full 3 by 3 window and
      // stay 0.
      float expect = (interior && (i == 3 || i == 4)) ? 40.0f : 0.0f;
      EXPECT_EQ(mri_float_ptr(e)[i + nx * j], expect) << i << "," << j;
    }
  mri_free(e);
  // Ridge thinning keeps equal neighbours, and isolated points vanish.
  e = mri_sobel(1, 1, im);
  // Columns 3 and 4 both hold 40. Thinning that dropped ties would erase the edge altogether, so
  // only a smaller value may be removed.
  EXPECT_EQ(mri_float_ptr(e)[3 + nx * 2], 40.0f);
  mri_free(e);
  mri_free(im);

  MRI_IMAGE *flat = mri_new(5, 5, MRI_short);
  e = mri_sobel(2, 2, flat);
  EXPECT_EQ(mri_allzero(e), 1);
  mri_free(e);
  mri_free(flat);

  float line[3] = {5, 4, 3};
  // Works in place with radius 1. The middle 4 is zeroed because 5 is beside it, while the last
  // value 3 is kept although 4 stood next to it.
  nonmax_suppress_1D(1, 3, line);
  EXPECT_EQ(line[0], 5.0f);
  EXPECT_EQ(line[1], 0.0f);
  EXPECT_EQ(line[2], 3.0f);

  MRI_IMAGE *vol = mri_new_3D(4, 4, 2, MRI_float);
  testing::internal::CaptureStderr();
  // Two slices make this a volume, which is refused with a message and null. A null image also
  // gives null.
  EXPECT_EQ(mri_sobel(0, 0, vol), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("mri_sobel only works on 2D images!"), std::string::npos);
  EXPECT_EQ(mri_sobel(0, 0, nullptr), nullptr);
  mri_free(vol);
}

TEST(Edges, Sharpen) {
  MRI_IMAGE *c = mri_new(5, 5, MRI_float);
  for (int i = 0; i < 25; ++i) mri_float_ptr(c)[i] = 7.0f;
  testing::internal::CaptureStderr();
  // A phi of 0 is reported but does not stop the work. On a constant image each pixel equals its
  // local mean, so the result is 7 everywhere whatever valid phi is used instead.
  MRI_IMAGE *s = mri_sharpen(0.0f, 0, c);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("mri_sharpen: illegal phi=0"), std::string::npos);
  for (int i = 0; i < 25; ++i) EXPECT_EQ(mri_float_ptr(s)[i], 7.0f);
  mri_free(s);
  mri_free(c);

  MRI_IMAGE *im = mri_new(5, 4, MRI_float);
  // The 20 pixels take every value from 0 to 10, which makes 0 and 10 the limits for clipping
  // below.
  for (int i = 0; i < 20; ++i) mri_float_ptr(im)[i] = static_cast<float>((i * 7) % 11);
  MRI_IMAGE *copy = mri_copy(im);
  s = mri_sharpen(0.5f, 1, im);
  EXPECT_TRUE(mri_equal(im, copy));  // logify works on a copy
  // Edge rows pass through log(|v|+1) and back: they come out as |v|+1.
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(mri_float_ptr(s)[i], mri_float_ptr(im)[i] + 1, 1e-4f * (1 + mri_float_ptr(im)[i]));
    // Index 15 + i is the last of the four rows of 5, an edge row like the first.
    EXPECT_NEAR(mri_float_ptr(s)[15 + i], mri_float_ptr(im)[15 + i] + 1, 1e-4f * (1 + mri_float_ptr(im)[15 + i]));
  }
  mri_free(s);
  // Interior: (pixel - phi * mean3x3) / (1 - phi), clipped to the range.
  s = mri_sharpen(0.5f, 0, im);
  const float *f = mri_float_ptr(im);
  double sum = 0;
  // This is the window around column 2, row 1. Its nine values sum to 45, so the mean is 5; the
  // pixel is 5 too, and (5 - 0.5 * 5) / 0.5 gives 5 again.
  for (int jj = 0; jj <= 2; ++jj)
    for (int ii = 1; ii <= 3; ++ii) sum += f[ii + 5 * jj];
  double expect = (f[2 + 5] - 0.5 * sum / 9.0) / 0.5;
  expect = std::fmin(10.0, std::fmax(0.0, expect));
  EXPECT_NEAR(mri_float_ptr(s)[2 + 5], expect, 1e-4);
  mri_free(s);
  mri_free(copy);

  MRI_IMAGE *by = mri_new(3, 3, MRI_byte);
  // An image that is not colour is sharpened as floats, so byte input comes back as a float image.
  MRI_IMAGE *g = mri_sharpen_rgb(0.5f, by);
  EXPECT_EQ(g->kind, MRI_float);
  mri_free(g);
  mri_free(by);
  mri_free(im);

  // an image without pixels gives the failure result, null, never an image of zeros
  for (int kind : {MRI_float, MRI_rgb}) {
    SCOPED_TRACE(kind);
    // The null check covers both entry points for a grey and a colour kind. The trace names the
    // kind in a failure message.
    MRI_IMAGE *empty = mri_new_vol_empty(4, 4, 1, kind);
    EXPECT_EQ(mri_sharpen(0.5f, 0, empty), nullptr);
    EXPECT_EQ(mri_sharpen_rgb(0.5f, empty), nullptr);
    mri_free(empty);
  }
}

TEST(Edges, SharpenAgreesWithNumpy) {
  const int nx = 17, ny = 11;
  MRI_IMAGE *im = mri_new(nx, ny, MRI_float);
  // The 187 pixels run through every value from -20 to 80. They are whole numbers, so the input is
  // exact in float.
  for (int i = 0; i < nx * ny; ++i) mri_float_ptr(im)[i] = static_cast<float>((i * 37) % 101) - 20.0f;
  // The script repeats the arithmetic step by step in float32: add the window row by row, multiply
  // by phi / -9, add the centre, scale by 1 / (1 - phi), then clip to the image's range. Edge
  // pixels are copied.
  auto out = oracle::as<float>(oracle::run(
      "nx,ny=17,11\n"
      "f=np.fromfile(IN,dtype=np.float32).reshape(ny,nx)\n"
      "r=f.copy()\n"
      "a=np.float32(0.3)/np.float32(-9.0); b=np.float32(1.0/(1.0-np.float64(np.float32(0.3))))\n"
      "lo,hi=f.min(),f.max()\n"
      "for j in range(1,ny-1):\n"
      "  for i in range(1,nx-1):\n"
      "    s=np.float32(0)\n"
      "    for jj in (j-1,j,j+1):\n"
      "      for ii in (i-1,i,i+1): s=np.float32(s+f[jj,ii])\n"
      "    v=np.float32(np.float32(s*a)+f[j,i])*b\n"
      "    r[j,i]=min(max(v,lo),hi)\n"
      "r.astype(np.float32).tofile(OUT)",
      im->data, sizeof(float) * nx * ny));
  // A failed or short script run must stop here, before out is indexed.
  ASSERT_EQ(out.size(), static_cast<size_t>(nx * ny));
  MRI_IMAGE *s = mri_sharpen(0.3f, 0, im);
  // Equality is exact, so changing the order of the sums or the precision of a factor in
  // mri_sharpen can fail this test even when the result is numerically as good.
  for (int i = 0; i < nx * ny; ++i) ASSERT_EQ(mri_float_ptr(s)[i], out[i]) << i;
  mri_free(s);
  mri_free(im);
}

}  // namespace
