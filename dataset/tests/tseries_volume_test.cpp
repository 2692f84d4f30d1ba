// Neighbourhoods, flips, integer scaling, entropy and centres of mass.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "dataset/analysis.h"
#include "dataset/series/entropy.h"
#include "dataset/volume/flip_scale.h"
#include "dataset/neighbourhoods.h"
#include "dataset/tests/tseries_util.h"

using namespace tseries_test;

namespace {
// A stand-in with the neighbourhood record's fields.
struct TestCluster {
  // The index loader is a template on the cluster type, so a record with these member names is
  // enough. The three pointers refer to the test's own arrays and are not freed through it.
  int num_pt;
  short *i, *j, *k;
};
}  // namespace

TEST(TseriesNbhd, GatherMaskAndCentre) {
  ImPtr im(mri_new_3D(10, 4, 1, MRI_float));
  float *f = mri_float_ptr(im.get());
  for (int p = 0; p < 40; p++) f[p] = (float)p;
  // Index 12 is voxel (2,1,0), the +x neighbour of the centre (1,1,0) used below.
  f[12] = std::numeric_limits<float>::quiet_NaN();
  // The offsets are the centre, +x, -x, +y and +20 in x. From (1,1,0) the last lands at x = 21 on
  // a grid 10 wide and is dropped, so four of the five points are gathered.
  short di[5] = {0, 1, -1, 0, 20}, dj[5] = {0, 0, 0, 1, 0}, dk[5] = {0, 0, 0, 0, 0};
  TestCluster cl{5, di, dj, dk};
  float vals[5];
  EXPECT_EQ(mri_nbhd_values_at(im.get(), nullptr, 1, 1, 0, &cl, vals), 4);
  EXPECT_EQ(vals[0], 11.0f);
  EXPECT_EQ(vals[1], 0.0f);  // NaN became 0
  EXPECT_EQ(vals[3], 21.0f);
  std::vector<uint8_t> mask(40, 1);
  // Index 11 is the centre itself. With it masked out the gather returns 0; once such centres are
  // allowed, its neighbours count but the centre stays out, which gives 3.
  mask[11] = 0;
  EXPECT_EQ(mri_nbhd_values_at(im.get(), mask.data(), 1, 1, 0, &cl, vals), 0);
  mri_nbhd_allow_unmasked_center(1);
  EXPECT_EQ(mri_nbhd_values_at(im.get(), mask.data(), 1, 1, 0, &cl, vals), 3);
  // The switch outlives the call, so it is put back before anything else gathers a neighbourhood.
  mri_nbhd_allow_unmasked_center(0);
  int ind[5];
  // only the centre's linear index is tested: (-1, 1, 0) is index 9 and (10, 0, 0) index 10, and
  // the points around them are gathered within the grid
  EXPECT_EQ(mri_load_nbhd_indices(10, 4, 1, nullptr, -1, 1, 0, &cl, ind), 1);
  // Of the points around (-1,1,0) only the +x one, (0,1,0), is on the grid: 0 + 10 * 1 = 10.
  EXPECT_EQ(ind[0], 10);
  EXPECT_EQ(mri_load_nbhd_indices(10, 4, 1, nullptr, 10, 0, 0, &cl, ind), 1);
  EXPECT_EQ(ind[0], 9);
  EXPECT_EQ(mri_load_nbhd_indices(10, 4, 1, nullptr, 0, 4, 0, &cl, ind), 0);  // index 40, past the last voxel
  EXPECT_EQ(mri_load_nbhd_indices(10, 4, 1, nullptr, -1, 0, 0, &cl, ind), 0);  // index -1
  // From (0,1,0) the -x and +20 points fall off the grid, leaving indices 10, 11 and 20.
  EXPECT_EQ(mri_load_nbhd_indices(10, 4, 1, nullptr, 0, 1, 0, &cl, ind), 3);
  EXPECT_EQ(ind[0], 10);
  // A null output array gives -1, which differs from the 0 of a centre that is off the grid.
  EXPECT_EQ(mri_load_nbhd_indices<TestCluster>(10, 4, 1, nullptr, 1, 1, 0, &cl, nullptr), -1);
  // The pair holds the values first and their linear indices second. Entry 3 is the +y point
  // (1,2,0), index 1 + 10 * 2 = 21.
  MRI_IMARR *pair = mri_get_indexed_nbhd(im.get(), nullptr, 1, 1, 0, &cl);
  ASSERT_NE(pair, nullptr);
  EXPECT_EQ(pair->imarr[0]->nx, 4);
  EXPECT_EQ(mri_int_ptr(pair->imarr[1])[3], 21);
  mri_imarr_destroy(pair);
  ImPtr dim(mri_new_3D(2, 2, 2, MRI_double));
  EXPECT_EQ(mri_get_nbhd(dim.get(), nullptr, 0, 0, 0, &cl), nullptr);
}

