// Building checked dataset records from datablocks with header attributes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "dataset/dataset.h"
#include "dataset/tests/dsrec_test_util.h"

using DsetPtr = std::unique_ptr<THD_3DIM_DATASET, dsrec_test::DsetFree>;

namespace {

// A datablock with a 4x4x3 grid, one short sub-brick and the core header
// attributes of a functional bucket (the caller edits or removes them).
THD_DATABLOCK *make_block(const char *typestr = "3DIM_GEN_FUNC", int s0 = 0, int s1 = 11, int s2 = 3) {
  // Each test passes this block straight to THD_3dim_from_block and never frees it afterwards, not
  // even when the call returns null.
  THD_DATABLOCK *blk = EDIT_empty_datablock();
  blk->diskptr->dimsizes[0] = 4;
  blk->diskptr->dimsizes[1] = 4;
  blk->diskptr->dimsizes[2] = 3;
  THD_STRCPY(blk->diskptr->header_name, "/tmp/probe+orig.HEAD");
  int kinds[1] = {MRI_short};
  THD_init_datablock_brick(blk, 1, kinds);
  blk->malloc_type = DATABLOCK_MEM_MALLOC;  // as the header reader leaves it
  // The count is strlen plus one, so the stored attribute keeps its terminating NUL.
  THD_set_char_atr(blk, "TYPESTRING", (int)strlen(typestr) + 1, typestr);
  // The third SCENE_DATA number has to agree with TYPESTRING. The defaults pair 3 with
  // 3DIM_GEN_FUNC, while the tests below pass 0 with 3DIM_HEAD_ANAT and 1 with 3DIM_HEAD_FUNC. A
  // caller that changes one has to change the other, or the header is refused.
  int sd[3] = {s0, s1, s2};
  THD_set_int_atr(blk, "SCENE_DATA", 3, sd);
  int ori[3] = {0, 3, 4};
  THD_set_int_atr(blk, "ORIENT_SPECIFIC", 3, ori);
  float org[3] = {-10, -20, 5};
  THD_set_float_atr(blk, "ORIGIN", 3, org);
  float del[3] = {2, 2, 3};
  THD_set_float_atr(blk, "DELTA", 3, del);
  return blk;
}

// Capture starts in the constructor and ends only in text(), so text() is called once per object.
// GoogleTest allows a single stderr capture at a time, which is why the cases below keep each
// object in its own block.
struct Stderr {
  Stderr() { testing::internal::CaptureStderr(); }
  std::string text() { return testing::internal::GetCapturedStderr(); }
};

}  // namespace

// The block has no labels, time axis, id code or statistics, so the test pins down what the
// builder puts in for each.
TEST(DsrecFromBlock, MinimalBucketHeader) {
  DsetPtr ds(THD_3dim_from_block(make_block()));
  ASSERT_TRUE(ds);
  EXPECT_EQ(ds->type, GEN_FUNC_TYPE);
  EXPECT_EQ(ds->func_type, FUNC_BUCK_TYPE);
  EXPECT_STREQ(ds->label1, THD_PLACEHOLDER_LABEL);
  EXPECT_STREQ(ds->label2, THD_PLACEHOLDER_LABEL);
  EXPECT_EQ(ds->taxis, nullptr);
  EXPECT_NE(ds->idcode.str[0], '\0');
  // A usable affine matrix has 1 in its last corner, so 0 here shows that this header left the
  // real matrix unfilled. The plain ijk_to_dicom is still built, with the ORIGIN value -10 as its
  // x offset.
  EXPECT_EQ(ds->daxes->ijk_to_dicom_real.m[3][3], 0.0f);
  EXPECT_EQ(ds->dblk->parent, ds.get());
  EXPECT_EQ(ds->daxes->nxx, 4);
  // Three slices spaced 3 apart from 5 have centres at 5, 8 and 11, so zzmax is the last slice
  // centre and not its outer face.
  EXPECT_FLOAT_EQ(ds->daxes->zzmax, 5 + 2 * 3);
  EXPECT_FLOAT_EQ(ds->daxes->ijk_to_dicom.m[0][3], -10);
  for (int i = 0; i < MAX_STAT_AUX; i++) EXPECT_EQ(ds->stat_aux[i], 0.0f);
}

