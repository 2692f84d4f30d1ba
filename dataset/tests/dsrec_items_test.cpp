// Item-code editing of dataset headers.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "dataset/dataset.h"
#include "dataset/tests/dsrec_test_util.h"
#include "runtime/messages.h"

using dsrec_test::make_dataset;
using DsetPtr = std::unique_ptr<THD_3DIM_DATASET, dsrec_test::DsetFree>;

namespace {

// The size test comes first because the subtraction is unsigned: with a suffix longer than the
// string it would wrap to a huge position, and compare would throw.
bool ends_with(const std::string &s, const std::string &suf) {
  return s.size() >= suf.size() && s.compare(s.size() - suf.size(), suf.size(), suf) == 0;
}

// A null result is turned into an empty string, since building a std::string from null is
// undefined. The callers take this copy before they switch message capture off.
std::string captured() {
  const char *c = get_captured_messages();
  return c != nullptr ? c : "";
}

}  // namespace

// The return value is the number of errors. EKV_none ends the argument list and has to be there
// even when no item is given.
TEST(DsrecItems, EmptyListAndInvalidDataset) {
  DsetPtr ds(make_dataset(2, 2, 2, 1, MRI_short, false));
  EXPECT_EQ(EDIT_dset_items(ds.get(), EKV_none), 0);
  EXPECT_EQ(EDIT_dset_items(nullptr, EKV_none), 1);
}

TEST(DsrecItems, NowItemsStayWhenLaterOneRefused) {
  DsetPtr ds(make_dataset(2, 2, 2, 1, MRI_short, false));
  // label1 is applied as soon as it is read, so it survives the refusal. The zero nvals is the one
  // error counted, and type, which comes after it, stays at 0.
  EXPECT_EQ(EDIT_dset_items(ds.get(), EKV_label1, "early", EKV_nvals, 0, EKV_type, 3, EKV_none), 1);
  EXPECT_STREQ(ds->label1, "early");
  EXPECT_EQ(ds->type, 0);
  EXPECT_EQ(DSET_NVALS(ds.get()), 1);
}

// Codes pair up by axis as 0/1, 2/3 and 4/5, and a legal triple takes one from each pair. {2, 3,
// 2} uses a single pair three times, while {6, 0, 0} has a code out of range and a repeated axis
// but still counts as one error.
TEST(DsrecItems, OrientationChecks) {
  struct Case {
    THD_ivec3 o;
    int nerr;
  } cases[] = {{{{2, 3, 2}}, 1}, {{{0, 3, 4}}, 0}, {{{6, 0, 0}}, 1}, {{{1, 2, 5}}, 0}};
  for (const Case &c : cases) {
    DsetPtr ds(make_dataset(2, 2, 2, 1, MRI_short, false));
    EXPECT_EQ(EDIT_dset_items(ds.get(), EKV_xyzorient, c.o, EKV_none), c.nerr)
        << c.o.ijk[0] << c.o.ijk[1] << c.o.ijk[2];
  }
}

