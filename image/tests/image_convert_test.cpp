// Datum conversions: to float, short, byte, a named kind and complex.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "image/image.h"
#include "image/tests/oracle.h"

namespace {

// Builds an n by 1 image whose pixels are a raw byte copy of the list, so T must have exactly the
// memory layout of the given kind. A narrower or wider T would leave pixels unset or write past
// the pixel array. The caller frees the image.
template <typename T>
MRI_IMAGE *make(int kind, std::initializer_list<T> vals) {
  MRI_IMAGE *im = mri_new(static_cast<int>(vals.size()), 1, kind);
  std::memcpy(im->data, vals.begin(), sizeof(T) * vals.size());
  return im;
}

// The fixed rgbyte type lets callers write nested braces such as {10, 20, 30}; the template could
// not deduce T from those.
MRI_IMAGE *make_rgb(std::initializer_list<rgbyte> vals) { return make<rgbyte>(MRI_rgb, vals); }

// ---------------------------------------------------------------- to float

TEST(ToFloat, KindsAndNonFiniteValues) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  MRI_IMAGE *rgb = make_rgb({{10, 20, 30}, {255, 0, 0}, {1, 1, 1}});
  MRI_IMAGE *f = mri_to_float(rgb);
  // Brightness is 0.299 r + 0.587 g + 0.114 b, here 2.99 + 11.74 + 3.42 = 18.15. The weights sum
  // to 1, so the grey pixel {1, 1, 1} stays exactly 1.
  EXPECT_EQ(mri_float_ptr(f)[0], static_cast<float>(18.15));
  EXPECT_EQ(mri_float_ptr(f)[1], static_cast<float>(76.245));
  EXPECT_EQ(mri_float_ptr(f)[2], 1.0f);
  mri_free(f);
  mri_free(rgb);

  // A complex pixel becomes its magnitude: sqrt(9 + 16) = 5.
  MRI_IMAGE *c = make<complex>(MRI_complex, {{3, 4}});
  f = mri_to_float(c);
  EXPECT_EQ(mri_float_ptr(f)[0], 5.0f);
  mri_free(f);
  mri_free(c);

  // 1e300 is finite as a double but has no float value, so it becomes 0 just as the NaN does,
  // instead of turning into infinity.
  MRI_IMAGE *d = make<double>(MRI_double, {1e300, -2.5, std::nan("")});
  f = mri_to_float(d);
  EXPECT_EQ(mri_float_ptr(f)[0], 0.0f);
  EXPECT_EQ(mri_float_ptr(f)[1], -2.5f);
  EXPECT_EQ(mri_float_ptr(f)[2], 0.0f);
  mri_free(f);
  mri_free(d);

  // Float input is not passed through untouched: infinities of both signs and NaN are zeroed even
  // though the kind does not change.
  MRI_IMAGE *fl = make<float>(MRI_float, {inf, nan, -inf, 7.0f});
  f = mri_to_float(fl);
  EXPECT_EQ(mri_float_ptr(f)[0], 0.0f);
  EXPECT_EQ(mri_float_ptr(f)[1], 0.0f);
  EXPECT_EQ(mri_float_ptr(f)[2], 0.0f);
  EXPECT_EQ(mri_float_ptr(f)[3], 7.0f);
  mri_free(f);
  mri_free(fl);

  MRI_IMAGE *s = make<int16_t>(MRI_short, {-32768, 5});
  f = mri_to_float(s);
  EXPECT_EQ(mri_float_ptr(f)[0], -32768.0f);
  mri_free(f);
  mri_free(s);
  EXPECT_EQ(mri_to_float(nullptr), nullptr);
  // An image that has a shape but no pixel data gives null, like a null image.
  MRI_IMAGE *nod = mri_new_3D_nodata(2, 2, 1, MRI_short);
  EXPECT_EQ(mri_to_float(nod), nullptr);
  mri_free(nod);
}

// Random pixels from a fixed seed are converted here and by numpy, and must agree bit for bit. The
// script therefore works in double, adds the weighted channels in the same grouping, applies the
// factor 2.5 last and narrows to float once.
TEST(ToFloat, BrightnessAgreesWithNumpy) {
  std::mt19937 rng(7);
  const int n = 500;
  MRI_IMAGE *rgb = mri_new(n, 1, MRI_rgb);
  uint8_t *p = mri_rgb_bytes(rgb);
  for (int i = 0; i < 3 * n; ++i) p[i] = static_cast<uint8_t>(rng() & 0xff);
  auto out = oracle::as<float>(oracle::run(
      "a=np.fromfile(IN,dtype=np.uint8).reshape(-1,3).astype(np.float64)\n"
      "b=(0.299*a[:,0]+0.587*a[:,1])+0.114*a[:,2]\n"
      "(b*2.5).astype(np.float32).tofile(OUT)",
      p, 3 * n));
  ASSERT_EQ(out.size(), static_cast<size_t>(n));
  MRI_IMAGE *f = mri_scale_to_float(2.5f, rgb);
  for (int i = 0; i < n; ++i) ASSERT_EQ(mri_float_ptr(f)[i], out[i]) << i;
  mri_free(f);
  mri_free(rgb);
}

