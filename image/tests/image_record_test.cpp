// The image record: creation, names, auxiliary copy, complex magnitude,
// float-vector lengths, release, and the fatal stops of creation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "image/image.h"

namespace {

TEST(ImageRecord, NewClampsLengthsAndSetsDefaults) {
  // Lengths below 1 are raised to 1, so 0 by -5 gives a single pixel that can be read and is zero.
  MRI_IMAGE *im = mri_new(0, -5, MRI_float);
  ASSERT_NE(im, nullptr);
  EXPECT_EQ(im->nx, 1);
  EXPECT_EQ(im->ny, 1);
  EXPECT_EQ(im->nvox, 1);
  EXPECT_EQ(mri_float_ptr(im)[0], 0.0f);
  EXPECT_EQ(im->dx, 1.0f);
  EXPECT_EQ(im->dv, 1.0f);
  // The defaults are not uniform: dx and dv start at 1, but dw starts at -666.
  EXPECT_EQ(im->dw, -666.0f);
  EXPECT_EQ(im->xo, 0.0f);
  EXPECT_EQ(im->wo, 0.0f);
  EXPECT_EQ(im->vdim, 0);
  EXPECT_EQ(im->fondisk, 0);
  EXPECT_EQ(im->name, nullptr);
  mri_free(im);
}

TEST(ImageRecord, New3DSizesAndNodata) {
  // 4 * 3 * 2 gives 24 pixels of 3 bytes each, hence the 72 bytes checked for zero below.
  MRI_IMAGE *im = mri_new_3D(4, 3, 2, MRI_rgb);
  EXPECT_EQ(im->pixel_size, 3);
  EXPECT_EQ(im->nvox, 24);
  EXPECT_EQ(im->nxy, 12);
  EXPECT_EQ(im->nxyz, 24);
  const uint8_t *p = mri_rgb_bytes(im);
  for (int i = 0; i < 72; ++i) EXPECT_EQ(p[i], 0);
  mri_free(im);
  im = mri_new_3D_nodata(4, 3, 2, MRI_rgb);
  // Without pixels and without a purge file, mri_data_pointer returns null and does not create an
  // array.
  EXPECT_EQ(im->data, nullptr);
  EXPECT_EQ(mri_data_pointer(im), nullptr);
  mri_free(im);
  // Seven different lengths make a product over the wrong axes show up: the first four give 120,
  // all seven give 40320.
  im = mri_new_7D_generic(2, 3, 4, 5, 6, 7, 8, MRI_short, 1);
  EXPECT_EQ(im->nxyzt, 2 * 3 * 4 * 5);
  EXPECT_EQ(im->nvox, 2 * 3 * 4 * 5 * 6 * 7 * 8);
  mri_free(im);
}

TEST(ImageRecord, KindBytesAndNames) {
  // The kind number is the index into this list. Both 8 and the out-of-range -1 give 0, so a
  // caller must not divide by the result without checking it.
  const int expect[] = {1, 2, 4, 4, 8, 8, 3, 4, 0};
  for (int k = 0; k < 9; ++k) EXPECT_EQ(mri_kind_bytes(k), expect[k]) << k;
  EXPECT_EQ(mri_kind_bytes(-1), 0);
  EXPECT_STREQ(mri_kind_name(MRI_rgba), "RGBA");
  EXPECT_STREQ(mri_kind_name(MRI_fvect), "fvect");
  EXPECT_STREQ(mri_kind_name(9), "unknown");
}

TEST(ImageRecord, Dimensionality) {
  EXPECT_EQ(mri_dimensionality(nullptr), 0);
  // The answer is the position of the last length above 1, not how many lengths exceed 1. So 5, 1,
  // 3 gives 3, a lone 2 in seventh place gives 7, and all ones give 1.
  struct Case { int n[7]; int dim; } cases[] = {
      {{1, 1, 1, 1, 1, 1, 1}, 1}, {{5, 4, 1, 1, 1, 1, 1}, 2}, {{5, 1, 3, 1, 1, 1, 1}, 3},
      {{1, 1, 1, 1, 1, 1, 2}, 7}, {{1, 1, 1, 2, 1, 1, 1}, 4}};
  for (const auto &c : cases) {
    MRI_IMAGE *im = mri_new_7D_generic(c.n[0], c.n[1], c.n[2], c.n[3], c.n[4], c.n[5], c.n[6], MRI_byte, 0);
    EXPECT_EQ(mri_dimensionality(im), c.dim);
    mri_free(im);
  }
}

TEST(ImageRecord, NameSetters) {
  MRI_IMAGE *im = mri_new(2, 2, MRI_byte);
  mri_add_name("first", im);
  EXPECT_STREQ(im->name, "first");
  // The argument is the very string being replaced, so the setter must not release the old text
  // before it has copied the new one.
  mri_add_name(im->name, im);  // its own text: still valid
  EXPECT_STREQ(im->name, "first");
  mri_add_name("", im);
  EXPECT_EQ(im->name, nullptr);
  mri_add_fname_delay("/some/file", im);
  EXPECT_STREQ(im->fname, "/some/file");
  // Setting a file name does not mark the image as purged; fondisk stays 0.
  EXPECT_EQ(im->fondisk, 0);
  mri_add_fname_delay(nullptr, im);
  EXPECT_EQ(im->fname, nullptr);
  mri_add_name("x", nullptr);  // ignored
  mri_free(im);
}

TEST(ImageRecord, CopyAuxCopiesGeometryNameAndComments) {
  MRI_IMAGE *a = mri_new(2, 2, MRI_float), *b = mri_new(3, 3, MRI_short);
  a->dx = 0.5f; a->dw = -666.0f; a->zo = 7.25f; a->wo = -1.0f;
  mri_add_name("src", a);
  a->comments = strdup("note");
  mri_add_fname_delay("/x", a);
  a->foffset = 12;
  // The destination comes first. The two images differ in size and kind, and the copy works all
  // the same.
  mri_copy_aux(b, a);
  EXPECT_EQ(b->dx, 0.5f);
  EXPECT_EQ(b->dw, -666.0f);
  EXPECT_EQ(b->zo, 7.25f);
  EXPECT_EQ(b->wo, -1.0f);
  EXPECT_STREQ(b->name, "src");
  ASSERT_NE(b->comments, nullptr);
  // Different pointers with equal text: each image owns its own comments, so both can be freed.
  EXPECT_NE(b->comments, a->comments);
  EXPECT_STREQ(b->comments, "note");
  // The link to a file, fname and foffset, is not carried over, so the copy does not claim pixels
  // stored for the source.
  EXPECT_EQ(b->fname, nullptr);
  EXPECT_EQ(b->foffset, 0u);
  // Freeing the source first proves that the copied name and comments do not point into it.
  mri_free(a);
  EXPECT_STREQ(b->name, "src");
  EXPECT_STREQ(b->comments, "note");
  mri_free(b);
}

TEST(ImageRecord, ComplexAbsSeparateSquaresAndNoOverflow) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // A tolerance of 0 asks for an exact result. A NaN part counts as zero, so (NaN, 4) gives 4. A
  // magnitude that float cannot hold becomes 0: 3e38 in both parts would be about 4.24e38, above
  // the limit of roughly 3.4e38. For 1e20 and 5e19 the square 1e40 does not fit, but 1e20 * sqrt(1
  // + 0.25) does.
  struct Case { float r, i, expect, tol; } cases[] = {
      {3, 4, 5, 0},
      {0, 0, 0, 0},
      {2, 2, 2.828428f, 0},
      {nan, 4, 4, 0},
      {inf, inf, 0, 0},
      {3e38f, 3e38f, 0, 0},               // the magnitude itself exceeds the float range
      {1e20f, 5e19f, 1.118034e20f, 1e14f},  // squares would overflow: computed by ratio
      {1e19f, 5e18f, 1.118034e19f, 1e13f},
      {1e-30f, 0, 1e-30f, 0},             // squares would underflow
      {-6, 8, 10, 0},
      // Separate float squares (numpy float32: x * sqrt(1 + y*y / (x*x))),
      // which the ratio form misses by one unit in the last place.
      {844, 805, 1166.3452f, 0},
      {303, 789, 845.18036f, 0},
  };
  for (const auto &c : cases) {
    float m = complex_abs(complex{c.r, c.i});
    EXPECT_TRUE(std::isfinite(m));
    EXPECT_NEAR(m, c.expect, c.tol) << c.r << "," << c.i;
  }
}

