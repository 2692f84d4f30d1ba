// Grid coordinates and orientation; brick statistics and conversions;
// dataset-level header attributes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "dataset/dataset.h"
#include "dataset/editing/edit_items.h"
#include "dataset/editing/edit_empty_copy.h"
#include "dataset/editing/edit_substitute_brick.h"
#include "numeric/stat_convert.h"

namespace {

// Builds a dataset with its origin at 0 and no brick data; tests that need values add bricks
// themselves. The orientation codes used here are 0 for R-L, 3 for A-P and 4 for I-S. EXPECT is
// used because a fatal gtest assertion cannot stand in a function that returns a value.
THD_3DIM_DATASET *grid(int nx, int ny, int nz, float dx, float dy, float dz, THD_ivec3 orient) {
  THD_3DIM_DATASET *ds = EDIT_empty_copy(nullptr);
  THD_ivec3 n{{nx, ny, nz}};
  THD_fvec3 d{{dx, dy, dz}}, o{{0, 0, 0}};
  EXPECT_EQ(EDIT_dset_items(ds, EKV_nxyz, n, EKV_xyzdel, d, EKV_xyzorg, o, EKV_xyzorient, orient, EKV_none), 0);
  return ds;
}

// The delete call releases what the dataset holds, and the struct itself is then freed separately,
// so both steps are needed in this order.
void free_dset(THD_3DIM_DATASET *ds) {
  THD_delete_3dim_dataset(ds, false);
  free(ds);
}

}  // namespace

TEST(DsdiskCoords, MillimetresToIndices) {
  THD_3DIM_DATASET *ds = grid(64, 64, 32, 2, 2, 4, THD_ivec3{{0, 3, 4}});
  // Each row gives a position in mm, the expected index, the warning flag and the unrounded index.
  // With 64 voxels of 2 mm, 1.0 mm is index 0.5 and goes to 0, while 1.04 mm is 0.52 and goes to
  // 1. The tolerance is uneven: -2.0 mm (index -1) is clamped silently, but 128 mm (index 64)
  // warns. The 1e10 rows stand for indices beyond the range of int, so clamping has to come before
  // the conversion.
  struct Case { float x; int i; int warn; float f; };
  for (Case c : {Case{1.0f, 0, 0, 0.5f}, Case{1.04f, 1, 0, 0.52f}, Case{-2.0f, 0, 0, 0.0f}, Case{-3.0f, 0, 1, 0.0f},
                 Case{200.0f, 63, 1, 63.0f}, Case{127.0f, 63, 0, 63.0f}, Case{128.0f, 63, 1, 63.0f},
                 Case{1e10f, 63, 1, 63.0f}, Case{-1e10f, 0, 1, 0.0f}}) {
    // Starting from -1, a value neither 0 nor 1, shows that the call really writes the flag.
    int w = -1;
    THD_ivec3 iv = THD_3dmm_to_3dind_warn(ds, THD_fvec3{{c.x, 0, 0}}, &w);
    EXPECT_EQ(iv.ijk[0], c.i) << c.x;
    EXPECT_EQ(w, c.warn) << c.x;
    EXPECT_FLOAT_EQ(THD_3dmm_to_3dfind(ds, THD_fvec3{{c.x, 0, 0}}).xyz[0], c.f) << c.x;
  }
  int w = -1;
  // NaN fails every ordered comparison, so plain range tests would let it through to the integer
  // conversion. It has to end at index 0 with the warning raised.
  EXPECT_EQ(THD_3dmm_to_3dind_warn(ds, THD_fvec3{{NAN, 0, 0}}, &w).ijk[0], 0);
  EXPECT_EQ(w, 1);
  THD_fvec3 mm = THD_3dind_to_3dmm(ds, THD_ivec3{{3, 4, 5}});
  EXPECT_FLOAT_EQ(mm.xyz[2], 20.0f);
  free_dset(ds);

  // The first axis is now A-P, the second I-S and the third R-L. Grid position (1, 2, 3) therefore
  // becomes x = 3, y = 1, z = 2 in DICOM order, and the way back must restore it.
  ds = grid(4, 5, 6, 1, 1, 1, THD_ivec3{{3, 4, 0}});
  THD_fvec3 dic = THD_3dmm_to_dicomm(ds, THD_fvec3{{1, 2, 3}});
  EXPECT_EQ(dic.xyz[0], 3.0f);
  EXPECT_EQ(dic.xyz[1], 1.0f);
  EXPECT_EQ(dic.xyz[2], 2.0f);
  THD_fvec3 back = THD_dicomm_to_3dmm(ds, dic);
  EXPECT_EQ(back.xyz[0], 1.0f);
  EXPECT_EQ(back.xyz[2], 3.0f);
  free_dset(ds);
}