TEST(ToFloat, ScaleAndMultiply) {
  MRI_IMAGE *s = make<int16_t>(MRI_short, {-3, 4});
  // A factor of 0 means "do not scale", so -3 stays -3 instead of becoming 0.
  MRI_IMAGE *a = mri_scale_to_float(0.0f, s);
  EXPECT_EQ(mri_float_ptr(a)[0], -3.0f);
  MRI_IMAGE *b = mri_scale_to_float(2.0f, s);
  EXPECT_EQ(mri_float_ptr(b)[0], -6.0f);
  EXPECT_EQ(mri_float_ptr(b)[1], 8.0f);
  mri_free(a);
  mri_free(b);
  // The multiplying form takes one factor per pixel, so the array must be as long as the image.
  const float fac[2] = {0.0f, std::numeric_limits<float>::quiet_NaN()};
  MRI_IMAGE *m = mri_mult_to_float(fac, s);
  EXPECT_EQ(mri_float_ptr(m)[0], -3.0f);  // factor 0 means unscaled
  EXPECT_EQ(mri_float_ptr(m)[1], 0.0f);   // NaN product becomes 0
  mri_free(m);
  // no factors, or no pixels: a failure, never a zero image passed off as converted
  EXPECT_EQ(mri_mult_to_float(nullptr, s), nullptr);
  MRI_IMAGE *bare = mri_new_vol_empty(2, 1, 1, MRI_short);
  EXPECT_EQ(mri_mult_to_float(fac, bare), nullptr);
  mri_free(bare);
  mri_free(s);

  MRI_IMAGE *d = make<double>(MRI_double, {1e30});
  // The product is 1e40, while the largest float is about 3.4e38.
  MRI_IMAGE *big = mri_scale_to_float(1e10f, d);  // beyond float range -> 0
  EXPECT_EQ(mri_float_ptr(big)[0], 0.0f);
  mri_free(big);
  mri_free(d);
}

TEST(ToFloat, AuxiliaryCopy) {
  MRI_IMAGE *s = make<uint8_t>(MRI_byte, {1, 2});
  // These fields are set to values a fresh image would not hold by chance, so finding them in the
  // result shows they were carried over from the source.
  s->dx = 0.25f;
  s->zo = -4.5f;
  mri_add_name("bytes", s);
  s->comments = strdup("hello");
  // Marks the source as backed by a file. The conversion runs while that mark is set, and the mark
  // is then cleared before the source is freed.
  mri_add_fname_delay("/nowhere", s);
  MRI_IMAGE *f = mri_to_float(s);
  mri_add_fname_delay(nullptr, s);
  // The source is freed before the checks, so the name and comments of the result have to be its
  // own copies and not shared pointers.
  mri_free(s);
  EXPECT_EQ(f->dx, 0.25f);
  EXPECT_EQ(f->dw, -666.0f);
  EXPECT_EQ(f->zo, -4.5f);
  EXPECT_STREQ(f->name, "bytes");
  EXPECT_STREQ(f->comments, "hello");
  // The file link is the one thing not carried over: the converted pixels live in memory, and no
  // file holds them in the new kind.
  EXPECT_EQ(f->fname, nullptr);
  EXPECT_EQ(f->fondisk, 0);
  mri_free(f);
}

TEST(ToFloat, FvectFirstComponent) {
  // Two voxels with two components each, stored voxel after voxel: voxel 0 is (1, 2) and voxel 1
  // is (3, 4). Taking the first component of each gives 1 and 3.
  MRI_IMAGE *v = mri_new_fvect_3D(2, 1, 1, 2);
  float *p = mri_fvect_ptr(v);
  p[0] = 1; p[1] = 2; p[2] = 3; p[3] = 4;
  MRI_IMAGE *f = mri_scale_to_float(1.0f, v);
  EXPECT_EQ(mri_float_ptr(f)[0], 1.0f);
  EXPECT_EQ(mri_float_ptr(f)[1], 3.0f);
  mri_free(f);
  // Vector images are accepted only with the unit factor used above; 2 ends the program. The exit
  // happens in a child process, so v is still valid here and is freed at the end.
  EXPECT_EXIT(mri_scale_to_float(2.0f, v), ::testing::ExitedWithCode(1),
              "mri_to_float:  unrecognized image kind 8");
  // The per-pixel form refuses this kind even when each factor is 1.
  const float fac[2] = {1, 1};
  EXPECT_EXIT(mri_mult_to_float(fac, v), ::testing::ExitedWithCode(1),
              "mri_to_float:  unrecognized image kind\n");
  mri_free(v);
}