TEST(ImageRecord, FvectCreationAndLengthChanges) {
  // Length 0 is recorded as vdim 1 with 4-byte pixels, yet no pixel array is made; length 2 below
  // does get one.
  MRI_IMAGE *im = mri_new_fvect_3D(2, 2, 2, 0);
  EXPECT_EQ(im->kind, MRI_fvect);
  EXPECT_EQ(im->vdim, 1);
  EXPECT_EQ(im->pixel_size, 4);
  EXPECT_EQ(im->data, nullptr);
  mri_free(im);

  im = mri_new_fvect_3D(3, 1, 1, 2);
  ASSERT_NE(im->data, nullptr);
  float *f = mri_fvect_ptr(im);
  // The values of a pixel lie side by side, so pixel v occupies f[2v] and f[2v + 1]: (0, 1), (10,
  // 11), (20, 21).
  for (int v = 0; v < 3; ++v) { f[2 * v] = 10.0f * v; f[2 * v + 1] = 10.0f * v + 1; }
  // Growing the length respaces the data: the first value of pixel 2 moves from index 4 to index
  // 6. The new third value of each pixel is zero.
  mri_adjust_fvect(im, 3);
  EXPECT_EQ(im->vdim, 3);
  EXPECT_EQ(im->pixel_size, 12);
  // The pointer is fetched again because a length change can replace the array.
  f = mri_fvect_ptr(im);
  for (int v = 0; v < 3; ++v) {
    EXPECT_EQ(f[3 * v], 10.0f * v);
    EXPECT_EQ(f[3 * v + 1], 10.0f * v + 1);
    EXPECT_EQ(f[3 * v + 2], 0.0f);
  }
  // Shrinking keeps the leading value of each pixel, leaving 0, 10, 20.
  mri_fvect_set_length(im, 1);
  f = mri_fvect_ptr(im);
  for (int v = 0; v < 3; ++v) EXPECT_EQ(f[v], 10.0f * v);
  void *before = im->data;
  // Asking for the current length keeps the same array, so pointers into it stay valid.
  mri_adjust_fvect(im, 1);
  EXPECT_EQ(im->data, before);
  mri_free(im);

  MRI_IMAGE *fl = mri_new(2, 2, MRI_float);
  // An image of another kind is left as it is, with vdim still 0.
  mri_adjust_fvect(fl, 3);
  EXPECT_EQ(fl->pixel_size, 4);
  EXPECT_EQ(fl->vdim, 0);
  mri_free(fl);
  mri_adjust_fvect(nullptr, 2);
}