TEST(DsdiskCoords, OrderCodesAndMatrices) {
  THD_COORDER c;
  THD_coorder_fill("lpi", &c);
  EXPECT_EQ(c.xxsign, -1);
  EXPECT_EQ(c.yysign, -1);
  EXPECT_EQ(c.zzsign, 1);
  EXPECT_STREQ(c.orcode, "LPI");
  float x = 1, y = 2, z = 3;
  THD_dicom_to_coorder(&c, &x, &y, &z);
  EXPECT_EQ(x, -1.0f);
  EXPECT_EQ(y, -2.0f);
  THD_coorder_to_dicom(&c, &x, &y, &z);
  EXPECT_EQ(x, 1.0f);
  // FLI is taken as another spelling of LPI and not read letter by letter.
  THD_coorder_fill("FLI", &c);
  EXPECT_STREQ(c.orcode, "LPI");
  // One code is too short, one has an unknown letter and one uses the P-A axis twice. All of them
  // fall back to RAI, so the structure is usable after bad input.
  for (const char *bad : {"RA", "RXI", "PAP"}) {
    THD_coorder_fill(bad, &c);
    EXPECT_STREQ(c.orcode, "RAI") << bad;
    EXPECT_EQ(c.xxsign, 1);
  }
  // Unlike THD_coorder_fill, this check is case sensitive: "sal" is refused.
  EXPECT_EQ(is_valid_orient_char("SAL"), 1);
  for (const char *bad : {"sal", "RAR", "RAX", "RA"}) EXPECT_EQ(is_valid_orient_char(bad), 0) << bad;

  mat33 m;
  // The two sets differ only in the first code, 0 against 1, the same axis in opposite directions.
  // Only the first diagonal term changes sign.
  int rai[3] = {0, 3, 4}, lai[3] = {1, 3, 4};
  THD_int_reorient_perm_mat33(&m, rai, rai);
  EXPECT_EQ(m.m[0][0], 1.0f);
  EXPECT_EQ(m.m[1][1], 1.0f);
  THD_int_reorient_perm_mat33(&m, rai, lai);
  EXPECT_EQ(m.m[0][0], -1.0f);
  EXPECT_EQ(m.m[2][2], 1.0f);
  // Invalid codes give the zero matrix after the message for the side at fault.
  int bad[3] = {0, 1, 4};
  testing::internal::CaptureStderr();
  THD_int_reorient_perm_mat33(&m, bad, rai);
  THD_int_reorient_perm_mat33(&m, rai, bad);
  const std::string perm_err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(m.m[0][0], 0.0f);
  EXPECT_NE(perm_err.find(" Dset has invalid orientation for permuting: "), std::string::npos) << perm_err;
  EXPECT_NE(perm_err.find(" Specified orientation is invalid for permuting: "), std::string::npos) << perm_err;

  mat44 r;
  memset(&r, 0, sizeof r);
  r.m[0][0] = r.m[1][1] = r.m[2][2] = r.m[3][3] = 1.0f;
  EXPECT_EQ(THD_mat44_plumb_angle(0, r), 0.0f);
  // Turns the second and third axes by 10 degrees about the first, so the matrix stays a proper
  // rotation and the angle from plumb is known in advance.
  const double a = 10.0 * M_PI / 180.0;
  r.m[1][1] = static_cast<float>(std::cos(a));
  r.m[1][2] = static_cast<float>(-std::sin(a));
  r.m[2][1] = static_cast<float>(std::sin(a));
  r.m[2][2] = static_cast<float>(std::cos(a));
  EXPECT_NEAR(THD_mat44_plumb_angle(0, r), 10.0f, 1e-3);
  EXPECT_EQ(THD_mat44_quatern_ok(r), 1);

  // an oblique dataset is reported in bursts: counts 2 and 3 report 1, 2, 6, 7
  THD_3DIM_DATASET *ds = grid(4, 4, 4, 1, 1, 1, THD_ivec3{{0, 3, 4}});
  ds->daxes->ijk_to_dicom_real = r;
  THD_obliquity_report_counts(2, 3);
  // The position in the burst cycle is kept between calls, so it is rewound to make the pattern
  // start at its first report.
  THD_obliquity_report_rewind();
  std::string pattern;
  for (int i = 0; i < 8; i++) {
    testing::internal::CaptureStderr();
    THD_report_obliquity(ds);
    // Adds one character per call, 1 for a report and 0 for silence. Two reports and three silent
    // calls make a cycle of five, so calls 6 and 7 speak again.
    pattern += testing::internal::GetCapturedStderr().find("degrees from plumb") != std::string::npos ? '1' : '0';
  }
  EXPECT_EQ(pattern, "11000110");
  // The counts outlast this dataset, so they are set again here to keep the short cycle out of
  // later tests.
  THD_obliquity_report_counts(20, 100);
  THD_obliquity_report_rewind();
  free_dset(ds);
}

