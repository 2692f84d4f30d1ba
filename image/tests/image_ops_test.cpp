// Pixel operations: extrema, swapping, cutting, copying, transposes,
// concatenation, zero tests, padding, in-place scaling and equality.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "image/image.h"
#include "image/tests/oracle.h"

namespace {

// Checks the pixel operations on tiny images whose results can be worked out by hand, with numpy
// as the reference for one random case. The helpers build an image from listed values or from its
// own pixel indices, so a result value tells which source pixel it came from. Images are raw
// pointers here: each test frees its inputs and results itself, while images added to an MRI_IMARR
// are released through mri_imarr_destroy. Error messages are compared by capturing stderr around
// the call.
template <typename T>
MRI_IMAGE *make(int kind, int nx, int ny, std::initializer_list<T> vals) {
  // The values are copied as raw bytes, so T must have the memory layout of a pixel of this kind
  // and the list must not hold more than nx * ny entries; neither is checked.
  MRI_IMAGE *im = mri_new(nx, ny, kind);
  std::memcpy(im->data, vals.begin(), sizeof(T) * vals.size());
  return im;
}

// Pixel (x, y, z) holds x + nx * y + nx * ny * z, which the tests use to predict results. Byte
// images wrap after 255, and kinds other than float, short and byte are not filled.
MRI_IMAGE *iota(int nx, int ny, int nz, int kind = MRI_float) {
  MRI_IMAGE *im = mri_new_3D(nx, ny, nz, kind);
  for (int64_t i = 0; i < im->nvox; ++i) {
    if (kind == MRI_float) mri_float_ptr(im)[i] = static_cast<float>(i);
    else if (kind == MRI_short) mri_short_ptr(im)[i] = static_cast<int16_t>(i);
    else if (kind == MRI_byte) mri_byte_ptr(im)[i] = static_cast<uint8_t>(i);
  }
  return im;
}

// ---------------------------------------------------------------- extrema

TEST(Extrema, TrueExtremesOfUniformImages) {
  MRI_IMAGE *s = make<int16_t>(MRI_short, 3, 1, {-32768, -32768, -32768});
  EXPECT_EQ(mri_max(s), -32768.0);  // starts from the first value, not -32767
  EXPECT_EQ(mri_min(s), -32768.0);
  // The magnitude of -32768 does not fit in 16 bits, so it has to be taken in a wider type.
  EXPECT_EQ(mri_maxabs(s), 32768.0);
  mri_free(s);
  MRI_IMAGE *b = make<uint8_t>(MRI_byte, 3, 1, {255, 255, 255});
  EXPECT_EQ(mri_min(b), 255.0);
  intfloat r = mri_indmin_nz(b);  // a 0/255 mask: its true smallest non-zero value
  EXPECT_EQ(r.i, 0);
  EXPECT_EQ(r.a, 255.0f);
  mri_free(b);
  MRI_IMAGE *rgb = make<rgbyte>(MRI_rgb, 1, 1, {{255, 255, 255}});
  // An rgb pixel counts as its weighted brightness. The sum is grouped as written because
  // EXPECT_EQ wants the exact double, and floating-point addition in another order may differ in
  // the last bit.
  EXPECT_EQ(mri_min(rgb), (0.299 * 255 + 0.587 * 255) + 0.114 * 255);
  mri_free(rgb);
  rgb = make<rgbyte>(MRI_rgb, 1, 1, {{255, 0, 0}});
  EXPECT_DOUBLE_EQ(mri_max(rgb), 76.245);
  mri_free(rgb);
  // With negative values alone, a maximum that started from 0 or from the smallest positive float
  // would be wrong.
  MRI_IMAGE *f = make<float>(MRI_float, 2, 1, {-3e38f, -2e38f});
  EXPECT_EQ(mri_max(f), static_cast<double>(-2e38f));
  mri_free(f);
}

TEST(Extrema, CasesFromTables) {
  MRI_IMAGE *s = make<int16_t>(MRI_short, 2, 1, {-32768, 5});
  EXPECT_EQ(mri_maxabs(s), 32768.0);
  mri_free(s);
  MRI_IMAGE *f = make<float>(MRI_float, 2, 1, {-7.5f, 3.0f});
  EXPECT_EQ(mri_maxabs(f), 7.5);
  mri_free(f);
  f = make<float>(MRI_float, 1, 1, {2.5f});
  double_pair mm = mri_minmax(f);
  EXPECT_EQ(mm.a, 2.5);
  EXPECT_EQ(mm.b, 2.5);
  mri_free(f);
  // For an unsupported kind the call reports on stderr and returns a pair of zeros, which a caller
  // cannot tell from the result of an all-zero image.
  MRI_IMAGE *in = make<int32_t>(MRI_int, 1, 1, {4});
  testing::internal::CaptureStderr();
  mm = mri_minmax(in);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("mri_minmax: unknown image kind"), std::string::npos);
  EXPECT_EQ(mm.a, 0.0);
  EXPECT_EQ(mm.b, 0.0);
  mri_free(in);
  MRI_IMAGE *b = make<uint8_t>(MRI_byte, 4, 1, {0, 0, 7, 3});
  mm = mri_minmax_nz(b);
  EXPECT_EQ(mm.a, 3.0);
  EXPECT_EQ(mm.b, 7.0);
  mri_free(b);
  b = mri_new(4, 1, MRI_byte);
  mm = mri_minmax_nz(b);
  EXPECT_EQ(mm.a, 0.0);
  EXPECT_EQ(mm.b, 0.0);
  mri_free(b);
  // The value 5 occurs at 1 and 3; the first index wins.
  f = make<float>(MRI_float, 4, 1, {0, 5, 2, 5});
  intfloat r = mri_indmax_nz(f);
  EXPECT_EQ(r.i, 1);
  EXPECT_EQ(r.a, 5.0f);
  mri_free(f);
  // Non-zero does not mean positive: -1 beats 4 as the minimum, and the 0 at index 0 is skipped.
  f = make<float>(MRI_float, 4, 1, {0, -1, 4, -1});
  r = mri_indmin_nz(f);
  EXPECT_EQ(r.i, 1);
  EXPECT_EQ(r.a, -1.0f);
  mri_free(f);
  // With no non-zero pixel the index is -1 and the value is just a start value, so callers must
  // test the index first.
  s = mri_new(3, 1, MRI_short);
  r = mri_indmax_nz(s);
  EXPECT_EQ(r.i, -1);
  EXPECT_EQ(r.a, -32767.0f);
  mri_free(s);
  // Comparisons with NaN are false, so a search that kept a leading NaN as its start value would
  // never replace it. The NaN is passed over here even in first place.
  f = make<float>(MRI_float, 3, 1, {std::numeric_limits<float>::quiet_NaN(), 2, 1});
  EXPECT_EQ(mri_max(f), 2.0);
  EXPECT_EQ(mri_min(f), 1.0);
  mri_free(f);
  MRI_IMAGE *rgba = mri_new(1, 1, MRI_rgba);
  testing::internal::CaptureStderr();
  EXPECT_EQ(mri_max(rgba), 0.0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("mri_max: unknown image kind"), std::string::npos);
  mri_free(rgba);
  // Complex pixels are ranked by modulus: 3+4i gives 5 and 0+1i gives 1.
  MRI_IMAGE *c = make<complex>(MRI_complex, 2, 1, {{3, 4}, {0, 1}});
  EXPECT_EQ(mri_max(c), 5.0);
  EXPECT_EQ(mri_min(c), 1.0);
  mri_free(c);
}

