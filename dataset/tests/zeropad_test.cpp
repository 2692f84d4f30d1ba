// Zero-padding and cropping of dataset grids (checked against numpy's
// np.pad and slicing), face assignment by orientation, slice offsets, and
// datasets made from images.
#include "dataset/zero_pad.h"

#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "dataset/dataset.h"
#include "dataset/tests/tseries_util.h"

// GCC 12 at -O2 reports a possible overlap in the memcpy that std::string's
// insert and replace inline (GCC bugs 105329 and 105651) for the string
// building below; the copies are between distinct buffers.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

namespace {

using tseries_test::DsetPtr;
using tseries_test::make_dataset;

// A float dataset whose voxel (i, j, k) holds 1 + i + 10 j + 100 k.
THD_3DIM_DATASET *coded_dataset(int nx, int ny, int nz) {
  // Voxel (3,1,2), for example, holds 1 + 3 + 10 + 200 = 214. Starting at 1 keeps each stored
  // value apart from the 0 used for padding, and the values stay distinct while nx and ny are at
  // most 10.
  THD_3DIM_DATASET *ds = make_dataset(nx, ny, nz, 1, MRI_float);
  float *f = static_cast<float *>(DSET_ARRAY(ds, 0));
  for (int k = 0; k < nz; k++)
    for (int j = 0; j < ny; j++)
      for (int i = 0; i < nx; i++) f[i + nx * (j + ny * k)] = 1.0f + i + 10.0f * j + 100.0f * k;
  return ds;
}

// Copies sub-brick e, which must hold floats, so the result can outlive the dataset.
std::vector<float> values(THD_3DIM_DATASET *ds, int e) {
  const float *f = static_cast<const float *>(DSET_ARRAY(ds, e));
  return std::vector<float>(f, f + DSET_NVOX(ds));
}

// A single Python run computes all the expected grids. It prints one line per pad, and the second
// loop reads the lines back in the same order, so both loops must walk pads alike.
TEST(Zeropad, IndexAxesMatchNumpyPadAndSlice) {
  // (x before, x after, y before, y after, z before, z after)
  const std::vector<std::array<int, 6>> pads = {
      {1, 2, 0, 0, 0, 0}, {0, 0, 3, 1, 2, 0},   {-2, -1, 0, 2, 1, -1},
      {2, -3, -1, -1, 0, 1}, {-4, 0, 1, 0, -2, 0}, {1, 1, 1, 1, 1, 1}};
  // These sizes are repeated as literals in the Python text, which also repeats the formula of
  // coded_dataset; change them together.
  const int nx = 6, ny = 4, nz = 3;
  std::string code =
      "import numpy as np\n"
      "nx, ny, nz = 6, 4, 3\n"
      "k, j, i = np.meshgrid(np.arange(nz), np.arange(ny), np.arange(nx), indexing='ij')\n"
      "a0 = (1 + i + 10 * j + 100 * k).astype(np.float32)\n"
      "def padcut(a, p):\n"
      "    for ax, (b, e) in zip((2, 1, 0), ((p[0], p[1]), (p[2], p[3]), (p[4], p[5]))):\n"
      "        w = [(0, 0)] * 3\n"
      "        w[ax] = (max(b, 0), max(e, 0))\n"
      "        a = np.pad(a, w)\n"
      "        sl = [slice(None)] * 3\n"
      "        sl[ax] = slice(max(-b, 0), a.shape[ax] - max(-e, 0))\n"
      "        a = a[tuple(sl)]\n"
      "    return a\n";
  // The first pad, for example, becomes the call padcut(a0, (1,2,0,0,0,0)).
  for (const auto &p : pads) {
    code += "r = padcut(a0, (" + std::to_string(p[0]);
    for (int q = 1; q < 6; q++) code += "," + std::to_string(p[q]);
    // The numpy array is indexed (k, j, i), so its shape is printed in reverse to give nx, ny, nz.
    // Its flattened order runs x fastest, the same as the dataset's.
    code += "))\nprint(r.shape[2], r.shape[1], r.shape[0], ' '.join('%g' % v for v in r.ravel()))\n";
  }
  std::istringstream out(tseries_test::run_python(code));
  for (const auto &p : pads) {
    SCOPED_TRACE(::testing::PrintToString(p));
    std::string line;
    ASSERT_TRUE(std::getline(out, line));
    std::vector<double> v = tseries_test::parse_numbers(line);
    // The three sizes are read by position and skipped with begin() + 3, so a shorter line has to
    // stop the test here.
    ASSERT_GE(v.size(), 3u);
    DsetPtr in(coded_dataset(nx, ny, nz));
    // With this flag the six counts belong to the index axes, before and after each, and not to
    // anatomical faces.
    DsetPtr pd(THD_zeropad(in.get(), p[0], p[1], p[2], p[3], p[4], p[5], "padded", ZEROPAD_INDEX_AXES));
    ASSERT_NE(pd, nullptr);
    // The pad (-2, -1, 0, 2, 1, -1), for example, turns 6 x 4 x 3 into 3 x 6 x 3.
    EXPECT_EQ(DSET_NX(pd.get()), int(v[0]));
    EXPECT_EQ(DSET_NY(pd.get()), int(v[1]));
    EXPECT_EQ(DSET_NZ(pd.get()), int(v[2]));
    const std::vector<double> want(v.begin() + 3, v.end());
    const std::vector<float> got = values(pd.get(), 0);
    ASSERT_EQ(got.size(), want.size());
    // Exact comparison works because the values are whole numbers no larger than 236, which
    // survive both the %g text and the float type.
    for (size_t q = 0; q < got.size(); q++) EXPECT_EQ(got[q], float(want[q])) << q;
    // The origin moves by the planes added before index 0.
    EXPECT_FLOAT_EQ(DSET_XORG(pd.get()), DSET_XORG(in.get()) - p[0] * in->daxes->xxdel);
    // A crop has a negative count and moves the origin the other way: -2 planes before z shift it
    // by +2 zzdel.
    EXPECT_FLOAT_EQ(pd->daxes->zzorg, in->daxes->zzorg - p[4] * in->daxes->zzdel);
    EXPECT_STREQ(pd->dblk->diskptr->prefix, "padded");
  }
}

TEST(Zeropad, AnatomicalFacesFollowOrientation) {
  // RAI (codes 0, 3, 4): R planes go before x index 0, I planes before z.
  DsetPtr rai(coded_dataset(4, 3, 2));
  // The voxel sizes differ per axis, so an origin shifted along another axis or by another size
  // would show.
  THD_fvec3 del{{2.0f, 1.0f, 3.0f}};
  ASSERT_EQ(EDIT_dset_items(rai.get(), EKV_xyzdel, del, EKV_none), 0);
  DsetPtr a(THD_zeropad(rai.get(), 2, 0, 0, 0, 0, 3, nullptr, 0));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(DSET_NX(a.get()), 7);
  EXPECT_EQ(DSET_NZ(a.get()), 4);
  EXPECT_FLOAT_EQ(DSET_XORG(a.get()), DSET_XORG(rai.get()) - 3 * 2.0f);
  EXPECT_FLOAT_EQ(a->daxes->zzorg, rai->daxes->zzorg - 2 * 3.0f);
  // The index skips two added z planes of 7 * 3 voxels and then three added x columns.
  EXPECT_EQ(values(a.get(), 0)[3 + 7 * 3 * 2], 1.0f);  // old (0,0,0) -> new (3,0,2)
  EXPECT_STREQ(a->dblk->diskptr->prefix, "zeropad");

  // LPI (codes 1, 2, 4): the R planes go after the last x index.
  DsetPtr lpi(coded_dataset(4, 3, 2));
  THD_ivec3 ori{{1, 2, 4}};
  ASSERT_EQ(EDIT_dset_items(lpi.get(), EKV_xyzorient, ori, EKV_none), 0);
  // The counts are the same as before, but x now runs towards R, so the new planes come last and
  // the x origin stays where it was.
  DsetPtr b(THD_zeropad(lpi.get(), 2, 0, 0, 0, 0, 3, "lpi", 0));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(DSET_NX(b.get()), 7);
  EXPECT_FLOAT_EQ(DSET_XORG(b.get()), DSET_XORG(lpi.get()));
  EXPECT_EQ(values(b.get(), 0)[0 + 7 * 3 * 2], 1.0f);  // old (0,0,0) -> new (0,0,2)
  // The old row of four ends here with 1 + 3 = 4, and padding starts at the next voxel.
  EXPECT_EQ(values(b.get(), 0)[3 + 7 * 3 * 2], 4.0f);
  EXPECT_EQ(values(b.get(), 0)[4 + 7 * 3 * 2], 0.0f);

  // Millimetres: 5 mm on a 2 mm axis is 3 planes, -5 mm is -3.
  DsetPtr c(THD_zeropad(rai.get(), 0, 0, 0, 0, 0, 5, "mm", ZEROPAD_MM));
  EXPECT_EQ(DSET_NX(c.get()), 7);
  DsetPtr big(coded_dataset(10, 3, 2));
  // Ten x planes are used so that a cut of three leaves seven. The first one kept is old index 3,
  // which holds 1 + 3 = 4.
  ASSERT_EQ(EDIT_dset_items(big.get(), EKV_xyzdel, del, EKV_none), 0);
  DsetPtr d(THD_zeropad(big.get(), 0, 0, 0, 0, 0, -5, "mm", ZEROPAD_MM));
  EXPECT_EQ(DSET_NX(d.get()), 7);
  EXPECT_EQ(values(d.get(), 0)[0], 4.0f);  // old x index 3 first
}

TEST(Zeropad, RefusalsAndCopies) {
  DsetPtr ds(coded_dataset(10, 2, 2));
  // The last two counts both act on x, one on each face, so 10 - 2 - 2 = 6 planes remain and the
  // first holds 1 + 2 = 3.
  DsetPtr cut(THD_zeropad(ds.get(), 0, 0, 0, 0, -2, -2, "cut", 0));
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(DSET_NX(cut.get()), 6);
  EXPECT_EQ(values(cut.get(), 0)[0], 3.0f);  // old indices 2..7
  // The refused cases are a crop that leaves no plane, one that leaves fewer than none (10 - 20 +
  // 3 = -7), a sum beyond the range of a 32-bit int, and a null input.
  EXPECT_EQ(THD_zeropad(ds.get(), 0, 0, 0, 0, -5, -5, "cut", 0), nullptr);
  EXPECT_EQ(THD_zeropad(ds.get(), 0, 0, 0, 0, -20, 3, "cut", 0), nullptr);
  EXPECT_EQ(THD_zeropad(ds.get(), 0, 0, 0, 0, 2000000000, 2000000000, "cut", 0), nullptr);
  EXPECT_EQ(THD_zeropad(nullptr, 1, 0, 0, 0, 0, 0, "x", 0), nullptr);

  // Padding by nothing still gives a new dataset with the same values, not null and not the input.
  DsetPtr copy(THD_zeropad(ds.get(), 0, 0, 0, 0, 0, 0, "same", 0));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(values(copy.get(), 0), values(ds.get(), 0));
  DsetPtr hdr(THD_zeropad(ds.get(), 0, 0, 0, 0, 0, 0, "hdr", ZEROPAD_HEADER_ONLY));
  ASSERT_NE(hdr, nullptr);
  EXPECT_STREQ(hdr->dblk->diskptr->prefix, "hdr");
  DsetPtr hdr2(THD_zeropad(ds.get(), 1, 1, 0, 0, 0, 0, "bad;name", ZEROPAD_HEADER_ONLY));
  ASSERT_NE(hdr2, nullptr);
  EXPECT_EQ(DSET_NZ(hdr2.get()), 4);
  EXPECT_STREQ(hdr2->dblk->diskptr->prefix, "zeropad");
}

TEST(Zeropad, KindsPurgeAndSliceOffsets) {
  // Two sub-bricks (short and byte) padded in z, with slice offsets.
  THD_3DIM_DATASET *raw = make_dataset(3, 2, 20, 2, MRI_short);
  // The pointer owns the dataset from here on, while raw stays as a plain alias for the calls
  // below.
  DsetPtr ds(raw);
  // The change of type replaces this sub-brick's storage, so its array pointer is fetched only
  // afterwards.
  EDIT_substitute_brick(raw, 1, MRI_byte, nullptr);
  short *s = static_cast<short *>(DSET_ARRAY(raw, 0));
  uint8_t *b = static_cast<uint8_t *>(DSET_ARRAY(raw, 1));
  // The 3 * 2 * 20 = 120 voxels hold -60 to 59 as shorts, which covers negative values, and 0 to
  // 119 as bytes.
  for (int q = 0; q < 120; q++) s[q] = short(q - 60), b[q] = uint8_t(q);
  std::vector<float> toff(20);
  // The offsets run from 0.1 to 2.0. None is 0, so the zeros given to added slices can be told
  // apart.
  for (int q = 0; q < 20; q++) toff[q] = 0.1f * (q + 1);
  ASSERT_EQ(EDIT_dset_items(raw, EKV_ntt, 2, EKV_ttdel, 2.0, EKV_nsl, 20, EKV_toff_sl, toff.data(), EKV_none), 0);
  DsetPtr pd(THD_zeropad(raw, 2, 1, 0, 0, 0, 0, "z", ZEROPAD_PURGE_INPUT));
  ASSERT_NE(pd, nullptr);
  EXPECT_EQ(DSET_NZ(pd.get()), 23);
  EXPECT_EQ(DSET_BRICK_TYPE(pd.get(), 0), MRI_short);
  EXPECT_EQ(DSET_BRICK_TYPE(pd.get(), 1), MRI_byte);
  const short *ps = static_cast<const short *>(DSET_ARRAY(pd.get(), 0));
  const uint8_t *pb = static_cast<const uint8_t *>(DSET_ARRAY(pd.get(), 1));
  for (int q = 0; q < 6 * 23; q++) {
    // A slice has 6 voxels, so the two added in front fill positions 0 to 11. Old voxel 0 lands at
    // 12, and the added last slice starts at 132.
    const bool inside = q >= 12 && q < 12 + 120;
    EXPECT_EQ(ps[q], inside ? short(q - 12 - 60) : 0) << q;
    EXPECT_EQ(pb[q], inside ? uint8_t(q - 12) : 0) << q;
  }
  EXPECT_EQ(THD_count_databricks(raw->dblk), 0);  // purged
  ASSERT_TRUE(HAS_TIMEAXIS(pd.get()));
  ASSERT_EQ(pd->taxis->nsl, 23);
  EXPECT_EQ(pd->taxis->toff_sl[0], 0.0f);
  EXPECT_EQ(pd->taxis->toff_sl[1], 0.0f);
  // The offsets move with their slices: old slice 0 is now slice 2. They are copied without
  // arithmetic, so exact equality holds.
  for (int q = 0; q < 20; q++) EXPECT_EQ(pd->taxis->toff_sl[q + 2], toff[q]);
  EXPECT_EQ(pd->taxis->toff_sl[22], 0.0f);
  // The slice origin has to follow the z origin, which moved when planes were added in front.
  EXPECT_FLOAT_EQ(pd->taxis->zorg_sl, pd->daxes->zzorg);
}

TEST(Zeropad, DatasetsFromImages) {
  DsetPtr tmpl(make_dataset(8, 6, 4, 1, MRI_float));
  tseries_test::ImPtr wrong(mri_new_vol(12, 6, 6, MRI_float));
  // The counts go in pairs for x, y and z. They ask for a grid of 8 + 4, 6 and 4 + 1 = 5, but the
  // volume has 6 slices, so it is refused.
  EXPECT_EQ(THD_volume_to_dataset(tmpl.get(), wrong.get(), "v", 2, 2, 0, 0, 1, 0), nullptr);
  tseries_test::ImPtr vol(mri_new_vol(12, 6, 6, MRI_short));
  short *sv = static_cast<short *>(mri_data_pointer(vol.get()));
  for (int q = 0; q < 12 * 6 * 6; q++) sv[q] = short(q);
  // With one plane on each z side the sizes agree at 12 x 6 x 6. The result takes its type from
  // the volume, short, and not from the float template.
  DsetPtr vd(THD_volume_to_dataset(tmpl.get(), vol.get(), nullptr, 2, 2, 0, 0, 1, 1));
  ASSERT_NE(vd, nullptr);
  EXPECT_EQ(DSET_NVALS(vd.get()), 1);
  EXPECT_EQ(DSET_NX(vd.get()), 12);
  EXPECT_EQ(DSET_NZ(vd.get()), 6);
  EXPECT_EQ(DSET_BRICK_TYPE(vd.get(), 0), MRI_short);
  EXPECT_EQ(static_cast<short *>(DSET_ARRAY(vd.get(), 0))[100], 100);
  EXPECT_STREQ(vd->dblk->diskptr->prefix, "volumized");
  EXPECT_FALSE(HAS_TIMEAXIS(vd.get()));

  MRI_IMARR *arr = mri_imarr_new();
  for (int e = 0; e < 5; e++) {
    // One image of the five is short, which makes the list mixed, so its 9 has to arrive as 9.0 in
    // a float sub-brick.
    MRI_IMAGE *im = mri_new_vol(10, 10, 1, e == 3 ? MRI_short : MRI_float);
    if (e == 3)
      static_cast<short *>(mri_data_pointer(im))[7] = 9;
    else
      static_cast<float *>(mri_data_pointer(im))[7] = float(e) + 0.5f;
    mri_imarr_add(arr, im);
  }
  DsetPtr id(THD_imarr_to_dataset(arr, "imgs"));
  ASSERT_NE(id, nullptr);
  EXPECT_EQ(DSET_NVALS(id.get()), 5);
  EXPECT_EQ(DSET_NX(id.get()), 10);
  EXPECT_EQ(DSET_NZ(id.get()), 1);
  EXPECT_FLOAT_EQ(id->daxes->xxdel, 1.0f);
  for (int e = 0; e < 5; e++) {
    EXPECT_EQ(DSET_BRICK_TYPE(id.get(), e), MRI_float);
    EXPECT_FLOAT_EQ(static_cast<float *>(DSET_ARRAY(id.get(), e))[7], e == 3 ? 9.0f : e + 0.5f);
  }
  EXPECT_EQ(IMARR_SUBIM(arr, 3)->kind, MRI_short);  // inputs untouched
  // A single 10 x 9 image among 10 x 10 ones makes the whole list unusable.
  mri_imarr_add(arr, mri_new_vol(10, 9, 1, MRI_float));
  EXPECT_EQ(THD_imarr_to_dataset(arr, "imgs"), nullptr);  // size mismatch
  mri_imarr_destroy(arr);

  // An image of one voxel is refused just like a null one.
  tseries_test::ImPtr dot(mri_new_vol(1, 1, 1, MRI_float));
  EXPECT_EQ(THD_image_to_dataset(dot.get(), "x"), nullptr);
  EXPECT_EQ(THD_image_to_dataset(nullptr, "x"), nullptr);
  // A lone image keeps its own type, here byte, and a null prefix gives the default name.
  tseries_test::ImPtr one(mri_new_vol(4, 3, 2, MRI_byte));
  DsetPtr od(THD_image_to_dataset(one.get(), nullptr));
  ASSERT_NE(od, nullptr);
  EXPECT_STREQ(od->dblk->diskptr->prefix, "fromIMARR");
  EXPECT_EQ(DSET_BRICK_TYPE(od.get(), 0), MRI_byte);
}

}  // namespace
