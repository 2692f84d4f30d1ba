// Writing datasets in the native format and reading them back: every datum
// kind, scale factors, labels, statistics; compressed bricks; refusal to
// overwrite; damaged headers and bricks.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dataset/attributes.h"
#include "dataset/dataset.h"
#include "dataset/editing/edit_items.h"
#include "dataset/editing/edit_empty_copy.h"
#include "dataset/editing/edit_substitute_brick.h"
#include "dataset/formats/zarl_files.h"
#include "dataset/notes.h"
#include "dataset/tests/dsdisk_util.h"
#include "runtime/prefilter.h"
#include "markup/ni_columns.h"
#include "markup/ni_element.h"

using dsdisk_test::exists;
using dsdisk_test::slurp;
using dsdisk_test::spit;
using dsdisk_test::TempDir;

namespace {

// The 60 voxels are spread over unequal side lengths, so mixed-up axes would show. There is one
// sub-brick for each kind in kKinds, and NV must equal the length of that list.
constexpr int NX = 5, NY = 4, NZ = 3, NV = 8;
constexpr int NVOX = NX * NY * NZ;
// The tests depend on this order: scale factors go on the byte and short sub-bricks 0 and 1, the
// statistic on the float sub-brick 3, and file offsets are summed from it.
const int kKinds[NV] = {MRI_byte, MRI_short, MRI_int, MRI_float, MRI_double, MRI_complex, MRI_rgb, MRI_rgba};

// Deterministic bytes for sub-brick k (valid values of every kind).
std::vector<unsigned char> pattern(int k, int nbytes) {
  std::vector<unsigned char> v(static_cast<size_t>(nbytes));
  // The seed differs for each sub-brick, so data that lands in the wrong one is noticed.
  uint32_t s = 12345u + 977u * static_cast<uint32_t>(k);
  for (auto &b : v) {
    // The unsigned arithmetic wraps around by definition, so the sequence is the same on every
    // platform. The byte is taken from bits 16 to 23 because the lowest bits of such a generator
    // repeat quickly.
    s = s * 1103515245u + 12345u;
    b = static_cast<unsigned char>(s >> 16);
  }
  // Random bytes could form a NaN or an infinity in the floating-point kinds, so these are
  // overwritten with smooth finite values. A complex number is treated as two floats, which is why
  // it shares the 4-byte loop.
  if (kKinds[k] == MRI_float || kKinds[k] == MRI_double || kKinds[k] == MRI_complex) {
    // finite values only
    if (kKinds[k] == MRI_double) {
      for (int i = 0; i < nbytes / 8; i++) {
        double d = std::sin(i + k) * 100.0;
        memcpy(v.data() + 8 * i, &d, 8);
      }
    } else {
      for (int i = 0; i < nbytes / 4; i++) {
        float f = static_cast<float>(std::cos(i * 0.37 + k)) * 50.0f;
        memcpy(v.data() + 4 * i, &f, 4);
      }
    }
  }
  return v;
}

// Builds the reference dataset that most tests write: eight sub-bricks filled by pattern(), with
// labels, two scale factors, one statistic, keywords, a history and a note. Nothing goes to disk
// here. The caller releases it with free_dataset.
THD_3DIM_DATASET *make_dataset(const std::string &dir, const std::string &prefix) {
  THD_3DIM_DATASET *ds = EDIT_empty_copy(nullptr);
  THD_ivec3 n{{NX, NY, NZ}};
  THD_fvec3 d{{2.0f, 2.5f, 3.0f}};
  THD_fvec3 o{{-10.0f, 20.0f, 5.0f}};
  EXPECT_EQ(EDIT_dset_items(ds, EKV_nxyz, n, EKV_xyzdel, d, EKV_xyzorg, o, EKV_nvals, NV, EKV_prefix,
                            prefix.c_str(), EKV_directory_name, dir.c_str(), EKV_none),
            0);
  for (int k = 0; k < NV; k++) {
    int nb = NVOX * mri_kind_bytes(kKinds[k]);
    auto bytes = pattern(k, nb);
    // The dataset takes over this array, so it comes from malloc and is not freed here; the
    // vector's own storage could not be handed over.
    void *arr = malloc(static_cast<size_t>(nb));
    memcpy(arr, bytes.data(), static_cast<size_t>(nb));
    EDIT_substitute_brick(ds, k, kKinds[k], arr);
    std::string lab = "sub" + std::to_string(k);
    // The sub-brick number is added to the item code, so EKV_brick_label_one + 3 labels sub-brick
    // 3. The factor, statistic and keyword items below work the same way.
    EDIT_dset_items(ds, EKV_brick_label_one + k, lab.c_str(), EKV_none);
  }
  // The factors are stored beside the data and do not change it, so expect_same_bricks can still
  // compare raw bytes.
  EDIT_dset_items(ds, EKV_brick_fac_one + 1, 0.5, EKV_none);
  EDIT_dset_items(ds, EKV_brick_fac_one + 0, 2.0, EKV_none);
  // The order is code, number of parameters, parameters: code 3, one parameter, 12.
  float tpar[3] = {3.0f, 1.0f, 12.0f};  // t statistic with 12 degrees of freedom
  EDIT_dset_items(ds, EKV_brick_stataux_one + 3, tpar, EKV_brick_keywords_replace_one + 3, "tstat", EKV_none);
  EDIT_dset_items(ds, EKV_keywords_replace, "roundtrip", EKV_none);
  // The tilde and the quotes are deliberate, as the native header uses "'" to open a string and
  // "~" to close it.
  THD_append_history(ds, "made by the round-trip test; a ~tilde and 'quote'");
  THD_append_note(ds, "first note");
  return ds;
}

void free_dataset(THD_3DIM_DATASET *ds) {
  if (ds == nullptr) return;
  THD_delete_3dim_dataset(ds, false);
  free(ds);
}

// Loads the bricks and compares the raw bytes with pattern(). The kind is asserted first because
// it fixes how many bytes may be compared. A failed ASSERT leaves only this helper, and the
// calling test goes on.
void expect_same_bricks(THD_3DIM_DATASET *ds) {
  ASSERT_TRUE(THD_load_datablock(ds->dblk));
  ASSERT_EQ(DSET_NVALS(ds), NV);
  for (int k = 0; k < NV; k++) {
    ASSERT_EQ(DSET_BRICK_TYPE(ds, k), kKinds[k]) << k;
    int nb = NVOX * mri_kind_bytes(kKinds[k]);
    auto want = pattern(k, nb);
    EXPECT_EQ(memcmp(DSET_ARRAY(ds, k), want.data(), static_cast<size_t>(nb)), 0) << "sub-brick " << k;
  }
}

// Puts the process-wide write switches into a known state at the start of a test and again at its
// end. The destructor also runs when an ASSERT leaves the test early, so a switch turned on
// halfway cannot reach the next test.
struct Quiet {
  Quiet() {
    THD_set_overwrite(0);
    THD_set_overwrite_ok(0);
    THD_set_write_compression(COMPRESS_NONE);
    unsetenv("ORNU_DECONFLICT");
  }
  ~Quiet() {
    THD_set_overwrite(0);
    THD_set_overwrite_ok(0);
    THD_set_write_compression(COMPRESS_NONE);
  }
};

}  // namespace