// ---------------------------------------------------------------- to short

TEST(ToShort, UnscaledAndScaledCases) {
  // Floats round to nearest with ties going to the even number, so 2.5 gives 2 and 3.5 gives 4.
  // Out of range values stop at 32767 or -32767, and NaN gives 0.
  MRI_IMAGE *f = make<float>(MRI_float, {2.5f, 3.5f, -2.5f, 40000.7f, -40000.0f,
                                         std::numeric_limits<float>::quiet_NaN()});
  MRI_IMAGE *s = mri_to_short(1.0, f);
  const int16_t e1[] = {2, 4, -2, 32767, -32767, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(mri_short_ptr(s)[i], e1[i]) << i;
  mri_free(s);
  mri_free(f);

  // The range is symmetric: -32768 fits in a short but is still raised to -32767.
  MRI_IMAGE *in = make<int32_t>(MRI_int, {-32768, 70000});
  s = mri_to_short(1.0, in);
  EXPECT_EQ(mri_short_ptr(s)[0], -32767);
  EXPECT_EQ(mri_short_ptr(s)[1], 32767);
  mri_free(s);
  mri_free(in);

  // Doubles are truncated toward zero, unlike the floats above: 2.7 gives 2, not 3.
  MRI_IMAGE *d = make<double>(MRI_double, {2.7, -2.7, 1e12});
  s = mri_to_short(1.0, d);
  EXPECT_EQ(mri_short_ptr(s)[0], 2);
  EXPECT_EQ(mri_short_ptr(s)[1], -2);
  EXPECT_EQ(mri_short_ptr(s)[2], 32767);  // saturates instead of undefined behaviour
  mri_free(s);
  mri_free(d);

  // Scale 0 asks for automatic scaling that maps the largest magnitude to 10000. Here that is 2.5,
  // so the factor is 4000 and 1.0 becomes 4000.
  f = make<float>(MRI_float, {2.5f, -2.5f, 1.0f});
  s = mri_to_short(0.0, f);
  EXPECT_EQ(mri_short_ptr(s)[0], 10000);
  EXPECT_EQ(mri_short_ptr(s)[1], -10000);
  EXPECT_EQ(mri_short_ptr(s)[2], 4000);
  mri_free(s);
  mri_free(f);

  // An all-zero image has no largest magnitude to scale by; it must come out as zeros.
  f = make<float>(MRI_float, {0, 0});
  s = mri_to_short(0.0, f);
  EXPECT_EQ(mri_short_ptr(s)[0], 0);
  mri_free(s);
  mri_free(f);

  MRI_IMAGE *sh = make<int16_t>(MRI_short, {20000, -7});
  s = mri_to_short(2.0, sh);
  EXPECT_EQ(mri_short_ptr(s)[0], 32767);
  EXPECT_EQ(mri_short_ptr(s)[1], -14);
  mri_free(s);
  mri_free(sh);

  // The brightness of the second pixel is 29.9 + 88.05 + 22.8 = 140.75, which is truncated to 140.
  // The byte conversion further down rounds the same pixel to 141.
  MRI_IMAGE *rgb = make_rgb({{255, 255, 255}, {100, 150, 200}});
  s = mri_to_short(1.0, rgb);
  EXPECT_EQ(mri_short_ptr(s)[0], 255);
  EXPECT_EQ(mri_short_ptr(s)[1], 140);
  mri_free(s);
  mri_free(rgb);
}

// With inputs up to 5000 in magnitude and a scale of 7.3, products reach 36500, so the clip at
// 32767 is exercised as well as the rounding. The script widens to double before multiplying, and
// np.rint also sends ties to even.
TEST(ToShort, ScaledFloatsAgreeWithNumpy) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> u(-5000.0f, 5000.0f);
  const int n = 2000;
  MRI_IMAGE *f = mri_new(n, 1, MRI_float);
  for (int i = 0; i < n; ++i) mri_float_ptr(f)[i] = u(rng);
  mri_float_ptr(f)[0] = 2.5f / 7.3f;  // rounds through a tie-free value
  auto out = oracle::as<int16_t>(oracle::run(
      "x=np.fromfile(IN,dtype=np.float32).astype(np.float64)*7.3\n"
      "np.clip(np.rint(x),-32767,32767).astype(np.int16).tofile(OUT)",
      f->data, sizeof(float) * n));
  ASSERT_EQ(out.size(), static_cast<size_t>(n));
  MRI_IMAGE *s = mri_to_short(7.3, f);
  for (int i = 0; i < n; ++i) ASSERT_EQ(mri_short_ptr(s)[i], out[i]) << i;
  mri_free(s);
  mri_free(f);
}

