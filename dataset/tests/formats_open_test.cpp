// Opening datasets by name (selectors, random datasets, 1-D tables, lists
// joined in time), 1-D/3-D text datasets, geometry strings, extraction,
// float conversion and adding sub-bricks.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dataset/dataset.h"
#include "dataset/editing/edit_coerce.h"
#include "dataset/editing/geometry_strings.h"
#include "image/image.h"
#include "markup/ni_columns.h"
#include "tests/support/oracle.h"

namespace {

// Checks that datasets opened by name, read from text, rebuilt from markup or made from geometry
// strings carry the expected grid, values, factors and labels. Tests on this fixture keep their
// files in a temporary directory; many come from nifti(), whose values encode sub-brick and voxel,
// so that a selection or a join can be checked by value. SetUp clears two environment settings
// that change how names are read, since the environment is shared by the whole process and a value
// left by one test would reach the next. Other tests build a dataset from a geometry string, give
// it bricks, and then write, extract or convert it.
class OpenByName : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so no test writes into a
    // directory that was not made.
    ASSERT_TRUE(tmp_.ok());
    unsetenv("ORNU_1D_TIME");
    unsetenv("ORNU_TCAT_SELECTORS");
  }
  // The unnamed stream is closed at the end of its statement, so the text is in the file before
  // the path is returned. An existing file of that name is replaced.
  std::string file(const std::string &name, const std::string &text) {
    std::string path = dir_ + "/" + name;
    std::ofstream(path) << text;
    return path;
  }
  // A float NIfTI dataset of nx*ny*nz voxels and nv sub-bricks where
  // sub-brick k holds 100*k + voxel index.
  std::string nifti(const std::string &name, int nx, int ny, int nz, int nv) {
    char spec[128];
    std::snprintf(spec, sizeof spec, "jRandomDataset:%d,%d,%d,%d", nx, ny, nz, nv);
    THD_3DIM_DATASET *ds = THD_open_dataset(spec);
    // EXPECT is used because ASSERT works only in functions that return void.
    EXPECT_NE(ds, nullptr);
    for (int k = 0; k < nv; ++k) {
      float *f = static_cast<float *>(DSET_ARRAY(ds, k));
      // The random values are overwritten. Sub-brick 2, voxel 5 holds 205, so one value tells both
      // where it came from and which voxel it is, as long as the grid has fewer than 100 voxels.
      for (int64_t i = 0; i < DSET_NVOX(ds); ++i) f[i] = 100.0f * k + static_cast<float>(i);
      char lab[32];
      // Labels such as sel_2 or b_1 come from the name given here; the label selector and the
      // label check after a join rely on this form.
      std::snprintf(lab, sizeof lab, "%s_%d", name.c_str(), k);
      EDIT_dset_items(ds, EKV_brick_label_one + k, lab, EKV_none);
    }
    std::string path = dir_ + "/" + name + ".nii";
    EXPECT_EQ(THD_write_nifti(ds, 0, path.c_str()), 0);
    THD_free_dataset(ds);
    return path;
  }
  ornu_test::TempDir tmp_{"formats_open"};
  // Must stay below tmp_: members are initialised in the order of declaration, and this one takes
  // its value from tmp_.
  const std::string dir_ = tmp_.path();
};

// Reads one voxel through the float extraction, so a sub-brick factor is already applied. The
// value is copied out before the image is freed. k must name an existing sub-brick and i a voxel
// of the grid.
float value(THD_3DIM_DATASET *ds, int k, int64_t i) {
  MRI_IMAGE *im = THD_extract_float_brick(k, ds);
  float v = mri_float_ptr(im)[i];
  mri_free(im);
  return v;
}

