// Byte masks from sub-bricks, voxel series extraction and insertion.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "dataset/analysis.h"
#include "dataset/editing/edit_items.h"
#include "dataset/tests/tseries_util.h"

using namespace tseries_test;

// Exercises byte-mask creation, mask clean-up and the movement of single voxel series in and out
// of datasets. Each test builds a tiny dataset with make_dataset, writes raw values straight into
// its sub-bricks, sets scale factors where needed, and compares the results with hand-worked
// tables. Mask bounds are given in scaled units, and a bottom above the top switches the range
// test off. Refused requests are checked through null, -1 or an untouched output buffer.
TEST(TseriesMakemask, ShortBoundsAndZero) {
  DsetPtr ds(make_dataset(5, 1, 1, 1, MRI_short));
  int16_t *s = mri_short_ptr(DSET_BRICK(ds.get(), 0));
  const int16_t v[5] = {-32768, -1, 0, 5, 32767};
  for (int i = 0; i < 5; i++) s[i] = v[i];
  MaskPtr m(THD_makemask(ds.get(), 0, 1.0f, 0.0f));
  ASSERT_TRUE(m);
  // With the range off, nonzero voxels pass except -32768: the usable short range is the symmetric
  // -32767 to 32767.
  const uint8_t want[5] = {0, 1, 0, 1, 1};
  for (int i = 0; i < 5; i++) EXPECT_EQ(m.get()[i], want[i]) << i;
  EXPECT_EQ(THD_count_mask_voxels(5, m.get()), 3);
  EXPECT_EQ(THD_count_mask_voxels(0, m.get()), 0);
  // Out-of-range bounds: an empty mask, and binarising zeroes the brick.
  MaskPtr e(THD_makemask(ds.get(), 0, 40000.0f, 50000.0f));
  EXPECT_EQ(THD_count_mask_voxels(5, e.get()), 0);
  // Unlike the mask builder, this rewrites the sub-brick itself, which is why it comes after the
  // checks that need the original values.
  EXPECT_EQ(THD_binarize_subbrick(ds.get(), 0, nullptr, 40000.0f, 50000.0f), 0);
  for (int i = 0; i < 5; i++) EXPECT_EQ(s[i], 0);
  EXPECT_EQ(THD_makemask(ds.get(), 1, 1.0f, 0.0f), nullptr);  // index out of range
  EXPECT_EQ(THD_makemask(nullptr, 0, 1.0f, 0.0f), nullptr);
}

TEST(TseriesMakemask, ScaledByteAndFloatRanges) {
  struct Case {
    int kind;
    float fac, bot, top;
    std::vector<float> vals;
    std::vector<int> want;
  };
  // Bounds are divided by the factor, with 0 meaning unscaled: 3 to 3 at factor 0.5 keeps the
  // stored byte 6. The bound 255.2 still admits 255, while 300 lies beyond the byte range and
  // selects nothing. Zero voxels stay out even when the range spans 0. Without a range, NaN and
  // the huge 2e10 are dropped, yet an explicit 1e10 to 3e10 keeps 2e10.
  const std::vector<Case> cases = {
      {MRI_byte, 0.5f, 3, 3, {5, 6, 7, 0}, {0, 1, 0, 0}},
      {MRI_byte, 0.0f, -5, 0, {5, 0, 255, 1}, {1, 0, 1, 1}},
      {MRI_byte, 1.0f, 300, 400, {255, 10, 0, 1}, {0, 0, 0, 0}},
      {MRI_byte, 1.0f, 255.2f, 400, {255, 254, 0, 1}, {1, 0, 0, 0}},
      {MRI_float, 2.0f, 3, 3, {1.5f, 3.0f, 0.0f, 1.4f}, {1, 0, 0, 0}},
      {MRI_float, 0.0f, 1, 0, {2e10f, 1.0f, 0.0f, NAN}, {0, 1, 0, 0}},
      {MRI_float, 0.0f, 1e10f, 3e10f, {2e10f, 1.0f, 0.0f, -1.0f}, {1, 0, 0, 0}},
      {MRI_float, 0.0f, -1, 1, {0.0f, 0.5f, -0.5f, 2.0f}, {0, 1, 1, 0}},
  };
  int ic = 0;
  for (const Case &c : cases) {
    DsetPtr ds(make_dataset(4, 1, 1, 1, c.kind));
    MRI_IMAGE *im = DSET_BRICK(ds.get(), 0);
    for (int i = 0; i < 4; i++) {
      if (c.kind == MRI_byte) mri_byte_ptr(im)[i] = (uint8_t)c.vals[i];
      else mri_float_ptr(im)[i] = c.vals[i];
    }
    // The factor is attached after the raw values are stored, so vals holds unscaled data and the
    // bounds apply to value times factor.
    EDIT_dset_items(ds.get(), EKV_brick_fac_one + 0, (double)c.fac, EKV_none);
    MaskPtr m(THD_makemask(ds.get(), 0, c.bot, c.top));
    ASSERT_TRUE(m) << ic;
    for (int i = 0; i < 4; i++) EXPECT_EQ(m.get()[i], c.want[i]) << "case " << ic << " voxel " << i;
    ic++;
  }
  // Doubles are not a supported kind for masks, so the result is null.
  DsetPtr dd(make_dataset(2, 1, 1, 1, MRI_double));
  EXPECT_EQ(THD_makemask(dd.get(), 0, 1, 0), nullptr);
}

