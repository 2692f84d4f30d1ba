// Opening by file name, deleting with files, float scans and write refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "dataset/dataset.h"
#include "dataset/editing/edit_items.h"
#include "dataset/editing/edit_empty_copy.h"
#include "dataset/editing/edit_substitute_brick.h"
#include "dataset/template_spaces.h"
#include "dataset/tests/dsdisk_util.h"

using dsdisk_test::exists;
using dsdisk_test::slurp;
using dsdisk_test::spit;
using dsdisk_test::TempDir;

namespace {

// Builds an unsaved dataset of 4 x 3 x 2 = 24 voxels with nv sub-bricks of one kind. The null
// array leaves it to the library to provide the storage, which the tests then fill through
// DSET_ARRAY. The caller releases the result with free_dset.
THD_3DIM_DATASET *small(const std::string &dir, const std::string &prefix, int nv, int kind) {
  THD_3DIM_DATASET *ds = EDIT_empty_copy(nullptr);
  THD_ivec3 n{{4, 3, 2}};
  EDIT_dset_items(ds, EKV_nxyz, n, EKV_nvals, nv, EKV_prefix, prefix.c_str(), EKV_directory_name, dir.c_str(),
                  EKV_none);
  for (int k = 0; k < nv; k++) EDIT_substitute_brick(ds, k, kind, nullptr);
  return ds;
}

// The false argument keeps the files on disk, which the tests need because they write, free and
// then reopen. THD_delete_3dim_dataset releases the contents but not the struct itself, hence the
// separate free. Null is accepted.
void free_dset(THD_3DIM_DATASET *ds) {
  if (ds == nullptr) return;
  THD_delete_3dim_dataset(ds, false);
  free(ds);
}

}  // namespace