TEST(ToShort, LevelScaleAndWindow) {
  // Scale 0 turns the second argument into the target maximum: the range 5 to 15 is stretched over
  // 0 to 10000. Equal window limits of 0 and 0 mean no clipping, or the 10000 could not survive.
  MRI_IMAGE *f = make<float>(MRI_float, {5, 15, 10});
  MRI_IMAGE *s = mri_to_short_sclip(0.0, 10000.0, 0, 0, f);
  EXPECT_EQ(mri_short_ptr(s)[0], 0);
  EXPECT_EQ(mri_short_ptr(s)[1], 10000);
  mri_free(s);
  mri_free(f);

  // A constant image has a zero range, so there is nothing to divide by and the pixels become 0.
  f = make<float>(MRI_float, {3, 3, 3});
  s = mri_to_short_scl(0.0, 10000.0, f);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(mri_short_ptr(s)[i], 0);
  mri_free(s);
  mri_free(f);

  // Byte input saturates at 255 even though the output is short: 200 * 2 gives 255 here, while the
  // same value held as a short gives 400.
  MRI_IMAGE *b = make<uint8_t>(MRI_byte, {200});
  s = mri_to_short_scl(2.0, 0.0, b);
  EXPECT_EQ(mri_short_ptr(s)[0], 255);
  mri_free(s);
  mri_free(b);
  MRI_IMAGE *sh = make<int16_t>(MRI_short, {200, 1, 30});
  s = mri_to_short_scl(2.0, 0.0, sh);
  EXPECT_EQ(mri_short_ptr(s)[0], 400);
  mri_free(s);
  // The window 10 to 20 is applied to the result: 200 and 30 drop to 20, and 1 rises to 10.
  s = mri_to_short_sclip(1.0, 0.0, 10, 20, sh);
  EXPECT_EQ(mri_short_ptr(s)[0], 20);
  EXPECT_EQ(mri_short_ptr(s)[1], 10);
  EXPECT_EQ(mri_short_ptr(s)[2], 20);
  mri_free(s);
  // A window whose lower limit exceeds its upper one is ignored, so 200 stays 200.
  s = mri_to_short_sclip(1.0, 0.0, 20, 10, sh);
  EXPECT_EQ(mri_short_ptr(s)[0], 200);
  mri_free(s);
  mri_free(sh);

  MRI_IMAGE *rgba = mri_new(1, 1, MRI_rgba);
  EXPECT_EXIT(mri_to_short(1.0, rgba), ::testing::ExitedWithCode(1), "mri_to_short:  unrecognized image kind");
  EXPECT_EXIT(mri_to_short_scl(1.0, 0.0, rgba), ::testing::ExitedWithCode(1),
              "mri_to_short_scl:  unrecognized image kind");
  mri_free(rgba);
}

// ---------------------------------------------------------------- to byte

