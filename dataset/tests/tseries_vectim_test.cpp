// Voxel-vector images: builders, copies, lookups, writing back and measures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include "dataset/analysis.h"
#include "dataset/editing/edit_items.h"
#include "dataset/tests/tseries_util.h"
#include "runtime/prefilter.h"
#include "tests/support/oracle.h"

using namespace tseries_test;

namespace {

// Exercises voxel-vector images, which hold one time series per selected voxel together with the
// voxel indices. Most tests start from series_dataset, whose values encode voxel and time, so that
// any value read back shows where it came from. The tests then follow the data through the
// builders, copies, lookups, writing back to datasets and a raw file, and compare the bulk
// correlation measures with the single-pair routines. Results are owned by the caller, and VimPtr
// releases them.
struct VimFree {
  void operator()(THD_vectim *v) const { THD_vectim_free(v); }
};
using VimPtr = std::unique_ptr<THD_vectim, VimFree>;

// nx*ny*nz voxels, nt float sub-bricks, value = 100*voxel + t.
THD_3DIM_DATASET *series_dataset(int nx, int ny, int nz, int nt) {
  // The caller owns the returned dataset. Voxel 5 at time 3 holds 503, and values stay unambiguous
  // while there are fewer than 100 time points.
  THD_3DIM_DATASET *ds = make_dataset(nx, ny, nz, nt, MRI_float);
  for (int t = 0; t < nt; t++) {
    float *f = mri_float_ptr(DSET_BRICK(ds, t));
    for (int v = 0; v < nx * ny * nz; v++) f[v] = 100.0f * v + t;
  }
  return ds;
}

}  // namespace