TEST_F(OpenByName, SubBrickAndValueSelectors) {
  std::string path = nifti("sel", 3, 2, 2, 5);
  struct Case {
    std::string sel;
    std::vector<int> from;  // file sub-brick of each sub-brick
  };
  // "$" is the last sub-brick, so [$..0(2)] runs from 4 down to 0 in steps of 2 and gives 4, 2, 0:
  // a selector can reverse the order. [sel_2] selects by label, and the part in angle brackets
  // limits values, not sub-bricks.
  const std::vector<Case> cases = {
      {"", {0, 1, 2, 3, 4}},
      {"[1,3]", {1, 3}},
      {"[$..0(2)]", {4, 2, 0}},
      {"[sel_2]", {2}},
      {"[1..2]<0..110>", {1, 2}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.sel);
    std::string name = path + c.sel;
    THD_3DIM_DATASET *ds = THD_open_dataset(name.c_str());
    ASSERT_NE(ds, nullptr);
    ASSERT_EQ(DSET_NVALS(ds), static_cast<int>(c.from.size()));
    ASSERT_TRUE(THD_load_datablock(ds->dblk));
    for (size_t k = 0; k < c.from.size(); ++k) {
      float want = 100.0f * c.from[k] + 5.0f;
      // Voxel 5 holds 105 in sub-brick 1, which lies within 0..110 and is kept, and 205 in
      // sub-brick 2, which lies outside and must read as 0.
      if (c.sel.find('<') != std::string::npos && want > 110.0f) want = 0.0f;  // outside the kept range
      EXPECT_FLOAT_EQ(value(ds, static_cast<int>(k), 5), want) << "sub-brick " << k;
    }
    THD_free_dataset(ds);
  }
  // An index past the five sub-bricks, a label that none has, a selector ahead of the name, a
  // value range with no name and a trailing slash must all give null.
  for (std::string bad : {path + "[9]", path + "[x]", "[0]" + path, std::string("<1..2>"), path + "/"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(THD_open_dataset(bad.c_str()), nullptr);
  }
}

TEST_F(OpenByName, RandomDatasets) {
  // The two spellings differ in the case of the first words and in the separator, and must give
  // the same grid.
  for (const char *name : {"jrandomdataset:6,5,4,3", "jRandomDataset:6:5:4:3"}) {
    SCOPED_TRACE(name);
    THD_3DIM_DATASET *ds = THD_open_dataset(name);
    ASSERT_NE(ds, nullptr);
    EXPECT_EQ(DSET_NX(ds), 6);
    EXPECT_EQ(DSET_NY(ds), 5);
    EXPECT_EQ(DSET_NZ(ds), 4);
    EXPECT_EQ(DSET_NVALS(ds), 3);
    const float *f = static_cast<float *>(DSET_ARRAY(ds, 2));
    // 120 is 6*5*4, the whole grid of one sub-brick. The range is half open: -1 may occur, 1 may
    // not.
    for (int i = 0; i < 120; ++i) {
      EXPECT_GE(f[i], -1.0f);
      EXPECT_LT(f[i], 1.0f);
    }
    THD_free_dataset(ds);
  }
  // A grid one voxel wide along x is refused.
  EXPECT_EQ(THD_open_dataset("jRandomDataset:1,5,4,3"), nullptr);
}

TEST_F(OpenByName, UrlsGiveAClearError) {
  // The .invalid domain is reserved and never resolves, so the result does not depend on a
  // network.
  EXPECT_EQ(THD_open_dataset("http://example.invalid/x.nii"), nullptr);
}

TEST_F(OpenByName, OneDimensionalTables) {
  std::string path = file("t.1D", "# header\n1 2 3\n4 5 6\n7 8 9\n10 11 12\n");
  // Columns become sub-bricks and rows become voxels along x. {1..3} drops the row 1 2 3, and
  // [2,0] takes the last column before the first, so sub-brick 0 is 6, 9, 12 and sub-brick 1 is 4,
  // 7, 10. The "#" line does not count as a row.
  std::string name = path + "[2,0]{1..3}";
  THD_3DIM_DATASET *ds = THD_open_dataset(name.c_str());
  ASSERT_NE(ds, nullptr);
  EXPECT_EQ(DSET_NX(ds), 3);
  EXPECT_EQ(DSET_NY(ds), 1);
  EXPECT_EQ(DSET_NVALS(ds), 2);
  EXPECT_EQ(DSET_STORAGE_MODE(ds), STORAGE_BY_1D);
  ASSERT_TRUE(THD_load_datablock(ds->dblk));
  const float *c0 = static_cast<float *>(DSET_ARRAY(ds, 0));
  const float *c1 = static_cast<float *>(DSET_ARRAY(ds, 1));
  EXPECT_EQ(std::vector<float>(c0, c0 + 3), (std::vector<float>{6, 9, 12}));
  EXPECT_EQ(std::vector<float>(c1, c1 + 3), (std::vector<float>{4, 7, 10}));
  THD_free_dataset(ds);

  // With this setting the columns become time points: the table has four rows and three columns,
  // and ntt must be 3. It stays set for the remaining opens of this test.
  setenv("ORNU_1D_TIME", "YES", 1);
  ds = THD_open_dataset(path.c_str());
  ASSERT_NE(ds, nullptr);
  ASSERT_TRUE(HAS_TIMEAXIS(ds));
  EXPECT_EQ(ds->taxis->ntt, 3);
  EXPECT_FLOAT_EQ(ds->taxis->ttdel, 1.0f);
  THD_free_dataset(ds);

  // every open of one file gives one code, made from its path
  THD_3DIM_DATASET *again = THD_open_dataset(path.c_str());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(std::strncmp(again->idcode.str, "A1D", 3), 0);
  ds = THD_open_dataset(path.c_str());
  ASSERT_NE(ds, nullptr);
  EXPECT_STREQ(ds->idcode.str, again->idcode.str);
  THD_free_dataset(again);
  THD_free_dataset(ds);

  // The text after "1D:" is the data itself, with no file behind it. Four values separated by
  // commas make one column of four rows, thus four voxels and one sub-brick.
  ds = THD_open_dataset("1D:1,2,3,4");
  ASSERT_NE(ds, nullptr);
  EXPECT_EQ(DSET_NX(ds), 4);
  EXPECT_EQ(DSET_NVALS(ds), 1);
  THD_free_dataset(ds);
}

TEST_F(OpenByName, TextDatasetsWriteWithFactorsAndAllKinds) {
  // The first of the three numbers for an axis is its voxel count, so this grid is 3x1x1 and each
  // sub-brick needs three values.
  THD_3DIM_DATASET *ds = EDIT_geometry_constructor("RAI:3,0,1,1,0,1,1,0,1", "w");
  ASSERT_NE(ds, nullptr);
  EDIT_dset_items(ds, EKV_nvals, 5, EKV_none);
  // The arrays come from malloc because the dataset holds them after EDIT_substitute_brick; the
  // test does not free them itself.
  short *s = static_cast<short *>(std::malloc(3 * sizeof(short)));
  int *n = static_cast<int *>(std::malloc(3 * sizeof(int)));
  double *d = static_cast<double *>(std::malloc(3 * sizeof(double)));
  float *fl = static_cast<float *>(std::malloc(3 * sizeof(float)));
  uint8_t *rgb = static_cast<uint8_t *>(std::malloc(9));
  for (int i = 0; i < 3; ++i) {
    s[i] = static_cast<short>(10 * (i + 1));
    n[i] = 100000 + i;
    d[i] = 0.25 * i;
    fl[i] = static_cast<float>(i + 1);
    // Equal channels make the voxels grey, so their value as a single number is the channel value:
    // 0, 100 and 200.
    rgb[3 * i] = rgb[3 * i + 1] = rgb[3 * i + 2] = static_cast<uint8_t>(100 * i);
  }
  EDIT_substitute_brick(ds, 0, MRI_short, s);
  EDIT_substitute_brick(ds, 1, MRI_int, n);
  EDIT_substitute_brick(ds, 2, MRI_double, d);
  EDIT_substitute_brick(ds, 3, MRI_float, fl);
  EDIT_substitute_brick(ds, 4, MRI_rgb, rgb);
  // Every kind is written with its factor applied: the text has no place for it.
  EDIT_dset_items(ds, EKV_brick_fac_one + 0, 0.01, EKV_none);
  // Sub-brick 1 is left without a factor, so its ints must come out unscaled, while the double,
  // float and rgb bricks are multiplied by 10.
  for (int k = 2; k < 5; ++k) EDIT_dset_items(ds, EKV_brick_fac_one + k, 10.0, EKV_none);
  EXPECT_TRUE(THD_write_1D(dir_.c_str(), "out.1D", ds));
  // A file that cannot be made is a failure the caller sees, with a message.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(THD_write_1D((dir_ + "/no/such").c_str(), "out.1D", ds));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("can't open file " + dir_ + "/no/such/out.1D"),
            std::string::npos);
  THD_free_dataset(ds);
  // Nothing but the file itself is left in the directory.
  for (const auto &entry : std::filesystem::directory_iterator(dir_)) {
    const std::string name = entry.path().filename().string();
    EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
  }

  MRI_IMAGE *im = mri_read_1D((dir_ + "/out.1D").c_str());
  ASSERT_NE(im, nullptr);
  ASSERT_EQ(im->nx, 3);
  ASSERT_EQ(im->ny, 5);
  // Column k of the table starts at f[3*k]. The last short is 30*0.01 = 0.3 at f[2], the last
  // double 0.5*10 = 5 at f[8], the last float 3*10 = 30 at f[11] and the last grey 200*10 = 2000
  // at f[14].
  const float *f = mri_float_ptr(im);
  EXPECT_NEAR(f[0], 0.1f, 1e-6);
  EXPECT_NEAR(f[2], 0.3f, 1e-6);
  EXPECT_FLOAT_EQ(f[3], 100000.0f);
  EXPECT_FLOAT_EQ(f[5], 100002.0f);
  EXPECT_FLOAT_EQ(f[8], 5.0f);
  EXPECT_FLOAT_EQ(f[9], 10.0f);
  EXPECT_FLOAT_EQ(f[11], 30.0f);
  EXPECT_NEAR(f[14], 2000.0f, 1e-2);
  mri_free(im);
}