TEST(ToByte, RangeStretch) {
  // The range is stretched by 255.9 / (max - min) and truncated. The middle pixel gives 100 *
  // 255.9 / 200 = 127.95, hence 127, and the top one 255.9, hence 255.
  MRI_IMAGE *s = make<int16_t>(MRI_short, {-100, 0, 100});
  MRI_IMAGE *b = mri_to_byte(s);
  EXPECT_EQ(mri_byte_ptr(b)[0], 0);
  EXPECT_EQ(mri_byte_ptr(b)[1], 127);
  EXPECT_EQ(mri_byte_ptr(b)[2], 255);
  mri_free(b);
  mri_free(s);

  MRI_IMAGE *f = make<float>(MRI_float, {1.5f, 2.5f});
  b = mri_to_byte(f);
  EXPECT_EQ(mri_byte_ptr(b)[0], 0);
  EXPECT_EQ(mri_byte_ptr(b)[1], 255);
  mri_free(b);
  mri_free(f);

  // The magnitudes are 0, 5 and 10, and the largest maps to 255.
  MRI_IMAGE *c = make<complex>(MRI_complex, {{0, 0}, {3, 4}, {6, 8}});
  b = mri_to_byte(c);
  EXPECT_EQ(mri_byte_ptr(b)[0], 0);
  EXPECT_EQ(mri_byte_ptr(b)[1], 127);
  EXPECT_EQ(mri_byte_ptr(b)[2], 255);
  mri_free(b);
  mri_free(c);

  c = make<complex>(MRI_complex, {{0, 0}, {0, 0}});
  b = mri_to_byte(c);  // no magnitude: all zeros
  EXPECT_EQ(mri_byte_ptr(b)[0], 0);
  mri_free(b);
  mri_free(c);

  // Colour pixels are not stretched over the range: each becomes its own rounded brightness, so
  // 18.15 gives 18 although it is the minimum.
  MRI_IMAGE *rgb = make_rgb({{100, 150, 200}, {10, 20, 30}, {255, 255, 255}});
  b = mri_to_byte(rgb);
  EXPECT_EQ(mri_byte_ptr(b)[0], 141);
  EXPECT_EQ(mri_byte_ptr(b)[1], 18);
  EXPECT_EQ(mri_byte_ptr(b)[2], 255);
  mri_free(b);

  EXPECT_EXIT(mri_to_byte_scl(1.0, 0.0, rgb), ::testing::ExitedWithCode(1),
              "mri_to_byte_scl:  unrecognized image kind");
  mri_free(rgb);

  // The difference of these two values is 4294967295, which overflows a 32-bit int, so the range
  // has to be computed in a wider type. The minimum is written as a subtraction because 2147483648
  // is not an int literal.
  MRI_IMAGE *in = make<int32_t>(MRI_int, {-2147483647 - 1, 2147483647});  // a range beyond 32 bits
  b = mri_to_byte(in);
  EXPECT_EQ(mri_byte_ptr(b)[0], 0);
  EXPECT_EQ(mri_byte_ptr(b)[1], 255);
  mri_free(b);
  mri_free(in);
}

TEST(ToByte, StretchAgreesWithNumpy) {
  std::mt19937 rng(3);
  const int n = 1000;
  MRI_IMAGE *s = mri_new(n, 1, MRI_short);
  for (int i = 0; i < n; ++i) mri_short_ptr(s)[i] = static_cast<int16_t>(static_cast<int>(rng() % 20001) - 7000);
  // The factor 255.9 / (hi - lo) is formed first and then multiplied, as truncation can turn a
  // last-bit difference into a different byte. Using 255.9 puts the maximum at 255 without
  // reaching 256, which would wrap to 0.
  auto out = oracle::as<uint8_t>(oracle::run(
      "x=np.fromfile(IN,dtype=np.int16).astype(np.int64)\n"
      "lo=x.min(); hi=x.max()\n"
      "np.trunc((x-lo).astype(np.float64)*(255.9/float(hi-lo))).astype(np.uint8).tofile(OUT)",
      s->data, 2 * n));
  ASSERT_EQ(out.size(), static_cast<size_t>(n));
  MRI_IMAGE *b = mri_to_byte(s);
  for (int i = 0; i < n; ++i) ASSERT_EQ(mri_byte_ptr(b)[i], out[i]) << i;
  mri_free(b);
  mri_free(s);
}

TEST(ToByte, LevelScale) {
  MRI_IMAGE *s = make<int16_t>(MRI_short, {20, 5, 200});
  // The level is subtracted before scaling: 2 * (20 - 10) = 20, 2 * (5 - 10) is negative and gives
  // 0, and 2 * (200 - 10) = 380 saturates at 255.
  MRI_IMAGE *b = mri_to_byte_scl(2.0, 10.0, s);
  EXPECT_EQ(mri_byte_ptr(b)[0], 20);
  EXPECT_EQ(mri_byte_ptr(b)[1], 0);
  EXPECT_EQ(mri_byte_ptr(b)[2], 255);
  mri_free(b);
  mri_free(s);
  s = make<int16_t>(MRI_short, {0, 1000, 500});
  // With scale 0 the second argument is the target maximum. Here 500 maps to 127.5 and rounds up
  // to 128, unlike the truncating stretch in mri_to_byte.
  b = mri_to_byte_scl(0.0, 255.0, s);
  EXPECT_EQ(mri_byte_ptr(b)[1], 255);
  EXPECT_EQ(mri_byte_ptr(b)[2], 128);
  mri_free(b);
  mri_free(s);
}