TEST(DsrecItems, GeometryConflictAndUpdate) {
  DsetPtr ds(make_dataset(4, 4, 4, 1, MRI_short, false));
  mat44 m{};
  m.m[0][0] = m.m[1][1] = m.m[2][2] = m.m[3][3] = 1;
  THD_fvec3 org{{5, 6, 7}};
  // An origin and a full matrix both define the geometry, so giving them together is refused and
  // the axes keep their old origin of -0.5.
  EXPECT_EQ(EDIT_dset_items(ds.get(), EKV_xyzorg, org, EKV_ijk_to_dicom, m, EKV_none), 1);
  EXPECT_FLOAT_EQ(ds->daxes->xxorg, -0.5f);

  THD_fvec3 del{{2, 2, 3}};
  ASSERT_EQ(EDIT_dset_items(ds.get(), EKV_xyzorg, org, EKV_xyzdel, del, EKV_none), 0);
  // Four voxels spaced 2 apart from 5 end at 5 + 3 * 2 = 11. Both matrices must follow the new
  // numbers, or index and coordinate conversions would disagree with the axes.
  EXPECT_FLOAT_EQ(ds->daxes->xxmax, 5 + 3 * 2);
  EXPECT_FLOAT_EQ(ds->daxes->ijk_to_dicom.m[2][2], 3);
  EXPECT_FLOAT_EQ(ds->daxes->ijk_to_dicom_real.m[2][3], 7);

  // a new index-to-DICOM matrix gives codes, origin and spacings
  mat44 lpi{};
  // DICOM x grows toward the left, so a negative first column means the index runs from left to
  // right. That gives the code ORI_L2R_TYPE with a spacing of -1.5, and the last column supplies
  // the origins.
  lpi.m[0][0] = -1.5f;
  lpi.m[1][1] = -1.5f;
  lpi.m[2][2] = 2.0f;
  lpi.m[0][3] = 10;
  lpi.m[1][3] = 20;
  lpi.m[2][3] = -30;
  lpi.m[3][3] = 1;
  ASSERT_EQ(EDIT_dset_items(ds.get(), EKV_ijk_to_dicom, lpi, EKV_none), 0);
  EXPECT_EQ(ds->daxes->xxorient, ORI_L2R_TYPE);
  EXPECT_FLOAT_EQ(ds->daxes->xxdel, -1.5f);
  EXPECT_FLOAT_EQ(ds->daxes->xxorg, 10);
  EXPECT_FLOAT_EQ(ds->daxes->zzorg, -30);
}

TEST(DsrecItems, ReconfigureRefusedWhenLoaded) {
  // Every other dataset in these tests is made with a trailing false. This one leaves it out and
  // so has its bricks loaded, and a new sub-brick count is refused while they are.
  DsetPtr ds(make_dataset(2, 2, 2, 2, MRI_float));
  EXPECT_EQ(EDIT_dset_items(ds.get(), EKV_nvals, 3, EKV_none), 1);
  EXPECT_EQ(DSET_NVALS(ds.get()), 2);
}

TEST(DsrecItems, NvalsAndDatumChangeLayout) {
  DsetPtr ds(make_dataset(3, 2, 2, 2, MRI_short, false));
  THD_init_brick_labels(ds->dblk);
  // The grid has 3 * 2 * 2 = 12 voxels, so each float sub-brick takes 48 bytes and five of them
  // 240. The disk description has to follow the new count as well.
  ASSERT_EQ(EDIT_dset_items(ds.get(), EKV_nvals, 5, EKV_datum_all, MRI_float, EKV_none), 0);
  EXPECT_EQ(DSET_NVALS(ds.get()), 5);
  EXPECT_EQ(ds->dblk->diskptr->nvals, 5);
  EXPECT_EQ(DSET_BRICK_TYPE(ds.get(), 4), MRI_float);
  EXPECT_EQ(DSET_BRICK_BYTES(ds.get(), 4), 48);
  EXPECT_EQ(DSET_TOTALBYTES(ds.get()), 5 * 48);
  EXPECT_EQ(ds->dblk->brick_lab, nullptr);  // count changed: labels dropped
  // This gives one type code per sub-brick, so the array needs as many entries as there are
  // sub-bricks, five since the call above.
  int kinds[5] = {0, 1, 3, 4, 5};
  ASSERT_EQ(EDIT_dset_items(ds.get(), EKV_datum_array, kinds, EKV_none), 0);
  EXPECT_EQ(DSET_BRICK_TYPE(ds.get(), 3), MRI_double);
  // Two ways of setting the type in one call contradict each other and count as one error. In the
  // next call MRI_int is refused as a sub-brick type by itself.
  EXPECT_EQ(EDIT_dset_items(ds.get(), EKV_datum_array, kinds, EKV_datum_all, 3, EKV_none), 1);
  EXPECT_EQ(EDIT_dset_items(ds.get(), EKV_datum_all, MRI_int, EKV_none), 1);
}

