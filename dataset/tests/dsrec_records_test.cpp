// Records, kill lists, header string coding, sub-brick auxiliary data,
// identifier codes, empty datablocks and empty/full copies.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

#include "dataset/dataset.h"
#include "dataset/tests/dsrec_test_util.h"

using dsrec_test::make_dataset;
using DsetPtr = std::unique_ptr<THD_3DIM_DATASET, dsrec_test::DsetFree>;

// A kill list owns the heap pointers added to it. The entries must come from malloc, as they are
// released one at a time or together.
TEST(DsrecRecords, KillListGrowsAndReleases) {
  KILL_list kl;
  THD_kill_init(&kl);
  std::vector<void *> ptrs;
  for (int i = 0; i < 70; i++) {
    ptrs.push_back(malloc(8));
    THD_kill_add(&kl, ptrs.back());
  }
  EXPECT_EQ(kl.num, 70);
  EXPECT_EQ(kl.nalloc, 96);  // 32, +32, +32
  EXPECT_EQ(THD_kill_one(&kl, ptrs[5]), 1);
  EXPECT_EQ(THD_kill_one(&kl, ptrs[5]), 0);  // already released
  int local = 0;
  EXPECT_EQ(THD_kill_one(&kl, &local), 0);   // not an entry: left alone
  void *q = malloc(4);
  // Replacing swaps the entry without freeing the old pointer, so ownership of ptrs[6] returns to
  // the test, which frees it. q now belongs to the list and goes with THD_kill_all.
  THD_kill_replace(&kl, ptrs[6], q);
  free(ptrs[6]);
  EXPECT_TRUE(THD_kill_contains(&kl, q));
  THD_kill_all(&kl);
  EXPECT_EQ(kl.num, 0);
  EXPECT_EQ(kl.kill, nullptr);
}

TEST(DsrecRecords, BoundedCopy) {
  // Room for four characters and the terminator: longer text is cut to "abcd". A null source gives
  // an empty string.
  char buf[5];
  THD_strlcpy(buf, "abcdefgh", sizeof(buf));
  EXPECT_STREQ(buf, "abcd");
  THD_strlcpy(buf, nullptr, sizeof(buf));
  EXPECT_STREQ(buf, "");
}

TEST(DsrecRecords, HeaderStringCoding) {
  char a[6] = {'a', '\0', 'b', '~', 'c', '\0'};
  THD_zblock(6, a);
  // Null bytes become '~', so a '~' already in the text must first turn into '*' or the two could
  // not be told apart. Decoding restores the nulls but leaves '*', so the round trip loses the
  // tilde.
  EXPECT_EQ(std::string(a, 6), std::string("a~b*c~", 6));
  THD_unzblock(6, a);
  // The length is given explicitly because these arrays contain null bytes, at which an ordinary C
  // string comparison would stop.
  EXPECT_EQ(std::string(a, 6), std::string("a\0b*c\0", 6));
  char b[3] = {'a', 'b', 'c'};
  THD_unzblock(3, b);
  // Decoding forces the last byte to null so that the result is a terminated string. Input without
  // a closing marker therefore loses its last character, here 'c'.
  EXPECT_EQ(std::string(b, 3), std::string("ab\0", 3));
  char c[4] = {'x', '\0', 'y', '\0'};
  THD_zblock_ch(4, c, '|');
  EXPECT_EQ(std::string(c, 4), "x|y|");
  THD_unzblock_ch(4, c, '|');
  EXPECT_EQ(std::string(c, 4), std::string("x\0y\0", 4));
  char d[2] = {'~', '\0'};
  // Zero and negative lengths leave the buffer alone.
  THD_zblock(0, d);
  THD_unzblock(-1, d);
  EXPECT_EQ(d[0], '~');
}

