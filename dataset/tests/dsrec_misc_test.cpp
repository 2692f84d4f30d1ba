// Mastery, purging, non-finite scans, extents and value ranges.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "dataset/dataset.h"
#include "dataset/tests/dsrec_test_util.h"
#include "runtime/messages.h"

using dsrec_test::make_dataset;
using DsetPtr = std::unique_ptr<THD_3DIM_DATASET, dsrec_test::DsetFree>;

// The int lists given to THD_setup_mastery carry their length in element 0, so {3, 4, 4, 4} asks
// for three sub-bricks, each of them number 4. The return code is 0 on success and a distinct
// non-zero value for each kind of refusal tested here.
TEST(DsrecMastery, RepeatedIndexAndRefusals) {
  DsetPtr ds(make_dataset(2, 2, 2, 10, MRI_short, false));
  EDIT_dset_items(ds.get(), EKV_brick_label_one + 4, "four", EKV_brick_fac_one + 4, 2.0, EKV_none);
  int bad[2] = {1, 10};
  // Ten sub-bricks are numbered 0 to 9, so index 10 is one past the end and gives code 3. The
  // count checked next must still be 10, because a refused list may not leave a half-changed
  // selection.
  EXPECT_EQ(THD_setup_mastery(ds.get(), bad), 3);
  EXPECT_EQ(DSET_NVALS(ds.get()), 10);
  int lst[4] = {3, 4, 4, 4};
  ASSERT_EQ(THD_setup_mastery(ds.get(), lst), 0);
  EXPECT_EQ(DSET_NVALS(ds.get()), 3);
  // master_count keeps the size before the selection, while DSET_NVALS now gives the selected
  // count. Labels and factors are looked up through master_index, so sub-brick 4's values appear
  // three times.
  EXPECT_EQ(ds->dblk->master_count, 10);
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(ds->dblk->master_index[i], 4);
    EXPECT_STREQ(ds->dblk->brick_lab[i], "four");
    EXPECT_FLOAT_EQ(DSET_BRICK_FACTOR(ds.get(), i), 2.0f);
  }
  EXPECT_EQ(ds->func_type, FUNC_BUCK_TYPE);

  DsetPtr loaded(make_dataset(2, 2, 2, 3, MRI_short, true));
  int one[2] = {1, 0};
  // A dataset that already holds its data is refused with code 2, which is why the others here are
  // built with with_data false. A null dataset gives code 1.
  EXPECT_EQ(THD_setup_mastery(loaded.get(), one), 2);
  EXPECT_EQ(THD_setup_mastery(nullptr, one), 1);
}

TEST(DsrecMastery, TimeAxisAndStatisticsClip) {
  DsetPtr ds(make_dataset(2, 2, 2, 6, MRI_short, false));
  ASSERT_EQ(EDIT_dset_items(ds.get(), EKV_ntt, 6, EKV_ttdel, 1.0, EKV_none), 0);
  THD_STATISTICS *st = static_cast<THD_STATISTICS *>(calloc(1, sizeof(THD_STATISTICS)));
  st->kind = STATISTICS_TYPE;
  st->nbstat = 6;
  st->bstat = static_cast<THD_BRICK_STATS *>(calloc(6, sizeof(THD_BRICK_STATS)));
  st->bstat[0] = {-3, 9};
  st->bstat[1] = {3, 4};
  st->bstat[2] = {1, -1};
  ds->statistics = st;
  // Both calloc blocks go on the dataset's kill list, so the dataset owns them from here on and
  // the test must not free them.
  THD_kill_add(&ds->kill_list, st);
  THD_kill_add(&ds->kill_list, st->bstat);
  // These bounds clip the stored statistics as well. With 2 to 5, the range -3..9 becomes 0..5:
  // the low end goes to 0 rather than to 2, since values outside the bounds count as zero. 3..4
  // lies inside and stays.
  ds->dblk->master_bot = 2;
  ds->dblk->master_top = 5;
  int lst[4] = {3, 0, 1, 2};
  ASSERT_EQ(THD_setup_mastery(ds.get(), lst), 0);
  ASSERT_TRUE(ds->taxis != nullptr);
  EXPECT_EQ(ds->taxis->ntt, 3);
  ASSERT_TRUE(ISVALID_STATISTIC(ds->statistics));
  EXPECT_FLOAT_EQ(ds->statistics->bstat[0].min, 0);
  EXPECT_FLOAT_EQ(ds->statistics->bstat[0].max, 5);
  EXPECT_FLOAT_EQ(ds->statistics->bstat[1].min, 3);
  EXPECT_FLOAT_EQ(ds->statistics->bstat[1].max, 4);
  // A minimum above its maximum (1, -1) marks a range that is not set, so it passes through the
  // clip unchanged.
  EXPECT_FLOAT_EQ(ds->statistics->bstat[2].min, 1);
  EXPECT_FLOAT_EQ(ds->statistics->bstat[2].max, -1);

  DsetPtr d2(make_dataset(2, 2, 2, 6, MRI_short, false));
  EDIT_dset_items(d2.get(), EKV_ntt, 6, EKV_none);
  // Selecting a single sub-brick leaves no time series, so the time axis becomes null instead of
  // being cut to length 1.
  int single[2] = {1, 5};
  ASSERT_EQ(THD_setup_mastery(d2.get(), single), 0);
  EXPECT_EQ(d2->taxis, nullptr);
}