TEST(ImageRecord, SetDataPointer) {
  MRI_IMAGE *im = mri_new_3D_nodata(2, 1, 1, MRI_float);
  auto *arr = static_cast<float *>(calloc(2, sizeof(float)));
  arr[1] = 3.0f;
  // The image owns the array from here on, so the test never frees it. The call with a null image
  // below does nothing, and arr still belongs to im.
  mri_set_data_pointer(arr, im);
  EXPECT_EQ(mri_float_ptr(im)[1], 3.0f);
  mri_set_data_pointer(arr, nullptr);
  mri_free(im);
}

TEST(ImageRecord, DataPointerPurgedStateWithoutFnameTriesNothing) {
  MRI_IMAGE *im = mri_new_3D_nodata(2, 1, 1, MRI_float);
  // Marked purged but with no path, the image has nothing to restore from. The pointer is null and
  // the mark stays; the test then resets it by hand so that mri_free gets an ordinary record.
  im->fondisk = MRI_PURGED;
  EXPECT_EQ(mri_data_pointer(im), nullptr);
  EXPECT_EQ(im->fondisk, MRI_PURGED);
  im->fondisk = 0;
  mri_free(im);
}

TEST(ImageRelease, FreeAndClear) {
  mri_free(nullptr);
  mri_clear_data(nullptr);
  MRI_IMAGE *im = mri_new(3, 3, MRI_int);
  mri_add_name("n", im);
  mri_clear_data(im);
  EXPECT_EQ(im->data, nullptr);
  EXPECT_STREQ(im->name, "n");
  mri_free(im);
}