TEST(DsrecFromBlock, RefusedHeaders) {
  EXPECT_EQ(THD_3dim_from_block(nullptr), nullptr);
  {
    Stderr e;
    EXPECT_EQ(THD_3dim_from_block(make_block("3DIM_GEN_FUNC", 0, 11, 1)), nullptr);
    std::string t = e.text();
    EXPECT_NE(t.find("non-matching SCENE_TYPE[2]"), std::string::npos) << t;
    EXPECT_NE(t.find("PURGING dataset /tmp/probe+orig.HEAD from memory"), std::string::npos) << t;
  }
  {
    THD_DATABLOCK *blk = make_block();
    // With two attributes gone, both complaints must appear, ORIGIN before DELTA, and the purge
    // notice must come after them. The builder therefore gathers these errors before it gives up,
    // instead of stopping at the first.
    THD_erase_one_atr(blk, "ORIGIN");
    THD_erase_one_atr(blk, "DELTA");
    Stderr e;
    EXPECT_EQ(THD_3dim_from_block(blk), nullptr);
    std::string t = e.text();
    size_t a = t.find("illegal or missing ORIGIN"), b = t.find("illegal or missing DELTA"),
           c = t.find("PURGING");
    ASSERT_NE(a, std::string::npos);
    ASSERT_NE(b, std::string::npos);
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
  }
  {
    THD_DATABLOCK *blk = make_block("3DIM_GEN_FUNC", 0, 2, 3);
    // Two values are too few for function code 2, so the header is refused even though STAT_AUX is
    // present.
    float sa[2] = {10, 2};
    THD_set_float_atr(blk, "STAT_AUX", 2, sa);
    Stderr e;
    EXPECT_EQ(THD_3dim_from_block(blk), nullptr);
    EXPECT_NE(e.text().find("function type missing auxiliary statistical data"), std::string::npos);
  }
  {
    THD_DATABLOCK *blk = make_block("NONSENSE");
    Stderr e;
    EXPECT_EQ(THD_3dim_from_block(blk), nullptr);
    EXPECT_NE(e.text().find("illegal TYPESTRING"), std::string::npos);
  }
}

TEST(DsrecFromBlock, LongLabelIsCut) {
  THD_DATABLOCK *blk = make_block();
  // Only the length is checked: the 50 characters come back as 37. The attribute length 51 again
  // includes the NUL.
  std::string l50(50, 'q');
  THD_set_char_atr(blk, "LABEL_1", 51, l50.c_str());
  DsetPtr ds(THD_3dim_from_block(blk));
  ASSERT_TRUE(ds);
  EXPECT_EQ(strlen(ds->label1), 37u);
}

TEST(DsrecFromBlock, TimeAxisAndSliceOffsets) {
  THD_DATABLOCK *blk = make_block("3DIM_HEAD_ANAT", 0, 0, 0);
  // The second number is the slice count, and it matches the four offsets set below. The third is
  // the units code; -1 is not a valid one, and the dataset comes out in seconds.
  int tn[3] = {10, 4, -1};
  THD_set_int_atr(blk, "TAXIS_NUMS", 3, tn);
  // The last two floats are the slice origin and slice spacing. Both are zero here, so the builder
  // takes them from the grid: zzorg and the z spacing of 3.
  float tf[5] = {0, 2, 0, 0, 0};
  THD_set_float_atr(blk, "TAXIS_FLOATS", 5, tf);
  float off[4] = {0, 0.5f, 1, 1.5f};
  THD_set_float_atr(blk, "TAXIS_OFFSETS", 4, off);
  DsetPtr ds(THD_3dim_from_block(blk));
  ASSERT_TRUE(ds);
  ASSERT_TRUE(ISVALID_TIMEAXIS(ds->taxis));
  EXPECT_EQ(ds->taxis->units, UNITS_SEC_TYPE);
  EXPECT_EQ(ds->taxis->nsl, 4);
  EXPECT_FLOAT_EQ(ds->taxis->zorg_sl, ds->daxes->zzorg);
  EXPECT_FLOAT_EQ(ds->taxis->dz_sl, 3);
  // The repaired values must be in the stored attribute as well as in taxis, so that the two still
  // agree when the attributes are read again.
  THD_ATR *a = THD_find_float_atr(ds->dblk, "TAXIS_FLOATS");
  ASSERT_NE(a, nullptr);
  EXPECT_FLOAT_EQ(a->fl[3], ds->daxes->zzorg);
  EXPECT_FLOAT_EQ(a->fl[4], 3);
}