TEST(TseriesVectim, BuildersAndHeader) {
  DsetPtr ds(series_dataset(4, 4, 4, 10));
  // A negative ignore count is treated as 0, so all ten points are kept.
  VimPtr all(THD_dset_to_vectim(ds.get(), nullptr, -3));
  ASSERT_TRUE(all);
  EXPECT_EQ(all->count, 64);
  EXPECT_EQ(all->length, 10);
  EXPECT_EQ(all->voxels[5], 5);
  EXPECT_EQ(VECTIM_PTR(all.get(), 5)[3], 503.0f);
  EXPECT_EQ(all->dt, 1.0f);
  // Ignoring all ten points leaves nothing and gives null, while ignoring nine still yields a
  // series of one point.
  EXPECT_EQ(THD_dset_to_vectim(ds.get(), nullptr, 10), nullptr);
  VimPtr last(THD_dset_to_vectim(ds.get(), nullptr, 9));
  ASSERT_TRUE(last);
  EXPECT_EQ(last->length, 1);
  EXPECT_EQ(last->values[0], 9.0f);

  std::vector<uint8_t> mask(64, 0);
  // A mask that selects no voxel is refused instead of giving an empty image.
  EXPECT_EQ(THD_dset_to_vectim(ds.get(), mask.data(), 0), nullptr);
  mask[7] = mask[40] = 1;
  VimPtr mv(THD_dset_to_vectim(ds.get(), mask.data(), 2));
  ASSERT_TRUE(mv);
  EXPECT_EQ(mv->count, 2);
  EXPECT_EQ(mv->voxels[1], 40);
  EXPECT_EQ(mv->ignore, 2);
  // Row 1 is voxel 40 and its first kept point is time 2, so the value is 4002.
  EXPECT_EQ(VECTIM_PTR(mv.get(), 1)[0], 4002.0f);

  // An end of -1 stands for the last point, so 3 to 9 gives seven points.
  VimPtr se(THD_dset_to_vectim_stend(ds.get(), mask.data(), 3, -1));
  EXPECT_EQ(se->length, 7);
  VimPtr sb(THD_dset_to_vectim_stend(ds.get(), mask.data(), 3, 500));  // clamped to the last point
  ASSERT_TRUE(sb);
  EXPECT_EQ(sb->length, 7);

  // The keep list sets the order as well as the selection: time 3 comes before time 1.
  const int keep[2] = {3, 1};
  VimPtr ce(THD_dset_censored_to_vectim(ds.get(), mask.data(), 2, keep));
  EXPECT_EQ(VECTIM_PTR(ce.get(), 0)[0], 703.0f);
  EXPECT_EQ(VECTIM_PTR(ce.get(), 0)[1], 701.0f);
  const int badkeep[2] = {3, 10};
  EXPECT_EQ(THD_dset_censored_to_vectim(ds.get(), mask.data(), 2, badkeep), nullptr);

  // The last slice is clamped from 99 to 3. Slices 2 and 3 have 16 voxels each, so there are 32
  // rows and the first is voxel 2 * 16 = 32.
  VimPtr bs(THD_dset_to_vectim_byslice(ds.get(), nullptr, 0, 2, 99));
  EXPECT_EQ(bs->count, 32);
  EXPECT_EQ(bs->voxels[0], 32);
  EXPECT_EQ(THD_dset_to_vectim_byslice(ds.get(), nullptr, 0, 5, 4), nullptr);

  DsetPtr db(series_dataset(4, 4, 4, 10));
  VimPtr two(THD_2dset_to_vectim(ds.get(), nullptr, db.get(), nullptr, 0));
  ASSERT_TRUE(two);
  // Voxels of the second dataset are numbered after the 64 of the first, and nx becomes 4 + 4 to
  // describe the joined grid.
  EXPECT_EQ(two->voxels[64], 64);
  EXPECT_EQ(two->nx, 8);
  EXPECT_EQ(two->count, 128);

  DsetPtr big(make_dataset(5, 5, 2, 100, MRI_float));
  std::vector<uint8_t> m50(50, 1);
  // Fifty rows of 100 floats take 20000 bytes, and 50 voxel indices of 4 bytes add 200.
  EXPECT_EQ(THD_vectim_size(big.get(), m50.data()), 20200);

  // Millisecond time axis becomes seconds; non-finite values become 0.
  DsetPtr tm(series_dataset(2, 1, 1, 3));
  EDIT_dset_items(tm.get(), EKV_ntt, 3, EKV_ttdel, 2000.0, EKV_tunits, (int)UNITS_MSEC_TYPE, EKV_none);
  mri_float_ptr(DSET_BRICK(tm.get(), 1))[0] = std::numeric_limits<float>::quiet_NaN();
  VimPtr tv(THD_dset_to_vectim(tm.get(), nullptr, 0));
  ASSERT_TRUE(tv);
  EXPECT_FLOAT_EQ(tv->dt, 2.0f);
  // The conversion is also made on the dataset passed in, so callers find its time axis in seconds
  // afterwards.
  EXPECT_EQ(tm->taxis->units, UNITS_SEC_TYPE);
  EXPECT_EQ(tv->values[1], 0.0f);
}