TEST(TseriesMakemask, ApplyMaskAndLoneVoxels) {
  DsetPtr ds(make_dataset(3, 1, 1, 2, MRI_float));
  for (int iv = 0; iv < 2; iv++)
    for (int i = 0; i < 3; i++) mri_float_ptr(DSET_BRICK(ds.get(), iv))[i] = 1.0f + i;
  uint8_t zeros[3] = {0, 0, 0}, ones[3] = {1, 1, 1};
  EXPECT_EQ(THD_applydsetmask(ds.get(), nullptr), 0);
  EXPECT_EQ(THD_applydsetmask(ds.get(), ones), 0);
  // Three nonzero voxels in each of two sub-bricks are cleared, and the count covers both. This
  // call erases the data, so it follows the two that must change nothing.
  EXPECT_EQ(THD_applydsetmask(ds.get(), zeros), 6);
  EXPECT_EQ(THD_applydsetmask(nullptr, ones), -1);

  uint8_t m[27] = {0};
  // Index 13 is the centre, 1 + 3 * 1 + 9 * 1, so its neighbours all lie inside the grid.
  m[13] = 1;
  EXPECT_EQ(THD_mask_clear_lone_voxels(3, 3, 3, m), 1);
  EXPECT_EQ(m[13], 0);
  m[13] = m[14] = 1;  // face-adjacent pair stays
  EXPECT_EQ(THD_mask_clear_lone_voxels(3, 3, 3, m), 0);
  m[14] = 0;
  // Voxel 17 differs from the centre by one step in both x and y. Sharing an edge does not count
  // as a neighbour, so both voxels go.
  m[13 + 1 + 3] = 1;  // edge contact only: both cleared
  EXPECT_EQ(THD_mask_clear_lone_voxels(3, 3, 3, m), 2);
}

TEST(TseriesSeries, ExtractScaledAndInsertRounded) {
  DsetPtr ds(make_dataset(2, 2, 1, 2, MRI_short));
  mri_short_ptr(DSET_BRICK(ds.get(), 0))[3] = 10;
  mri_short_ptr(DSET_BRICK(ds.get(), 1))[3] = 7;
  // Just sub-brick 0 gets a factor, so the series mixes a scaled 10 * 0.5 = 5 with an unscaled 7.
  EDIT_dset_items(ds.get(), EKV_brick_fac_one + 0, 0.5, EKV_none);
  float v[2] = {-1, -1};
  ASSERT_EQ(THD_extract_voxel_array(3, ds.get(), 0, v), 0);
  EXPECT_FLOAT_EQ(v[0], 5.0f);
  EXPECT_FLOAT_EQ(v[1], 7.0f);
  EXPECT_EQ(THD_extract_voxel_array(4, ds.get(), 0, v), -1);
  EXPECT_EQ(THD_extract_voxel_array(-1, ds.get(), 0, v), -1);
  // With the raw flag set, values arrive in the stored kind and unscaled, so the buffer must be of
  // that type.
  int16_t raw[2];
  ASSERT_EQ(THD_extract_voxel_array(3, ds.get(), 1, raw), 0);
  EXPECT_EQ(raw[0], 10);
  MRI_IMARR *ar = THD_extract_many_series(1, std::vector<int>{3}.data(), ds.get());
  ASSERT_NE(ar, nullptr);
  EXPECT_FLOAT_EQ(mri_float_ptr(ar->imarr[0])[0], 5.0f);
  EXPECT_FLOAT_EQ(mri_float_ptr(ar->imarr[0])[1], 7.0f);
  mri_imarr_destroy(ar);
  // Index 0 is valid and 99 is not; one bad index refuses the whole request.
  int bad[2] = {0, 99};
  EXPECT_EQ(THD_extract_many_series(2, bad, ds.get()), nullptr);
  float out[4] = {42, 42, 42, 42};
  THD_extract_many_arrays(2, bad, ds.get(), out);
  EXPECT_FLOAT_EQ(out[0], 42.0f);  // refused: index outside the grid

  DsetPtr bd(make_dataset(1, 1, 1, 4, MRI_byte));
  // Conversion clamps to 0 and 255 and rounds halves to even, so 2.5 becomes 2 but 3.5 becomes 4.
  const float ins[4] = {300.0f, -4.0f, 2.5f, 3.5f};
  THD_insert_voxel_series(0, bd.get(), 4, MRI_float, ins, 0);
  const int want[4] = {255, 0, 2, 4};
  for (int i = 0; i < 4; i++) EXPECT_EQ(mri_byte_ptr(DSET_BRICK(bd.get(), i))[0], want[i]);
  DsetPtr sd(make_dataset(1, 1, 1, 1, MRI_short));
  const float big = -40000.0f;
  THD_insert_voxel_series(0, sd.get(), 1, MRI_float, &big, 0);
  // Clamping stops at -32767, in keeping with the symmetric short range of the masks.
  EXPECT_EQ(mri_short_ptr(DSET_BRICK(sd.get(), 0))[0], -32767);

  DsetPtr fd(make_dataset(1, 1, 1, 3, MRI_float));
  mri_float_ptr(DSET_BRICK(fd.get(), 1))[0] = std::numeric_limits<float>::infinity();
  ImPtr ser(THD_extract_series(0, fd.get(), 0));
  ASSERT_TRUE(ser);
  EXPECT_EQ(ser->nx, 3);
  // Extraction replaces the infinity by 0, and so the series also counts as constant.
  EXPECT_EQ(mri_float_ptr(ser.get())[1], 0.0f);
  EXPECT_EQ(THD_voxel_series_is_constant(0, fd.get()), 1);
}