TEST(DsrecRecords, LabelsKeywordsStatAux) {
  DsetPtr ds(make_dataset(2, 2, 2, 3, MRI_float, false));
  ASSERT_TRUE(ds);
  THD_DATABLOCK *db = ds->dblk;
  THD_init_brick_labels(db);
  EXPECT_STREQ(db->brick_lab[0], "#0");
  EXPECT_STREQ(db->brick_lab[2], "#2");
  std::string l70(70, 'x');
  THD_store_brick_label(db, 1, l70.c_str());
  // Labels are cut to 63 characters. An empty label does not blank the entry but brings back the
  // default built from the index, "#1".
  EXPECT_EQ(strlen(db->brick_lab[1]), 63u);
  THD_store_brick_label(db, 1, "");
  EXPECT_STREQ(db->brick_lab[1], "#1");
  THD_store_brick_label(db, 3, "beyond");  // ignored

  THD_store_brick_keywords(db, 0, "alpha");
  THD_append_brick_keywords(db, 0, "beta");
  EXPECT_STREQ(db->brick_keywords[0], "alpha ; beta");
  // Appending nothing adds no separator, and the first append to a sub-brick without keywords
  // stores the text alone.
  THD_append_brick_keywords(db, 0, "");
  EXPECT_STREQ(db->brick_keywords[0], "alpha ; beta");
  THD_append_brick_keywords(db, 1, "gamma");
  EXPECT_STREQ(db->brick_keywords[1], "gamma");

  const float p5[5] = {10, 20, 30, 40, 50};
  THD_store_brick_stataux(db, 0, 3, 5, p5);
  ASSERT_NE(db->brick_stataux[0], nullptr);
  EXPECT_EQ(db->brick_statcode[0], 3);
  EXPECT_EQ(db->brick_stataux[0][0], 10);
  const float p1[1] = {7};
  THD_store_brick_stataux(db, 1, 4, 1, p1);
  EXPECT_EQ(db->brick_stataux[1][0], 7);
  // Code 4 is stored with one parameter given. The missing one is filled with 0, so readers do not
  // pick up stray values.
  EXPECT_EQ(db->brick_stataux[1][1], 0);
  THD_store_brick_stataux(db, 2, 5, 0, nullptr);
  EXPECT_EQ(db->brick_statcode[2], 5);
  EXPECT_EQ(db->brick_stataux[2], nullptr);
  THD_store_brick_stataux(db, 0, 12, 1, p1);  // unknown code: parameters kept
  EXPECT_EQ(db->brick_statcode[0], 12);
  EXPECT_EQ(db->brick_stataux[0][0], 10);

  THD_store_dset_keywords(ds.get(), "one");
  THD_append_dset_keywords(ds.get(), "two");
  EXPECT_STREQ(ds->keywords, "one ; two");
  EXPECT_EQ(THD_text_contains(ds->keywords, "two"), 1);
  // Searching for an empty text answers 0, unlike strstr, which would find it at the start.
  EXPECT_EQ(THD_text_contains(ds->keywords, ""), 0);
  EXPECT_EQ(THD_text_contains(nullptr, "x"), 0);
}

TEST(DsrecRecords, CopyAuxdataUsesSmallerCount) {
  DsetPtr src(make_dataset(2, 2, 2, 5, MRI_short, false));
  DsetPtr dst(make_dataset(2, 2, 2, 3, MRI_short, false));
  THD_init_brick_labels(src->dblk);
  THD_store_brick_label(src->dblk, 2, "two");
  // The source has five sub-bricks and the target three. Copying must stop at the smaller count,
  // or it would write past the target's label array.
  THD_copy_datablock_auxdata(src->dblk, dst->dblk);
  ASSERT_NE(dst->dblk->brick_lab, nullptr);
  EXPECT_STREQ(dst->dblk->brick_lab[2], "two");
  EXPECT_EQ(dst->dblk->brick_keywords, nullptr);
  // A null source clears the target's auxiliary data instead of leaving the old labels behind.
  THD_copy_datablock_auxdata(nullptr, dst->dblk);
  EXPECT_EQ(dst->dblk->brick_lab, nullptr);
}

TEST(DsrecRecords, IdcodesAreFreshAndPathDerived) {
  THD_IDCODE a = KDX_new_idcode(), b = KDX_new_idcode();
  EXPECT_STRNE(a.str, b.str);
  EXPECT_EQ(strchr(a.date, '\n'), nullptr);
  EXPECT_GT(strlen(a.str), 20u);

  DsetPtr d1(make_dataset(2, 2, 2, 1, MRI_short, false));
  DsetPtr d2(make_dataset(2, 2, 2, 1, MRI_short, false));
  // The first three characters form a prefix that hashing keeps. Only what follows is derived from
  // the path, so the comparisons between datasets start at offset 3.
  std::string p3(d1->idcode.str, 3);
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
  // the same existing file reached by a relative and an absolute path
  FILE *fp = fopen("dsrec_idcode_probe.nii", "w");
  ASSERT_NE(fp, nullptr);
  fclose(fp);
  // The file must exist until both calls are done, so it is removed only afterwards. The "/./" in
  // the second path checks that the two spellings are brought to one form before hashing.
  KDX_hash_idcode("dsrec_idcode_probe.nii", d1.get());
  KDX_hash_idcode((std::string(cwd) + "/./dsrec_idcode_probe.nii").c_str(), d2.get());
  remove("dsrec_idcode_probe.nii");
  EXPECT_STREQ(d1->idcode.str + 3, d2->idcode.str + 3);
  EXPECT_EQ(std::string(d1->idcode.str, 3), p3);
  std::string before = d1->idcode.str;
  // An empty path gives nothing to hash, so the code stays as it was.
  KDX_hash_idcode("", d1.get());
  EXPECT_EQ(before, d1->idcode.str);
}