// A text dataset whose file cannot be written whole (here a file-size limit
// stands for a full disk) is a failed dataset write, not one reported done.
TEST_F(OpenByName, TextDatasetWriteThatFailsIsAFailedWrite) {
  THD_3DIM_DATASET *ds = EDIT_geometry_constructor("RAI:4,0,1,1,0,1,1,0,1", "w");
  ASSERT_NE(ds, nullptr);
  EDIT_dset_items(ds, EKV_nvals, 2, EKV_none);
  for (int b = 0; b < 2; ++b) {
    float *v = static_cast<float *>(std::malloc(4 * sizeof(float)));
    for (int i = 0; i < 4; ++i) v[i] = 1000.5f * (i + 1) + b;
    EDIT_substitute_brick(ds, b, MRI_float, v);
  }
  for (const char *name : {"full.1D", "full.3D"}) {
    // The write runs in a child process, because the file-size limit, the ignored signal and the
    // redirected stderr hold for a whole process and would otherwise stay with the test runner.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Writing past the limit raises SIGXFSZ, which ends a process by default. Ignored, it turns
      // into a failed write that the writer can notice and report.
      std::signal(SIGXFSZ, SIG_IGN);
      // Eight values per file cannot fit in 8 bytes, neither as text nor as binary floats, so both
      // names must run into the limit.
      const rlimit small{8, 8};
      setrlimit(RLIMIT_FSIZE, &small);
      std::freopen("/dev/null", "w", stderr);
      // _exit skips the exit handlers and the stdio buffers inherited from the parent, which would
      // otherwise be run or flushed twice. Code 3 stands for a failure the writer returned, 0 for
      // a write it called done.
      _exit(THD_write_3dim_dataset(dir_.c_str(), name, ds, true) ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // A child ended by a signal fails here, so a crash in the writer is not taken for a reported
    // failure.
    ASSERT_TRUE(WIFEXITED(status)) << name;
    EXPECT_EQ(WEXITSTATUS(status), 3) << name;
    // A failed write must not leave a shortened file under the final name, where a later open
    // could take it for a whole one.
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/" + name)) << name;
  }
  THD_free_dataset(ds);
}

// A dataset read from a compressed brick file and written as text without a
// text prefix is named for its brick file with the whole view ending cut.
// A brick name holding ".BRIK" loses its last 10 characters to ".3D",
// whatever follows ".BRIK".
TEST_F(OpenByName, TextOutputNamedForABrickFile) {
  // The last 10 characters of the first name are "+orig.BRIK", which leaves "/plain". Those of the
  // second are "ig.BRIK.gz", which leaves "/other+or" with part of the view still on it.
  const std::pair<const char *, const char *> cases[] = {{"/plain+orig.BRIK", "/plain.3D"},
                                                         {"/other+orig.BRIK.gz", "/other+or.3D"}};
  for (const auto &[brick, written] : cases) {
    SCOPED_TRACE(brick);
    THD_3DIM_DATASET *ds = EDIT_geometry_constructor("RAI:2,0,1,2,0,1,1,0,1", "plain");
    ASSERT_NE(ds, nullptr);
    EDIT_substitute_brick(ds, 0, MRI_float, nullptr);
    // Setting the brick name by hand gives the dataset the name it would have after being read
    // from such a file; no brick file exists here.
    THD_STRCPY(ds->dblk->diskptr->brick_name, (dir_ + brick).c_str());
    // With neither directory nor prefix given, the writer must take the output name from
    // brick_name, not from the prefix "plain".
    THD_write_1D(nullptr, nullptr, ds);
    THD_free_dataset(ds);
    EXPECT_TRUE(std::ifstream(dir_ + written).good());
  }
}

// With ORNU_1D_TRANOUT a ".1D" prefix gets one row per sub-brick and one
// column per voxel.
TEST_F(OpenByName, TransposedTextOutputHasOneRowPerSubBrick) {
  THD_3DIM_DATASET *ds = EDIT_geometry_constructor("RAI:3,0,1,1,0,1,1,0,1", "tran.1D");
  ASSERT_NE(ds, nullptr);
  EDIT_dset_items(ds, EKV_nvals, 2, EKV_none);
  for (int k = 0; k < 2; ++k) {
    float *v = static_cast<float *>(std::malloc(3 * sizeof(float)));
    for (int i = 0; i < 3; ++i) v[i] = 10.0f * k + static_cast<float>(i);
    EDIT_substitute_brick(ds, k, MRI_float, v);
  }
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  // With null arguments the name comes from the prefix "tran.1D" and the file lands in the current
  // directory. The test therefore moves into its own directory for the write and goes back
  // afterwards, since the working directory belongs to the whole process.
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  setenv("ORNU_1D_TRANOUT", "YES", 1);
  THD_write_1D(nullptr, nullptr, ds);
  unsetenv("ORNU_1D_TRANOUT");
  ASSERT_EQ(chdir(here), 0);
  THD_free_dataset(ds);

  std::ifstream in(dir_ + "/tran.1D");
  std::vector<std::vector<float>> rows;
  for (std::string line; std::getline(in, line);) {
    // Header lines begin with "#" and hold no values; skipping them leaves one entry in rows for
    // each data line.
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    rows.emplace_back();
    for (float x; words >> x;) rows.back().push_back(x);
  }
  // Sub-brick 1 holds 10, 11, 12 and must be the second row. Without the transposition there would
  // be three rows of two values.
  EXPECT_EQ(rows, (std::vector<std::vector<float>>{{0, 1, 2}, {10, 11, 12}}));
}

TEST_F(OpenByName, TimeConcatenation) {
  std::string a = nifti("a", 2, 2, 2, 4), b = nifti("b", 2, 2, 2, 3);
  // Members are joined in list order: sub-bricks 0 to 3 come from a and 4 to 6 from b. Sub-brick 5
  // is thus number 1 of b, labelled b_1, and its voxel 3 holds 103.
  std::string list = a + " " + b;
  THD_3DIM_DATASET *ds = THD_open_dataset(list.c_str());
  ASSERT_NE(ds, nullptr);
  EXPECT_EQ(DSET_NVALS(ds), 7);
  EXPECT_EQ(ds->tcat_count, 2);
  ASSERT_NE(ds->tcat_nvals, nullptr);
  EXPECT_EQ(ds->tcat_nvals[0], 4);
  EXPECT_EQ(ds->tcat_nvals[1], 3);
  EXPECT_STREQ(DSET_BRICK_LAB(ds, 5), "b_1");
  ASSERT_TRUE(THD_load_datablock(ds->dblk));
  EXPECT_FLOAT_EQ(value(ds, 5, 3), 103.0f);
  THD_free_dataset(ds);

  // a member rewritten with another sub-brick count fails the load, naming it
  ds = THD_open_dataset(list.c_str());
  ASSERT_NE(ds, nullptr);
  // The file is replaced between the open, which recorded 3 sub-bricks, and the load, which finds
  // 5. Loading by the old count would put a different dataset under the recorded layout.
  std::remove(b.c_str());
  nifti("b", 2, 2, 2, 5);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(THD_load_datablock(ds->dblk));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(b + " now has 5 sub-bricks, not the 3 it had when opened"), std::string::npos) << err;
  // After the failed load no sub-brick may hold data, not even those of the unchanged first
  // member.
  EXPECT_EQ(THD_count_databricks(ds->dblk), 0);
  THD_free_dataset(ds);
  std::remove(b.c_str());
  // The member gets its three sub-bricks back, as the joins below count on 4 + 3 = 7.
  b = nifti("b", 2, 2, 2, 3);

  // a general selector applies to every member
  list = a + " " + b + "[0..1]";
  ds = THD_open_dataset(list.c_str());
  ASSERT_NE(ds, nullptr);
  // Two sub-bricks from each of the two members make 4. A selector that belonged to b alone would
  // give 4 + 2 = 6.
  EXPECT_EQ(DSET_NVALS(ds), 4);
  THD_free_dataset(ds);

  // wild cards and file lists
  list = dir_ + "/[ab].nii";
  // At this point a.nii and b.nii are the files that "?.nii" matches. The dataset c.nii, with
  // another grid, is made only at the end of the test; made earlier, it would spoil this join.
  ds = THD_open_dataset((dir_ + "/?.nii").c_str());
  ASSERT_NE(ds, nullptr);
  EXPECT_EQ(DSET_NVALS(ds), 7);
  THD_free_dataset(ds);
  // The list file holds one name per line and is opened through the "filelist:" prefix.
  std::string fl = file("list.txt", a + "\n" + b + "\n");
  ds = THD_open_dataset(("filelist:" + fl).c_str());
  ASSERT_NE(ds, nullptr);
  EXPECT_EQ(DSET_NVALS(ds), 7);
  THD_free_dataset(ds);

  // a name and a blank is a one-member list: that member; with a selector
  // before the blank, the selector is taken as a general one and leaves a
  // name without blank or wild card
  ds = THD_open_dataset((a + " ").c_str());
  ASSERT_NE(ds, nullptr);
  EXPECT_EQ(DSET_NVALS(ds), 4);
  THD_free_dataset(ds);
  testing::internal::CaptureStderr();
  EXPECT_EQ(THD_open_dataset((a + "[1] ").c_str()), nullptr);
  const std::string tcat_err = testing::internal::GetCapturedStderr();
  EXPECT_NE(tcat_err.find("THD_open_tcat: should find wildcard or space in " + a), std::string::npos) << tcat_err;

  // home-directory names are expanded before "~" splits the list, at the
  // open and again at the load
  const char *home = std::getenv("HOME");
  // The text is copied because setenv may invalidate the pointer that getenv returned.
  const std::string saved_home = home != nullptr ? home : "";
  setenv("HOME", dir_.c_str(), 1);
  ds = THD_open_dataset("~/a.nii ~/b.nii");
  ASSERT_NE(ds, nullptr);
  EXPECT_EQ(DSET_NVALS(ds), 7);
  ASSERT_TRUE(THD_load_datablock(ds->dblk));
  EXPECT_FLOAT_EQ(value(ds, 5, 3), 103.0f);
  THD_free_dataset(ds);
  // A HOME that was not set before is removed again, not left as an empty string, which programs
  // can treat differently.
  if (home != nullptr)
    setenv("HOME", saved_home.c_str(), 1);
  else
    unsetenv("HOME");

  // voxel counts must match
  std::string c = nifti("c", 3, 2, 2, 1);
  // a has 2*2*2 = 8 voxels and c has 3*2*2 = 12, so they cannot be joined in time.
  list = a + " " + c;
  EXPECT_EQ(THD_open_dataset(list.c_str()), nullptr);
}