TEST(DsrecMastery, CopySelectedSubBricks) {
  DsetPtr ds(make_dataset(3, 1, 1, 4, MRI_float));
  for (int k = 0; k < 4; k++) {
    float *f = static_cast<float *>(DSET_ARRAY(ds.get(), k));
    // The value 10*k+i names its own sub-brick and voxel, so a wrong pick shows at once: 32 can
    // only come from sub-brick 3, voxel 2.
    for (int i = 0; i < 3; i++) f[i] = (float)(10 * k + i);
  }
  // Two sub-bricks, 3 and then 1. The copy keeps the list's order, so its sub-brick 0 holds 30..32
  // and its sub-brick 1 holds 10..12.
  int lst[3] = {2, 3, 1};
  DsetPtr cp(THD_copy_dset_subs(ds.get(), lst));
  ASSERT_TRUE(cp);
  EXPECT_EQ(DSET_NVALS(cp.get()), 2);
  // The copy holds its own data and is not a mastered view, hence a master_count of 0.
  EXPECT_EQ(cp->dblk->master_count, 0);
  EXPECT_FLOAT_EQ(static_cast<float *>(DSET_ARRAY(cp.get(), 0))[2], 32);
  EXPECT_FLOAT_EQ(static_cast<float *>(DSET_ARRAY(cp.get(), 1))[0], 10);
  testing::internal::CaptureStderr();
  int badl[2] = {1, 4};
  EXPECT_EQ(THD_copy_dset_subs(ds.get(), badl), nullptr);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("index 4 outside sub-brick range [0,4]"), std::string::npos) << err;
  DsetPtr one(THD_copy_dset_one_sub(ds.get(), 3));
  ASSERT_TRUE(one);
  EXPECT_FLOAT_EQ(static_cast<float *>(DSET_ARRAY(one.get(), 0))[1], 31);
}

