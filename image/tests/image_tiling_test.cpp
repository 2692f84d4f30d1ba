// Montages of image arrays.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "image/image_tiling.h"
#include "image/mri_image.h"

namespace {

// Pixels count up from start in row order, and the cast wraps past 255. The returned image belongs
// to the caller, which here hands it to an array.
MRI_IMAGE *bytes(int nx, int ny, uint8_t start) {
  MRI_IMAGE *im = mri_new(nx, ny, MRI_byte);
  for (int i = 0; i < nx * ny; i++) mri_byte_ptr(im)[i] = uint8_t(start + i);
  return im;
}

// Copies the half-open range of row y as ints, so it compares directly with int lists: with nx =
// 4, y = 1 takes bytes 4 to 7.
std::vector<int> row(MRI_IMAGE *im, int y) {
  return std::vector<int>(mri_byte_ptr(im) + y * im->nx, mri_byte_ptr(im) + (y + 1) * im->nx);
}

// The montage mode and fill outlive a single call, so the destructor resets them even when a
// failed ASSERT leaves the test early.
struct Settings {
  ~Settings() {
    mri_cat2D_select_direct();
    mri_cat2D_clear_fill();
  }
};

}  // namespace

TEST(ImageTiling, LayoutGapsAndCopies) {
  Settings restore;
  MRI_IMARR *arr = mri_imarr_new();
  for (int k = 0; k < 3; k++) mri_imarr_add(arr, bytes(4, 2, uint8_t(10 * k + 1)));
  const uint8_t nine = 9;
  MRI_IMAGE *m = mri_cat2D(3, 1, 1, &nine, arr);
  ASSERT_NE(m, nullptr);
  // Three tiles of 4 columns plus two gaps of 1 give 14.
  EXPECT_EQ(m->nx, 14);
  EXPECT_EQ(m->ny, 2);
  EXPECT_EQ(row(m, 0), (std::vector<int>{1, 2, 3, 4, 9, 11, 12, 13, 14, 9, 21, 22, 23, 24}));
  EXPECT_EQ(row(m, 1), (std::vector<int>{5, 6, 7, 8, 9, 15, 16, 17, 18, 9, 25, 26, 27, 28}));
  mri_free(m);
  EXPECT_EQ(mri_cat2D(2, 2, 0, nullptr, arr), nullptr);  // direct mode needs four
  EXPECT_EQ(mri_cat2D(3, 1, 1, nullptr, arr), nullptr);  // a gap needs its value
  EXPECT_EQ(mri_cat2D(3, 1, -1, &nine, arr), nullptr);
  mri_cat2D_select_cycle();
  m = mri_cat2D(2, 2, 0, nullptr, arr);
  ASSERT_NE(m, nullptr);
  // The grid is 8 by 4, so row 2 is the top row of the lower pair of tiles.
  EXPECT_EQ(row(m, 2), (std::vector<int>{21, 22, 23, 24, 1, 2, 3, 4}));  // the fourth tile repeats the first
  mri_free(m);
  mri_cat2D_set_fill(1);
  // With a fill set, the fourth tile is no longer a repeat of the first.
  m = mri_cat2D(2, 2, 0, nullptr, arr);
  EXPECT_EQ(row(m, 2), (std::vector<int>{21, 22, 23, 24, 0, 0, 0, 0}));
  mri_free(m);
  mri_cat2D_set_fill(255);
  m = mri_cat2D(2, 2, 0, nullptr, arr);
  EXPECT_EQ(row(m, 3), (std::vector<int>{25, 26, 27, 28, 255, 255, 255, 255}));
  mri_free(m);
  mri_cat2D_clear_fill();
  mri_add_name("first", arr->imarr[0]);
  m = mri_cat2D(1, 1, 0, nullptr, arr);
  // m is freed before arr is destroyed, so returning the array's own image would leave arr with a
  // dangling pointer.
  ASSERT_NE(m, arr->imarr[0]);
  EXPECT_STREQ(m->name, "first");
  mri_free(m);
  mri_imarr_destroy(arr);
}

TEST(ImageTiling, NullEntriesMismatchesAndPaint) {
  Settings restore;
  MRI_IMARR *arr = mri_imarr_new();
  mri_imarr_add(arr, bytes(2, 1, 1));
  mri_imarr_add(arr, nullptr);
  MRI_IMAGE *m = mri_cat2D(2, 1, 0, nullptr, arr);
  ASSERT_NE(m, nullptr);
  // The null entry takes its size from its neighbour and comes out as zeros.
  EXPECT_EQ(row(m, 0), (std::vector<int>{1, 2, 0, 0}));
  mri_free(m);
  mri_imarr_add(arr, bytes(3, 1, 1));
  EXPECT_EQ(mri_cat2D(3, 1, 0, nullptr, arr), nullptr);  // another size
  mri_imarr_destroy(arr);

  MRI_IMARR *empty = mri_imarr_new();
  mri_cat2D_select_cycle();
  EXPECT_EQ(mri_cat2D(2, 1, 0, nullptr, empty), nullptr);  // no entries to cycle over
  mri_imarr_destroy(empty);

  MRI_IMARR *rgba = mri_imarr_new();
  mri_imarr_add(rgba, mri_new(2, 2, MRI_rgba));
  mri_cat2D_set_fill(7);
  testing::internal::CaptureStderr();
  // Cycle mode is still on, so one entry is enough for three tiles.
  m = mri_cat2D(3, 1, 0, nullptr, rgba);
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(err, "No support for non-zero filling for rgba.\nSetting ignored.\n");
  mri_free(m);
  MRI_IMARR *f = mri_imarr_new();
  mri_imarr_add(f, mri_new(1, 1, MRI_float));
  m = mri_cat2D(2, 1, 0, nullptr, f);
  // Pixel 1 is the second tile. The fill of 7 still applies, scaled to about 0.027 for floats.
  EXPECT_FLOAT_EQ(MRI_FLOAT_PTR(m)[1], 7.0f / 255.0f);
  mri_free(m);
  mri_imarr_destroy(f);
  mri_imarr_destroy(rgba);
}