TEST(DsdiskRoundtrip, EveryKindReadsBackAndRewritesIdentically) {
  Quiet q;
  TempDir td;
  THD_3DIM_DATASET *ds = make_dataset(td.path(), "rt");
  ASSERT_TRUE(THD_write_3dim_dataset(nullptr, nullptr, ds, true));
  free_dataset(ds);
  const std::string head = td.file("rt+orig.HEAD"), brik = td.file("rt+orig.BRIK");
  ASSERT_TRUE(exists(head));
  ASSERT_TRUE(exists(brik));

  THD_3DIM_DATASET *in = THD_open_one_dataset(head.c_str());
  ASSERT_NE(in, nullptr);
  expect_same_bricks(in);
  EXPECT_FLOAT_EQ(DSET_BRICK_FACTOR(in, 0), 2.0f);
  EXPECT_FLOAT_EQ(DSET_BRICK_FACTOR(in, 1), 0.5f);
  EXPECT_STREQ(DSET_BRICK_LAB(in, 5), "sub5");
  EXPECT_EQ(DSET_BRICK_STATCODE(in, 3), FUNC_TT_TYPE);
  ASSERT_NE(DSET_BRICK_STATAUX(in, 3), nullptr);
  // The statistic code is kept apart and the parameter count is dropped, so element 0 is the 12
  // degrees of freedom.
  EXPECT_FLOAT_EQ(DSET_BRICK_STATAUX(in, 3)[0], 12.0f);
  EXPECT_STREQ(DSET_BRICK_KEYWORDS(in, 3), "tstat");
  EXPECT_NEAR(DSET_DY(in), 2.5f, 1e-6);
  EXPECT_STREQ(DSET_KEYWORDS(in), "roundtrip");
  // The history is not counted as a note, so the single appended note gives 1.
  EXPECT_EQ(THD_note_count(in), 1);
  THD_ATR *hist = THD_find_char_atr(in->dblk, "HISTORY_NOTE");
  ASSERT_NE(hist, nullptr);
  // The tilde comes back as "*", because a real one would end the string in the header; the quotes
  // survive as they are.
  EXPECT_NE(std::string(hist->ch).find("round-trip test; a *tilde and 'quote'"), std::string::npos) << hist->ch;

  // written again elsewhere under the same prefix: identical files
  TempDir td2;
  // Only the directory is overridden, and the prefix stays. Byte equality of both files means that
  // reading and rewriting loses nothing and adds nothing.
  ASSERT_TRUE(THD_write_3dim_dataset(td2.path().c_str(), nullptr, in, true));
  EXPECT_EQ(slurp(td2.file("rt+orig.BRIK")), slurp(brik));
  EXPECT_EQ(slurp(td2.file("rt+orig.HEAD")), slurp(head));
  free_dataset(in);

  // the brick file read by numpy: float sub-brick 3 in its byte position
  int64_t off = 0;
  // The kinds before sub-brick 3 take 1, 2 and 4 bytes per voxel, so it starts at 7 * 60 = 420 and
  // ends at 660.
  for (int k = 0; k < 3; k++) off += NVOX * mri_kind_bytes(kKinds[k]);
  auto want = pattern(3, NVOX * 4);
  double sum = 0.0;
  for (int i = 0; i < NVOX; i++) {
    float f;
    memcpy(&f, want.data() + 4 * i, 4);
    // Added up in double, as numpy does after the conversion in the script, so that both sums
    // agree to the four printed decimals.
    sum += f;
  }
  const ornu_test::RunResult r = ornu_test::run_python(
      "import numpy as np; a=np.fromfile('" + brik + "',dtype=np.uint8);"
      "f=np.frombuffer(a[" + std::to_string(off) + ":" + std::to_string(off + NVOX * 4) +
      "].tobytes(),dtype='<f4'); print(a.size, '%.4f' % f.astype(np.float64).sum())");
  ASSERT_EQ(r.status, 0);
  int64_t total = 0;
  // One voxel takes 1 + 2 + 4 + 4 + 8 + 8 + 3 + 4 = 34 bytes over all kinds, so the whole brick
  // file has 60 * 34 = 2040.
  for (int k = 0; k < NV; k++) total += NVOX * mri_kind_bytes(kKinds[k]);
  char expect[256];
  snprintf(expect, sizeof expect, "%lld %.4f\n", static_cast<long long>(total), sum);
  EXPECT_EQ(r.out, expect);
}