TEST(ImageRelease, MoveGuts) {
  MRI_IMAGE *dst = mri_new(2, 2, MRI_byte), *src = mri_new(3, 1, MRI_float);
  mri_add_name("old", dst);
  mri_add_name("new", src);
  src->comments = strdup("c");
  mri_float_ptr(src)[2] = 9.0f;
  // The destination takes over pixels, name, comments and shape, and its own old contents are
  // replaced. The source's pointers become null, so freeing the source cannot release what the
  // destination now owns.
  mri_move_guts(dst, src);
  EXPECT_EQ(src->data, nullptr);
  EXPECT_EQ(src->name, nullptr);
  EXPECT_EQ(src->comments, nullptr);
  mri_free(src);
  EXPECT_EQ(dst->kind, MRI_float);
  EXPECT_EQ(dst->nx, 3);
  EXPECT_STREQ(dst->name, "new");
  EXPECT_STREQ(dst->comments, "c");
  EXPECT_EQ(mri_float_ptr(dst)[2], 9.0f);
  mri_move_guts(dst, nullptr);
  mri_move_guts(nullptr, dst);
  // Moving an image onto itself must do nothing: releasing the destination's contents first would
  // destroy the source as well.
  mri_move_guts(dst, dst);
  EXPECT_STREQ(dst->name, "new");
  mri_free(dst);
}

TEST(ImageArray, GrowthRule) {
  MRI_IMARR *arr = mri_imarr_new();
  EXPECT_EQ(arr->num, 0);
  EXPECT_EQ(arr->nall, 32);
  // Null entries count toward num. Filling all 32 slots does not grow the array; the 33rd add
  // does.
  for (int i = 0; i < 32; ++i) mri_imarr_add(arr, nullptr);
  EXPECT_EQ(arr->nall, 32);
  mri_imarr_add(arr, mri_new(1, 1, MRI_byte));
  // Both steps fit 1.1 * nall + 32, cut to a whole number: 32 gives 67.2, so 67, and 67 gives
  // 105.7, so 105.
  EXPECT_EQ(arr->nall, 67);
  for (int i = 33; i < 67; ++i) mri_imarr_add(arr, nullptr);
  mri_imarr_add(arr, nullptr);
  EXPECT_EQ(arr->num, 68);
  EXPECT_EQ(arr->nall, 105);
  // Slots beyond num are null after growth, not left with whatever the memory held.
  for (int i = 68; i < 105; ++i) EXPECT_EQ(arr->imarr[i], nullptr);
  mri_imarr_destroy(arr);
}

using ImageRecordDeathTest = ::testing::Test;

TEST_F(ImageRecordDeathTest, UnknownKindStops) {
  // One number past the highest kind and one below zero cover both ends of the range check.
  for (int kind : {9, -1}) {
    EXPECT_EXIT(mri_new(2, 2, kind), ::testing::ExitedWithCode(1),
                "FATAL ERROR:.* mri_new: unrecognized image kind " + std::to_string(kind) +
                    "\nin file: mri_new\\.cpp at line [0-9]+\n");
  }
}

TEST_F(ImageRecordDeathTest, OversizedImageIsRefused) {
  // 65536 * 65536 is 2^32 and 1024^4 is 2^40. Both would wrap to 0 in 32-bit arithmetic, so the
  // size must be worked out in a wider type before it is compared with the limit.
  EXPECT_EXIT(mri_new_3D(65536, 65536, 1, MRI_byte), ::testing::ExitedWithCode(1), "too large");
  EXPECT_EXIT(mri_new_7D_generic(1024, 1024, 1024, 1024, 1, 1, 1, MRI_float, 0),
              ::testing::ExitedWithCode(1), "too large");
}

}  // namespace