TEST(DsdiskOpen, NamesAndDispatch) {
  TempDir td;
  testing::internal::CaptureStderr();
  // The first three names have no file part to open: empty, a bare slash, and a directory with a
  // trailing slash. They share one capture with the missing file, so a single message from any of
  // the four calls fails the test.
  EXPECT_EQ(THD_open_one_dataset(""), nullptr);
  EXPECT_EQ(THD_open_one_dataset("/"), nullptr);
  EXPECT_EQ(THD_open_one_dataset("data/"), nullptr);
  EXPECT_EQ(THD_open_one_dataset(td.file("a.1D").c_str()), nullptr);  // missing: silent
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  // The same name now exists but is empty, so the failure is no longer silent and the message must
  // name the file.
  spit(td.file("a.1D"), "");
  testing::internal::CaptureStderr();
  EXPECT_EQ(THD_open_one_dataset(td.file("a.1D").c_str()), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "** Can't read ANY data from file '" + td.file("a.1D") + "'\n");

  testing::internal::CaptureStderr();
  EXPECT_EQ(THD_open_one_dataset("brain.mnc"), nullptr);
  // The second open is there for the once-only check: the text captured over both calls may hold
  // "MINC" a single time.
  EXPECT_EQ(THD_open_one_dataset("brain.mnc"), nullptr);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("MINC-1 dataset open disabled: brain.mnc"), std::string::npos);
  EXPECT_EQ(err.find("MINC", err.find("MINC") + 1), std::string::npos);  // once only

  // the header route from brick names, view names and a home-relative name
  THD_3DIM_DATASET *ds = small(td.path(), "x", 1, MRI_short);
  ASSERT_TRUE(THD_write_3dim_dataset(nullptr, nullptr, ds, true));
  free_dset(ds);
  std::string home = getenv("HOME") ? getenv("HOME") : "";
  // The temporary directory becomes the home directory, so that "~/x+orig" leads to the header
  // just written. The old value was copied into a string first, because the pointer from getenv
  // need not survive setenv.
  setenv("HOME", td.path().c_str(), 1);
  // Four spellings of one dataset: without an ending, with a trailing dot, as a compressed brick
  // name, and relative to home. Each must resolve to the same x+orig.HEAD.
  for (std::string nm : {td.file("x+orig"), td.file("x+orig."), td.file("x+orig.BRIK.gz"), std::string("~/x+orig")}) {
    THD_3DIM_DATASET *in = THD_open_one_dataset(nm.c_str());
    ASSERT_NE(in, nullptr) << nm;
    EXPECT_EQ(std::string(DSET_HEADNAME(in)), td.file("x+orig.HEAD")) << nm;
    EXPECT_EQ(std::string(DSET_DIRNAME(in)), td.path() + "/") << nm;
    free_dset(in);
  }
  setenv("HOME", home.c_str(), 1);
  // names the header route refuses
  spit(td.file("anat.HEAD"), slurp(td.file("x+orig.HEAD")));
  testing::internal::CaptureStderr();
  // The contents are a copy of a good header, so only the name can cause the refusal: it has no
  // view part such as "+orig".
  EXPECT_EQ(THD_open_one_dataset(td.file("anat.HEAD").c_str()), nullptr);
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("anat.HEAD"), std::string::npos) << err;
  // Here the view part is present but the prefix before it is empty, which is refused too.
  EXPECT_EQ(THD_init_one_datablock("./", "+orig.HEAD"), nullptr);
  // View index 2 gives the "+tlrc" ending. The name is only composed, since no such file was
  // written, and the caller frees the string.
  char *hn = THD_dataset_headname(td.path().c_str(), "x", 2);
  EXPECT_EQ(std::string(hn), td.file("x+tlrc.HEAD"));
  free(hn);
  // An index of -1 stands for no view, so the answer is 0 even though x+orig.HEAD is in the
  // directory.
  EXPECT_EQ(THD_is_dataset(td.path().c_str(), "x", -1), 0);

  // Add_plausible_path searches the first list variable that is set
  mkdir(td.file("b").c_str(), 0755);
  spit(td.file("b/tool"), "t");
  // This list variable must be out of the way, or the search could use it instead of the one set
  // next.
  unsetenv("ORNU_R_PATH");
  // Directory "a" was never created, so the search has to pass over a useless entry and go on to
  // "b".
  setenv("ORNU_PLUGINPATH", (td.file("a") + ":" + td.file("b")).c_str(), 1);
  char *pp = Add_plausible_path("tool");
  ASSERT_NE(pp, nullptr);
  EXPECT_EQ(std::string(pp), td.file("b/tool"));
  free(pp);
  unsetenv("ORNU_PLUGINPATH");
}

TEST(DsdiskOpen, DeleteWithFiles) {
  TempDir td;
  THD_3DIM_DATASET *ds = small(td.path(), "gone", 2, MRI_float);
  // The compression choice is a process-wide setting. It is put back right after the write so that
  // later tests get plain bricks.
  THD_set_write_compression(COMPRESS_GZIP);
  ASSERT_TRUE(THD_write_3dim_dataset(nullptr, nullptr, ds, true));
  THD_set_write_compression(COMPRESS_NONE);
  free_dset(ds);
  // Without this check the final expectations would also pass if the files had never been written.
  ASSERT_TRUE(exists(td.file("gone+orig.BRIK.gz")));
  THD_3DIM_DATASET *in = THD_open_one_dataset(td.file("gone+orig.HEAD").c_str());
  ASSERT_NE(in, nullptr);
  ASSERT_TRUE(THD_load_datablock(in->dblk));
  // The true argument asks for the files to go as well. The brick on disk has the ".gz" ending, so
  // the deletion must find the compressed name and not just the plain one.
  THD_delete_3dim_dataset(in, true);
  free(in);
  EXPECT_FALSE(exists(td.file("gone+orig.HEAD")));
  EXPECT_FALSE(exists(td.file("gone+orig.BRIK.gz")));
}