TEST(DsrecItems, TimeAxisItems) {
  DsetPtr ds(make_dataset(2, 2, 3, 4, MRI_short, false));
  float toff[3] = {0, 0.5f, 1.0f};
  EXPECT_EQ(EDIT_dset_items(ds.get(), EKV_ntt, 4, EKV_nsl, 3, EKV_none), 1);  // nsl without offsets
  // 2.5 is passed as a double, because a float is promoted to double in a variable argument list.
  // The enum is cast to int so that the argument has a definite width.
  ASSERT_EQ(EDIT_dset_items(ds.get(), EKV_ntt, 4, EKV_ttdel, 2.5, EKV_nsl, 3, EKV_toff_sl, toff,
                            EKV_tunits, (int)UNITS_SEC_TYPE, EKV_none),
            0);
  ASSERT_TRUE(ISVALID_TIMEAXIS(ds->taxis));
  EXPECT_EQ(ds->taxis->ntt, 4);
  EXPECT_FLOAT_EQ(ds->taxis->ttdel, 2.5f);
  EXPECT_FLOAT_EQ(ds->taxis->toff_sl[2], 1.0f);
  EXPECT_FLOAT_EQ(ds->taxis->dz_sl, ds->daxes->zzdel);
  EXPECT_EQ(ds->taxis->units, UNITS_SEC_TYPE);
  // Going down to one sub-brick removes the time axis, so a taxis pointer fetched earlier must not
  // be used after such a call.
  ASSERT_EQ(EDIT_dset_items(ds.get(), EKV_nvals, 1, EKV_none), 0);
  EXPECT_EQ(ds->taxis, nullptr);
  // tunits on a one-sub-brick dataset without a time axis is ignored
  EXPECT_EQ(EDIT_dset_items(ds.get(), EKV_tunits, (int)UNITS_SEC_TYPE, EKV_none), 0);
  DsetPtr d2(make_dataset(2, 2, 2, 3, MRI_short, false));
  // With three sub-bricks and no time axis, giving units alone is an error, unlike the single
  // sub-brick case above.
  EXPECT_EQ(EDIT_dset_items(d2.get(), EKV_tunits, (int)UNITS_SEC_TYPE, EKV_none), 1);
}

TEST(DsrecItems, PrefixRenamesByStorageMode) {
  DsetPtr ds(make_dataset(2, 2, 2, 1, MRI_short, false));
  // The id code is copied to a string because the rename replaces it inside the dataset, and the
  // old value is needed for comparison.
  std::string id0 = ds->idcode.str;
  // The ending of the prefix picks the storage mode. A .nii.gz name serves as header and brick at
  // once, .hdr gets a matching .img for the brick, and a plain name falls back to brick storage.
  ASSERT_EQ(EDIT_dset_items(ds.get(), EKV_prefix, "out.nii.gz", EKV_none), 0);
  EXPECT_EQ(DSET_STORAGE_MODE(ds.get()), STORAGE_BY_NIFTI);
  EXPECT_TRUE(ends_with(DSET_BRIKNAME(ds.get()), "out.nii.gz")) << DSET_BRIKNAME(ds.get());
  EXPECT_TRUE(ends_with(DSET_HEADNAME(ds.get()), "out.nii.gz")) << DSET_HEADNAME(ds.get());
  EXPECT_NE(id0, ds->idcode.str);

  DsetPtr d2(make_dataset(2, 2, 2, 1, MRI_short, false));
  ASSERT_EQ(EDIT_dset_items(d2.get(), EKV_prefix, "pair.hdr", EKV_none), 0);
  EXPECT_EQ(DSET_STORAGE_MODE(d2.get()), STORAGE_BY_NIFTI);
  EXPECT_TRUE(ends_with(DSET_HEADNAME(d2.get()), "pair.hdr")) << DSET_HEADNAME(d2.get());
  EXPECT_TRUE(ends_with(DSET_BRIKNAME(d2.get()), "pair.img")) << DSET_BRIKNAME(d2.get());

  DsetPtr d3(make_dataset(2, 2, 2, 1, MRI_short, false));
  // A plain prefix gets its view suffix from the view type set in the same call, and view 2 gives
  // +tlrc.
  ASSERT_EQ(EDIT_dset_items(d3.get(), EKV_prefix, "plain", EKV_view_type, 2, EKV_none), 0);
  EXPECT_STREQ(DSET_FILECODE(d3.get()), "plain+tlrc");
  EXPECT_EQ(DSET_STORAGE_MODE(d3.get()), STORAGE_BY_BRICK);
  EXPECT_EQ(d3->view_type, 2);

  DsetPtr d4(make_dataset(2, 2, 2, 1, MRI_short, false));
  ASSERT_EQ(EDIT_dset_items(d4.get(), EKV_prefix, "tab.1D", EKV_none), 0);
  EXPECT_EQ(DSET_STORAGE_MODE(d4.get()), STORAGE_BY_1D);
  EXPECT_TRUE(ends_with(DSET_BRIKNAME(d4.get()), "tab.1D")) << DSET_BRIKNAME(d4.get());
  // The prefix already carries its ending, so the ending must not be added a second time.
  EXPECT_FALSE(ends_with(DSET_BRIKNAME(d4.get()), ".1D.1D"));
}