TEST(DsdiskStats, MinMaxAndConversions) {
  THD_3DIM_DATASET *ds = grid(11, 1, 1, 1, 1, 1, THD_ivec3{{0, 3, 4}});
  EDIT_dset_items(ds, EKV_nvals, 3, EKV_none);
  EDIT_substitute_brick(ds, 0, MRI_short, nullptr);
  EDIT_substitute_brick(ds, 1, MRI_int, nullptr);
  EDIT_substitute_brick(ds, 2, MRI_float, nullptr);
  for (int i = 0; i < 11; i++) {
    // The shorts run from -3 to 7. With the factor 0.5 set below, the statistics are -1.5 and 3.5,
    // which shows that they are kept in scaled units.
    static_cast<int16_t *>(DSET_ARRAY(ds, 0))[i] = static_cast<int16_t>(i - 3);
    static_cast<float *>(DSET_ARRAY(ds, 2))[i] = 0.5f * i;
  }
  EDIT_dset_items(ds, EKV_brick_fac_one + 0, 0.5, EKV_none);
  THD_refresh_brick_stats(ds);
  ASSERT_NE(ds->statistics, nullptr);
  EXPECT_EQ(ds->statistics->bstat[0].min, -1.5f);
  EXPECT_EQ(ds->statistics->bstat[0].max, 3.5f);
  EXPECT_EQ(ds->statistics->bstat[1].max, 0.0f);  // int: not computed
  EXPECT_EQ(ds->statistics->bstat[2].max, 5.0f);

  // a t sub-brick: one-sided p halves, the threshold matches numpy-free oracle
  float tpar[3] = {3.0f, 1.0f, 12.0f};
  EDIT_dset_items(ds, EKV_brick_stataux_one + 2, tpar, EKV_none);
  // The third argument asks for a one-sided value. The t distribution is symmetric, so 0.025 in
  // one tail and 0.05 over both give the same threshold.
  float t1 = THD_pval_to_stat_brick(ds, 2, 1, 0.025f);
  float t2 = THD_pval_to_stat_brick(ds, 2, 0, 0.05f);
  EXPECT_FLOAT_EQ(t1, t2);
  EXPECT_NEAR(t2, 2.178813f, 1e-4);  // two-sided 5% of t(12)
  EXPECT_NEAR(THD_stat_to_pval_brick(ds, 2, 0, 2.178813f), 0.05f, 1e-5);
  EXPECT_NEAR(THD_stat_to_pval_brick(ds, 2, 1, 2.178813f), 0.025f, 1e-5);
  EXPECT_EQ(THD_pval_to_stat_brick(ds, 0, 0, 0.05f), -1.0f);  // no statistic
  // The p-value ceiling is compared in double precision: the float nearest 0.999999 lies just below it.
  EXPECT_EQ(THD_pval_to_stat(0.9999995f, 3, tpar + 2), 0.0f);
  const float near_one = THD_pval_to_stat(0.999999f, 3, tpar + 2);
  EXPECT_GT(near_one, 0.0f);
  EXPECT_LT(near_one, 1e-4f);
  // The t code needs its parameter; with a null pointer the p-value comes back unchanged. Code 5
  // on the next line needs none and gives the two-sided 5% point of the normal distribution.
  EXPECT_EQ(THD_pval_to_stat(0.2f, 3, nullptr), 0.2f);
  EXPECT_NEAR(THD_pval_to_stat(0.05f, 5, nullptr), 1.959964f, 1e-4);
  EXPECT_EQ(THD_stat_to_pval(0.0f, 4, tpar), 1.0f);
  // For code 3 the second argument changes the answer from 1 to 0, while code 4 gives 1 even with
  // it set. Code 11 gives -1.
  EXPECT_EQ(THD_statcode_sidedness(3, 0), 1);
  EXPECT_EQ(THD_statcode_sidedness(3, 1), 0);
  EXPECT_EQ(THD_statcode_sidedness(4, 1), 1);
  EXPECT_EQ(THD_statcode_sidedness(11, 0), -1);

  // an old functional kind without per-sub-brick codes: its threshold
  // sub-brick takes the function type as the code, whatever it is
  THD_3DIM_DATASET *fith = grid(4, 1, 1, 1, 1, 1, THD_ivec3{{0, 3, 4}});
  EDIT_dset_items(fith, EKV_type, HEAD_FUNC_TYPE, EKV_func_type, FUNC_THR_TYPE, EKV_nvals, 2, EKV_none);
  // The fallback to the function type is reached only while no code array exists, so this must
  // hold for the checks below to test it.
  ASSERT_EQ(fith->dblk->brick_statcode, nullptr);
  EXPECT_EQ(THD_pval_to_stat_brick(fith, 1, 0, 0.9999995f), 0.0f);
  EXPECT_EQ(THD_stat_to_pval_brick(fith, 1, 0, 0.0f), 1.0f);
  EXPECT_EQ(THD_stat_to_pval_brick(fith, 1, 0, 2.0f), -1.0f);
  EXPECT_EQ(THD_stat_to_pval_brick(fith, 0, 0, 0.0f), -1.0f);  // not the threshold sub-brick
  free_dset(fith);

  // scaling: the short through its factor, the float in place, the int untouched
  testing::internal::CaptureStderr();
  // The result is the number of sub-bricks left unscaled, here the int one. The short keeps its
  // stored values and its factor goes from 0.5 to 1.0; the float data are multiplied, so element 3
  // goes from 1.5 to 3.0. The statistics follow, from 5 to 10.
  EXPECT_EQ(THD_dset_scale(ds, 2.0f), 1);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("not ready for data type 2 [int]"), std::string::npos) << err;
  EXPECT_NE(err.find("A total of 1 sub-bricks were not scaled"), std::string::npos) << err;
  EXPECT_EQ(DSET_BRICK_FACTOR(ds, 0), 1.0f);
  EXPECT_EQ(static_cast<float *>(DSET_ARRAY(ds, 2))[3], 3.0f);
  EXPECT_EQ(ds->statistics->bstat[2].max, 10.0f);
  testing::internal::CaptureStderr();
  // A scale of zero is refused for all three sub-bricks. The count of two nonzero bricks
  // afterwards shows that the data survived; the int brick was never filled.
  EXPECT_EQ(THD_dset_scale(ds, 0.0f), 3);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(THD_nonzero_brick_count(ds), 2);
  free_dset(ds);
}