TEST(ToByte, Masks) {
  MRI_IMAGE *s = make<int16_t>(MRI_short, {-32768, -5, 0, 2, 3, 4, 5});
  // A lower limit above the upper one selects nonzero values instead of a range. The exception is
  // -32768, which stays out. The mask is a plain allocated array that the caller releases with
  // free.
  uint8_t *m = mri_to_bytemask(s, 10.0f, 5.0f);
  const uint8_t e1[] = {0, 1, 0, 1, 1, 1, 1};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(m[i], e1[i]) << i;
  free(m);
  // The upper limit is inclusive, and a fractional lower limit is not truncated to 2: 3 and 4 are
  // in, 2 and 5 are out.
  m = mri_to_bytemask(s, 2.5f, 4.0f);
  const uint8_t e2[] = {0, 0, 0, 1, 1, 1, 0};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(m[i], e2[i]) << i;
  free(m);
  mri_free(s);

  MRI_IMAGE *in = make<int32_t>(MRI_int, {-7, 0, 9, 2000000000});
  // The upper limit 3e9 exceeds the int range and must not wrap when it is compared, or 2000000000
  // would be left out.
  m = mri_to_bytemask(in, 0.0f, 3e9f);
  EXPECT_EQ(m[0], 0); EXPECT_EQ(m[2], 1); EXPECT_EQ(m[3], 1);
  free(m);
  m = mri_to_bytemask(in, 5.0f, 1.0f);
  EXPECT_EQ(m[0], 1); EXPECT_EQ(m[1], 0);
  free(m);
  mri_free(in);

  MRI_IMAGE *f = make<float>(MRI_float, {0.5f, -1.0f, 0.0f, 1.5f});
  // Both -1 and 0 lie within the limits, but only -1 is selected: a zero voxel is never part of a
  // mask.
  m = mri_to_bytemask(f, -1.0f, 1.0f);
  EXPECT_EQ(m[0], 1); EXPECT_EQ(m[1], 1); EXPECT_EQ(m[2], 0); EXPECT_EQ(m[3], 0);
  free(m);
  mri_free(f);

  MRI_IMAGE *b = make<uint8_t>(MRI_byte, {0, 255, 255});
  m = mri_to_bytemask(b, 1.0f, 300.0f);
  EXPECT_EQ(m[1], 1);
  free(m);
  mri_free(b);

  MRI_IMAGE *d = make<double>(MRI_double, {1});
  // An unsupported kind is reported and gives null here, whereas the conversions above end the
  // program.
  testing::internal::CaptureStderr();
  EXPECT_EQ(mri_to_bytemask(d, 0, 1), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "** mri_to_bytemask: invalid kind 4\n");
  mri_free(d);
}

// ---------------------------------------------------------------- named kind

TEST(ToMri, PicksConversionByRange) {
  // Values that fit the short range are only rounded, not scaled.
  MRI_IMAGE *f = make<float>(MRI_float, {2.4f, -7.6f});
  MRI_IMAGE *s = mri_to_mri(MRI_short, f);
  EXPECT_EQ(s->kind, MRI_short);
  EXPECT_EQ(mri_short_ptr(s)[0], 2);
  EXPECT_EQ(mri_short_ptr(s)[1], -8);
  mri_free(s);
  mri_free(f);

  // 40000 does not fit in a short, so the image is scaled to a maximum of 10000, as mri_to_short
  // does with scale 0.
  f = make<float>(MRI_float, {40000, 0});
  s = mri_to_mri(MRI_short, f);
  EXPECT_EQ(mri_short_ptr(s)[0], 10000);
  EXPECT_EQ(mri_short_ptr(s)[1], 0);
  mri_free(s);

  // Both refused conversions run under one capture, so the message is expected twice.
  testing::internal::CaptureStderr();
  EXPECT_EQ(mri_to_mri(MRI_int, f), nullptr);
  EXPECT_EQ(mri_to_mri(MRI_double, f), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "\nUnsupported mri_to_mri conversion!\a\n\nUnsupported mri_to_mri conversion!\a\n");
  MRI_IMAGE *c = mri_to_mri_scl(MRI_complex, 2.0, f);
  EXPECT_EQ(mri_complex_ptr(c)[0].r, 80000.0f);
  EXPECT_EQ(mri_complex_ptr(c)[0].i, 0.0f);
  mri_free(c);
  mri_free(f);

  // Shorts that already lie within 0 to 255 keep their values; 200 is not stretched to 255. The
  // pair {-5, 200} below does not fit, so it is stretched over its range.
  MRI_IMAGE *sh = make<int16_t>(MRI_short, {0, 100, 200});
  MRI_IMAGE *b = mri_to_mri(MRI_byte, sh);
  EXPECT_EQ(mri_byte_ptr(b)[2], 200);
  mri_free(b);
  mri_add_name("keep", sh);
  sh->dx = 3.0f;
  MRI_IMAGE *cp = mri_to_mri(MRI_short, sh);
  EXPECT_TRUE(mri_equal(cp, sh));
  EXPECT_STREQ(cp->name, "keep");
  EXPECT_EQ(cp->dx, 3.0f);
  mri_free(cp);
  mri_free(sh);
  sh = make<int16_t>(MRI_short, {-5, 200});
  b = mri_to_mri(MRI_byte, sh);
  EXPECT_EQ(mri_byte_ptr(b)[0], 0);
  EXPECT_EQ(mri_byte_ptr(b)[1], 255);
  mri_free(b);
  mri_free(sh);

  // Int to int is a plain copy, although float to int was refused above.
  MRI_IMAGE *in = make<int32_t>(MRI_int, {7});
  MRI_IMAGE *ci = mri_to_mri(MRI_int, in);
  EXPECT_EQ(mri_int_ptr(ci)[0], 7);
  mri_free(ci);
  mri_free(in);

  MRI_IMAGE *v = mri_new_fvect_3D(2, 1, 1, 2);
  float *p = mri_fvect_ptr(v);
  // The 9s are second components and must not show up in any result. The first components 1.4 and
  // 300 fit in a short, so they are rounded without scaling.
  p[0] = 1.4f; p[1] = 9; p[2] = 300.0f; p[3] = 9;
  MRI_IMAGE *vf = mri_to_mri(MRI_float, v);
  EXPECT_EQ(mri_float_ptr(vf)[1], 300.0f);
  mri_free(vf);
  MRI_IMAGE *vs = mri_to_mri(MRI_short, v);
  EXPECT_EQ(mri_short_ptr(vs)[0], 1);
  EXPECT_EQ(mri_short_ptr(vs)[1], 300);
  mri_free(vs);
  mri_free(v);
}