// Deleting a dataset with its files removes only the native header and
// brick: the files of every other format (a user's NIfTI file, a surface
// dataset, ...) stay.  Opened files first, then each such storage mode
// given by hand to a dataset that names two files.
TEST(DsdiskOpen, DeleteWithFilesKeepsTheFilesOfOtherFormats) {
  TempDir td;
  THD_3DIM_DATASET *ds = small(td.path(), "x", 1, MRI_float);
  ASSERT_TRUE(THD_write_3dim_dataset(nullptr, "user.nii", ds, true));
  free_dset(ds);
  // A minimal surface dataset in text form: nodes 0 and 1 with the values 1.5 and 2. It only has
  // to be good enough to open and load.
  spit(td.file("user.zarl.dset"),
       "<ORNU_dataset dset_type=\"Node_Bucket\" ni_form=\"ni_group\">\n"
       "<INDEX_LIST ni_type=\"int\" ni_dimen=\"2\">\n0\n1\n</INDEX_LIST>\n"
       "<SPARSE_DATA ni_type=\"float\" ni_dimen=\"2\" data_type=\"Node_Bucket_data\">\n1.5\n2\n</SPARSE_DATA>\n"
       "</ORNU_dataset>\n");
  for (const char *name : {"user.nii", "user.zarl.dset"}) {
    THD_3DIM_DATASET *in = THD_open_one_dataset(td.file(name).c_str());
    ASSERT_NE(in, nullptr) << name;
    ASSERT_TRUE(THD_load_datablock(in->dblk)) << name;
    THD_delete_3dim_dataset(in, true);
    free(in);
    EXPECT_TRUE(exists(td.file(name))) << name;
  }
  // The native mode is left out of this list because DeleteWithFiles expects its files to
  // disappear.
  for (int mode : {STORAGE_BY_MINC, STORAGE_BY_VOLUMES, STORAGE_BY_ANALYZE, STORAGE_BY_CTFMRI, STORAGE_BY_CTFSAM,
                   STORAGE_BY_1D, STORAGE_BY_3D, STORAGE_BY_NIFTI, STORAGE_BY_ZARL, STORAGE_BY_NI_SURF_DSET,
                   STORAGE_BY_GIFTI}) {
    // Both files are written anew on each pass, so a mode that wrongly removed them cannot make
    // the following modes fail as well.
    spit(td.file("kept.hdr"), "header");
    spit(td.file("kept.img"), "data");
    ds = small(td.path(), "kept", 1, MRI_float);
    THD_DISKPTR *dk = ds->dblk->diskptr;
    dk->storage_mode = mode;
    // Real paths are planted in the disk record, so the storage mode is all that stands between
    // these two files and deletion.
    snprintf(dk->header_name, sizeof dk->header_name, "%s", td.file("kept.hdr").c_str());
    snprintf(dk->brick_name, sizeof dk->brick_name, "%s", td.file("kept.img").c_str());
    THD_delete_3dim_dataset(ds, true);
    free(ds);
    EXPECT_TRUE(exists(td.file("kept.hdr"))) << "storage mode " << mode;
    EXPECT_TRUE(exists(td.file("kept.img"))) << "storage mode " << mode;
  }
}