TEST(Geometry, StringsAndDatasets) {
  char *g = EDIT_convert_to_geometry_string("RAI:2,0,1,3,0,1,4,0,1");
  ASSERT_NE(g, nullptr);
  EXPECT_STREQ(g, "MATRIX(1.0000,0.0000,0.0000,0.0000 , 0.0000,1.0000,0.0000,0.0000 , 0.0000,0.0000,1.0000,0.0000):2,3,4");
  std::free(g);
  // The third number of the x axis, its step, is 0 here, which cannot make a grid; an orientation
  // with no numbers is refused too.
  EXPECT_EQ(EDIT_convert_to_geometry_string("RAI:2,0,0,3,0,1,4,0,1"), nullptr);
  EXPECT_EQ(EDIT_convert_to_geometry_string("RAI"), nullptr);

  // "tlrc" is the name of a ready-made grid, not a list of numbers. It sets the view as well, and
  // a null prefix is replaced by "gggeom".
  THD_3DIM_DATASET *ds = EDIT_geometry_constructor("tlrc", nullptr);
  ASSERT_NE(ds, nullptr);
  EXPECT_EQ(DSET_NX(ds), 161);
  EXPECT_EQ(DSET_NY(ds), 191);
  EXPECT_EQ(DSET_NZ(ds), 151);
  EXPECT_EQ(ds->view_type, VIEW_TALAIRACH_TYPE);
  EXPECT_STREQ(DSET_PREFIX(ds), "gggeom");
  EXPECT_EQ(std::strncmp(ds->idcode.str, "GEO", 3), 0);
  char *back = EDIT_dset_geometry_string(ds);
  // The strings are compared by their numbers, so different spacing or number formatting in the
  // returned text does not matter.
  EXPECT_LT(EDIT_geomstring_diff(back, "MATRIX(1,0,0,-80,0,1,0,-80,0,0,1,-65):161,191,151"), 1e-4f);
  std::free(back);
  THD_free_dataset(ds);

  // Counts (or a zero-length axis) the editor refuses give no dataset, not one on the default grid.
  for (const char *bad : {"MATRIX(1,0,0,0,0,1,0,0,0,0,1,0):0,5,5", "MATRIX(1,0,0,0,0,1,0,0,0,0,1,0):-3,5,5",
                          "MATRIX(0,0,0,0,0,1,0,0,0,0,1,0):2,2,2"}) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(EDIT_geometry_constructor(bad, "x"), nullptr) << bad;
    EXPECT_NE(testing::internal::GetCapturedStderr().find("is refused"), std::string::npos) << bad;
  }

  // The keyword may be in either case. A missing string gives 666 and differing voxel counts give
  // 1000, so both stand far above any small tolerance a caller compares with.
  EXPECT_FLOAT_EQ(EDIT_geomstring_diff("MATRIX(1,0,0,0,0,1,0,0,0,0,1,0):2,2,2", "matrix(1,0,0,0,0,1,0,0,0,0,1,0):2,2,2"), 0.0f);
  EXPECT_FLOAT_EQ(EDIT_geomstring_diff("MATRIX(1,0,0,0,0,1,0,0,0,0,1,0):2,2,2", nullptr), 666.0f);
  EXPECT_FLOAT_EQ(EDIT_geomstring_diff("MATRIX(1,0,0,0,0,1,0,0,0,0,1,0):2,2,2", "MATRIX(1,0,0,0,0,1,0,0,0,0,1,0):2,3,2"), 1000.0f);
  char *pad = EDIT_geomstring_pad("MATRIX(1,0,0,0,0,1,0,0,0,0,1,0):10,10,10", 2);
  EDIT_GEOMETRY geo;
  EDIT_geomstring_to_mat44(&geo, pad);
  // Padding adds 2 voxels on both sides: 10 + 2 + 2 = 14. The first voxel then lies 2 steps of 1
  // before the old one, which moves the x offset from 0 to -2; without that shift the old voxels
  // would change place.
  EXPECT_EQ(geo.nx, 14);
  EXPECT_FLOAT_EQ(geo.ijk_to_dicom.m[0][3], -2.0f);
  std::free(pad);
}