TEST(DsdiskApply, DatasetLevelAttributes) {
  THD_3DIM_DATASET *ds = grid(10, 10, 10, 1, 1, 3, THD_ivec3{{0, 3, 4}});
  EDIT_dset_items(ds, EKV_nvals, 3, EKV_view_type, 2, EKV_none);
  THD_DATABLOCK *b = ds->dblk;
  // The counts include the closing NUL: seven letters and one for the code, four and one for the
  // name.
  THD_set_char_atr(b, "IDCODE_ANAT_PARENT", 8, "PAR_xyz");
  THD_set_char_atr(b, "ANATOMY_PARENTNAME", 5, "anat");
  // One min and max pair for three sub-bricks. Those without a pair get min 1 and max -1, a
  // reversed range that marks the statistics as unknown.
  float st[2] = {-1.0f, 9.0f};
  THD_set_float_atr(b, "BRICK_STATS", 2, st);
  // Announces 700 tags of five floats each; the tag set keeps 666 of them. The fifth float of a
  // tag is its time index, which is why tf[4] belongs to tag 0.
  int tn[2] = {700, 5};
  std::vector<float> tf(700 * 5, 1.0f);
  tf[4] = -1.0f;  // tag 0: time index -1, so not set
  THD_set_int_atr(b, "TAGSET_NUM", 2, tn);
  THD_set_float_atr(b, "TAGSET_FLOATS", static_cast<int>(tf.size()), tf.data());
  // The literal has five characters and its own NUL makes six. The second label is therefore
  // empty, and tag 1 gets the default "Tag 2", counted from one.
  THD_set_char_atr(b, "TAGSET_LABELS", 6, "one\0\0");
  int tx[3] = {10, 30, 77001};
  float tfl[5] = {0, 2000, 0, 0, 0};
  std::vector<float> offs(20, 0.5f);
  THD_set_int_atr(b, "TAXIS_NUMS", 3, tx);
  THD_set_float_atr(b, "TAXIS_FLOATS", 5, tfl);
  THD_set_float_atr(b, "TAXIS_OFFSETS", 20, offs.data());
  // Three rows, each with three matrix terms and a shift: the identity with shifts 1, 2 and 3.
  // These numbers describe the inverse direction, so inv_shift keeps the 3 while the forward shift
  // in y is -2.
  float mv[12] = {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3};
  THD_set_float_atr(b, "TORVAL_MATVEC_INV_000000", 12, mv);
  // An affine warp with too few numbers counts as missing, so the matrix warp is used.
  int wt[2] = {0, 0};
  float wd[10] = {0};
  THD_set_int_atr(b, "WARP_TYPE", 2, wt);
  THD_set_float_atr(b, "WARP_DATA", 10, wd);
  // Turns the attributes stored on the datablock into fields of the dataset, so they must all be
  // set before this call.
  THD_datablock_apply_atr(ds);

  EXPECT_STREQ(ds->anat_parent_idcode.str, "PAR_xyz");
  EXPECT_STREQ(ds->anat_parent_name, "");
  EXPECT_STREQ(ds->warp_parent_name, "Not_Set");  // replaced by the matrix warp's marker
  ASSERT_NE(ds->statistics, nullptr);
  EXPECT_EQ(ds->statistics->bstat[0].max, 9.0f);
  EXPECT_EQ(ds->statistics->bstat[2].min, 1.0f);
  EXPECT_EQ(ds->statistics->bstat[2].max, -1.0f);
  ASSERT_NE(ds->tagset, nullptr);
  EXPECT_EQ(ds->tagset->num, 666);
  EXPECT_EQ(ds->tagset->tag[0].set, 0);
  EXPECT_EQ(ds->tagset->tag[0].ti, 0);
  EXPECT_EQ(ds->tagset->tag[1].set, 1);
  EXPECT_STREQ(ds->tagset->tag[0].label, "one");
  EXPECT_STREQ(ds->tagset->tag[1].label, "Tag 2");
  ASSERT_NE(ds->taxis, nullptr);
  // An incomplete list of offsets is dropped as a whole, and the slice count and thickness go to
  // zero with it.
  EXPECT_EQ(ds->taxis->nsl, 0);  // 30 offsets wanted, 20 given
  EXPECT_EQ(ds->taxis->dz_sl, 0.0f);
  ASSERT_NE(ds->warp, nullptr);
  EXPECT_EQ(ds->warp->piece[0].fwd_shift[1], -2.0f);
  EXPECT_EQ(ds->warp->piece[0].inv_shift[2], 3.0f);
  free_dset(ds);
}