TEST(DsrecPurge, HeapAndLockedDatablocks) {
  DsetPtr ds(make_dataset(2, 2, 2, 3, MRI_float));
  THD_DATABLOCK *db = ds->dblk;
  // The bricks are on the heap, so a purge that names another memory kind frees nothing and
  // returns 0.
  EXPECT_EQ(THD_purge_datablock(db, DATABLOCK_MEM_MMAP), 0);
  // While the lock is held, both the whole purge and the single-brick purge return 0 and the data
  // pointer survives.
  DBLK_lock(db);
  EXPECT_EQ(THD_purge_datablock(db, DATABLOCK_MEM_MALLOC), 0);
  EXPECT_EQ(THD_purge_one_brick(db, 0), 0);
  EXPECT_NE(DSET_ARRAY(ds.get(), 0), nullptr);
  DBLK_unlock(db);
  EXPECT_EQ(THD_purge_one_brick(db, 3), 0);
  EXPECT_EQ(THD_purge_one_brick(db, 1), 1);
  // A purge frees only the voxel array. The image record stays with a null data pointer and keeps
  // its type, as the check on sub-brick 2 shows.
  EXPECT_EQ(DSET_BRICK(ds.get(), 1)->data, nullptr);
  EXPECT_EQ(THD_purge_datablock(db, DATABLOCK_MEM_ANY), 1);
  for (int k = 0; k < 3; k++) EXPECT_EQ(DSET_BRICK(ds.get(), k)->data, nullptr);
  EXPECT_EQ(DSET_BRICK_TYPE(ds.get(), 2), MRI_float);
  db->malloc_type = DATABLOCK_MEM_SHARED;
  EXPECT_EQ(THD_purge_datablock(db, DATABLOCK_MEM_SHARED), 0);
  // The memory kind goes back to the one the datablock was built with before DsetFree tears the
  // dataset down.
  db->malloc_type = DATABLOCK_MEM_MALLOC;
}

TEST(DsrecNonfinite, ArraysImagesDatablocks) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  float a[5] = {1, nan, inf, -inf, 2};
  // The result is the number of values replaced: NaN, +inf and -inf make 3. They are overwritten
  // with 0 in place and finite neighbours are kept.
  EXPECT_EQ(THD_zero_nonfinite_floats(5, a), 3);
  EXPECT_EQ(a[1], 0.0f);
  EXPECT_EQ(a[4], 2.0f);
  complex c = {nan, inf};
  // Real and imaginary parts are counted separately, so one complex value with both parts bad
  // counts as 2.
  EXPECT_EQ(THD_zero_nonfinite_complex(1, &c), 2);
  EXPECT_EQ(c.r, 0.0f);
  EXPECT_EQ(THD_zero_nonfinite_floats(0, a), 0);

  DsetPtr ds(make_dataset(2, 1, 1, 2, MRI_float));
  static_cast<float *>(DSET_ARRAY(ds.get(), 1))[1] = nan;
  EXPECT_EQ(THD_zero_nonfinite_dataset(ds.get()), 1);
  DsetPtr sh(make_dataset(2, 1, 1, 1, MRI_short));
  // Shorts cannot hold non-finite values, so the scan finds 0. A float dataset with no data loaded
  // also gives 0 instead of failing.
  EXPECT_EQ(THD_zero_nonfinite_datablock(sh->dblk), 0);
  DsetPtr nod(make_dataset(2, 1, 1, 1, MRI_float, false));
  EXPECT_EQ(THD_zero_nonfinite_datablock(nod->dblk), 0);
}