// ---------------------------------------------------------------- complex

// Both products of two different images, f g and f conj(g), against numpy.
TEST(ComplexImages, ProductsAgainstNumpy) {
  const int n = 64;
  MRI_IMAGE *f = mri_new(8, 8, MRI_complex), *g = mri_new(8, 8, MRI_complex);
  std::mt19937 gen(5);
  std::uniform_real_distribution<float> u(-3.0f, 3.0f);
  std::vector<complex> both(2 * n);
  for (int i = 0; i < n; ++i) {
    // The script receives one array, f in the first 64 entries and g in the last 64, so both sides
    // multiply the same pixels.
    both[i] = mri_complex_ptr(f)[i] = complex{u(gen), u(gen)};
    both[n + i] = mri_complex_ptr(g)[i] = complex{u(gen), u(gen)};
  }
  const std::vector<complex> want = oracle::as<complex>(oracle::run(
      "v = np.fromfile(IN, np.complex64); f, g = v[:64], v[64:]\n"
      "np.concatenate([f * g, f * np.conj(g)]).astype(np.complex64).tofile(OUT)",
      both.data(), sizeof(complex) * both.size()));
  ASSERT_EQ(want.size(), size_t(2 * n));
  for (int mode : {0, 1}) {
    MRI_IMAGE *p = mri_multiply_complex(mode, f, g);
    for (int i = 0; i < n; ++i) {
      // Mode 0 is f g and mode 1 is f conj(g), in the order in which the script concatenates them,
      // so mode * n is the start of the matching half.
      const complex got = mri_complex_ptr(p)[i], w = want[size_t(mode * n + i)];
      EXPECT_NEAR(got.r, w.r, 1e-5f) << "mode " << mode << " at " << i;
      EXPECT_NEAR(got.i, w.i, 1e-5f) << "mode " << mode << " at " << i;
    }
    mri_free(p);
  }
  mri_free(f);
  mri_free(g);
}