TEST(DsdiskRoundtrip, CompressedBricks) {
  Quiet q;
  struct C {
    int code;
    const char *suffix;
  };
  for (C c : {C{COMPRESS_GZIP, ".gz"}, C{COMPRESS_BZIP2, ".bz2"}, C{COMPRESS_COMPRESS, ".Z"}}) {
    TempDir td;
    THD_3DIM_DATASET *ds = make_dataset(td.path(), "cz");
    THD_set_write_compression(c.code);
    ASSERT_TRUE(THD_write_3dim_dataset(nullptr, nullptr, ds, true)) << c.suffix;
    THD_set_write_compression(COMPRESS_NONE);
    free_dataset(ds);
    const std::string brik = td.file("cz+orig.BRIK");
    EXPECT_FALSE(exists(brik));
    ASSERT_TRUE(exists(brik + c.suffix));
    // Asked about the plain name, which does not exist, the function must find the compressed file
    // beside it and report its kind.
    EXPECT_EQ(COMPRESS_filecode(brik.c_str()), c.code);
    THD_3DIM_DATASET *in = THD_open_one_dataset(td.file("cz+orig.BRIK").c_str());
    ASSERT_NE(in, nullptr);
    // Compressed data has to be unpacked into allocated memory; the file cannot be mapped
    // directly.
    EXPECT_EQ(in->dblk->malloc_type, DATABLOCK_MEM_MALLOC);
    expect_same_bricks(in);
    // rewriting uncompressed replaces the compressed copy
    THD_set_overwrite(1);  // -overwrite sets both
    THD_set_overwrite_ok(1);
    // The dataset is written over its own files. That works because expect_same_bricks has already
    // loaded the bricks, so the old file is no longer needed.
    ASSERT_TRUE(THD_write_3dim_dataset(nullptr, nullptr, in, true));
    THD_set_overwrite(0);
    THD_set_overwrite_ok(0);
    EXPECT_TRUE(exists(brik));
    EXPECT_FALSE(exists(brik + c.suffix));
    free_dataset(in);
  }
}