TEST(DsrecRecords, EmptyDatablock) {
  THD_DATABLOCK *db = EDIT_empty_datablock();
  EXPECT_EQ(db->kind, DATABLOCK_TYPE);
  EXPECT_EQ(db->nvals, 1);
  EXPECT_EQ(db->brick, nullptr);
  EXPECT_EQ(db->malloc_type, DATABLOCK_MEM_UNDEFINED);
  // A bottom above the top means that no value range is set.
  EXPECT_GT(db->master_bot, db->master_top);
  ASSERT_NE(db->diskptr, nullptr);
  EXPECT_EQ(db->diskptr->kind, DISKPTR_TYPE);
  EXPECT_EQ(db->diskptr->rank, 3);
  EXPECT_EQ(db->diskptr->dimsizes[0], 2);
  EXPECT_EQ(db->diskptr->storage_mode, STORAGE_UNDEFINED);
  EXPECT_STREQ(db->diskptr->prefix, "zyxt");
  EXPECT_STREQ(db->diskptr->viewcode, "orig");
  EXPECT_STREQ(db->diskptr->directory_name, "./");
  ASSERT_EQ(db->kill_list.num, 1);
  // The disk record is on the datablock's own kill list, so THD_delete_datablock releases it. That
  // call does not free the datablock itself, hence the separate free below.
  EXPECT_EQ(db->kill_list.kill[0], db->diskptr);
  THD_delete_datablock(db);
  free(db);
}

TEST(DsrecRecords, EmptyCopyWithoutTemplate) {
  DsetPtr ds(EDIT_empty_copy(nullptr));
  ASSERT_TRUE(ISVALID_DSET(ds.get()));
  EXPECT_EQ(ds->type, 0);
  EXPECT_EQ(ds->view_type, 0);
  EXPECT_EQ(DSET_NVALS(ds.get()), 1);
  EXPECT_EQ(DSET_BRICK_TYPE(ds.get(), 0), MRI_short);
  // The default grid is 2 x 2 x 2, so eight shorts of 2 bytes make 16.
  EXPECT_EQ(DSET_BRICK_BYTES(ds.get(), 0), 16);
  // Two voxels with unit spacing centred on zero sit at -0.5 and 0.5.
  EXPECT_FLOAT_EQ(ds->daxes->xxmin, -0.5f);
  EXPECT_FLOAT_EQ(ds->daxes->zzmax, 0.5f);
  EXPECT_STREQ(DSET_PREFIX(ds.get()), "zyxt");
  EXPECT_STREQ(ds->label1, "zyxt");
  EXPECT_EQ(DSET_STORAGE_MODE(ds.get()), STORAGE_BY_BRICK);
  EXPECT_EQ(ds->dblk->malloc_type, DATABLOCK_MEM_MALLOC);
  EXPECT_NE(ds->idcode.str[0], '\0');
  EXPECT_EQ(ds->voxel_warp->type, WARP_UNSET_TYPE);
}