TEST(ComplexImages, ArithmeticAndSplits) {
  MRI_IMAGE *a = make<complex>(MRI_complex, {{1, 2}, {3, -4}});
  // Mode 1 with the same image twice gives the squared magnitude: 1 + 4 = 5 and 9 + 16 = 25, with
  // no imaginary part. Mode 0 gives the plain square, (1 + 2i)^2 = -3 + 4i.
  MRI_IMAGE *p = mri_multiply_complex(1, a, a);
  EXPECT_EQ(mri_complex_ptr(p)[0].r, 5.0f);
  EXPECT_EQ(mri_complex_ptr(p)[0].i, 0.0f);
  EXPECT_EQ(mri_complex_ptr(p)[1].r, 25.0f);
  mri_free(p);
  p = mri_multiply_complex(0, a, a);
  EXPECT_EQ(mri_complex_ptr(p)[0].r, -3.0f);
  EXPECT_EQ(mri_complex_ptr(p)[0].i, 4.0f);
  mri_free(p);

  MRI_IMAGE *ph = mri_complex_phase(a);
  EXPECT_FLOAT_EQ(mri_float_ptr(ph)[0], static_cast<float>(std::atan2(2.0, 1.0)));
  mri_free(ph);
  MRI_IMAGE *ab = mri_complex_abs(a);
  EXPECT_EQ(mri_float_ptr(ab)[1], 5.0f);
  mri_free(ab);
  MRI_IMARR *pair = mri_complex_to_pair(a);
  ASSERT_EQ(pair->num, 2);
  EXPECT_EQ(pair->nall, 32);
  EXPECT_EQ(mri_float_ptr(pair->imarr[1])[1], -4.0f);
  MRI_IMAGE *back = mri_pair_to_complex(pair->imarr[0], pair->imarr[1]);
  EXPECT_TRUE(mri_equal(back, a));
  mri_free(back);
  mri_imarr_destroy(pair);

  MRI_IMAGE *f = make<float>(MRI_float, {1});
  // For an image that is not complex this call returns null, while mri_complex_real ends the
  // program.
  EXPECT_EQ(mri_complex_to_real(f), nullptr);
  EXPECT_EXIT(mri_complex_real(f), ::testing::ExitedWithCode(1), "mri_complex_abs illegal type!");
  EXPECT_EXIT(mri_multiply_complex(2, a, a), ::testing::ExitedWithCode(1), "mri_multiply_complex illegal mode 2");
  EXPECT_EXIT(mri_multiply_complex(0, a, f), ::testing::ExitedWithCode(1), "shapes incompatible");
  mri_free(f);
  mri_free(a);

  // A 4 by 6 and a 6 by 4 image both hold 24 pixels and are accepted as a pair; the product takes
  // its shape from the first.
  MRI_IMAGE *x = mri_new(4, 6, MRI_complex), *y = mri_new(6, 4, MRI_complex);
  MRI_IMAGE *xy = mri_multiply_complex(0, x, y);
  EXPECT_EQ(xy->nx, 4);
  mri_free(xy);
  mri_free(x);
  mri_free(y);

  MRI_IMAGE *rgb = make_rgb({{255, 255, 255}});
  MRI_IMAGE *c = mri_to_complex(rgb);
  EXPECT_NEAR(mri_complex_ptr(c)[0].r, 255.0f, 1e-4);
  mri_free(c);
  mri_free(rgb);

  // The two parts may be of different kinds; each is converted to float.
  MRI_IMAGE *sh = make<int16_t>(MRI_short, {7, -2});
  MRI_IMAGE *fl = make<float>(MRI_float, {0.5f, 1.5f});
  c = mri_pair_to_complex(sh, fl);
  EXPECT_EQ(mri_complex_ptr(c)[1].r, -2.0f);
  EXPECT_EQ(mri_complex_ptr(c)[1].i, 1.5f);
  EXPECT_EQ(c->name, nullptr);
  mri_free(c);
  mri_free(sh);
  mri_free(fl);
}

TEST(ComplexImages, ExtendWithAlternation) {
  MRI_IMAGE *im = mri_new(4, 4, MRI_float);
  for (int i = 0; i < 16; ++i) mri_float_ptr(im)[i] = static_cast<float>(i + 1);
  MRI_IMAGE *c = mri_to_complex_ext(im, 8, 2, 1);
  ASSERT_EQ(c->nx, 8);
  ASSERT_EQ(c->ny, 2);
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 8; ++i) {
      // The 4 by 4 source is cut to its first two rows, and each row is padded with zeros from 4
      // to 8 columns. Source pixel (i, j) holds i + 4j + 1.
      float expect = (i < 4) ? static_cast<float>(i + 4 * j + 1) : 0.0f;
      // The last argument turns on a checkerboard of signs: pixel (1, 0) becomes -2 and pixel (0,
      // 1) becomes -5, while (1, 1) stays 6. A negated padding zero still compares equal to 0.
      if ((i + j) % 2 == 1) expect = -expect;
      EXPECT_EQ(mri_complex_ptr(c)[i + 8 * j].r, expect) << i << "," << j;
    }
  mri_free(c);
  mri_free(im);
  // A single row counts as one-dimensional and is refused, although its 16 pixels would fill the
  // requested 4 by 4 shape.
  MRI_IMAGE *row = mri_new(16, 1, MRI_float);
  testing::internal::CaptureStderr();
  EXPECT_EQ(mri_to_complex_ext(row, 4, 4, 0), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("mri_to_complex_ext only works on 2D images"),
            std::string::npos);
  mri_free(row);
}

}  // namespace