TEST(DsrecExtents, RaiAndLpiGrids) {
  DsetPtr ds(make_dataset(10, 10, 10, 1, MRI_short, false));
  THD_fvec3 org{{-9, -9, -9}}, del{{2, 2, 2}};
  ASSERT_EQ(EDIT_dset_items(ds.get(), EKV_xyzorg, org, EKV_xyzdel, del, EKV_none), 0);
  float e[6];
  // Extents run between voxel centres, not edges: ten voxels from -9 in steps of 2 end at -9 + 9*2
  // = 9. The six-value array is filled whichever letter is asked for.
  EXPECT_FLOAT_EQ(THD_dset_extent(ds.get(), 'R', e), -9);
  EXPECT_FLOAT_EQ(THD_dset_extent(ds.get(), 'L', e), 9);
  for (int i = 0; i < 6; i++) EXPECT_FLOAT_EQ(e[i], (i % 2) ? 9 : -9);
  set_message_capture(1);
  EXPECT_EQ(THD_dset_extent(ds.get(), 'r', nullptr), 0);
  const char *m = get_captured_messages();
  // The text is copied into a std::string before capture is switched off, so the later check does
  // not depend on the lifetime of the captured buffer.
  std::string msg = m != nullptr ? m : "";
  set_message_capture(0);
  EXPECT_NE(msg.find("Nothing being returned"), std::string::npos);

  DsetPtr lpi(make_dataset(10, 10, 10, 1, MRI_short, false));
  // The same box walked backwards in x and y: 9 + 9*(-2) = -9. The extents must match the first
  // grid because they describe positions, not index order.
  THD_fvec3 org2{{9, 9, -9}}, del2{{-2, -2, 2}};
  THD_ivec3 ori{{1, 2, 4}};
  ASSERT_EQ(EDIT_dset_items(lpi.get(), EKV_xyzorient, ori, EKV_xyzorg, org2, EKV_xyzdel, del2, EKV_none), 0);
  float e2[6];
  THD_dset_extent(lpi.get(), 'A', e2);
  for (int i = 0; i < 6; i++) EXPECT_FLOAT_EQ(e2[i], e[i]);
  float r[6];
  THD_dset_extent_rlpais(lpi.get(), 'S', r);
  // This variant orders its results R, L, P, A, I, S, so the second pair is swapped against
  // THD_dset_extent: 9 comes before -9.
  const float want[6] = {-9, 9, 9, -9, -9, 9};
  for (int i = 0; i < 6; i++) EXPECT_FLOAT_EQ(r[i], want[i]);
}

TEST(DsrecExtents, ValueRanges) {
  DsetPtr ds(make_dataset(101, 1, 1, 1, MRI_short));
  short *s = static_cast<short *>(DSET_ARRAY(ds.get(), 0));
  for (int i = 0; i <= 100; i++) s[i] = (short)i;
  EDIT_dset_items(ds.get(), EKV_brick_fac_one + 0, 0.5, EKV_none);
  float lo, hi;
  // The fourth argument chooses scaling. With factor 0.5 the stored maximum of 100 reads as 50;
  // with 0 the raw 100 comes back.
  ASSERT_EQ(THD_subbrick_value_range(ds.get(), 0, 1, &lo, &hi), 1);
  EXPECT_FLOAT_EQ(lo, 0);
  EXPECT_FLOAT_EQ(hi, 50);
  ASSERT_EQ(THD_subbrick_value_range(ds.get(), 0, 0, &lo, &hi), 1);
  EXPECT_FLOAT_EQ(hi, 100);
  EXPECT_FLOAT_EQ(THD_dset_value_max(ds.get(), 1), 50);
  // A span whose first index is above its last returns 0 and sets lo=1, hi=0, an inverted range
  // that callers can recognise as empty.
  EXPECT_EQ(THD_subbrick_span_range(ds.get(), &lo, &hi, 3, 2), 0);
  EXPECT_EQ(lo, 1);
  EXPECT_EQ(hi, 0);
  THD_subbrick_span_range(ds.get(), &lo, &hi, 0, 0);
  EXPECT_FLOAT_EQ(hi, 50);
}

TEST(DsrecExtents, ObliquityAndPrefix) {
  DsetPtr ds(make_dataset(2, 2, 2, 1, MRI_short, false));
  ds->daxes->ijk_to_dicom_real = mat44{};
  float ang = 99;
  // An all-zero matrix has no obliquity to measure. The result is -1 and the angle is set to 0, so
  // the caller's old 99 does not survive.
  EXPECT_EQ(THD_dset_obliquity_state(ds.get(), &ang), -1);
  EXPECT_EQ(ang, 0.0f);
  EDIT_dset_items(ds.get(), EKV_prefix, "brain.nii.gz", EKV_none);
  // The caller owns the returned string. Both parts of .nii.gz are removed, and a name without an
  // extension comes back as it is.
  char *p = THD_dset_prefix_noext(ds.get());
  EXPECT_STREQ(p, "brain");
  free(p);
  EDIT_dset_items(ds.get(), EKV_prefix, "plainname", EKV_none);
  p = THD_dset_prefix_noext(ds.get());
  EXPECT_STREQ(p, "plainname");
  free(p);
}