TEST(Extract, KindsAndFactors) {
  THD_3DIM_DATASET *ds = EDIT_geometry_constructor("RAI:2,0,1,1,0,1,1,0,1", "x");
  ASSERT_NE(ds, nullptr);
  EDIT_dset_items(ds, EKV_nvals, 3, EKV_none);
  short *s = static_cast<short *>(std::malloc(2 * sizeof(short)));
  s[0] = 3, s[1] = -3;
  float *f = static_cast<float *>(std::malloc(2 * sizeof(float)));
  // Both kinds of non-finite value are present, as the extractions treat them differently.
  f[0] = std::nanf(""), f[1] = INFINITY;
  uint8_t *rgb = static_cast<uint8_t *>(std::calloc(6, 1));
  rgb[0] = 255;
  EDIT_substitute_brick(ds, 0, MRI_short, s);
  EDIT_substitute_brick(ds, 1, MRI_float, f);
  EDIT_substitute_brick(ds, 2, MRI_rgb, rgb);
  EDIT_dset_items(ds, EKV_brick_fac_one + 0, 0.5, EKV_none);

  MRI_IMAGE *fi = THD_extract_float_brick(0, ds);
  MRI_IMAGE *di = THD_extract_double_brick(0, ds);
  MRI_IMAGE *ii = THD_extract_int_brick(0, ds);
  EXPECT_FLOAT_EQ(mri_float_ptr(fi)[0], 1.5f);
  EXPECT_DOUBLE_EQ(mri_double_ptr(di)[1], -1.5);
  // The factor is applied before the conversion to int, which cuts toward zero: 3*0.5 = 1.5 gives
  // 1 and -1.5 gives -1, where rounding down would give -2.
  EXPECT_EQ(mri_int_ptr(ii)[0], 1);
  EXPECT_EQ(mri_int_ptr(ii)[1], -1);
  mri_free(fi), mri_free(di), mri_free(ii);

  fi = THD_extract_float_brick(1, ds);
  di = THD_extract_double_brick(1, ds);
  ii = THD_extract_int_brick(1, ds);  // non-finite values must not be undefined behaviour
  // The float extraction replaces NaN and infinity by 0, while the double extraction keeps the
  // NaN. Code that must see non-finite values cannot use the plain float routine.
  EXPECT_EQ(mri_float_ptr(fi)[0], 0.0f);
  EXPECT_EQ(mri_float_ptr(fi)[1], 0.0f);
  EXPECT_TRUE(std::isnan(mri_double_ptr(di)[0]));
  EXPECT_EQ(mri_int_ptr(ii)[0], 0);
  mri_free(fi), mri_free(di), mri_free(ii);

  di = THD_extract_double_brick(2, ds);
  ii = THD_extract_int_brick(2, ds);
  // A voxel of pure red at 255 becomes the grey value 0.299*255 = 76.245, which the int extraction
  // cuts to 76.
  EXPECT_NEAR(mri_double_ptr(di)[0], 76.245, 1e-9);
  EXPECT_EQ(mri_int_ptr(ii)[0], 76);
  mri_free(di), mri_free(ii);

  // The dataset has sub-bricks 0 to 2, so 3 is past the end. Of the negative numbers, -1 asks for
  // all sub-bricks in one array and -2 is refused.
  EXPECT_EQ(THD_extract_float_brick(3, ds), nullptr);
  EXPECT_EQ(THD_extract_to_float(-2, ds), nullptr);
  float *all = THD_extract_to_float(-1, ds);
  ASSERT_NE(all, nullptr);
  // The sub-bricks follow one another, two voxels each: all[1] is voxel 1 of sub-brick 0, -3*0.5 =
  // -1.5, and all[4] is voxel 0 of the rgb sub-brick.
  EXPECT_FLOAT_EQ(all[1], -1.5f);
  EXPECT_NEAR(all[4], 76.245f, 1e-4);
  std::free(all);
  // a dataset whose type code is bad reaches sub-brick 0, whose extraction fails aloud
  const int type = ds->type;
  ds->type = 99;
  testing::internal::CaptureStderr();
  EXPECT_EQ(THD_extract_to_float(-1, ds), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Failed toextract sb 0 from dset"), std::string::npos);
  // The true type is put back before the dataset is freed, so that the release works on a valid
  // dataset.
  ds->type = type;
  THD_free_dataset(ds);
}

TEST(AddBricks, ListAndFromFloatArrays) {
  THD_3DIM_DATASET *ds = EDIT_geometry_constructor("RAI:4,0,1,1,0,1,1,0,1", "x");
  ASSERT_NE(ds, nullptr);
  EDIT_dset_items(ds, EKV_nvals, 3, EKV_datum_all, MRI_float, EKV_none);
  // A null array makes the sub-brick allocate its own storage.
  for (int k = 0; k < 3; ++k) EDIT_substitute_brick(ds, k, MRI_float, nullptr);
  const int64_t before = DSET_TOTALBYTES(ds);
  int kinds[2] = {MRI_short, MRI_float};
  float facs[2] = {0.5f, 0.0f};
  // The first array is handed over to the dataset. The null entry leaves the second new sub-brick
  // without given data, yet its size must still count in the total.
  void *arrs[2] = {std::calloc(4, sizeof(short)), nullptr};
  EDIT_add_bricklist(ds, 2, kinds, facs, arrs);
  EXPECT_EQ(DSET_NVALS(ds), 5);
  EXPECT_STREQ(DSET_BRICK_LAB(ds, 3), "#3");
  EXPECT_STREQ(DSET_BRICK_LAB(ds, 4), "#4");
  EXPECT_FLOAT_EQ(DSET_BRICK_FACTOR(ds, 3), 0.5f);
  // With four voxels the short sub-brick adds 8 bytes and the float one 16.
  EXPECT_EQ(DSET_TOTALBYTES(ds), before + 4 * 2 + 4 * 4);

  // scaling options
  auto arr = [](std::vector<float> v) {
    // The copies must come from malloc, because EDIT_add_bricks_from_far takes them over and sets
    // the caller's pointer to null, as the check on far[0] shows.
    float *p = static_cast<float *>(std::malloc(v.size() * sizeof(float)));
    std::memcpy(p, v.data(), v.size() * sizeof(float));
    return p;
  };
  float *far[2] = {arr({0, 10, 50, 100}), arr({0, 0.1f, 0.2f, 0.5f})};
  testing::internal::CaptureStderr();
  ASSERT_EQ(EDIT_add_bricks_from_far(ds, far, 2, MRI_short, 'A', 0), 1);
  // Scaled shorts that represent their floats closely raise no misfit warning.
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("misfit"), std::string::npos) << err;
  EXPECT_EQ(far[0], nullptr);
  EXPECT_FLOAT_EQ(DSET_BRICK_FACTOR(ds, 0), 0.0f);  // whole numbers that fit stay unscaled
  // The largest value, 0.5, is mapped to the largest short, 32767, so one step is about 1.53e-5.
  // The fractions need this factor, while 0, 10, 50, 100 fit a short as they are.
  EXPECT_NEAR(DSET_BRICK_FACTOR(ds, 1), 0.5f / 32767.0f, 1e-9);
  EXPECT_EQ(EDIT_add_bricks_from_far(ds, far, 2, MRI_int, 'A', 0), 0);
  THD_free_dataset(ds);
}

TEST(Floatize, AppliesFactors) {
  THD_3DIM_DATASET *ds = EDIT_geometry_constructor("RAI:2,0,1,1,0,1,1,0,1", "x");
  ASSERT_NE(ds, nullptr);
  EDIT_dset_items(ds, EKV_nvals, 2, EKV_none);
  short *a = static_cast<short *>(std::malloc(2 * sizeof(short)));
  short *b = static_cast<short *>(std::malloc(2 * sizeof(short)));
  // Both sub-bricks hold the same shorts, so a difference after the conversion can come only from
  // the factor.
  a[0] = 4, a[1] = 6, b[0] = 4, b[1] = 6;
  EDIT_substitute_brick(ds, 0, MRI_short, a);
  EDIT_substitute_brick(ds, 1, MRI_short, b);
  EDIT_dset_items(ds, EKV_brick_fac_one + 1, 0.5, EKV_none);
  EXPECT_EQ(DSET_pure_type(ds), MRI_short);
  EDIT_floatize_dataset(ds);
  EXPECT_EQ(DSET_pure_type(ds), MRI_float);
  EXPECT_FLOAT_EQ(static_cast<float *>(DSET_ARRAY(ds, 0))[1], 6.0f);
  EXPECT_FLOAT_EQ(static_cast<float *>(DSET_ARRAY(ds, 1))[1], 3.0f);
  // The factor has gone into the values, 6*0.5 = 3, and must be cleared; left at 0.5 it would be
  // applied again by the next extraction and give 1.5.
  EXPECT_FLOAT_EQ(DSET_BRICK_FACTOR(ds, 1), 0.0f);
  THD_free_dataset(ds);
  EXPECT_EQ(DSET_pure_type(nullptr), -1);
}

}  // namespace