TEST(TseriesFlip, FlipsAndScalize) {
  ImPtr im(mri_new_3D(3, 2, 2, MRI_short));
  // Three different voxel sizes show whether a size travels with its axis when axes are swapped.
  im->dx = 1, im->dy = 2, im->dz = 3;
  int16_t *s = mri_short_ptr(im.get());
  for (int p = 0; p < 12; p++) s[p] = (int16_t)p;
  // Each argument names the input axis for one output axis, and a minus sign reverses it. The
  // first output voxel is therefore the old x = 2, which holds 2.
  ImPtr rx(mri_flip3D(-1, 2, 3, im.get()));
  EXPECT_EQ(mri_short_ptr(rx.get())[0], 2);
  ImPtr tr(mri_flip3D(2, 1, 3, im.get()));
  EXPECT_EQ(tr->nx, 2);
  EXPECT_EQ(tr->dx, 2.0f);
  EXPECT_EQ(mri_short_ptr(tr.get())[1 + 2 * 2], s[2 + 3 * 1]);  // out (1,2) = in (2,1)
  // An axis used twice, or a code outside 1 to 3 in magnitude, gives null.
  EXPECT_EQ(mri_flip3D(1, 1, 3, im.get()), nullptr);
  EXPECT_EQ(mri_flip3D(1, 2, 4, im.get()), nullptr);
  EXPECT_EQ(mri_flip3D(0, 2, 3, im.get()), nullptr);

  ImPtr f(mri_new_3D(3, 1, 1, MRI_float));
  mri_float_ptr(f.get())[0] = 100.0f;
  mri_float_ptr(f.get())[1] = -50.0f;
  float fac = 0.0f;
  // A factor of 0 asks for one to be chosen: the largest magnitude, 100, maps to 32767, and the
  // factor comes back as the value of one step.
  ImPtr sc(mri_scalize(f.get(), MRI_short, &fac));
  EXPECT_FLOAT_EQ(fac, 100.0f / 32767.0f);
  EXPECT_EQ(mri_short_ptr(sc.get())[0], 32767);
  // A nonzero factor is used as given and left unchanged, so -50 is stored as -50.
  fac = 1.0f;
  ImPtr s1(mri_scalize(f.get(), MRI_short, &fac));
  EXPECT_EQ(fac, 1.0f);
  EXPECT_EQ(mri_short_ptr(s1.get())[1], -50);
  EXPECT_EQ(mri_scalize(im.get(), MRI_short, &fac), nullptr);
}