TEST(DsdiskApply, MarkersAndWarpParentStatistics) {
  THD_3DIM_DATASET *ds = grid(10, 10, 10, 1, 1, 1, THD_ivec3{{0, 3, 4}});
  THD_DATABLOCK *b = ds->dblk;
  // Room for ten markers of three coordinates. The labels match it with 20 bytes each, which is
  // why the second one starts at byte 20.
  float xyz[30] = {0};
  xyz[0] = 1; xyz[1] = 2; xyz[2] = 3;     // marker 0 inside the grid
  // The voxel centres in z run from 0 to 9, so 9.5 lies beyond the last one. The marker still
  // counts as defined through its label, but not as set: ndef is 2 and nset is 1.
  xyz[3] = 1; xyz[4] = 2; xyz[5] = 9.5f;  // marker 1 just outside in z
  char lab[200] = {0};
  strcpy(lab, "AC");
  strcpy(lab + 20, "PC");
  THD_set_float_atr(b, "MARKS_XYZ", 30, xyz);
  THD_set_char_atr(b, "MARKS_LAB", 200, lab);
  THD_datablock_apply_atr(ds);
  ASSERT_NE(ds->markers, nullptr);
  EXPECT_EQ(ds->markers->ndef, 2);
  EXPECT_EQ(ds->markers->nset, 1);
  EXPECT_EQ(ds->markers->valid[1], 0);
  EXPECT_EQ(ds->markers->flags[0], -1);

  // no data of its own: statistics come from the warp parent
  THD_3DIM_DATASET *par = grid(10, 10, 10, 1, 1, 1, THD_ivec3{{0, 3, 4}});
  EDIT_substitute_brick(par, 0, MRI_float, nullptr);
  // One nonzero value in the parent makes its maximum, 7, easy to recognise when it turns up in
  // the child.
  static_cast<float *>(DSET_ARRAY(par, 0))[5] = 7.0f;
  EDIT_dset_items(ds, EKV_nvals, 2, EKV_none);
  // The child's bricks must hold no data, since its own values would otherwise be used in place of
  // the parent's.
  for (int k = 0; k < 2; k++) mri_clear_data(DSET_BRICK(ds, k));
  ds->warp_parent = par;
  THD_refresh_brick_stats(ds);
  ASSERT_NE(ds->statistics, nullptr);
  EXPECT_EQ(ds->statistics->bstat[0].max, 7.0f);
  EXPECT_EQ(ds->statistics->bstat[1].min, 1.0f);  // beyond the parent's count: unknown
  EXPECT_EQ(ds->statistics->bstat[1].max, -1.0f);
  // The link is cut before either dataset is deleted, so the child is not left pointing at a freed
  // parent.
  ds->warp_parent = nullptr;
  free_dset(par);
  free_dset(ds);
}