TEST(DsdiskRoundtrip, RefusesToOverwriteAndDeconflicts) {
  Quiet q;
  TempDir td;
  THD_3DIM_DATASET *ds = make_dataset(td.path(), "out");
  ASSERT_TRUE(THD_write_3dim_dataset(nullptr, nullptr, ds, true));
  const std::string head = td.file("out+orig.HEAD");
  const std::string before = slurp(head);

  THD_reset_write_error_count();
  THD_3DIM_DATASET *ds2 = make_dataset(td.path(), "out");
  // The new label makes the second dataset's header differ from the first, so an unwanted
  // overwrite would show in the comparison with the saved text.
  EDIT_dset_items(ds2, EKV_label1, "changed", EKV_none);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(THD_write_3dim_dataset(nullptr, nullptr, ds2, true));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("output dataset name 'out' conflicts with existing file"), std::string::npos) << err;
  EXPECT_NE(err.find("dataset NOT written to disk!"), std::string::npos);
  EXPECT_EQ(THD_get_write_error_count(), 1);
  EXPECT_EQ(slurp(head), before);
  // The refused write has still renamed the dataset in memory to the free name. This is why the
  // prefix is set back to "out" before each further attempt below; otherwise there would be no
  // clash to test.
  EXPECT_STREQ(DSET_PREFIX(ds2), "out_AA1");
  EXPECT_FALSE(exists(td.file("out_AA1+orig.HEAD")));

  // with ORNU_DECONFLICT=YES the free name is used, with a warning
  setenv("ORNU_DECONFLICT", "YES", 1);
  EDIT_dset_items(ds2, EKV_prefix, "out", EKV_none);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(THD_write_3dim_dataset(nullptr, nullptr, ds2, true));
  err = testing::internal::GetCapturedStderr();
  unsetenv("ORNU_DECONFLICT");
  EXPECT_NE(err.find("changed output dataset name from 'out' to 'out_AA1'"), std::string::npos) << err;
  EXPECT_TRUE(exists(td.file("out_AA1+orig.BRIK")));

  // the overwrite-ok switch alone only silences the warning: the clash is still refused
  THD_set_overwrite_ok(1);
  EDIT_dset_items(ds2, EKV_prefix, "out", EKV_none);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(THD_write_3dim_dataset(nullptr, nullptr, ds2, true));
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("output dataset name 'out' conflicts with existing file"), std::string::npos) << err;
  // The file from the first write is untouched through the refusal, the renamed write and this
  // second refusal.
  EXPECT_EQ(slurp(head), before);

  // with -overwrite the dataset is replaced without a warning
  THD_set_overwrite(1);  // -overwrite sets both
  // Both switches are now on and stay on to the end of the test, where the destructor of Quiet
  // clears them.
  EDIT_dset_items(ds2, EKV_prefix, "out", EKV_none);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(THD_write_3dim_dataset(nullptr, nullptr, ds2, true));
  err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("Over-writing"), std::string::npos) << err;
  EXPECT_NE(slurp(head), before);
  free_dataset(ds);
  free_dataset(ds2);
}