TEST(DsrecItems, PerSubBrickItems) {
  DsetPtr ds(make_dataset(2, 2, 2, 3, MRI_short, false));
  // The sub-brick index is added to the opcode. Only one label item takes effect per call, the
  // last one, so sub-brick 1 is renamed while sub-brick 0 keeps its default #0.
  ASSERT_EQ(EDIT_dset_items(ds.get(), EKV_brick_label_one + 0, "zero", EKV_brick_label_one + 1, "one",
                            EKV_none),
            0);
  EXPECT_TRUE(ds->dblk->brick_lab == nullptr || strcmp(ds->dblk->brick_lab[0], "#0") == 0);
  EXPECT_STREQ(ds->dblk->brick_lab[1], "one");

  set_message_capture(1);
  // The dataset has sub-bricks 0 to 2, so index 3 is refused. The valid label in the same call is
  // not applied either, and sub-brick 2 stays #2.
  EXPECT_EQ(EDIT_dset_items(ds.get(), EKV_brick_fac_one + 3, 2.0, EKV_brick_label_one + 2, "two",
                            EKV_none),
            1);
  std::string msgs = captured();
  set_message_capture(0);
  EXPECT_NE(msgs.find("illegal index for EKV_brick_fac_one : 3"), std::string::npos) << msgs;
  EXPECT_STREQ(ds->dblk->brick_lab[2], "#2");

  // The layout is a statistic code, a parameter count, then the parameters. Code 4 with count 2
  // takes 11 and 22, and the trailing 99 lies beyond the count.
  float sa[5] = {4, 2, 11, 22, 99};
  // The replacement has to be carried out before the append within this one call, which is what
  // gives "kw ; more".
  ASSERT_EQ(EDIT_dset_items(ds.get(), EKV_brick_stataux_one + 2, sa, EKV_brick_fac_one + 1, 0.5,
                            EKV_brick_keywords_replace_one + 0, "kw", EKV_brick_keywords_append_one + 0,
                            "more", EKV_none),
            0);
  EXPECT_EQ(ds->dblk->brick_statcode[2], 4);
  EXPECT_FLOAT_EQ(ds->dblk->brick_stataux[2][1], 22);
  EXPECT_FLOAT_EQ(DSET_BRICK_FACTOR(ds.get(), 1), 0.5f);
  EXPECT_STREQ(ds->dblk->brick_keywords[0], "kw ; more");
}