TEST(TseriesVectim, CopiesLookupsAndWriteBack) {
  DsetPtr ds(series_dataset(3, 1, 1, 4));
  VimPtr mv(THD_dset_to_vectim(ds.get(), nullptr, 0));
  // Blanking the middle row gives the nonzero copy something to drop; it must keep voxels 0 and 2.
  for (int j = 0; j < 4; j++) VECTIM_PTR(mv.get(), 1)[j] = 0.0f;
  VimPtr nz(THD_vectim_copy_nonzero(mv.get()));
  EXPECT_EQ(nz->count, 2);
  EXPECT_EQ(nz->voxels[1], 2);
  THD_vectim *pair[2] = {mv.get(), nz.get()};
  // Joining in time needs the same voxels in each input; three rows against two are refused.
  EXPECT_EQ(THD_tcat_vectims(2, pair), nullptr);
  THD_vectim *same[2] = {mv.get(), mv.get()};
  VimPtr tc(THD_tcat_vectims(2, same));
  EXPECT_EQ(tc->length, 8);
  // Each part has four points, so point 5 of the joined row is point 1 of the second part.
  EXPECT_EQ(VECTIM_PTR(tc.get(), 2)[5], VECTIM_PTR(mv.get(), 2)[1]);
  VimPtr xc(THD_xyzcat_vectims(2, same));
  EXPECT_EQ(xc->count, 6);

  const int vox[3] = {3, 8, 20};
  EXPECT_EQ(bsearch_int_sorted(8, 3, vox), 1);
  EXPECT_EQ(bsearch_int_sorted(20, 3, vox), 2);
  EXPECT_EQ(bsearch_int_sorted(5, 3, vox), -1);
  EXPECT_EQ(bsearch_int_sorted(21, 3, vox), -1);
  const int two[2] = {1, 5};
  // The key lies between the two entries, so the search has to end on a gap with nothing left to
  // halve.
  EXPECT_EQ(bsearch_int_sorted(3, 2, two), -1);

  float avg[4];
  // The duplicate counts twice and index 99, which is not in the image, is skipped, so two rows
  // are averaged and the mean is still voxel 2's own series.
  const int lst[3] = {2, 2, 99};
  EXPECT_EQ(THD_vectim_subset_average(mv.get(), 3, lst, avg), 2);
  EXPECT_FLOAT_EQ(avg[3], 203.0f);

  // Write back with ignore: the leading points keep their values.
  VimPtr ig(THD_dset_to_vectim(ds.get(), nullptr, 1));
  for (int r = 0; r < ig->count; r++)
    for (int j = 0; j < ig->length; j++) VECTIM_PTR(ig.get(), r)[j] = -1.0f;
  THD_vectim_to_dset(ig.get(), ds.get());
  EXPECT_EQ(mri_float_ptr(DSET_BRICK(ds.get(), 0))[2], 200.0f);
  EXPECT_EQ(mri_float_ptr(DSET_BRICK(ds.get(), 3))[2], -1.0f);

  DsetPtr out(make_dataset(3, 1, 1, 6, MRI_float));
  VimPtr abc(THD_dset_to_vectim_stend(ds.get(), nullptr, 0, 2));
  for (int j = 0; j < 6; j++) mri_float_ptr(DSET_BRICK(out.get(), j))[0] = 9.0f;
  // Entry j names the sub-brick that receives point j: point 0 goes to 4, point 1 to 0 and point 2
  // to 2.
  const int tl[3] = {4, 0, 2};
  THD_vectim_to_dset_indexed(abc.get(), out.get(), tl);
  const float *row = VECTIM_PTR(abc.get(), 0);
  // Unlisted sub-bricks below the largest target, 1 and 3, are zeroed. Sub-brick 5 lies beyond it
  // and keeps the 9 written earlier.
  const float want[6] = {row[1], 0, row[2], 0, row[0], 9};
  for (int t = 0; t < 6; t++) EXPECT_EQ(mri_float_ptr(DSET_BRICK(out.get(), t))[0], want[t]) << t;
  // Here the list picks points of the vector image, which has three, so 3 is one past the end even
  // though the output has six sub-bricks.
  const int badl[1] = {3};
  THD_vectim_indexed_to_dset(abc.get(), 1, badl, out.get());  // reports, writes nothing
  EXPECT_EQ(mri_float_ptr(DSET_BRICK(out.get(), 0))[0], row[1]);
}