TEST(DsdiskRoundtrip, DamagedFilesGiveClearErrors) {
  Quiet q;
  TempDir td;
  THD_3DIM_DATASET *ds = make_dataset(td.path(), "bad");
  ASSERT_TRUE(THD_write_3dim_dataset(nullptr, nullptr, ds, true));
  free_dataset(ds);
  const std::string head = td.file("bad+orig.HEAD"), brik = td.file("bad+orig.BRIK");
  // Intact copies of both files. Each case below damages one file and starts from these copies, so
  // the cases do not build on one another.
  const std::string good_head = slurp(head), good_brik = slurp(brik);

  // a brick one byte short
  spit(brik, good_brik.substr(0, good_brik.size() - 1));
  THD_3DIM_DATASET *in = THD_open_one_dataset(head.c_str());
  ASSERT_NE(in, nullptr);
  testing::internal::CaptureStderr();
  // The header is intact, so the open succeeds and the shortage appears only when the bricks are
  // read.
  EXPECT_FALSE(THD_load_datablock(in->dblk));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("failure while reading from brick file " + brik), std::string::npos) << err;
  // With the 2040-byte brick this reads "desired 2040 bytes but only got 2039".
  EXPECT_NE(err.find("desired " + std::to_string(good_brik.size()) + " bytes but only got " +
                     std::to_string(good_brik.size() - 1)),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("*** Unix error message"), std::string::npos) << err;
  EXPECT_EQ(THD_count_databricks(in->dblk), 0);  // no partial data
  free_dataset(in);
  // The brick is made whole again, so that the following failures come from the header alone.
  spit(brik, good_brik);

  // a header without DATASET_DIMENSIONS
  {
    std::string h = good_head;
    size_t p = h.find("name = DATASET_DIMENSIONS");
    ASSERT_NE(p, std::string::npos);
    // The 25 characters are the length of "name = DATASET_DIMENSIONS". The attribute stays well
    // formed under a name nobody looks for, so the required one is missing.
    h.replace(p, 25, "name = XDATASET_DIMENSIONS");
    spit(head, h);
    testing::internal::CaptureStderr();
    EXPECT_EQ(THD_open_one_dataset(head.c_str()), nullptr);
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(head), std::string::npos) << err;
  }
  // a header promising a grid far larger than any brick
  {
    std::string h = good_head;
    size_t p = h.find("name = DATASET_DIMENSIONS\ncount = 5\n");
    ASSERT_NE(p, std::string::npos) << h;
    size_t v = h.find('\n', p + 36);
    // The offset 36 is the length of the two matched lines, so p + 36 is where the values begin
    // and v is where their line ends. Five numbers replace five, which keeps the count true. The
    // grid has 10^15 voxels, and already the open refuses it.
    h.replace(p + 36, v - (p + 36), " 100000 100000 100000 0 0");
    spit(head, h);
    testing::internal::CaptureStderr();
    EXPECT_EQ(THD_open_one_dataset(head.c_str()), nullptr);
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("too large"), std::string::npos) << err;
  }
  // a believable but huge grid over a small brick: refused before allocating
  {
    std::string h = good_head;
    size_t p = h.find("name = DATASET_DIMENSIONS\ncount = 5\n");
    ASSERT_NE(p, std::string::npos);
    size_t v = h.find('\n', p + 36);
    // 2000 * 2000 * 500 is 2 * 10^9 voxels, which still fits a 32-bit int, so the open accepts it.
    // At 34 bytes per voxel the load would need 68 * 10^9 bytes, while the file has 2040.
    h.replace(p + 36, v - (p + 36), " 2000 2000 500 0 0");
    spit(head, h);
    in = THD_open_one_dataset(head.c_str());
    ASSERT_NE(in, nullptr);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(THD_load_datablock(in->dblk));
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("only got " + std::to_string(good_brik.size())), std::string::npos) << err;
    free_dataset(in);
  }
  // a header whose sub-brick kinds contradict the brick file's size
  {
    std::string h = good_head;
    size_t p = h.find("name = BRICK_TYPES\ncount = 8\n");
    ASSERT_NE(p, std::string::npos);
    size_t v = h.find('\n', p + 29);
    // The 29 characters skipped are the name line and the count line, so only the line of values
    // is replaced.
    h.replace(p + 29, v - (p + 29), " 4 4 4 4 4");
    spit(head, h);
    in = THD_open_one_dataset(head.c_str());
    ASSERT_NE(in, nullptr);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(THD_load_datablock(in->dblk));
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(brik), std::string::npos) << err;
    free_dataset(in);
  }
  // a missing brick: no storage, and the load fails without a word (its caller reports)
  spit(head, good_head);
  unlink(brik.c_str());
  in = THD_open_one_dataset(head.c_str());
  // A dataset can be opened from its header alone; the absence of the brick matters only for the
  // load.
  ASSERT_NE(in, nullptr);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(THD_load_datablock(in->dblk));
  err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "");
  free_dataset(in);
}

TEST(DsdiskRoundtrip, MarkupHeaderForm) {
  Quiet q;
  TempDir td;
  THD_3DIM_DATASET *ds = make_dataset(td.path(), "mk");
  setenv("ORNU_WRITE_ZARL", "YES", 1);
  // The result is kept and asserted after the variable is unset, because an ASSERT that left the
  // test here would leave the markup form switched on for later tests.
  bool ok = THD_write_3dim_dataset(nullptr, nullptr, ds, true);
  unsetenv("ORNU_WRITE_ZARL");
  ASSERT_TRUE(ok);
  // Copied into a string because the dataset that holds the text is freed on the next line.
  std::string idc = DSET_IDCODE_STR(ds);
  free_dataset(ds);
  const std::string head = slurp(td.file("mk+orig.HEAD"));
  // Searching backwards from position 0 can match only at the very start, so this tests that the
  // file begins with the XML line.
  EXPECT_EQ(head.rfind("<?xml version='1.0' ?>\n", 0), 0u);
  EXPECT_NE(head.find("<ORNU_dataset"), std::string::npos);
  THD_3DIM_DATASET *in = THD_open_one_dataset(td.file("mk+orig.HEAD").c_str());
  ASSERT_NE(in, nullptr);
  EXPECT_STREQ(DSET_IDCODE_STR(in), idc.c_str());
  EXPECT_STREQ(DSET_BRICK_LAB(in, 7), "sub7");
  // Only the header has the markup form; the sub-brick kinds read from it must still fit the
  // binary brick file.
  expect_same_bricks(in);
  free_dataset(in);
}