TEST(DsdiskOpen, FloatScanAndWriteRules) {
  TempDir td;
  THD_3DIM_DATASET *ds = small(td.path(), "nan", 1, MRI_float);
  float *f = static_cast<float *>(DSET_ARRAY(ds, 0));
  // Two bad values and one good one: the scan must count 2, set those two to zero and leave 3.0
  // alone.
  f[0] = NAN;
  f[1] = INFINITY;
  f[2] = 3.0f;
  // One time point with a step of 2000 ms gives the dataset a time axis. The write converts it in
  // the dataset in memory, not just in the file: 2000 ms becomes 2.0 s, which is why ds itself is
  // examined afterwards.
  EDIT_dset_items(ds, EKV_ntt, 1, EKV_ttdel, 2000.0, EKV_tunits, UNITS_MSEC_TYPE, EKV_none);
  ASSERT_TRUE(THD_write_3dim_dataset(nullptr, nullptr, ds, true));
  ASSERT_NE(ds->taxis, nullptr);
  EXPECT_EQ(ds->taxis->ttdel, 2.0f);  // milliseconds are written as seconds
  EXPECT_EQ(ds->taxis->units, UNITS_SEC_TYPE);
  free_dset(ds);
  // Switched on only after the write, so the bad values are already in the file and it is the load
  // that finds them.
  setenv("ORNU_FLOATSCAN", "YES", 1);
  THD_3DIM_DATASET *in = THD_open_one_dataset(td.file("nan+orig.HEAD").c_str());
  ASSERT_NE(in, nullptr);
  testing::internal::CaptureStderr();
  ASSERT_TRUE(THD_load_datablock(in->dblk));
  std::string err = testing::internal::GetCapturedStderr();
  unsetenv("ORNU_FLOATSCAN");
  EXPECT_NE(err.find("fixed 2 float errors"), std::string::npos) << err;
  f = static_cast<float *>(DSET_ARRAY(in, 0));
  EXPECT_EQ(f[0], 0.0f);
  EXPECT_EQ(f[1], 0.0f);
  EXPECT_EQ(f[2], 3.0f);
  free_dset(in);

  // only some sub-bricks in memory: refused; none: the header alone
  ds = small(td.path(), "part", 3, MRI_short);
  // Dropping the data of sub-brick 1 leaves sub-bricks 0 and 2, the "2 out of 3" of the message.
  mri_clear_data(DSET_BRICK(ds, 1));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(THD_write_3dim_dataset(nullptr, nullptr, ds, true));
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("only 2 out of 3 bricks in memory"), std::string::npos) << err;
  EXPECT_FALSE(exists(td.file("part+orig.HEAD")));  // nothing written
  // With the other two dropped as well, nothing is in memory. The same call, still asking for
  // bricks, now succeeds and writes just the header.
  mri_clear_data(DSET_BRICK(ds, 0));
  mri_clear_data(DSET_BRICK(ds, 2));
  EXPECT_TRUE(THD_write_3dim_dataset(nullptr, nullptr, ds, true));
  EXPECT_TRUE(exists(td.file("part+orig.HEAD")));
  EXPECT_FALSE(exists(td.file("part+orig.BRIK")));
  free_dset(ds);

  // a directory that cannot be written: a counted failure, no files
  ds = small("/proc/no_such_dir", "z", 1, MRI_short);
  // The counter runs on through the whole process and may hold earlier failures, so it is zeroed
  // to make the expected 1 exact.
  THD_reset_write_error_count();
  testing::internal::CaptureStderr();
  EXPECT_FALSE(THD_write_3dim_dataset(nullptr, nullptr, ds, true));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(THD_get_write_error_count(), 1);
  free_dset(ds);
}

// The prefix chooses NIfTI output; nibabel reads what was written.
TEST(DsdiskOpen, NiftiPrefixWritesNifti) {
  TempDir td;
  THD_3DIM_DATASET *ds = small(td.path(), "x", 2, MRI_float);
  // Each value tells its sub-brick and voxel: sub-brick 0 holds 0 to 23 and sub-brick 1 holds 100
  // to 123, so swapped or shifted data would show.
  for (int k = 0; k < 2; k++)
    for (int v = 0; v < 24; v++) static_cast<float *>(DSET_ARRAY(ds, k))[v] = 100.0f * k + v;
  ASSERT_TRUE(THD_write_3dim_dataset(nullptr, "out.nii", ds, true));
  // The write also updates the dataset's own file name, joining its directory with the new prefix.
  EXPECT_EQ(std::string(DSET_BRIKNAME(ds)), td.file("out.nii"));
  free_dset(ds);
  ASSERT_TRUE(exists(td.file("out.nii")));
  // The numbers 0 to 23 add up to 276, so two sub-bricks give 552, and the 100 added to 24 voxels
  // gives 2400 more: 2952. Only the first three dimensions are printed, as the fourth layout is
  // not under test.
  const ornu_test::RunResult r = ornu_test::run_python(
      "import nibabel as nb, numpy as np; a=np.asanyarray(nb.load('" + td.file("out.nii") +
      "').dataobj); print(a.shape[:3], float(a.sum()))");
  ASSERT_EQ(r.status, 0);
  // 24 voxels: sum of v over both bricks plus 100 * 24
  EXPECT_EQ(r.out, "(4, 3, 2) 2952.0\n");
  THD_3DIM_DATASET *in = THD_open_one_dataset(td.file("out.nii").c_str());
  ASSERT_NE(in, nullptr);
  ASSERT_TRUE(THD_load_datablock(in->dblk));
  // Last voxel of the second sub-brick: 100 * 1 + 23 = 123.
  EXPECT_EQ(static_cast<float *>(DSET_ARRAY(in, 1))[23], 123.0f);
  free_dset(in);
}