TEST(TseriesEntropy, WordsAndDatasets) {
  DsetPtr ds(make_dataset(4, 1, 1, 1, MRI_byte));
  uint8_t *b = mri_byte_ptr(DSET_BRICK(ds.get(), 0));
  b[0] = 1, b[1] = 0, b[2] = 1, b[3] = 0;
  // The entropy is over pairs of bytes. Here both pairs are (1,0), a single symbol, so the result
  // is 0 bits although the bytes themselves differ; (1,0) and (2,0) below are two equally likely
  // symbols, 1 bit.
  EXPECT_EQ(ENTROPY_datablock(ds->dblk), 0.0);
  b[2] = 2;
  EXPECT_NEAR(ENTROPY_datablock(ds->dblk), 1.0, 1e-12);
  EXPECT_NEAR(ENTROPY_of_dataset(ds.get()), 1.0, 1e-12);
  EXPECT_EQ(ENTROPY_of_dataset(nullptr), 0.0);
}

TEST(TseriesCmass, ImagesAndRois) {
  ImPtr im(mri_new_3D(5, 3, 1, MRI_float));
  // The two values cancel when summed with their signs, so only absolute weights give a centre: x
  // = (2*4 + 2*0) / 4 = 2 and y = (2*0 + 2*2) / 4 = 1.
  mri_float_ptr(im.get())[4] = -2.0f;  // (4,0)
  mri_float_ptr(im.get())[5 * 2] = 2.0f;  // (0,2)
  float x, y, z;
  mri_get_cmass_3D(im.get(), &x, &y, &z);
  EXPECT_FLOAT_EQ(x, 2.0f);
  EXPECT_FLOAT_EQ(y, 1.0f);
  ImPtr zero(mri_new_3D(5, 3, 1, MRI_float));
  // With no weight at all the centre of the grid is returned, (5 - 1) / 2 = 2 in x.
  mri_get_cmass_3D(zero.get(), &x, &y, &z);
  EXPECT_FLOAT_EQ(x, 2.0f);
  DsetPtr ds(make_dataset(4, 4, 1, 1, MRI_short));
  int16_t *s = mri_short_ptr(DSET_BRICK(ds.get(), 0));
  s[1 + 4 * 1] = 3;
  s[3 + 4 * 2] = 5;
  const int rois[2] = {3, 5};
  // The result has three floats per requested value, in the order of rois, so value 5 starts at
  // c[3]. The caller releases it with free.
  float *c = THD_roi_cmass(ds.get(), 0, rois, 2, 1);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c[0], 1.0f);
  EXPECT_EQ(c[1], 1.0f);
  EXPECT_EQ(c[3], 3.0f);
  EXPECT_EQ(c[4], 2.0f);
  free(c);
  // The dataset has one sub-brick, so index 3 gives null.
  EXPECT_EQ(THD_roi_cmass(ds.get(), 3, rois, 2, 1), nullptr);
}

#include "dataset/formats/picture.h"

TEST(TseriesPicture, ImageBecomesOneSliceDataset) {
  MRI_IMAGE *im = mri_new(640, 480, MRI_rgb);
  // This sets the first colour byte of pixel 5, found again below as byte 15.
  mri_rgb_bytes(im)[3 * 5] = 200;
  DsetPtr ds(THD_image_to_dset(im, "my pic.png"));
  mri_free(im);  // the dataset keeps its own copy
  ASSERT_TRUE(ds);
  EXPECT_EQ(DSET_NX(ds.get()), 640);
  EXPECT_EQ(DSET_NZ(ds.get()), 1);
  // The grid is centred on zero with unit pixels: -(640 - 1) / 2 = -319.5 and -(480 - 1) / 2 =
  // -239.5.
  EXPECT_FLOAT_EQ(DSET_XORG(ds.get()), -319.5f);
  EXPECT_FLOAT_EQ(DSET_YORG(ds.get()), -239.5f);
  EXPECT_EQ(DSET_BRICK_TYPE(ds.get(), 0), MRI_rgb);
  EXPECT_EQ(mri_rgb_bytes(DSET_BRICK(ds.get(), 0))[15], 200);
  EXPECT_STRNE(DSET_PREFIX(ds.get()), "my pic.png");
  EXPECT_EQ(ds->dblk->locked, 2);
  EXPECT_EQ(THD_image_to_dset(nullptr, "x"), nullptr);
}