namespace {

// A small float dataset on a 3x2x2 grid with distinct values and labels.
THD_3DIM_DATASET *small_dataset(int nv) {
  // Start and step differ from axis to axis, so a round trip that swaps axes or loses an origin
  // shows up in the header checks.
  THD_3DIM_DATASET *ds = EDIT_geometry_constructor("LPI:3,-1,2,2,5,1.5,2,10,3", "small");
  EDIT_dset_items(ds, EKV_nvals, nv, EKV_none);
  for (int k = 0; k < nv; ++k) {
    float *f = static_cast<float *>(std::malloc(12 * sizeof(float)));
    // Sub-brick 0 runs from 0 to 5.5 and sub-brick 1 from -10 to -4.5: the ranges do not overlap,
    // so exchanged sub-bricks cannot pass. Halves are exact in binary and short in text.
    for (int i = 0; i < 12; ++i) f[i] = 0.5f * i - 10.0f * k;
    EDIT_substitute_brick(ds, k, MRI_float, f);
  }
  return ds;
}

// Compares values after their factors are applied, so the two datasets may store them differently.
// The counts are asserted first, which keeps the loops inside both arrays. A fatal failure returns
// from this function only; the calling test goes on.
void expect_same_data(THD_3DIM_DATASET *a, THD_3DIM_DATASET *b) {
  ASSERT_EQ(DSET_NVALS(a), DSET_NVALS(b));
  ASSERT_EQ(DSET_NVOX(a), DSET_NVOX(b));
  for (int k = 0; k < DSET_NVALS(a); ++k) {
    float *fa = THD_extract_to_float(k, a), *fb = THD_extract_to_float(k, b);
    ASSERT_NE(fa, nullptr);
    ASSERT_NE(fb, nullptr);
    for (int64_t i = 0; i < DSET_NVOX(a); ++i) EXPECT_FLOAT_EQ(fa[i], fb[i]) << "sub-brick " << k << " voxel " << i;
    std::free(fa);
    std::free(fb);
  }
}

}  // namespace

TEST_F(OpenByName, ThreeDTextAndBinaryRoundTrip) {
  for (const char *binary : {"NO", "YES"}) {
    SCOPED_TRACE(binary);
    setenv("ORNU_3D_BINARY", binary, 1);
    THD_3DIM_DATASET *ds = small_dataset(2);
    // The first number is the statistic code, which must come back as 3 for sub-brick 1; the
    // others are its parameters.
    float aux[3] = {3.0f, 1.0f, 20.0f};
    EDIT_dset_items(ds, EKV_brick_stataux_one + 1, aux, EKV_none);
    const std::string name = std::string("out_") + binary + ".3D";
    THD_write_3D(dir_.c_str(), name.c_str(), ds);
    THD_3DIM_DATASET *back = THD_open_3D((dir_ + "/" + name).c_str());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(DSET_NX(back), 3);
    EXPECT_EQ(DSET_NY(back), 2);
    EXPECT_EQ(DSET_NZ(back), 2);
    EXPECT_EQ(DSET_XORIENT(back), DSET_XORIENT(ds));
    EXPECT_EQ(DSET_ZORIENT(back), DSET_ZORIENT(ds));
    EXPECT_FLOAT_EQ(DSET_DY(back), DSET_DY(ds));
    EXPECT_FLOAT_EQ(DSET_ZORG(back), DSET_ZORG(ds));
    EXPECT_EQ(DSET_BRICK_STATCODE(back, 1), 3);
    // The checks above need only the header. The values are brought in here, before the data are
    // compared.
    THD_load_3D(back->dblk);
    expect_same_data(ds, back);
    THD_free_dataset(back);
    THD_free_dataset(ds);
  }
  unsetenv("ORNU_3D_BINARY");
}

// A .3D header the grid cannot follow is refused with the file named: axes
// that repeat a direction (they pass the letter test), and a grid size the
// item editor refuses; never a dataset on the default grid.
TEST_F(OpenByName, ThreeDHeadersWithoutAGridAreRefused) {
  struct Case {
    const char *name, *axes, *delta, *message;
  };
  // The first and last rows fail on their axes, "nogrid" on a spacing of 0 along x, and "nanstep"
  // on its second spacing. The messages are looked for as parts of the output, so other text
  // around them does no harm.
  const Case cases[] = {
      {"repeat.3D", "P-A,A-P,P-A", "1,1,1",
       "repeat.3D: ni_axes \"P-A,A-P,P-A\" does not name three different directions"},
      {"nogrid.3D", "R-L,A-P,I-S", "0,1,1", "nogrid.3D: its header does not describe a dataset that can be made"},
      {"nanstep.3D", "R-L,A-P,I-S", "1,nan,1", "a voxel spacing is not a finite number"},
      // an unknown letter counts 6 in the group sum, so its code is taken and refused
      {"unknown.3D", "Q-Q,R-L,L-R", "1,1,1",
       "unknown.3D: ni_axes \"Q-Q,R-L,L-R\" does not name three different directions"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path =
        file(c.name, std::string("<ORNU_3D_dataset\n ni_type = \"2*float\"\n ni_dimen = \"2,2,1\"\n ni_delta = \"") +
                         c.delta + "\"\n ni_axes = \"" + c.axes + "\" >\n1 2\n3 4\n5 6\n7 8\n</ORNU_3D_dataset>\n");
    testing::internal::CaptureStderr();
    THD_3DIM_DATASET *ds = THD_open_3D(path.c_str());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ds, nullptr);
    // The check above does not end the test, so a dataset opened against expectation is freed and
    // the remaining cases still run.
    if (ds != nullptr) THD_free_dataset(ds);
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
  // The same body with three different axes opens on its own grid.
  const std::string good = file("good.3D",
                                "<ORNU_3D_dataset\n ni_type = \"2*float\"\n ni_dimen = \"2,2,1\"\n"
                                " ni_axes = \"P-A,L-R,I-S\" >\n1 2\n3 4\n5 6\n7 8\n</ORNU_3D_dataset>\n");
  THD_3DIM_DATASET *ds = THD_open_3D(good.c_str());
  ASSERT_NE(ds, nullptr);
  EXPECT_EQ(DSET_NX(ds), 2);
  EXPECT_EQ(DSET_NY(ds), 2);
  EXPECT_EQ(DSET_NZ(ds), 1);
  // "2*float" puts two values in each row, one per sub-brick, and the four rows fill the 2*2*1
  // voxels.
  EXPECT_EQ(DSET_NVALS(ds), 2);
  EXPECT_EQ(DSET_XORIENT(ds), ORI_P2A_TYPE);
  EXPECT_EQ(DSET_YORIENT(ds), ORI_L2R_TYPE);
  // without a code of its own the file gets one from its path, the same on every open
  EXPECT_EQ(std::strncmp(ds->idcode.str, "A3D", 3), 0);
  THD_3DIM_DATASET *again = THD_open_3D(good.c_str());
  ASSERT_NE(again, nullptr);
  EXPECT_STREQ(again->idcode.str, ds->idcode.str);
  THD_free_dataset(again);
  THD_free_dataset(ds);
  // the code the file holds is the dataset's code
  const std::string own = file("own.3D",
                               "<ORNU_3D_dataset\n self_idcode = \"XYZ_kept_code\"\n ni_type = \"1*float\"\n"
                               " ni_dimen = \"2,1,1\" >\n1\n2\n</ORNU_3D_dataset>\n");
  ds = THD_open_3D(own.c_str());
  ASSERT_NE(ds, nullptr);
  EXPECT_STREQ(ds->idcode.str, "XYZ_kept_code");
  THD_free_dataset(ds);
}

TEST(Markup, ImageAndDatasetRoundTrip) {
  MRI_IMAGE *im = mri_new_3D(3, 2, 2, MRI_short);
  int16_t *s = mri_short_ptr(im);
  // The values run from -20 to 57, so a lost sign would show.
  for (int i = 0; i < 12; ++i) s[i] = static_cast<int16_t>(i * 7 - 20);
  im->dx = 2.5f;
  mri_add_name("pic", im);
  NI_element *nel = mri_to_zarl(im);
  ASSERT_NE(nel, nullptr);
  MRI_IMAGE *back = zarl_to_mri(nel);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->kind, MRI_short);
  EXPECT_EQ(back->nz, 2);
  EXPECT_FLOAT_EQ(back->dx, 2.5f);
  EXPECT_STREQ(back->name, "pic");
  // Twelve shorts of 2 bytes make 24 bytes; the data must come back bit for bit.
  EXPECT_EQ(std::memcmp(mri_data_pointer(back), s, 24), 0);
  mri_free(back);
  NI_free_element(nel);
  mri_free(im);

  THD_3DIM_DATASET *ds = small_dataset(3);
  EDIT_dset_items(ds, EKV_brick_label_one + 2, "third~label", EKV_none);
  NI_group *ngr = THD_dataset_to_zarl(ds);
  ASSERT_NE(ngr, nullptr);
  THD_3DIM_DATASET *copy = THD_zarl_to_dataset(ngr, 0);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(DSET_NX(copy), 3);
  // The rebuilt dataset keeps the identity code of its source and does not get a new one.
  EXPECT_STREQ(copy->idcode.str, ds->idcode.str);
  // "~" travels as "*" through the header string coding
  EXPECT_STREQ(DSET_BRICK_LAB(copy, 2), "third*label");
  expect_same_data(ds, copy);
  NI_free_element(ngr);
  THD_free_dataset(copy);
  THD_free_dataset(ds);
}