// A markup header or markup dataset file whose write fails (here at a file
// size limit) leaves the good file it was to replace as it was, and no
// temporary beside it: only a complete file is moved over the old one.  A
// full device refuses the bytes, and the write says so.
TEST(DsdiskRoundtrip, FailedMarkupWritesKeepTheOldFile) {
  Quiet q;
  TempDir td;
  THD_3DIM_DATASET *ds = make_dataset(td.path(), "mk");
  setenv("ORNU_WRITE_ZARL", "YES", 1);
  ASSERT_TRUE(THD_write_3dim_dataset(nullptr, nullptr, ds, true));
  unsetenv("ORNU_WRITE_ZARL");
  const std::string head = td.file("mk+orig.HEAD"), zarl = td.file("old.zarl.dset");
  NI_group *ngr = NI_new_group_element();
  NI_rename_group(ngr, "ORNU_dataset");
  // Written out, 400 floats need far more than the 200 bytes allowed below, so this write is sure
  // to hit the limit.
  std::vector<float> vals(400, 2.5f);
  NI_element *nel = NI_new_data_element("values", (int)vals.size());
  NI_add_column(nel, NI_FLOAT, vals.data());
  NI_add_to_group(ngr, nel);
  spit(zarl, "the old file");
  const std::string old_head = slurp(head), old_zarl = slurp(zarl);
  // The old header must exceed the limit too, or rewriting it could succeed and the test would
  // prove nothing.
  ASSERT_GT(old_head.size(), 200u);
  // Lists the directory in sorted order, since the iterator gives no fixed order. Comparing two
  // lists shows any temporary file left behind as well as any file lost.
  auto entries = [&] {
    std::vector<std::string> names;
    for (const auto &e : std::filesystem::directory_iterator(td.path())) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::vector<std::string> before = entries();
  // The size limit is set in a child process because lowering the hard limit cannot be undone
  // without privileges, and the parent still has files to write.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // By default this signal kills a process that writes past its limit. Ignored, the write call
    // returns an error instead, and that is the path under test.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit small{200, 200};
    setrlimit(RLIMIT_FSIZE, &small);
    std::freopen("/dev/null", "w", stderr);
    const bool header_written = THD_write_zarlatr(ds->dblk);
    const int zarl_failed = write_zarl_file(zarl.c_str(), ngr);
    // The exit status carries both results: 1 is added if the header write claimed success and 2
    // if the markup file write did, so 0 is expected. write_zarl_file returns 0 on success, hence
    // the reversed test. _exit avoids running the parent's exit handlers and flushing its buffered
    // output a second time.
    _exit((header_written ? 1 : 0) + (zarl_failed ? 0 : 2));
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status) & 1, 0) << "the header write reported success";
  EXPECT_EQ(WEXITSTATUS(status) & 2, 0) << "the markup file write reported success";
  EXPECT_EQ(slurp(head), old_head);
  EXPECT_EQ(slurp(zarl), old_zarl);
  EXPECT_EQ(entries(), before);
  // This Linux device accepts an open but fails each write as if the disk were full. Where it does
  // not exist, the check is skipped.
  if (access("/dev/full", W_OK) == 0) {
    EXPECT_NE(write_zarl_file("/dev/full", ngr), 0);
  }
  // Without the limit the same writes succeed and replace the files.
  EXPECT_TRUE(THD_write_zarlatr(ds->dblk));
  EXPECT_EQ(write_zarl_file(zarl.c_str(), ngr), 0);
  EXPECT_NE(slurp(zarl).find("<ORNU_dataset"), std::string::npos);
  // Same names as before, so the successful writes replaced the files in place and their
  // temporaries are gone.
  EXPECT_EQ(entries(), before);
  NI_free_element(ngr);
  free_dataset(ds);
}

