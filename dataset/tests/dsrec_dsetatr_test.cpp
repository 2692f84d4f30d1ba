// Header attributes from the record, and a full native round trip of a
// dataset carrying every datum kind, factors, labels, statistics,
// keywords, notes and history.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dataset/dataset.h"
#include "dataset/tests/dsrec_test_util.h"
#include "tests/support/oracle.h"

// GCC 12 at -O2 reports a possible overlap in the memcpy that std::string's
// insert and replace inline (GCC bugs 105329 and 105651) for the string
// building below; the copies are between distinct buffers.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

using dsrec_test::make_dataset;
using DsetPtr = std::unique_ptr<THD_3DIM_DATASET, dsrec_test::DsetFree>;

namespace {

// Checks how a dataset's in-memory record becomes named header attributes, and how the header and
// data survive writing and reading. The attribute tests change the record, call
// THD_set_dataset_attributes and look the results up in the datablock; the call has to be repeated
// after each change, since the attributes do not follow the record by themselves. The round-trip
// tests write HEAD and BRIK files into a private temporary directory, reopen them and compare. The
// helpers turn attributes and files into plain values, and here an absent float attribute gives an
// empty vector.
std::vector<float> floats(THD_DATABLOCK *blk, const char *name) {
  THD_ATR *a = THD_find_float_atr(blk, name);
  if (a == nullptr) return {};
  return std::vector<float>(a->fl, a->fl + a->nin);
}

// Builds the string from the stored count, so a terminating NUL that belongs to the attribute is
// kept; this is why expected values in the tests end in an explicit '\0'. The marker text keeps a
// missing attribute apart from an empty one.
std::string text(THD_DATABLOCK *blk, const char *name) {
  THD_ATR *a = THD_find_char_atr(blk, name);
  if (a == nullptr) return "<absent>";
  return std::string(a->ch, (size_t)a->nin);
}

// Reads in binary mode so that comparisons are byte for byte. A file that cannot be opened gives
// an empty string, so the tests assert a successful write before calling this.
std::string slurp(const std::string &fn) {
  std::ifstream in(fn, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

TEST(DsrecDsetAtr, SelfNameAndStandardAttributes) {
  DsetPtr ds(make_dataset(2, 2, 2, 3, MRI_short, false));
  // An empty self name makes the attribute call build one from the directory and file code.
  ds->self_name[0] = '\0';
  THD_set_dataset_attributes(ds.get());
  std::string want = std::string(DSET_DIRNAME(ds.get())) + DSET_FILECODE(ds.get());
  EXPECT_EQ(std::string(ds->self_name), want);
  EXPECT_EQ(text(ds->dblk, "DATASET_NAME"), want + std::string(1, '\0'));
  // The length 15 takes in the terminating NUL after the 14 visible characters.
  EXPECT_EQ(text(ds->dblk, "TYPESTRING"), std::string("3DIM_HEAD_ANAT", 15));
  EXPECT_EQ(THD_find_atr(ds->dblk, "STAT_AUX"), nullptr);
  THD_ATR *sd = THD_find_int_atr(ds->dblk, "SCENE_DATA");
  ASSERT_NE(sd, nullptr);
  EXPECT_EQ(sd->nin, 8);
  // Only the first three of the eight entries carry information; the rest hold the filler -999.
  EXPECT_EQ(sd->in[3], -999);
  THD_ATR *bt = THD_find_int_atr(ds->dblk, "BRICK_TYPES");
  ASSERT_NE(bt, nullptr);
  EXPECT_EQ(bt->nin, 3);
  EXPECT_EQ(bt->in[2], MRI_short);
  EXPECT_EQ(floats(ds->dblk, "IJK_TO_DICOM_REAL").size(), 12u);

  // One nonzero parameter is enough to write STAT_AUX, and the zeros before it are written too.
  // Clearing it must remove the attribute again, or a stale one would stay in the header.
  ds->stat_aux[2] = 4.0f;
  THD_set_dataset_attributes(ds.get());
  EXPECT_EQ(floats(ds->dblk, "STAT_AUX").size(), 3u);
  ds->stat_aux[2] = 0.0f;
  THD_set_dataset_attributes(ds.get());
  EXPECT_EQ(THD_find_atr(ds->dblk, "STAT_AUX"), nullptr);
}

TEST(DsrecDsetAtr, StatAuxAndStatSym) {
  DsetPtr ds(make_dataset(2, 2, 2, 3, MRI_float, false));
  float p = 12, q[2] = {3, 40};
  THD_store_brick_stataux(ds->dblk, 1, 3, 1, &p);
  THD_store_brick_stataux(ds->dblk, 2, 4, 2, q);
  THD_init_brick_stataux(ds->dblk);  // reset, then store again with code 0 first
  THD_store_brick_stataux(ds->dblk, 0, 0, 0, nullptr);
  THD_store_brick_stataux(ds->dblk, 1, 3, 1, &p);
  THD_store_brick_stataux(ds->dblk, 2, 4, 2, q);
  THD_set_dataset_attributes(ds.get());
  std::vector<float> sa = floats(ds->dblk, "BRICK_STATAUX");
  // Each active sub-brick adds its index, code, parameter count and parameters: 1, 3, 1, 12 and
  // then 2, 4, 2, 3, 40. Sub-brick 0 has code 0 and no entry here, but BRICK_STATSYM keeps its
  // place with "none".
  const std::vector<float> want = {1, 3, 1, 12, 2, 4, 2, 3, 40};
  EXPECT_EQ(sa, want);
  EXPECT_EQ(text(ds->dblk, "BRICK_STATSYM"), std::string("none;Ttest(12);Ftest(3,40)") + '\0');
  char *one = thd_make_statsym_string(ds.get(), 1);
  EXPECT_STREQ(one, "Ttest(12)");
  // The returned string belongs to the caller. A sub-brick without a code gives null instead of
  // the word "none".
  free(one);
  EXPECT_EQ(thd_make_statsym_string(ds.get(), 0), nullptr);

  // no active code: both erased; an old two-sub-brick functional dataset
  // still gets its symbol from the dataset-wide parameters
  DsetPtr f(make_dataset(2, 2, 2, 2, MRI_float, false));
  EDIT_dset_items(f.get(), EKV_type, (int)GEN_FUNC_TYPE, EKV_func_type, 3, EKV_none);
  // This is the dataset-wide parameter, not one of a sub-brick. It appears in the symbol of the
  // second sub-brick, while BRICK_STATAUX stays absent.
  f->stat_aux[0] = 9;
  THD_set_dataset_attributes(f.get());
  EXPECT_EQ(THD_find_atr(f->dblk, "BRICK_STATAUX"), nullptr);
  EXPECT_EQ(text(f->dblk, "BRICK_STATSYM"), std::string("none;Ttest(9)") + '\0');
}

TEST(DsrecDsetAtr, MarkersTagsAndTimeOffsets) {
  DsetPtr ds(make_dataset(2, 2, 2, 1, MRI_short, false));
  ds->markers = EDIT_default_markers();
  // The kill list ties the block to the dataset's lifetime, so the test does not free it itself.
  THD_kill_add(&ds->kill_list, ds->markers);
  ds->markers->valid[0] = ds->markers->valid[1] = ds->markers->valid[2] = 1;
  ds->markers->xyz[0][0] = 1.5f;
  THD_set_dataset_attributes(ds.get());
  std::vector<float> mx = floats(ds->dblk, "MARKS_XYZ");
  ASSERT_EQ(mx.size(), 30u);
  EXPECT_FLOAT_EQ(mx[0], 1.5f);
  // Ten markers with three coordinates make 30 numbers. Markers 0 to 2 are valid and fill entries
  // 0 to 8, so from entry 9 on the "not set" value must appear.
  for (int i = 9; i < 30; i++) EXPECT_FLOAT_EQ(mx[(size_t)i], -999999.0f);
  // The call writes that value into the record as well, not just into the attribute.
  EXPECT_FLOAT_EQ(ds->markers->xyz[9][2], -999999.0f);

  // Zeroed memory leaves the first tag with set = 0, which the checks below rely on.
  ds->tagset = static_cast<THD_USER_TAGLIST *>(calloc(1, sizeof(THD_USER_TAGLIST)));
  THD_kill_add(&ds->kill_list, ds->tagset);
  ds->tagset->num = 2;
  strcpy(ds->tagset->tag[0].label, "a");
  strcpy(ds->tagset->tag[1].label, "bc");
  ds->tagset->tag[1].set = 1;
  ds->tagset->tag[1].ti = 4;
  THD_set_dataset_attributes(ds.get());
  THD_ATR *tl = THD_find_char_atr(ds->dblk, "TAGSET_LABELS");
  ASSERT_NE(tl, nullptr);
  EXPECT_EQ(tl->nin, 9);
  std::vector<float> tf = floats(ds->dblk, "TAGSET_FLOATS");
  ASSERT_EQ(tf.size(), 10u);
  // Each tag takes five floats, the last being its time index. The first tag is not set, so it
  // gets -1 although its ti field is 0; the second keeps its 4.
  EXPECT_FLOAT_EQ(tf[4], -1.0f);
  EXPECT_FLOAT_EQ(tf[9], 4.0f);

  // a time axis without offsets keeps an old TAXIS_OFFSETS
  float old_off[2] = {7, 8};
  THD_set_float_atr(ds->dblk, "TAXIS_OFFSETS", 2, old_off);
  // The time axis is added without slice offsets, so the 7 and 8 planted by hand have no source in
  // the record. Unlike STAT_AUX above, the attribute is left alone and not erased.
  EDIT_dset_items(ds.get(), EKV_ntt, 1, EKV_ttdel, 2.0, EKV_none);
  THD_set_dataset_attributes(ds.get());
  EXPECT_EQ(floats(ds->dblk, "TAXIS_OFFSETS"), (std::vector<float>{7, 8}));
  EXPECT_EQ(floats(ds->dblk, "TAXIS_FLOATS").size(), 8u);
}

// Writes every datum kind the native format stores, reads it back, checks
// the data and header items, and re-writes it byte for byte identically.
TEST(DsrecRoundTrip, NativeFormatEveryKind) {
  const int kinds[] = {MRI_byte, MRI_short, MRI_int, MRI_float, MRI_double, MRI_complex, MRI_rgb};
  // nk has to match the number of entries in kinds, as it sizes karr and bounds the loops. The
  // grid has 5 * 4 * 3 = 60 voxels.
  const int nk = 7, nx = 5, ny = 4, nz = 3, nvox = nx * ny * nz;
  const ornu_test::TempDir tmp("dsrec_rt");
  ASSERT_TRUE(tmp.ok());
  // The trailing slash is needed because file paths are built by plain concatenation.
  const std::string dir = tmp.path() + "/";

  DsetPtr ds(EDIT_empty_copy(nullptr));
  THD_ivec3 n{{nx, ny, nz}};
  int karr[nk];
  for (int i = 0; i < nk; i++) karr[i] = kinds[i];
  THD_fvec3 del{{1.5f, 2.0f, 2.5f}}, org{{-3, 4, 5}};
  ASSERT_EQ(EDIT_dset_items(ds.get(), EKV_nxyz, n, EKV_nvals, nk, EKV_datum_array, karr, EKV_xyzdel, del,
                            EKV_xyzorg, org, EKV_prefix, "rt", EKV_directory_name, dir.c_str(),
                            EKV_type, (int)HEAD_FUNC_TYPE, EKV_func_type, (int)FUNC_BUCK_TYPE, EKV_none),
            0);
  for (int k = 0; k < nk; k++) {
    // Allocates zeroed storage of the right size for this kind, which the steps below fill in
    // place.
    EDIT_substitute_brick(ds.get(), k, kinds[k], nullptr);
    uint8_t *p = static_cast<uint8_t *>(DSET_ARRAY(ds.get(), k));
    // Since 37 is odd, the pattern runs through 256 different bytes before it repeats, and k * 11
    // shifts its start for each sub-brick. Byte 2 of sub-brick 1 is 74 + 11 = 85. A shifted offset
    // or swapped sub-bricks would therefore show.
    for (int64_t b = 0; b < DSET_BRICK_BYTES(ds.get(), k); b++) p[b] = (uint8_t)((b * 37 + k * 11) & 0xff);
    // Arbitrary bytes can form NaN or infinity, so floating kinds get ordinary numbers instead.
    // Complex data hold two floats per voxel, 120 in all.
    if (kinds[k] == MRI_float || kinds[k] == MRI_complex) {
      float *f = static_cast<float *>(DSET_ARRAY(ds.get(), k));
      int nf = nvox * (kinds[k] == MRI_complex ? 2 : 1);
      for (int i = 0; i < nf; i++) f[i] = 0.25f * (float)(i - 7);
    }
    if (kinds[k] == MRI_double) {
      double *d = static_cast<double *>(DSET_ARRAY(ds.get(), k));
      // Most of these values have no exact binary form, so the comparison below needs the full
      // double precision to survive.
      for (int i = 0; i < nvox; i++) d[i] = 1e-3 * i - 0.1;
    }
    // The sub-brick index is added to the item code itself. The temporary string lives until the
    // call has returned, so its pointer stays valid for it.
    EDIT_dset_items(ds.get(), EKV_brick_label_one + k, (std::string("lab") + std::to_string(k)).c_str(),
                    EKV_none);
  }
  EDIT_dset_items(ds.get(), EKV_brick_fac_one + 1, 0.5, EKV_none);
  float ts[3] = {3, 2, 14};  // t statistic with 14 degrees of freedom
  EDIT_dset_items(ds.get(), EKV_brick_stataux_one + 3, ts, EKV_keywords_replace, "kw one",
                  EKV_brick_keywords_replace_one + 2, "brick kw", EKV_none);
  // The quotes check that such characters in the text come back unchanged from the header file.
  THD_append_history(ds.get(), "made by a test with \"quotes\"");
  THD_append_note(ds.get(), "a note");

  // With null for directory and prefix, the names set in the dataset are used, which gives the two
  // paths below.
  ASSERT_TRUE(THD_write_3dim_dataset(nullptr, nullptr, ds.get(), true));
  const std::string head = dir + "rt+orig.HEAD", brik = dir + "rt+orig.BRIK";
  struct stat st;
  ASSERT_EQ(stat(head.c_str(), &st), 0);
  ASSERT_EQ(stat(brik.c_str(), &st), 0);

  DsetPtr rd(THD_open_one_dataset(head.c_str()));
  ASSERT_TRUE(rd);
  // Opening the dataset supplies the header; the voxel data are loaded by this separate step and
  // must be there before the arrays are compared.
  ASSERT_TRUE(THD_load_datablock(rd->dblk));
  ASSERT_EQ(DSET_NVALS(rd.get()), nk);
  EXPECT_EQ(DSET_NX(rd.get()), nx);
  EXPECT_FLOAT_EQ(DSET_DZ(rd.get()), 2.5f);
  EXPECT_FLOAT_EQ(DSET_XORG(rd.get()), -3);
  EXPECT_EQ(rd->type, HEAD_FUNC_TYPE);
  EXPECT_STREQ(rd->idcode.str, ds->idcode.str);
  for (int k = 0; k < nk; k++) {
    EXPECT_EQ(DSET_BRICK_TYPE(rd.get(), k), kinds[k]) << k;
    // This has to stop the test on a mismatch, because the next comparison reads the same number
    // of bytes from both arrays.
    ASSERT_EQ(DSET_BRICK_BYTES(rd.get(), k), DSET_BRICK_BYTES(ds.get(), k));
    EXPECT_EQ(memcmp(DSET_ARRAY(rd.get(), k), DSET_ARRAY(ds.get(), k), (size_t)DSET_BRICK_BYTES(ds.get(), k)), 0)
        << "sub-brick " << k;
    EXPECT_STREQ(DSET_BRICK_LAB(rd.get(), k), (std::string("lab") + std::to_string(k)).c_str());
  }
  EXPECT_FLOAT_EQ(DSET_BRICK_FACTOR(rd.get(), 1), 0.5f);
  EXPECT_EQ(DSET_BRICK_STATCODE(rd.get(), 3), 3);
  ASSERT_NE(DSET_BRICK_STATAUX(rd.get(), 3), nullptr);
  EXPECT_FLOAT_EQ(DSET_BRICK_STATAUX(rd.get(), 3)[0], 14);
  EXPECT_STREQ(DSET_KEYWORDS(rd.get()), "kw one");
  EXPECT_STREQ(DSET_BRICK_KEYWORDS(rd.get(), 2), "brick kw");
  char *h = THD_get_history(rd.get());
  ASSERT_NE(h, nullptr);
  // Searches for the text instead of comparing the whole history, so other content around it is
  // allowed.
  EXPECT_NE(std::string(h).find("made by a test with \"quotes\""), std::string::npos);
  free(h);
  // Notes are counted from 1, unlike sub-bricks. The returned text is the caller's to free.
  char *note = THD_get_note_text(rd.get(), 1);
  EXPECT_STREQ(note, "a note");
  free(note);

  // one name per selected sub-brick
  THD_STRING_LIST *names = THD_multiplex_dataset((head + "[0..2]").c_str());
  ASSERT_NE(names, nullptr);
  ASSERT_EQ(SARR_NUM(names), 3);
  EXPECT_EQ(std::string(SARR_STRING(names, 2)), head + "[2]");
  THD_destroy_string_list(names);
  // A name without a sub-brick selector has nothing to expand, and the result is null, not a list
  // of one.
  EXPECT_EQ(THD_multiplex_dataset(head.c_str()), nullptr);

  // re-written from the read copy under another name: identical bytes
  const std::string h1 = slurp(head), b1 = slurp(brik);
  ASSERT_TRUE(THD_write_3dim_dataset(dir.c_str(), "rt2", rd.get(), true));
  const std::string h2 = slurp(dir + "rt2+orig.HEAD"), b2 = slurp(dir + "rt2+orig.BRIK");
  // The data must match without any allowance, since the file holds no names.
  EXPECT_EQ(b1, b2);
  // the headers differ only in the names the new prefix brings
  auto strip_names = [](std::string s) {
    // The longer name has to go first: replacing "rt" first would turn "rt2" into "@2" and leave
    // the headers different. The inner loop ends because "@" never forms a new match.
    for (const char *a : {"rt2", "rt"}) {
      size_t p;
      while ((p = s.find(a)) != std::string::npos) s.replace(p, strlen(a), "@");
    }
    return s;
  };
  // Apart from the names, nothing may change on rewriting, so the id code and the history have to
  // stay as they were read.
  EXPECT_EQ(strip_names(h1), strip_names(h2));
}

// A header file with a missing and a contradictory attribute is refused
// with messages that name the header file.
TEST(DsrecRoundTrip, BadHeaderFileIsRefusedByName) {
  const ornu_test::TempDir tmp("dsrec_bad");
  ASSERT_TRUE(tmp.ok());
  const std::string dir = tmp.path() + "/";
  DsetPtr ds(make_dataset(3, 3, 3, 1, MRI_short));
  ASSERT_EQ(EDIT_dset_items(ds.get(), EKV_prefix, "good", EKV_directory_name, dir.c_str(), EKV_none), 0);
  ASSERT_TRUE(THD_write_3dim_dataset(nullptr, nullptr, ds.get(), true));

  // Working from a copy read back from disk gives a complete set of attributes, of which two are
  // then damaged.
  DsetPtr rd(THD_open_one_dataset((dir + "good+orig.HEAD").c_str()));
  ASSERT_TRUE(rd);
  ASSERT_TRUE(THD_load_datablock(rd->dblk));
  THD_erase_one_atr(rd->dblk, "ORIGIN");
  int sd[8] = {0, 0, 3, -999, -999, -999, -999, -999};  // SCENE_DATA[2] contradicts TYPESTRING
  THD_set_int_atr(rd->dblk, "SCENE_DATA", 8, sd);
  // With the refresh on, the write would rebuild the attributes from the record and undo both
  // changes.
  THD_set_write_refresh_atr(0);
  // The result is kept and asserted only after the refresh is on again; a failed assertion leaves
  // the test at once and would carry the changed setting into later tests.
  bool wrote = THD_write_3dim_dataset(dir.c_str(), "bad", rd.get(), true);
  THD_set_write_refresh_atr(1);
  ASSERT_TRUE(wrote);

  const std::string bad = dir + "bad+orig.HEAD";
  testing::internal::CaptureStderr();
  THD_3DIM_DATASET *b = THD_open_one_dataset(bad.c_str());
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(b, nullptr);
  // Releases the dataset if it was opened against expectation, because the check above does not
  // end the test.
  if (b != nullptr) THD_free_dataset(b);
  EXPECT_NE(err.find("illegal or missing ORIGIN"), std::string::npos) << err;
  // Both complaints come from a single opening, so the reader does not stop at the first bad
  // attribute.
  EXPECT_NE(err.find("non-matching SCENE_TYPE[2]"), std::string::npos) << err;
  EXPECT_NE(err.find("PURGING dataset " + bad), std::string::npos) << err;
}

// Routines no program calls: the anonymize switch and the two readers of
// the cluster-simulation table.
TEST(DsrecDsetAtr, AnonymizeSwitchAndSimulationTable) {
  DsetPtr ds(make_dataset(2, 2, 2, 1, MRI_float, false));
  // The count 6 covers the five letters and the terminating NUL.
  THD_set_char_atr(ds->dblk, "HISTORY_NOTE", 6, "hello");
  THD_set_anonymize_on_write(1);
  THD_set_dataset_attributes(ds.get());
  // The switch is global and stays set between calls, so it is turned off before the checks and
  // before other tests run.
  THD_set_anonymize_on_write(0);
  // The note is removed from the dataset in memory, not merely left out of a written file.
  EXPECT_EQ(THD_find_atr(ds->dblk, "HISTORY_NOTE"), nullptr);
  EXPECT_EQ(text(ds->dblk, "DATASET_NAME"), std::string("none") + '\0');
  THD_set_char_atr(ds->dblk, "HISTORY_NOTE", 6, "hello");
  THD_set_dataset_attributes(ds.get());
  // With the switch off, the same call keeps the note, so its removal above was due to the switch.
  EXPECT_NE(THD_find_atr(ds->dblk, "HISTORY_NOTE"), nullptr);

  // no table: zeros and null
  THD_fvec3 w = THD_simtable_atr_fwhmxyz(ds.get());
  EXPECT_EQ(w.xyz[0], 0.0f);
  EXPECT_EQ(THD_simtable_atr_mask_idcode(ds.get()), nullptr);
  const std::string tab = "<VESKARD_NN1 fwhmxyz=\"4.5,5.25,6\" mask_dset_idcode=\"XYZ_mask\" />";
  // The extra 1 stores the terminating NUL along with the text.
  THD_set_char_atr(ds->dblk, "ORNU_VESKARD_NN1", static_cast<int>(tab.size()) + 1, tab.c_str());
  w = THD_simtable_atr_fwhmxyz(ds.get());
  // Exact comparison works because 4.5, 5.25 and 6 are all represented exactly as floats.
  EXPECT_EQ(w.xyz[0], 4.5f);
  EXPECT_EQ(w.xyz[1], 5.25f);
  EXPECT_EQ(w.xyz[2], 6.0f);
  char *id = THD_simtable_atr_mask_idcode(ds.get());
  EXPECT_STREQ(id, "XYZ_mask");
  // The id code is returned as a separate string that the caller frees.
  free(id);
  // fields that do not parse stay 0
  const std::string bad = "<VESKARD_NN1 fwhmxyz=\"7,x\" />";
  // Replaces the table under the same name. In "7,x" the first number still counts although the
  // second cannot be read, and a table without an id code gives null.
  THD_set_char_atr(ds->dblk, "ORNU_VESKARD_NN1", static_cast<int>(bad.size()) + 1, bad.c_str());
  w = THD_simtable_atr_fwhmxyz(ds.get());
  EXPECT_EQ(w.xyz[0], 7.0f);
  EXPECT_EQ(w.xyz[1], 0.0f);
  EXPECT_EQ(THD_simtable_atr_mask_idcode(ds.get()), nullptr);
}