// A named object holding a dataset becomes one holding its group and back;
// another type name or kind of data leaves the object as it was.
TEST(Markup, NamedObjectConversions) {
  THD_3DIM_DATASET *ds = small_dataset(2);
  NI_named_object obj{"ORNU_dataset", "one", ds};
  // The conversion works in place: obj.data points to the group afterwards, so the test keeps its
  // own pointer ds to the source dataset.
  ASSERT_EQ(THD_dataset_to_zarlobj(&obj), 1);
  ASSERT_EQ(NI_element_type(obj.data), NI_GROUP_TYPE);
  EXPECT_EQ(THD_dataset_to_zarlobj(&obj), 0);  // a group is no dataset
  ASSERT_EQ(THD_zarlobj_to_dataset(&obj), 1);
  // Converting back yields a second dataset with the same code but its own storage, so copy and ds
  // are both freed at the end.
  auto *copy = static_cast<THD_3DIM_DATASET *>(obj.data);
  EXPECT_STREQ(copy->idcode.str, ds->idcode.str);
  expect_same_data(ds, copy);
  EXPECT_EQ(THD_zarlobj_to_dataset(&obj), 0);  // a dataset is no group

  NI_named_object other{"ORNU_image", "two", ds};
  // The data are a dataset, but the type name decides first: "ORNU_image" is left alone and its
  // pointer is unchanged.
  EXPECT_EQ(THD_dataset_to_zarlobj(&other), 0);
  EXPECT_EQ(other.data, ds);
  THD_free_dataset(copy);
  THD_free_dataset(ds);
}

TEST_F(OpenByName, OneDNameFindsItsThreeDTwin) {
  THD_3DIM_DATASET *ds = small_dataset(1);
  setenv("ORNU_3D_BINARY", "NO", 1);
  THD_write_3D(dir_.c_str(), "twin.3D", ds);
  unsetenv("ORNU_3D_BINARY");
  // only twin.3D exists: the .1D name opens it
  THD_3DIM_DATASET *back = THD_open_1D((dir_ + "/twin.1D").c_str());
  ASSERT_NE(back, nullptr);
  // The storage mode shows that the text volume was opened under the other ending. A plain table
  // has a y count of 1, so the 2 shows that the grid came from the header.
  EXPECT_EQ(DSET_STORAGE_MODE(back), STORAGE_BY_3D);
  EXPECT_EQ(DSET_NY(back), 2);
  THD_free_dataset(back);
  THD_free_dataset(ds);
}

TEST_F(OpenByName, SelectorBelongsToOneMemberWhenTurnedOff) {
  std::string a = nifti("a", 2, 2, 2, 4), b = nifti("b", 2, 2, 2, 4);
  std::string list = a + " " + b + "[0..1]";
  setenv("ORNU_TCAT_SELECTORS", "NO", 1);
  THD_3DIM_DATASET *ds = THD_open_dataset(list.c_str());
  // Cleared before the assertions, since a failing one leaves the test at once and would skip a
  // later reset.
  unsetenv("ORNU_TCAT_SELECTORS");
  ASSERT_NE(ds, nullptr);
  // With the setting off, a keeps its 4 sub-bricks and only b is cut to 2. As a general selector
  // the same text would give 2 + 2 = 4.
  EXPECT_EQ(DSET_NVALS(ds), 6);
  THD_free_dataset(ds);
  // a selector on the first member only
  list = a + "[3] " + b;
  ds = THD_open_dataset(list.c_str());
  ASSERT_NE(ds, nullptr);
  EXPECT_EQ(DSET_NVALS(ds), 5);
  ASSERT_TRUE(THD_load_datablock(ds->dblk));
  // Sub-brick 0 of the join is number 3 of a, so its voxel 1 holds 301; sub-bricks 1 to 4 are all
  // of b.
  EXPECT_FLOAT_EQ(value(ds, 0, 1), 301.0f);
  THD_free_dataset(ds);
}