TEST(DsdiskRoundtrip, VolumeFiles) {
  Quiet q;
  TempDir td;
  THD_3DIM_DATASET *ds = make_dataset(td.path(), "vol");
  // The false argument leaves out the bricks. The volume files made below take their place.
  ASSERT_TRUE(THD_write_3dim_dataset(nullptr, nullptr, ds, false));  // header only
  free_dataset(ds);
  EXPECT_FALSE(exists(td.file("vol+orig.BRIK")));
  // one file per sub-brick, named in VOLUME_FILENAMES (the third gzip-compressed)
  std::string names;
  for (int k = 0; k < NV; k++) {
    auto bytes = pattern(k, NVOX * mri_kind_bytes(kKinds[k]));
    std::string f = "v";
    f += std::to_string(k);
    // Sub-brick 2 is compressed, yet the list built below names it plainly as "v2", so the reader
    // has to recognise the compression by itself.
    FILE *fp = COMPRESS_open_writer(td.file(f).c_str(), k == 2 ? COMPRESS_GZIP : COMPRESS_NONE);
    ASSERT_NE(fp, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), fp);
    ASSERT_EQ(COMPRESS_close(fp), 0);
    // Sub-brick 5 gets an absolute path, while the others are bare names to be found in the
    // header's directory. A single space separates the names, with none after the last.
    names += (k == 5 ? td.file(f) : f) + (k + 1 < NV ? " " : "");
  }
  std::string h = slurp(td.file("vol+orig.HEAD"));
  // The count includes the closing "~", hence the extra 1.
  h += "\ntype = string-attribute\nname = VOLUME_FILENAMES\ncount = " + std::to_string(names.size() + 1) + "\n'" +
       names + "~\n";
  spit(td.file("vol+orig.HEAD"), h);
  THD_3DIM_DATASET *in = THD_open_one_dataset(td.file("vol+orig.HEAD").c_str());
  ASSERT_NE(in, nullptr);
  // The VOLUME_FILENAMES attribute alone turns the dataset into one stored by volumes.
  EXPECT_EQ(DSET_STORAGE_MODE(in), STORAGE_BY_VOLUMES);
  expect_same_bricks(in);
  // it cannot be written back as volumes
  testing::internal::CaptureStderr();
  EXPECT_FALSE(THD_write_3dim_dataset(nullptr, "vol2", in, true));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("dset is VOLUMES"), std::string::npos);
  free_dataset(in);
  // fewer names than the file's sub-bricks: a selection of those named loads,
  // one reaching past the names is refused
  const std::string full = slurp(td.file("vol+orig.HEAD"));
  // The attribute was appended last, so cutting the text here and adding new lines replaces it,
  // while its "type" line just before stays in place.
  size_t at = full.find("name = VOLUME_FILENAMES");
  ASSERT_NE(at, std::string::npos);
  spit(td.file("vol+orig.HEAD"), full.substr(0, at) + "name = VOLUME_FILENAMES\ncount = 9\n'v0 v1 v3~\n");
  in = THD_open_dataset((td.file("vol+orig.HEAD") + "[2,0]").c_str());
  ASSERT_NE(in, nullptr);
  ASSERT_TRUE(THD_load_datablock(in->dblk));
  // The selection [2,0] puts the file's sub-brick 2 first, and its name is the third in the list,
  // "v3". That file holds floats while the header says int, but both take 4 bytes, so the 240
  // bytes fit and can be compared with pattern(3).
  EXPECT_EQ(memcmp(DSET_ARRAY(in, 0), pattern(3, NVOX * 4).data(), NVOX * 4), 0);  // the third name
  EXPECT_EQ(memcmp(DSET_ARRAY(in, 1), pattern(0, NVOX).data(), NVOX), 0);
  free_dataset(in);
  in = THD_open_dataset((td.file("vol+orig.HEAD") + "[0,3]").c_str());
  ASSERT_NE(in, nullptr);
  testing::internal::CaptureStderr();
  // Sub-brick 3 would need a fourth name and the list has three, so the whole load fails although
  // sub-brick 0 is available.
  EXPECT_FALSE(THD_load_datablock(in->dblk));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("has illegal VOLUME_FILENAMES"), std::string::npos);
  free_dataset(in);
  spit(td.file("vol+orig.HEAD"), full);
  // too few names
  h = slurp(td.file("vol+orig.HEAD"));
  size_t p = h.find("name = VOLUME_FILENAMES");
  spit(td.file("vol+orig.HEAD"), h.substr(0, p) + "name = VOLUME_FILENAMES\ncount = 3\n'v0~\n");
  in = THD_open_one_dataset(td.file("vol+orig.HEAD").c_str());
  ASSERT_NE(in, nullptr);
  testing::internal::CaptureStderr();
  // One name for eight sub-bricks, with no selection to narrow them down. The open still succeeds,
  // and the load reports the shortage.
  EXPECT_FALSE(THD_load_datablock(in->dblk));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("does not have legal VOLUME_FILENAMES"), std::string::npos);
  free_dataset(in);
}