TEST(DsrecFromBlock, ShortSliceOffsetsDropped) {
  THD_DATABLOCK *blk = make_block("3DIM_HEAD_ANAT", 0, 0, 0);
  // Five slices are announced but only four offsets follow. The offsets are dropped as a whole:
  // nsl becomes 0, toff_sl null, and zorg_sl 0 although TAXIS_FLOATS gave 1. The dataset itself is
  // still accepted.
  int tn[3] = {10, 5, 77002};
  THD_set_int_atr(blk, "TAXIS_NUMS", 3, tn);
  float tf[5] = {0, 2, 0, 1, 1};
  THD_set_float_atr(blk, "TAXIS_FLOATS", 5, tf);
  float off[4] = {0, 0.5f, 1, 1.5f};
  THD_set_float_atr(blk, "TAXIS_OFFSETS", 4, off);
  DsetPtr ds(THD_3dim_from_block(blk));
  ASSERT_TRUE(ds);
  ASSERT_TRUE(ds->taxis != nullptr);
  EXPECT_EQ(ds->taxis->nsl, 0);
  EXPECT_EQ(ds->taxis->toff_sl, nullptr);
  EXPECT_EQ(ds->taxis->zorg_sl, 0.0f);
}

TEST(DsrecFromBlock, IllegalTimeAxisWarns) {
  THD_DATABLOCK *blk = make_block("3DIM_HEAD_FUNC", 0, 3, 1);
  // One value is enough for function code 3, so the header is not refused for missing statistics
  // and reaches the time axis check, which only warns.
  float sa[1] = {12};
  THD_set_float_atr(blk, "STAT_AUX", 1, sa);
  int tn[3] = {10, 0, 77002};
  THD_set_int_atr(blk, "TAXIS_NUMS", 3, tn);
  float tf[5] = {0, 2, 0, 0, 0};
  THD_set_float_atr(blk, "TAXIS_FLOATS", 5, tf);
  Stderr e;
  DsetPtr ds(THD_3dim_from_block(blk));
  // The text is fetched before ASSERT_TRUE, so the capture is closed even if that assertion leaves
  // the test early.
  std::string t = e.text();
  ASSERT_TRUE(ds);
  EXPECT_NE(t.find("Illegal 3D+time dataset & func_type combination: '/tmp/probe+orig.HEAD'"),
            std::string::npos)
      << t;
}

TEST(DsrecFromBlock, WarpConsistency) {
  THD_DATABLOCK *blk = make_block();
  int wt[2] = {0, 0};
  THD_set_int_atr(blk, "WARP_TYPE", 2, wt);
  // The 30 floats are two identity 3x3 matrices, two zero vectors, then the lower bounds -99 and
  // the upper bounds 99. The warp is well formed, so the refusal comes from the absent parent
  // alone.
  float wd[30] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, -99, -99, -99, 99, 99, 99};
  THD_set_float_atr(blk, "WARP_DATA", 30, wd);
  Stderr e;
  EXPECT_EQ(THD_3dim_from_block(blk), nullptr);
  EXPECT_NE(e.text().find("have warp but have no warp parent"), std::string::npos);

  // no warp, no data on disk: accepted only with the skip switch on
  THD_DATABLOCK *b2 = make_block();
  // The switch is global, so it is put back to 0 straight after the call, before an assertion
  // could leave the test and carry it into later ones.
  THD_set_skip_warp_check(1);
  DsetPtr ds(THD_3dim_from_block(b2));
  THD_set_skip_warp_check(0);
  ASSERT_TRUE(ds);
  EXPECT_EQ(ds->ondemand_active, 0);
}

TEST(DsrecFromBlock, RegridToCubicVoxels) {
  DsetPtr ds(THD_3dim_from_block(make_block()));
  ASSERT_TRUE(ds);
  // The target starts zeroed with only its kind set, so the sizes, origin and spacings checked
  // below come from the regrid.
  THD_DATAXES nax{};
  nax.kind = DATAXES_TYPE;
  THD_daxes_regrid(ds->daxes, &nax, 1.0f);
  // The extent is kept: 4 voxels of 2 become 8 of 1 in x, and 3 slices of 3 become 9 of 1 in z.
  EXPECT_EQ(nax.nxx, 8);
  EXPECT_EQ(nax.nzz, 9);
  EXPECT_FLOAT_EQ(nax.xxdel, 1.0f);
  // centre kept: old centre -10 + 1.5*2 = -7
  EXPECT_FLOAT_EQ(nax.xxorg + 3.5f * nax.xxdel, -7.0f);
}