TEST(DsrecItems, FuncTypeAndOpcodeErrors) {
  DsetPtr ds(make_dataset(2, 2, 2, 1, MRI_short, false));
  set_message_capture(1);
  // The function type is refused and stays 0, yet the label given after it is applied, so one
  // error does not cancel the rest of the list.
  EXPECT_EQ(EDIT_dset_items(ds.get(), EKV_func_type, 12, EKV_label2, "L2", EKV_none), 1);
  EXPECT_STREQ(ds->label2, "L2");
  EXPECT_EQ(ds->func_type, 0);
  EXPECT_EQ(EDIT_dset_items(ds.get(), EKV_to_dicomm, 5, EKV_label1, "after", EKV_none), 1);
  EXPECT_STREQ(ds->label1, "after");
  // Arguments are counted with the dataset as number 1, so the first opcode is reported as arg #2.
  EXPECT_EQ(EDIT_dset_items(ds.get(), 6003, 0, EKV_none), 1);
  std::string msgs = captured();
  set_message_capture(0);
  EXPECT_NE(msgs.find("illegal new_func type combination"), std::string::npos);
  EXPECT_NE(msgs.find("to_dicomm not implemented"), std::string::npos);
  EXPECT_NE(msgs.find("illegal opcode = 6003 at arg #2"), std::string::npos) << msgs;
}

TEST(DsrecItems, StripViewSuffix) {
  // The result is a new string that the caller frees, also when there was no suffix to remove.
  // Both the view and the .HEAD after it are cut off.
  char *s = EDIT_strip_view_suffix("abc+tlrc.HEAD");
  EXPECT_STREQ(s, "abc");
  free(s);
  s = EDIT_strip_view_suffix("plain");
  EXPECT_STREQ(s, "plain");
  free(s);
  EXPECT_EQ(EDIT_strip_view_suffix(nullptr), nullptr);
}

TEST(DsrecItems, VoxelSizeScaleKeepsCentre) {
  DsetPtr ds(make_dataset(5, 5, 5, 1, MRI_short, false));
  THD_fvec3 org{{10, 20, 30}}, del{{2, 2, 2}};
  ASSERT_EQ(EDIT_dset_items(ds.get(), EKV_xyzorg, org, EKV_xyzdel, del, EKV_none), 0);
  // Scaling works on plain copies of the axes, so the dataset keeps its own geometry and can serve
  // as the starting point again.
  THD_DATAXES ax = *ds->daxes;
  EXPECT_EQ(THD_volDXYZscale(&ax, 0.5f, 0), 1);
  EXPECT_FLOAT_EQ(ax.xxdel, 1.0f);
  // The centre voxel, index 2, sits at 10 + 2 * 2 = 14. With the spacing halved to 1, the origin
  // has to move to 12 to keep it there.
  EXPECT_FLOAT_EQ(ax.xxorg + 2 * ax.xxdel, 10 + 2 * 2);  // centre voxel in the same place
  THD_DATAXES bx = *ds->daxes;
  // A third argument of 1 depends on an earlier call with 0, so the order of these two calls
  // matters.
  THD_volDXYZscale(&bx, 0.5f, 1);  // reuse the shift remembered above
  EXPECT_FLOAT_EQ(bx.xxorg, ax.xxorg);
  EXPECT_EQ(THD_volDXYZscale(nullptr, 2.0f, 0), 0);
}

TEST(DsrecItems, VoxelSizeScaleRefusesIndeterminateAxes) {
  DsetPtr ds(make_dataset(5, 5, 5, 1, MRI_short, false));
  THD_DATAXES ax = *ds->daxes;
  // Flipping the lowest bit gives the opposite direction on the same axis. The call has to return
  // 0 and leave spacing and origin as they were, which is why both are saved first.
  ax.yyorient = ax.xxorient ^ 1;  // two axes along one direction: none along another
  const float xdel = ax.xxdel, xorg = ax.xxorg;
  set_message_capture(1);
  EXPECT_EQ(THD_volDXYZscale(&ax, 0.5f, 0), 0);
  std::string msgs = captured();
  set_message_capture(0);
  EXPECT_NE(msgs.find("** ERROR: -xyzscale: Indeterminate axis directions!"), std::string::npos) << msgs;
  EXPECT_FLOAT_EQ(ax.xxdel, xdel);
  EXPECT_FLOAT_EQ(ax.xxorg, xorg);
}