TEST(TseriesVectim, MeasuresEqualPerRowForms) {
  const int nx = 37, nt = 50;
  DsetPtr ds(make_dataset(nx, 1, 1, nt, MRI_float));
  std::mt19937 rng(3);
  std::normal_distribution<float> g(0.0f, 1.0f);
  std::vector<float> ref(nt);
  for (int t = 0; t < nt; t++) ref[t] = std::sin(0.2f * t);
  for (int t = 0; t < nt; t++)
    for (int v = 0; v < nx; v++) mri_float_ptr(DSET_BRICK(ds.get(), t))[v] = (v % 5) * ref[t] + g(rng);
  VimPtr mv(THD_dset_to_vectim(ds.get(), nullptr, 0));
  std::vector<float> out(nx), out2(nx), out3(nx);
  // Range ends outside the series are clamped, which makes this the full-length correlation
  // compared below.
  THD_vectim_pearson_range(mv.get(), ref.data(), out.data(), -5, 1000);
  THD_vectim_rank_corr(mv.get(), ref.data(), out2.data());
  THD_vectim_ktaub(mv.get(), ref.data(), out3.data());
  for (int r = 0; r < nx; r++) {
    const float *v = VECTIM_PTR(mv.get(), r);
    EXPECT_EQ(out[r], THD_pearson_corr_float(nt, ref.data(), v)) << r;  // bit-identical
    EXPECT_NEAR(out2[r], THD_spearman_corr(nt, v, ref.data()), 1e-6) << r;
    // The Kendall routine reorders its inputs, so fresh copies are taken for each row.
    std::vector<float> a(ref), b(v, v + nt);
    EXPECT_NEAR(out3[r], THD_ktaub_corr(nt, a.data(), b.data()), 1e-6) << r;
  }
  // A range of a single point has no variance, so the earlier results must be overwritten with
  // zeros.
  THD_vectim_pearson_range(mv.get(), ref.data(), out.data(), 4, 4);
  for (float o : out) EXPECT_EQ(o, 0.0f);
  std::vector<float> flat(nt, 2.0f);
  THD_vectim_rank_corr(mv.get(), flat.data(), out.data());
  for (float o : out) EXPECT_EQ(o, 0.0f);
  // Row 0 is measured against itself. The distance is 0, and the result stays 0 with the inverse
  // option instead of becoming infinite.
  THD_vectim_distance_ref(mv.get(), VECTIM_PTR(mv.get(), 0), out.data(), 0, "n_scale inv");
  EXPECT_EQ(out[0], 0.0f);
}

// The raw values file: written beside its name, read back whole and one
// vector at a time; an existing file is kept without the overwrite switch.
TEST(TseriesVectim, RawValuesFile) {
  ornu_test::TempDir dir("vectim_values");
  ASSERT_TRUE(dir.ok());
  // The environment and the overwrite switch outlast a single test, so both are set here to make
  // sure the second write is refused.
  unsetenv("ORNU_DECONFLICT");
  THD_set_overwrite(0);
  DsetPtr ds(series_dataset(3, 1, 1, 4));
  VimPtr mv(THD_dset_to_vectim(ds.get(), nullptr, 0));
  const std::string path = dir.file("values.raw");
  ASSERT_EQ(THD_vectim_write_values(mv.get(), path.c_str()), 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(THD_vectim_write_values(mv.get(), path.c_str()), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("exists, not overwritten"), std::string::npos);
  EXPECT_EQ(THD_vectim_write_values(mv.get(), dir.file("no/such/values.raw").c_str()), 0);

  VimPtr back(THD_vectim_copy(mv.get()));
  // Clearing the 3 * 4 values first means the 203 found later must have come from the file.
  std::fill(back->values, back->values + 12, 0.0f);
  EXPECT_EQ(THD_vectim_read_values(back.get(), path.c_str()), 12);
  EXPECT_EQ(VECTIM_PTR(back.get(), 2)[3], 203.0f);
  float one[4] = {0, 0, 0, 0};
  FILE *fp = std::fopen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  // Vectors lie back to back in the file, so vector 1 starts after four floats and holds 100 to
  // 103.
  THD_vectim_read_one_vector(4, 1, one, fp);
  std::fclose(fp);
  EXPECT_EQ(one[0], 100.0f);
  EXPECT_EQ(one[3], 103.0f);
}