// A compressor that fails makes the write fail, and the old files stay.
TEST(DsdiskRoundtrip, FailingCompressorKeepsOldDataset) {
  Quiet q;
  TempDir td;
  THD_3DIM_DATASET *ds = make_dataset(td.path(), "keep");
  ASSERT_TRUE(THD_write_3dim_dataset(nullptr, nullptr, ds, true));
  const std::string head = slurp(td.file("keep+orig.HEAD")), brik = slurp(td.file("keep+orig.BRIK"));
  spit(td.file("compress"), "#!/bin/sh\ncat > /dev/null\nexit 1\n");
  chmod(td.file("compress").c_str(), 0755);
  std::string oldpath = getenv("PATH");
  setenv("PATH", (td.path() + ":" + oldpath).c_str(), 1);
  THD_set_write_compression(COMPRESS_COMPRESS);
  // Overwriting is allowed, so the name clash cannot be what stops the write; only the compressor
  // can.
  THD_set_overwrite(1);  // -overwrite sets both
  THD_set_overwrite_ok(1);
  THD_reset_write_error_count();
  EDIT_dset_items(ds, EKV_label1, "new", EKV_none);
  testing::internal::CaptureStderr();
  bool ok = THD_write_3dim_dataset(nullptr, nullptr, ds, true);
  std::string err = testing::internal::GetCapturedStderr();
  setenv("PATH", oldpath.c_str(), 1);
  EXPECT_FALSE(ok);
  EXPECT_EQ(THD_get_write_error_count(), 1);
  EXPECT_NE(err.find("Write error in brick file"), std::string::npos) << err;
  // The header is compared as well, since a new header beside the old brick would leave a
  // mismatched pair.
  EXPECT_EQ(slurp(td.file("keep+orig.HEAD")), head);
  EXPECT_EQ(slurp(td.file("keep+orig.BRIK")), brik);
  EXPECT_FALSE(exists(td.file("keep+orig.BRIK.Z")));
  THD_STRING_LIST *all = THD_get_all_filenames(td.path().c_str());
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(all->num, 3);  // header, brick and the stand-in: no temporary files left
  THD_destroy_string_list(all);
  free_dataset(ds);
}

// ORNU_AUTOGZIP compresses a brick whose entropy is low and leaves a
// high-entropy one plain.
TEST(DsdiskRoundtrip, AutoGzipFollowsEntropy) {
  Quiet q;
  // Quiet has already chosen no compression, so a ".gz" file below can come only from this
  // variable.
  setenv("ORNU_AUTOGZIP", "YES", 1);
  for (bool flat : {true, false}) {
    TempDir td;
    THD_3DIM_DATASET *ds = make_dataset(td.path(), "ag");
    // All-zero bricks have no entropy at all and must be compressed, while the mostly random bytes
    // of pattern() must stay plain.
    if (flat) {
      for (int k = 0; k < NV; k++)
        memset(DSET_ARRAY(ds, k), 0, static_cast<size_t>(NVOX * mri_kind_bytes(kKinds[k])));
    }
    ASSERT_TRUE(THD_write_3dim_dataset(nullptr, nullptr, ds, true));
    free_dataset(ds);
    const std::string brik = td.file("ag+orig.BRIK");
    // The two checks together demand exactly one form of the brick, never both.
    EXPECT_EQ(exists(brik + ".gz"), flat) << (flat ? "flat" : "patterned");
    EXPECT_EQ(exists(brik), !flat) << (flat ? "flat" : "patterned");
  }
  unsetenv("ORNU_AUTOGZIP");
}

// A dataset with one row of voxels is written as text under a name that
// does not ask for NIfTI (a ".nii" name gets NIfTI); a prefix argument
// that carries its own directory (absolute or relative) names the file by
// itself, wherever the dataset's own directory is.
TEST(DsdiskRoundtrip, OneRowDatasetUnderAPrefixWithItsDirectory) {
  Quiet q;
  TempDir td, other;
  THD_3DIM_DATASET *ds = EDIT_empty_copy(nullptr);
  THD_ivec3 n{{2, 1, 1}};
  ASSERT_EQ(EDIT_dset_items(ds, EKV_nxyz, n, EKV_nvals, 1, EKV_prefix, "row.1D", EKV_directory_name,
                            other.path().c_str(), EKV_none),
            0);
  float *v = static_cast<float *>(malloc(2 * sizeof(float)));
  v[0] = 1.5f;
  v[1] = -2.0f;
  EDIT_substitute_brick(ds, 0, MRI_float, v);
  // The path points into td while the dataset's own directory is "other", so the place where the
  // file appears shows which of the two was used.
  const std::string target = td.file("row.1D");
  ASSERT_TRUE(THD_write_3dim_dataset(nullptr, target.c_str(), ds, true));
  EXPECT_TRUE(exists(target));
  const std::string text = slurp(target);
  // The dimensions 2,1,1 are recorded in the text, so the grid can be recovered from the file.
  EXPECT_NE(text.find("ni_dimen    = \"2,1,1\""), std::string::npos);
  EXPECT_NE(text.find("1.5"), std::string::npos);
  EXPECT_FALSE(exists(other.file("row.1D")));
  free_dataset(ds);
}