TEST(DsrecRecords, EmptyCopyOfTimeSeriesTemplate) {
  DsetPtr t(make_dataset(3, 3, 2, 4, MRI_float));
  float toff[2] = {0.0f, 1.0f};
  ASSERT_EQ(EDIT_dset_items(t.get(), EKV_ntt, 4, EKV_ttdel, 2.0, EKV_nsl, 2, EKV_toff_sl, toff,
                            EKV_brick_label_one + 1, "lab1", EKV_none),
            0);
  t->stat_aux[0] = 3.5f;
  t->anat_parent = t.get();
  THD_store_brick_keywords(t->dblk, 2, "kw");
  DsetPtr c(EDIT_empty_copy(t.get()));
  ASSERT_TRUE(ISVALID_TIMEAXIS(c->taxis));
  EXPECT_EQ(c->taxis->ntt, 4);
  EXPECT_FLOAT_EQ(c->taxis->ttdel, 2.0f);
  ASSERT_NE(c->taxis->toff_sl, nullptr);
  // The slice offsets must be a separate array. If the two datasets shared one, freeing either
  // would leave the other with a dangling pointer.
  EXPECT_NE(c->taxis->toff_sl, t->taxis->toff_sl);
  EXPECT_FLOAT_EQ(c->taxis->toff_sl[1], 1.0f);
  EXPECT_FLOAT_EQ(c->stat_aux[0], 3.5f);
  EXPECT_STREQ(c->dblk->brick_lab[1], "lab1");
  EXPECT_STREQ(c->dblk->brick_keywords[2], "kw");
  // Labels, keywords and the time axis are carried over, but no voxel data, although the template
  // has some loaded. The copy also gets its own identifier.
  EXPECT_EQ(THD_count_databricks(c->dblk), 0);
  EXPECT_STRNE(c->idcode.str, t->idcode.str);
  EXPECT_EQ(c->anat_parent, t.get());
  EXPECT_EQ(c->warp_parent, nullptr);
  EXPECT_EQ(c->warp, nullptr);
  EXPECT_EQ(c->markers, nullptr);
}

TEST(DsrecRecords, EmptyCopyOfUnwritableFormatIsBrick) {
  DsetPtr t(make_dataset(2, 2, 2, 1, MRI_short, false));
  // The storage mode is normally inherited, but a template stored as MPEG yields a copy that is
  // set to be stored by brick.
  t->dblk->diskptr->storage_mode = STORAGE_BY_MPEG;
  DsetPtr c(EDIT_empty_copy(t.get()));
  EXPECT_EQ(DSET_STORAGE_MODE(c.get()), STORAGE_BY_BRICK);
}

TEST(DsrecRecords, FullCopyCopiesDataAndFactors) {
  DsetPtr t(make_dataset(4, 3, 2, 2, MRI_short));
  short *s = static_cast<short *>(DSET_ARRAY(t.get(), 1));
  // The values run from -40 to 121 and none is 0, so a copy left zero-filled would fail the byte
  // comparison.
  for (int i = 0; i < 24; i++) s[i] = (short)(i * 7 - 40);
  EDIT_dset_items(t.get(), EKV_brick_fac_one + 1, 0.25, EKV_none);
  DsetPtr c(EDIT_full_copy(t.get(), "copyname"));
  ASSERT_TRUE(c);
  EXPECT_STREQ(DSET_PREFIX(c.get()), "copyname");
  EXPECT_STREQ(c->label1, "copyname");
  // 48 bytes are the 4*3*2 = 24 shorts. The pointer check after it makes sure that the data were
  // duplicated, not shared.
  EXPECT_EQ(memcmp(DSET_ARRAY(c.get(), 1), s, 48), 0);
  EXPECT_NE(DSET_ARRAY(c.get(), 1), (void *)s);
  EXPECT_FLOAT_EQ(DSET_BRICK_FACTOR(c.get(), 1), 0.25f);
  EXPECT_EQ(EDIT_full_copy(nullptr, nullptr), nullptr);
}

TEST(DsrecRecords, DefaultMarkersAndSingleAnat) {
  THD_MARKER_SET *mk = EDIT_default_markers();
  ASSERT_NE(mk, nullptr);
  EXPECT_STREQ(mk->labels[1], "AC posterior margin");
  EXPECT_EQ(strlen(mk->labels[1]), 19u);
  EXPECT_EQ(mk->flags[0], 1);
  EXPECT_EQ(mk->flags[1], 1);
  EXPECT_EQ(mk->ndef, 0);
  EXPECT_STREQ(mk->labels[5], "");
  // The marker set belongs to the caller and is not attached to any dataset, so it is freed here.
  free(mk);
  DsetPtr one(make_dataset(2, 2, 2, 1, MRI_short, false));
  EXPECT_EQ(EDIT_is_single_orig_anat(one.get()), 1);
  DsetPtr two(make_dataset(2, 2, 2, 2, MRI_short, false));
  EXPECT_EQ(EDIT_is_single_orig_anat(two.get()), 0);
  one->type = GEN_ANAT_TYPE;
  // Having one sub-brick is not enough: changing the type alone turns the answer to 0.
  EXPECT_EQ(EDIT_is_single_orig_anat(one.get()), 0);
  EXPECT_EQ(EDIT_get_index_prefix(), '#');
}