TEST(DsdiskOpen, MissingByteOrderIsAssumedWithANotice) {
  TempDir td;
  THD_3DIM_DATASET *ds = small(td.path(), "bo", 1, MRI_float);
  ASSERT_TRUE(THD_write_3dim_dataset(nullptr, nullptr, ds, true));
  free_dset(ds);
  std::string h = slurp(td.file("bo+orig.HEAD"));
  // The match starts at the newline just before "type", which is the blank line that separates
  // attributes.
  size_t p = h.find("\ntype = string-attribute\nname = BYTEORDER_STRING");
  ASSERT_NE(p, std::string::npos);
  size_t e = h.find("\n\ntype", p + 1);
  // Cuts the whole attribute but keeps the blank line before the next one, since e + 1 is the
  // second newline of "\n\ntype". When the attribute is the last one, everything to the end goes.
  h.erase(p, e == std::string::npos ? std::string::npos : e + 1 - p);
  spit(td.file("bo+orig.HEAD"), h);
  unsetenv("ORNU_NO_BYTEORDER_WARNING");
  // The notice about the assumed order must come on both opens, while the hint about the
  // header-editing program may come on the first at most.
  for (int pass = 0; pass < 2; pass++) {
    testing::internal::CaptureStderr();
    THD_3DIM_DATASET *in = THD_open_one_dataset(td.file("bo+orig.HEAD").c_str());
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_NE(in, nullptr);
    EXPECT_NE(err.find(" ** Dataset " + td.file("bo+orig.HEAD") + ": assuming byteorder LSB_FIRST"),
              std::string::npos)
        << err;
    // The hint is tested only if present, because an earlier test in the same process may already
    // have used up its single showing.
    if (pass == 0 && err.find("header-editing program") != std::string::npos) {  // one line, first time only
      EXPECT_EQ(err.find("\n*** The header-editing program can record the byte order in a header that lacks it.\n "
                         "** Dataset"),
                0u)
          << err;
    }
    if (pass == 1) {
      EXPECT_EQ(err.find("header-editing program"), std::string::npos) << err;
    }
    ASSERT_TRUE(THD_load_datablock(in->dblk));
    free_dset(in);
  }
}