TEST(DsrecItems, ParentsWarpAndStatAux) {
  // par is declared before ds, so it is destroyed after it. ds keeps a plain pointer to par as its
  // warp parent, and the reverse order would leave that pointer dangling.
  DsetPtr par(make_dataset(2, 2, 2, 1, MRI_short, false));
  EDIT_dset_items(par.get(), EKV_self_name, "parent_name", EKV_none);
  DsetPtr ds(make_dataset(2, 2, 2, 1, MRI_short, false));
  THD_WARP w{};
  w.type = WARP_AFFINE_TYPE;
  w.piece[0].fwd_mat.m[0][0] = 2;
  float sa[MAX_STAT_AUX] = {1.5f, 2.5f};
  ASSERT_EQ(EDIT_dset_items(ds.get(), EKV_warp_parent, par.get(), EKV_anat_parent, par.get(), EKV_warp, &w,
                            EKV_stat_aux, sa, EKV_none),
            0);
  EXPECT_EQ(ds->warp_parent, par.get());
  EXPECT_STREQ(ds->warp_parent_name, "parent_name");
  EXPECT_STREQ(ds->anat_parent_idcode.str, par->idcode.str);
  ASSERT_NE(ds->warp, nullptr);
  // The dataset holds its own copy of the warp, so the change to w.type below does not reach the
  // one already stored.
  EXPECT_NE(ds->warp, &w);
  EXPECT_EQ(ds->warp->piece[0].fwd_mat.m[0][0], 2);
  EXPECT_FLOAT_EQ(ds->stat_aux[1], 2.5f);
  w.type = 7;
  // An illegal warp type and a null parent are two separate mistakes, and both are counted. The
  // cast gives the null argument the pointer type expected for this item.
  EXPECT_EQ(EDIT_dset_items(ds.get(), EKV_warp, &w, EKV_anat_parent, (THD_3DIM_DATASET *)nullptr, EKV_none), 2);
  // The anatomical parent can also be given by id code alone, passed by address, with no dataset
  // at hand.
  THD_IDCODE id = KDX_new_idcode();
  ASSERT_EQ(EDIT_dset_items(ds.get(), EKV_anatpar_idcode, &id, EKV_none), 0);
  EXPECT_STREQ(ds->anat_parent_idcode.str, id.str);
}

TEST(DsrecItems, SurfaceAndTextModesGetTheirEndings) {
  struct Case {
    int mode;
    int ny;
    const char *prefix;
    const char *brick_end;
  } cases[] = {
      {STORAGE_BY_ZARL, 2, "vol", "vol.zarl"},
      {STORAGE_BY_NI_SURF_DSET, 1, "surf", "surf.zarl.dset"},
      {STORAGE_BY_GIFTI, 1, "gg", "gg.gii"},
      {STORAGE_BY_3D, 2, "three", "three.3D"},
      {STORAGE_BY_3D, 1, "flat", "flat.1D"},
  };
  for (const Case &c : cases) {
    DsetPtr ds(make_dataset(4, c.ny, 1, 1, MRI_float, false));
    // These prefixes carry no ending that would choose a format, so the storage mode is set by
    // hand beforehand and the rename has to add the matching ending. For STORAGE_BY_3D the grid
    // decides: ny of 2 gives .3D, ny of 1 gives .1D.
    ds->dblk->diskptr->storage_mode = c.mode;
    ASSERT_EQ(EDIT_dset_items(ds.get(), EKV_prefix, c.prefix, EKV_none), 0) << c.prefix;
    EXPECT_TRUE(ends_with(DSET_BRIKNAME(ds.get()), c.brick_end))
        << c.prefix << " -> " << DSET_BRIKNAME(ds.get());
  }
}