TEST(Extrema, AgreeWithNumpyOnRandomDoubles) {
  std::mt19937 rng(5);
  std::normal_distribution<double> g(0.0, 1e5);
  const int n = 3000;
  MRI_IMAGE *d = mri_new(n, 1, MRI_double);
  for (int i = 0; i < n; ++i) mri_double_ptr(d)[i] = g(rng);
  // The doubles travel to the script as raw bytes and come back the same way. Finding a minimum,
  // maximum or magnitude does no rounding, so the results can be compared exactly.
  auto out = oracle::as<double>(oracle::run(
      "x=np.fromfile(IN,dtype=np.float64)\nnp.array([x.min(),x.max(),np.abs(x).max()]).tofile(OUT)",
      d->data, sizeof(double) * n));
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(mri_min(d), out[0]);
  EXPECT_EQ(mri_max(d), out[1]);
  EXPECT_EQ(mri_maxabs(d), out[2]);
  mri_free(d);
}

// ---------------------------------------------------------------- swapping

TEST(Swap, ArraysAndShortImages) {
  uint8_t b4[4] = {1, 2, 3, 4};
  swap_4byte_array(1, b4);
  EXPECT_EQ(b4[0], 4); EXPECT_EQ(b4[3], 1);
  // A count of zero or less leaves the bytes as they were.
  swap_4byte_array(0, b4);
  swap_4byte_array(-3, b4);
  EXPECT_EQ(b4[0], 4);
  uint8_t b8[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  swap_8byte_array(1, b8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(b8[i], 8 - i);
  uint16_t w[2] = {0x0102, 0xA0B0};
  // The count is in elements, not bytes: 2 swaps both 16-bit words.
  swap_2byte_array(2, w);
  EXPECT_EQ(w[0], 0x0201);
  EXPECT_EQ(w[1], 0xB0A0);

  MRI_IMAGE *s = make<int16_t>(MRI_short, 2, 1, {0x0102, -2});
  mri_swapbytes(s);
  EXPECT_EQ(static_cast<uint16_t>(mri_short_ptr(s)[0]), 0x0201);
  // Swapping twice restores the image: -2 is 0xFFFE, becomes 0xFEFF, then 0xFFFE again.
  mri_swapbytes(s);
  EXPECT_EQ(mri_short_ptr(s)[1], -2);
  mri_free(s);
  MRI_IMAGE *f = make<float>(MRI_float, 1, 1, {1.5f});
  testing::internal::CaptureStderr();
  mri_swapbytes(f);
  // A null image gets the same message as a wrong kind, hence the two lines expected below.
  mri_swapbytes(nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "mri_swapbytes called with non-short image kind\nmri_swapbytes called with non-short image kind\n");
  EXPECT_EQ(mri_float_ptr(f)[0], 1.5f);
  mri_free(f);
}

// ---------------------------------------------------------------- cut, copy, expand

TEST(CutCopy, RectanglesAndBoxes) {
  MRI_IMAGE *im = iota(10, 8, 1);
  im->dx = 2.0f;
  // Both bounds are inclusive, so columns 2 to 4 make 3 columns. Pixel 3 of the result is then the
  // start of row 1, which is 2 + 10 * 1 = 12 in the source.
  MRI_IMAGE *c = mri_cut_2D(im, 2, 4, 0, 7);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->nx, 3);
  EXPECT_EQ(c->ny, 8);
  EXPECT_EQ(mri_float_ptr(c)[0], 2.0f);
  EXPECT_EQ(mri_float_ptr(c)[3], 12.0f);
  EXPECT_EQ(c->dx, 2.0f);
  mri_free(c);
  // Column 10 is one past the last. The 2D cut refuses such a range, while the 3D cut below trims
  // it to columns 2 to 9 and returns 8 columns.
  EXPECT_EQ(mri_cut_2D(im, 2, 10, 0, 7), nullptr);
  c = mri_cut_2D(im, 5, 5, 3, 3);
  EXPECT_EQ(c->nvox, 1);
  EXPECT_EQ(mri_float_ptr(c)[0], 35.0f);
  mri_free(c);
  c = mri_cut_3D(im, 2, 10, 0, 7, 0, 0);
  EXPECT_EQ(c->nx, 8);
  mri_free(c);
  mri_free(im);

  MRI_IMAGE *v = iota(3, 2, 6);
  c = mri_cut_3D(v, 0, 2, 0, 1, -5, 100);
  EXPECT_EQ(c->nz, 6);
  EXPECT_TRUE(mri_equal(c, v));
  mri_free(c);
  // Trimming does not rescue a reversed range; it yields null.
  EXPECT_EQ(mri_cut_3D(v, 0, 2, 0, 1, 4, 3), nullptr);
  // Two columns, one row and two slices give 4 pixels, from (1, 1, 2) = 16 to (2, 1, 3) = 23.
  c = mri_cut_3D(v, 1, 2, 1, 1, 2, 3);
  ASSERT_EQ(c->nvox, 4);
  EXPECT_EQ(mri_float_ptr(c)[0], 1 + 3 * 1 + 6 * 2);
  EXPECT_EQ(mri_float_ptr(c)[3], 2 + 3 * 1 + 6 * 3);
  mri_free(c);
  mri_free(v);

  MRI_IMARR *arr = mri_imarr_new();
  for (int i = 0; i < 3; ++i) mri_imarr_add(arr, iota(10, 10, 1));
  // A reversed range is rejected with -1 before any image is cut. Otherwise the return value is
  // the number of images that could not be cut: 3 when column 12 is outside each of them, 0 when
  // all succeed. Images that fail stay in the array unchanged, and those that succeed are replaced
  // in their slots.
  EXPECT_EQ(mri_cut_many_2D(arr, 3, 2, 0, 1), -1);
  EXPECT_EQ(mri_cut_many_2D(arr, 0, 12, 0, 1), 3);
  EXPECT_EQ(arr->imarr[0]->nx, 10);
  EXPECT_EQ(mri_cut_many_2D(arr, 1, 2, 0, 1), 0);
  EXPECT_EQ(arr->imarr[2]->nx, 2);
  mri_imarr_destroy(arr);
}

TEST(CutCopy, CopyAndExpand) {
  // Copying an image without pixel storage gives another one without storage, keeping its
  // dimensions.
  MRI_IMAGE *nod = mri_new_3D_nodata(4, 3, 2, MRI_short);
  MRI_IMAGE *c = mri_copy(nod);
  EXPECT_EQ(c->nvox, 24);
  EXPECT_EQ(c->data, nullptr);
  mri_free(c);
  mri_free(nod);
  EXPECT_EQ(mri_copy(nullptr), nullptr);

  MRI_IMAGE *im = make<float>(MRI_float, 2, 2, {1, 2, 3, 4});
  MRI_IMAGE *e = mri_expand(2, im);
  // Each pixel becomes a 2 by 2 block, so every expanded row appears twice.
  const float expect[] = {1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4};
  ASSERT_EQ(e->nvox, 16);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(mri_float_ptr(e)[i], expect[i]);
  mri_free(e);
  EXPECT_EQ(mri_expand(0, im), nullptr);
  mri_free(im);
  MRI_IMAGE *v = iota(2, 2, 2);
  EXPECT_EQ(mri_expand(2, v), nullptr);
  mri_free(v);

  // A float-vector image keeps its vector length when copied or cut.
  MRI_IMAGE *fv = mri_new_fvect_3D(2, 2, 1, 3);
  for (int i = 0; i < 12; ++i) mri_fvect_ptr(fv)[i] = static_cast<float>(i);
  c = mri_copy(fv);
  EXPECT_EQ(c->vdim, 3);
  EXPECT_TRUE(mri_equal(c, fv));
  mri_free(c);
  // Column 1 of the two rows picks pixels 1 and 3. Float 3 of the result is the first component of
  // its second pixel, taken from source float 3 * 3 = 9.
  c = mri_cut_2D(fv, 1, 1, 0, 1);
  EXPECT_EQ(c->vdim, 3);
  EXPECT_EQ(mri_fvect_ptr(c)[3], 9.0f);
  mri_free(c);
  mri_free(fv);
}

// ---------------------------------------------------------------- transposes

TEST(Transpose, FloatAndKinds) {
  MRI_IMAGE *im = make<float>(MRI_float, 3, 2, {1, 2, 3, 4, 5, 6});
  im->dx = 2.0f;
  im->dy = 3.0f;
  MRI_IMAGE *t = mri_transpose(im);
  ASSERT_EQ(t->nx, 2);
  ASSERT_EQ(t->ny, 3);
  const float e[] = {1, 4, 2, 5, 3, 6};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(mri_float_ptr(t)[i], e[i]);
  // The pixel sizes are carried over as they are, not exchanged along with the axes.
  EXPECT_EQ(t->dx, 2.0f);
  EXPECT_EQ(t->dy, 3.0f);
  mri_free(t);
  EXPECT_EQ(mri_transpose_short(im), nullptr);
  mri_free(im);

  MRI_IMAGE *rgb = make<rgbyte>(MRI_rgb, 2, 1, {{1, 2, 3}, {4, 5, 6}});
  t = mri_transpose(rgb);
  EXPECT_EQ(t->ny, 2);
  // Byte 3 is the red value of the second pixel, showing that whole three-byte pixels are moved.
  EXPECT_EQ(mri_rgb_bytes(t)[3], 4);
  mri_free(t);
  mri_free(rgb);
  MRI_IMAGE *rgba = mri_new(2, 2, MRI_rgba);
  testing::internal::CaptureStderr();
  EXPECT_EQ(mri_transpose(rgba), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Cannot transpose type 7.\n");
  mri_free(rgba);
  // Just the first slice of a volume is transposed: element 1 of the result is row 1, column 0 of
  // that slice, which holds 3.
  MRI_IMAGE *v = iota(3, 2, 2);
  t = mri_transpose(v);
  EXPECT_EQ(t->nz, 1);
  EXPECT_EQ(mri_float_ptr(t)[1], 3.0f);
  mri_free(t);
  mri_free(v);
}

TEST(Transpose, InterleaveRows) {
  MRI_IMAGE *im = make<float>(MRI_float, 1, 6, {0, 1, 2, 3, 4, 5});
  // The rows are split into nint consecutive groups, and the result takes one row from each group
  // in turn. With nint 2 the groups are 0 1 2 and 3 4 5, giving 0 3 1 4 2 5. With 1 group, or with
  // 6 groups of one row, the order does not change.
  struct Case { int nint; std::vector<float> e; } cases[] = {
      {2, {0, 3, 1, 4, 2, 5}}, {3, {0, 2, 4, 1, 3, 5}}, {1, {0, 1, 2, 3, 4, 5}}, {6, {0, 1, 2, 3, 4, 5}}};
  for (const auto &c : cases) {
    MRI_IMAGE *r = mri_interleave_columns(im, c.nint);
    ASSERT_NE(r, nullptr);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(mri_float_ptr(r)[i], c.e[i]) << c.nint;
    mri_free(r);
  }
  testing::internal::CaptureStderr();
  // 4 does not divide 6 rows; the message shows nint, the truncated group size 1 and the row
  // count.
  EXPECT_EQ(mri_interleave_columns(im, 4), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "** interleave_cols: nint * nfirst != ny (4,1,6)\n");
  mri_free(im);
}

// ---------------------------------------------------------------- concatenation

TEST(Catvol, AlongEachAxis) {
  MRI_IMAGE *a = iota(2, 3, 1), *b = iota(4, 3, 1);
  for (int i = 0; i < 12; ++i) mri_float_ptr(b)[i] += 100.0f;
  MRI_IMARR *arr = mri_imarr_new();
  mri_imarr_add(arr, a);
  // A null entry in the array is skipped, not treated as an error.
  mri_imarr_add(arr, nullptr);
  mri_imarr_add(arr, b);
  MRI_IMAGE *x = mri_catvol_1D(arr, 1);
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->nx, 6);
  EXPECT_EQ(x->ny, 3);
  // Joining along x puts matching rows side by side: row 1 of a is 2 3, and row 1 of b is 4 to 7
  // plus 100.
  const float row1[] = {2, 3, 104, 105, 106, 107};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(mri_float_ptr(x)[6 + i], row1[i]);
  mri_free(x);
  mri_imarr_destroy(arr);

  MRI_IMAGE *p = iota(4, 4, 2), *q = iota(4, 4, 2);
  for (int i = 0; i < 32; ++i) mri_float_ptr(q)[i] += 1000.0f;
  arr = mri_imarr_new();
  mri_imarr_add(arr, p);
  mri_imarr_add(arr, q);
  // Along z the volumes follow each other whole, so q begins at pixel 4 * 4 * 2 = 32.
  MRI_IMAGE *z = mri_catvol_1D(arr, 3);
  EXPECT_EQ(z->nz, 4);
  EXPECT_EQ(mri_float_ptr(z)[32], 1000.0f);
  mri_free(z);
  MRI_IMAGE *y = mri_catvol_1D(arr, 2);
  EXPECT_EQ(y->ny, 8);
  EXPECT_EQ(y->nz, 2);
  EXPECT_EQ(mri_float_ptr(y)[16], 1000.0f);      // slice 0, row 4: first row of q
  EXPECT_EQ(mri_float_ptr(y)[32], 16.0f);        // slice 1, row 0: slice 1 of p
  mri_free(y);
  mri_imarr_destroy(arr);

  arr = mri_imarr_new();
  mri_imarr_add(arr, iota(2, 2, 1, MRI_float));
  mri_imarr_add(arr, iota(2, 2, 1, MRI_short));
  // Images of different kinds cannot be joined, even when their dimensions agree.
  EXPECT_EQ(mri_catvol_1D(arr, 2), nullptr);
  mri_imarr_destroy(arr);

  arr = mri_imarr_new();
  for (int i = 0; i < 4; ++i) {
    MRI_IMAGE *im = iota(2, 1, 1);
    mri_float_ptr(im)[0] = static_cast<float>(i);
    mri_imarr_add(arr, im);
  }
  mri_add_name("two", arr->imarr[2]);
  // The last two arguments select a range of array entries. A range starting past the last index,
  // 3, falls back to all four images, giving 4 * 2 = 8 columns.
  MRI_IMAGE *all = mri_catvol_1D_ab(arr, 1, 5, 2);
  EXPECT_EQ(all->nx, 8);
  mri_free(all);
  all = mri_catvol_1D_ab(arr, 1, 7, 7);
  EXPECT_EQ(all->nx, 8);
  mri_free(all);
  // A range of one image returns that image's pixels and name.
  MRI_IMAGE *one = mri_catvol_1D_ab(arr, 3, 2, 2);
  EXPECT_STREQ(one->name, "two");
  EXPECT_EQ(mri_float_ptr(one)[0], 2.0f);
  mri_free(one);
  mri_imarr_destroy(arr);
}

// ---------------------------------------------------------------- zero tests, subsets

TEST(ZeroTests, CountsAndSubsets) {
  // Negative zero equals zero in value but has its sign bit set. The all-zero test looks at the
  // bits and answers no, while the count compares values and finds nothing.
  MRI_IMAGE *f = make<float>(MRI_float, 2, 1, {-0.0f, -0.0f});
  EXPECT_EQ(mri_allzero(f), 0);
  EXPECT_EQ(mri_nonzero_count(f), 0);
  mri_free(f);
  MRI_IMAGE *nod = mri_new_3D_nodata(2, 2, 1, MRI_float);
  EXPECT_EQ(mri_allzero(nod), 1);
  EXPECT_EQ(mri_nonzero_count(nod), 0);
  mri_free(nod);
  EXPECT_EQ(mri_allzero(nullptr), 1);
  MRI_IMAGE *b = make<uint8_t>(MRI_byte, 4, 1, {0, 3, 0, 7});
  EXPECT_EQ(mri_nonzero_count(b), 2);
  const uint8_t mask[4] = {1, 1, 0, 0};
  // Of the non-zero pixels 1 and 3, the mask keeps pixel 1. A null mask means no masking.
  EXPECT_EQ(mri_nonzero_count_inmask(b, mask), 1);
  EXPECT_EQ(mri_nonzero_count_inmask(b, nullptr), 2);
  mri_free(b);

  MRI_IMAGE *im = make<float>(MRI_float, 3, 2, {0, 1, 2, 10, 11, 12});
  mri_add_name("tab", im);
  // The index list picks columns and is applied to every row; repeats and any order are allowed.
  const int ind[] = {2, 2, 0};
  MRI_IMAGE *s = mri_subset_x2D(3, ind, im);
  const float e[] = {2, 2, 0, 12, 12, 10};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(mri_float_ptr(s)[i], e[i]);
  EXPECT_STREQ(s->name, "tab");
  mri_free(s);
  // Indices outside the image give columns of zeros instead of a failure.
  const int bad[] = {-1, 3};
  s = mri_subset_x2D(2, bad, im);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(mri_float_ptr(s)[i], 0.0f);
  mri_free(s);
  EXPECT_EQ(mri_subset_x2D(0, ind, im), nullptr);
  mri_free(im);
}

// ---------------------------------------------------------------- padding

TEST(Pad, GrowShrinkAndRefuse) {
  MRI_IMAGE *b = make<uint8_t>(MRI_byte, 3, 1, {1, 2, 3});
  // The first two counts are columns added at the left and right, the next two rows before and
  // after. Negative counts remove pixels, so -1 and 1 below drop the 1 and append a 9.
  MRI_IMAGE *p = mri_valpad_2D(2, 0, 0, 0, b, 9);
  const uint8_t e1[] = {9, 9, 1, 2, 3};
  ASSERT_EQ(p->nx, 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(mri_byte_ptr(p)[i], e1[i]);
  mri_free(p);
  p = mri_valpad_2D(-1, 1, 0, 0, b, 9);
  const uint8_t e2[] = {2, 3, 9};
  ASSERT_EQ(p->nx, 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(mri_byte_ptr(p)[i], e2[i]);
  mri_free(p);
  testing::internal::CaptureStderr();
  EXPECT_EQ(mri_valpad_2D(-3, 0, 0, 0, b, 0), nullptr);
  // The limit applies to both sides together: 3 - 2 - 1 leaves no columns.
  EXPECT_EQ(mri_valpad_2D(-2, -1, 0, 0, b, 0), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "*** mri_zeropad: can't cut image down to nothing!\n*** mri_zeropad: can't cut image down to nothing!\n");
  mri_free(b);

  MRI_IMAGE *f = make<float>(MRI_float, 1, 1, {5});
  // The fill value is a byte that is repeated through the pixel, not a number converted to float.
  // Four bytes of 255 form a NaN, which compares unequal even to itself, so the bits are checked
  // instead.
  p = mri_valpad_2D(0, 1, 1, 0, f, 255);
  uint32_t bits;
  std::memcpy(&bits, mri_float_ptr(p), 4);
  EXPECT_EQ(bits, 0xFFFFFFFFu);
  EXPECT_EQ(mri_float_ptr(p)[2], 5.0f);
  mri_free(p);
  p = mri_pad_zero_2D(1, 1, 1, 1, f);
  EXPECT_EQ(p->nx, 3);
  EXPECT_EQ(mri_float_ptr(p)[0], 0.0f);
  EXPECT_EQ(mri_float_ptr(p)[4], 5.0f);
  mri_free(p);
  mri_free(f);

  MRI_IMAGE *rgba = mri_new(2, 2, MRI_rgba);
  // With nothing to pad, any kind is accepted and a separate copy is returned, which the caller
  // must free. The kind matters once a count is non-zero.
  p = mri_valpad_2D(0, 0, 0, 0, rgba, 0);
  EXPECT_TRUE(mri_equal(p, rgba));
  EXPECT_NE(p, rgba);
  mri_free(p);
  testing::internal::CaptureStderr();
  EXPECT_EQ(mri_valpad_2D(1, 0, 0, 0, rgba, 0), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "*** mri_zeropad: unknown input datum=7\n");
  mri_free(rgba);

  MRI_IMAGE *v = iota(2, 2, 3);
  // Padding a volume returns one slice, made from its first: 3 columns by 2 rows, with pixel 3 the
  // start of row 1.
  p = mri_pad_zero_2D(0, 1, 0, 0, v);
  EXPECT_EQ(p->nz, 1);
  EXPECT_EQ(p->nvox, 6);
  EXPECT_EQ(mri_float_ptr(p)[3], 2.0f);
  mri_free(p);
  mri_free(v);
}

// ---------------------------------------------------------------- scale, equality

TEST(ScaleEqual, InPlaceScalingAndEquality) {
  MRI_IMAGE *s = make<int16_t>(MRI_short, 2, 1, {3, -3});
  mri_scale_inplace(1.5f, s);
  // 3 * 1.5 is 4.5 and becomes 4, and -4.5 becomes -4, so these halves do not round away from
  // zero.
  EXPECT_EQ(mri_short_ptr(s)[0], 4);
  EXPECT_EQ(mri_short_ptr(s)[1], -4);
  // A factor of 0 leaves the image alone, as 1 does; it does not clear it.
  mri_scale_inplace(0.0f, s);
  mri_scale_inplace(1.0f, s);
  EXPECT_EQ(mri_short_ptr(s)[0], 4);
  mri_scale_inplace(1e9f, s);  // saturates
  EXPECT_EQ(mri_short_ptr(s)[0], 32767);
  EXPECT_EQ(mri_short_ptr(s)[1], -32768);
  mri_free(s);
  MRI_IMAGE *rgb = make<rgbyte>(MRI_rgb, 1, 1, {{10, 20, 30}});
  mri_scale_inplace(2.0f, rgb);
  EXPECT_EQ(mri_rgb_bytes(rgb)[2], 60);
  mri_free(rgb);
  MRI_IMAGE *ra = make<rgba>(MRI_rgba, 1, 1, {{10, 20, 30, 40}});
  // Rgba images are left as they are.
  mri_scale_inplace(2.0f, ra);
  EXPECT_EQ(mri_rgba_ptr(ra)[0].r, 10);
  mri_free(ra);

  MRI_IMAGE *a = make<float>(MRI_float, 2, 2, {0.0f, 1, 2, 3});
  MRI_IMAGE *b = make<float>(MRI_float, 2, 2, {-0.0f, 1, 2, 3});
  MRI_IMAGE *c = make<float>(MRI_float, 4, 1, {0.0f, 1, 2, 3});
  EXPECT_EQ(mri_equal(a, a), 1);
  EXPECT_EQ(mri_equal(nullptr, nullptr), 1);
  EXPECT_EQ(mri_equal(a, nullptr), 0);
  // Equality compares bytes, so 0.0 and -0.0 differ.
  EXPECT_EQ(mri_equal(a, b), 0);
  // The shape is not compared: 2 by 2 and 4 by 1 images with the same bytes count as equal.
  EXPECT_EQ(mri_equal(a, c), 1);
  mri_free(a);
  mri_free(b);
  mri_free(c);
}

// ---------------------------------------------------------------- image arrays and vectors

TEST(FvectArrays, SplitsAndJoins) {
  MRI_IMAGE *v = iota(64, 64, 40);
  MRI_IMARR *arr = mri_to_imarr(v);
  ASSERT_EQ(arr->num, 40);
  EXPECT_EQ(arr->nall, 67);
  EXPECT_EQ(arr->imarr[3]->nz, 1);
  // Slice 3 starts at pixel 3 * 4096 of the volume, so its pixel 5 holds 12293.
  EXPECT_EQ(mri_float_ptr(arr->imarr[3])[5], static_cast<float>(3 * 64 * 64 + 5));
  mri_imarr_destroy(arr);
  mri_free(v);

  MRI_IMAGE *f = iota(10, 10, 1), *s = iota(10, 5, 1, MRI_short);
  // The second image has 50 pixels against 100 in the first. It is not read in part: its component
  // is zero throughout, even where it has values.
  MRI_IMAGE *fv = mri_pair_to_fvect(f, s);
  ASSERT_NE(fv, nullptr);
  EXPECT_EQ(fv->vdim, 2);
  EXPECT_EQ(fv->pixel_size, 8);
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(mri_fvect_ptr(fv)[2 * i], static_cast<float>(i));
    EXPECT_EQ(mri_fvect_ptr(fv)[2 * i + 1], 0.0f);
  }
  mri_free(fv);
  EXPECT_EQ(mri_pair_to_fvect(f, nullptr), nullptr);
  MRI_IMAGE *g = iota(10, 10, 1, MRI_byte);
  // The inputs are copied, so f can be passed twice and is still freed once. The byte image is
  // converted to float on the way in.
  fv = mri_triple_to_fvect(f, g, f);
  MRI_IMARR *back = mri_fvect_to_imarr(fv);
  ASSERT_EQ(back->num, 3);
  MRI_IMAGE *gf = mri_to_float(g);
  EXPECT_TRUE(mri_equal(back->imarr[1], gf));
  EXPECT_TRUE(mri_equal(back->imarr[2], f));
  mri_free(gf);
  mri_imarr_destroy(back);
  EXPECT_EQ(mri_fvect_to_subimage(fv, 3), nullptr);
  EXPECT_EQ(mri_fvect_to_subimage(fv, -1), nullptr);
  MRI_IMAGE *c0 = mri_fvect_to_subimage(fv, 0);
  EXPECT_TRUE(mri_equal(c0, f));
  mri_free(c0);
  mri_free(fv);
  mri_free(f);
  mri_free(s);
  mri_free(g);

  float r0[] = {1, 2, 3}, r1[] = {4, 5, 6};
  float *rows[] = {r0, r1};
  EXPECT_EQ(mri_float_array_to_image(rows, 3, 0), nullptr);
  // The rows are separate arrays reached through pointers; they are gathered into one continuous
  // block, row after row.
  MRI_IMAGE *im = mri_float_array_to_image(rows, 3, 2);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(mri_float_ptr(im)[i], static_cast<float>(i + 1));
  EXPECT_STREQ(im->name, "IM_with_no_name");
  mri_free(im);
}

}  // namespace