// Statistic records whose index, code or count is beyond an int (1e10, a
// NaN) neither overflow nor store a code: a record naming no sub-brick is
// skipped, a count beyond the values left takes what is left.
TEST(DsdiskOpen, StatisticRecordsWithValuesBeyondAnInt) {
  TempDir td;
  THD_3DIM_DATASET *ds = small(td.path(), "st", 3, MRI_float);
  ASSERT_TRUE(THD_write_3dim_dataset(nullptr, nullptr, ds, true));
  free_dset(ds);
  // Each record is index, code, count, then that many values. "1e10 3 1 9" names no sub-brick, "0
  // nan 0" has no usable code, and "2 3 1e10 7" promises far more values than the one left.
  // Together they make the 11 numbers of the count.
  spit(td.file("st+orig.HEAD"), slurp(td.file("st+orig.HEAD")) +
                                    "\ntype = float-attribute\nname = BRICK_STATAUX\ncount = 11\n"
                                    " 1e10 3 1 9  0 nan 0  2 3 1e10 7\n");
  THD_3DIM_DATASET *in = THD_open_one_dataset(td.file("st+orig.HEAD").c_str());
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(DSET_BRICK_STATCODE(in, 0), 0);
  EXPECT_EQ(DSET_BRICK_STATCODE(in, 1), 0);
  // Reached only if the first record was stepped over by its true length of four numbers, value
  // included; otherwise the later records would be read out of place.
  EXPECT_EQ(DSET_BRICK_STATCODE(in, 2), 3);
  ASSERT_NE(DSET_BRICK_STATAUX(in, 2), nullptr);
  EXPECT_EQ(DSET_BRICK_STATAUX(in, 2)[0], 7.0f);
  free_dset(in);
}

// A header of the AC-PC view without TEMPLATE_SPACE lies in the space
// "ACPC": the dataset says so, a header written from it records it, and
// the NIfTI file made from it carries the scanner code in both of its
// coordinate codes (read by nibabel).
TEST(DsdiskOpen, AcpcViewWithoutTemplateSpaceIsInTheAcpcSpace) {
  TempDir td;
  THD_3DIM_DATASET *ds = small(td.path(), "ac", 1, MRI_float);
  EDIT_dset_items(ds, EKV_view_type, VIEW_ACPCALIGNED_TYPE, EKV_none);
  ASSERT_TRUE(THD_write_3dim_dataset(nullptr, nullptr, ds, true));
  free_dset(ds);
  std::string h = slurp(td.file("ac+acpc.HEAD"));
  const size_t p = h.find("\ntype = string-attribute\nname = TEMPLATE_SPACE");
  // The attribute is removed only if the writer put it there; the assertion after this block makes
  // sure that it is absent either way.
  if (p != std::string::npos) {
    const size_t e = h.find("\n\ntype", p + 1);
    h.erase(p, e == std::string::npos ? std::string::npos : e + 1 - p);
    spit(td.file("ac+acpc.HEAD"), h);
  }
  ASSERT_EQ(slurp(td.file("ac+acpc.HEAD")).find("TEMPLATE_SPACE"), std::string::npos);
  THD_3DIM_DATASET *in = THD_open_one_dataset(td.file("ac+acpc.HEAD").c_str());
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(in->view_type, VIEW_ACPCALIGNED_TYPE);
  EXPECT_STREQ(THD_get_space(in), "ACPC");
  EXPECT_STREQ(THD_get_generic_space(in), "ACPC");
  // The bricks must be in memory, since a write with none loaded produces a header alone.
  ASSERT_TRUE(THD_load_datablock(in->dblk));
  ASSERT_TRUE(THD_write_3dim_dataset(nullptr, "again", in, true));
  // The count of 5 is the four letters of ACPC plus the closing "~".
  EXPECT_NE(slurp(td.file("again+acpc.HEAD")).find("name = TEMPLATE_SPACE\ncount = 5\n'ACPC~"), std::string::npos)
      << slurp(td.file("again+acpc.HEAD"));
  ASSERT_TRUE(THD_write_3dim_dataset(nullptr, "ac.nii", in, true));
  free_dset(in);
  const ornu_test::RunResult r = ornu_test::run_python(
      "import sys, nibabel as nb; h = nb.load(sys.argv[1]).header; print(int(h['qform_code']), int(h['sform_code']))",
      {td.file("ac.nii")});
  ASSERT_TRUE(r.ok()) << r.err;
  // In the NIfTI standard code 1 means scanner-based coordinates, expected here for both qform and
  // sform.
  EXPECT_EQ(r.out, "1 1\n");
}