// Sparse sub-bricks (an index column, or i, j, k columns) land on their
// voxels, rows outside the grid are ignored, and the refusals name the
// element; a sub-brick element carries its index and factor when asked.
TEST(Markup, SparseBricksAndSubBrickElements) {
  THD_3DIM_DATASET *ds = small_dataset(2);  // 3 x 2 x 2
  NI_element *byindex = NI_new_data_element("VOLUME_DATA_SPARSE", 3);
  // The grid has 12 voxels, so index 40 is outside it and its value 9 must not land anywhere.
  const int idx[3] = {0, 5, 40};
  const float val[3] = {1.5f, 2.5f, 9.0f};
  NI_add_column(byindex, NI_INT, idx);
  NI_add_column(byindex, NI_FLOAT, val);
  NI_set_attribute(byindex, "index", "0");
  NI_set_attribute(byindex, "scale_factor", "0.5");
  ASSERT_EQ(THD_add_sparse_bricks(ds, byindex), 1);
  const float *b0 = static_cast<const float *>(DSET_ARRAY(ds, 0));
  // Sub-brick 0 is replaced, not merged: voxels that are not listed become 0. The array holds the
  // values as given, 1.5 and not 0.75, because the factor 0.5 is kept beside the data.
  for (int v = 0; v < 12; ++v) EXPECT_EQ(b0[v], v == 0 ? 1.5f : v == 5 ? 2.5f : 0.0f) << "voxel " << v;
  EXPECT_FLOAT_EQ(DSET_BRICK_FACTOR(ds, 0), 0.5f);
  NI_free_element(byindex);

  NI_element *byijk = NI_new_data_element("volume_data_sparse", 2);
  // The coordinates are read column by column: the first row is 1, 1, 1, voxel 1 + 3*1 + 6*1 = 10.
  // The second has i = 3 on an axis of 3 voxels and is dropped, though 3 + 0 + 0 would be a valid
  // index; each coordinate is tested by itself.
  const int ii[2] = {1, 3}, jj[2] = {1, 0}, kk[2] = {1, 0};
  const short sv[2] = {7, 8};
  NI_add_column(byijk, NI_INT, ii);
  NI_add_column(byijk, NI_INT, jj);
  NI_add_column(byijk, NI_INT, kk);
  NI_add_column(byijk, NI_SHORT, sv);
  ASSERT_EQ(THD_add_sparse_bricks(ds, byijk), 1);  // every sub-brick has data: appended
  ASSERT_EQ(DSET_NVALS(ds), 3);
  EXPECT_EQ(DSET_BRICK_TYPE(ds, 2), MRI_short);
  const short *b2 = static_cast<const short *>(DSET_ARRAY(ds, 2));
  for (int v = 0; v < 12; ++v) EXPECT_EQ(b2[v], v == 10 ? 7 : 0) << "voxel " << v;
  NI_free_element(byijk);

  NI_element *dbl = NI_new_data_element("VOLUME_DATA_SPARSE", 1);
  const int one[1] = {2};
  // Doubles are not accepted as values of a sparse sub-brick, though the index column is valid.
  const double dv[1] = {4.0};
  NI_add_column(dbl, NI_INT, one);
  NI_add_column(dbl, NI_DOUBLE, dv);
  EXPECT_EQ(THD_add_sparse_bricks(ds, dbl), 0);
  NI_free_element(dbl);

  // One element has coordinates but no value column, the other has floats where whole-number
  // coordinates belong; the null dataset below gives the third message.
  NI_element *narrow = NI_new_data_element("VOLUME_DATA_SPARSE", 1);
  NI_add_column(narrow, NI_INT, one);
  NI_element *floats = NI_new_data_element("VOLUME_DATA_SPARSE", 1);
  NI_add_column(floats, NI_FLOAT, val);
  NI_add_column(floats, NI_FLOAT, val);
  testing::internal::CaptureStderr();
  EXPECT_EQ(THD_add_sparse_bricks(ds, narrow), 0);
  EXPECT_EQ(THD_add_sparse_bricks(ds, floats), 0);
  EXPECT_EQ(THD_add_sparse_bricks(nullptr, narrow), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("inadequate data in <VOLUME_DATA_SPARSE...> header"), std::string::npos) << err;
  EXPECT_NE(err.find("invalid coordinate column types in <VOLUME_DATA_SPARSE...> header"), std::string::npos) << err;
  EXPECT_NE(err.find("bad data on entry to THD_add_sparse_bricks()"), std::string::npos) << err;
  NI_free_element(narrow);
  NI_free_element(floats);

  EDIT_dset_items(ds, EKV_brick_fac_one + 1, 2.0, EKV_none);
  NI_element *plain = THD_subbrick_to_zarl(ds, 1, 0);
  // The last argument selects the extra attributes: 0 gives neither the index nor the factor, 3
  // gives both. A receiver of the plain element cannot learn from it that sub-brick 1 has a factor
  // of 2.
  NI_element *marked = THD_subbrick_to_zarl(ds, 1, 3);
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(marked, nullptr);
  EXPECT_STREQ(plain->name, "VOLUME_DATA");
  EXPECT_STREQ(NI_get_attribute(plain, "domain_parent_idcode"), ds->idcode.str);
  EXPECT_EQ(NI_get_attribute(plain, "index"), nullptr);
  EXPECT_EQ(NI_get_attribute(plain, "scale_factor"), nullptr);
  EXPECT_STREQ(NI_get_attribute(marked, "index"), "1");
  EXPECT_STREQ(NI_get_attribute(marked, "scale_factor"), "2.000000");
  ASSERT_EQ(marked->vec_len, 12);
  // The values are sent as stored, without the factor applied, which is why the factor has to
  // travel as an attribute.
  EXPECT_EQ(std::memcmp(marked->vec[0], DSET_ARRAY(ds, 1), 12 * sizeof(float)), 0);
  NI_free_element(plain);
  NI_free_element(marked);
  THD_free_dataset(ds);
}

// Geometry strings from corners and from a collection, their voxel sizes,
// and the mask of the scale-misfit measure (routines no program calls).
TEST(Geometry, CornersCollectionsSizesAndMisfitMask) {
  // The corners are given in pairs for x, y and z, followed by the three steps. The z pair runs
  // from 2 to 0 and its step is negative; the ny count comes from 10/2.5 + 1 = 5.
  char *c = EDIT_geomstring_from_corners(0, 10, -5, 5, 2, 0, 2, 2.5f, -1);
  ASSERT_NE(c, nullptr);
  EDIT_GEOMETRY g;
  EDIT_geomstring_to_mat44(&g, c);
  EXPECT_EQ(g.nx, 6);  // 0..10 by 2
  EXPECT_EQ(g.ny, 5);  // -5..5 by 2.5
  EXPECT_EQ(g.nz, 3);  // a negative step still counts 0..2, from the smaller corner
  EXPECT_FLOAT_EQ(g.ijk_to_dicom.m[1][3], -5.0f);
  EXPECT_FLOAT_EQ(g.ijk_to_dicom.m[2][3], 0.0f);
  EXPECT_FLOAT_EQ(g.ijk_to_dicom.m[2][2], -1.0f);
  const THD_fvec3 sz = EDIT_geomstring_voxel_sizes(c);
  EXPECT_FLOAT_EQ(sz.xyz[0], 2.0f);
  EXPECT_FLOAT_EQ(sz.xyz[1], 2.5f);
  EXPECT_FLOAT_EQ(sz.xyz[2], 1.0f);  // never negative
  // The y step is 0, which gives no voxel count, so the result is null.
  EXPECT_EQ(EDIT_geomstring_from_corners(0, 1, 0, 1, 0, 1, 1, 0, 1), nullptr);
  const THD_fvec3 none = EDIT_geomstring_voxel_sizes("not a grid");
  // Text that is not a grid gives sizes of zero, a value no usable grid has.
  EXPECT_EQ(none.xyz[0], 0.0f);

  // Two grids of 1 mm voxels, one shifted by 4 mm along x: the collection
  // spans both; texts that agree give the first one back.
  char *a = EDIT_geomstring_from_corners(0, 9, 0, 4, 0, 2, 1, 1, 1);
  char *b = EDIT_geomstring_from_corners(4, 13, 0, 4, 0, 2, 1, 1, 1);
  char *same[2] = {a, a};
  char *got = EDIT_geomstring_from_collection(2, same);
  EXPECT_STREQ(got, a);
  free(got);
  char *both[2] = {a, b};
  got = EDIT_geomstring_from_collection(2, both);
  ASSERT_NE(got, nullptr);
  EDIT_geomstring_to_mat44(&g, got);
  // x runs from 0 to 9 in one grid and from 4 to 13 in the other; together they span 0 to 13,
  // which is 14 voxels of 1 mm.
  EXPECT_EQ(g.nx, 14);
  EXPECT_EQ(g.ny, 5);
  EXPECT_EQ(g.nz, 3);
  EXPECT_FLOAT_EQ(g.ijk_to_dicom.m[0][3], 0.0f);
  EXPECT_EQ(EDIT_geomstring_from_collection(0, both), nullptr);
  free(got);
  free(a);
  free(b);
  free(c);

  // Only voxels under the mask count in the misfit.
  short s[2] = {10, 10};
  float f[2] = {10.0f, 20.0f};
  // With factor 1 the shorts stand for 10 and 10. The first matches its float, the second is off
  // by 10 of 20, or 0.5, and the mean over two voxels is 0.25. Under the mask only the first
  // counts, which gives 0.
  EXPECT_FLOAT_EQ(EDIT_scale_misfit(2, 1.0f, s, f), 0.25f);
  uint8_t mask[2] = {1, 0};
  EDIT_set_misfit_mask(mask);
  EXPECT_FLOAT_EQ(EDIT_scale_misfit(2, 1.0f, s, f), 0.0f);
  // The mask stays in force between calls. It is cleared here because later misfit measurements
  // would otherwise still use it, and the array itself is local to this test.
  EDIT_set_misfit_mask(nullptr);
}
