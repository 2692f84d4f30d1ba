// The all-or-nothing output set: checks before any write, commit by renames,
// and no temporary left behind by a failed run, an exit or an interrupt.
#include "analysis/output_set.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "analysis/directory_entries.h"
#include "dataset/dataset.h"
#include "dataset/editing/edit_empty_copy.h"
#include "dataset/editing/edit_items.h"
#include "dataset/editing/edit_substitute_brick.h"
#include "runtime/crash.h"
#include "runtime/prefilter.h"
#include "tests/support/oracle.h"

namespace {

class OutputSet : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp_.ok());
    THD_set_overwrite(0);
  }
  void TearDown() override { THD_set_overwrite(0); }
  // Names in the directory that a set made as temporaries.
  std::vector<std::string> temporaries() const { return THD_dir_entries_starting(tmp_.path(), ".ornutmp"); }
  // Writes `text` into output k through the set.
  static bool put(THD_output_set *os, int k, const char *text) {
    FILE *fp = THD_outset_open(os, k);
    if (fp == nullptr) return false;
    fputs(text, fp);
    return THD_outset_close(os, k, fp) != 0;
  }
  ornu_test::TempDir tmp_{"ornu_outset"};
};

TEST_F(OutputSet, CheckNamesEveryProblemBeforeAnyWrite) {
  tmp_.write("old.1D", "old\n");
  tmp_.write("r.nii.gz", "x");
  tmp_.write("sub-01.ttest+orig.HEAD", "x");
  struct Case {
    std::string name;
    bool dataset;
    const char *message;  // null: fine
  } cases[] = {
      {tmp_.file("new.1D"), false, nullptr},
      {tmp_.file("old.1D"), false, "already exists (use -overwrite to replace it)"},
      {tmp_.file("no/such/m.txt"), false, "output directory '"},
      {tmp_.file("r.nii"), true, "r.nii.gz'"},  // the file that exists is named
      {tmp_.file("r"), true, nullptr},
      // a dotted name with no known ending is written as header and brick
      {tmp_.file("sub-01.ttest"), true, "sub-01.ttest+orig.HEAD'"},
      {tmp_.file("sub-01.ttest+orig"), true, "sub-01.ttest+orig.HEAD'"},
      {tmp_.file("sub-01.ttest.gii.dset"), true, nullptr},
      {tmp_.path() + "/", false, "names no file"},
  };
  for (const Case &c : cases) {
    THD_output_set *os = THD_outset_new("Tester");
    if (c.dataset)
      (void)THD_outset_add_dataset(os, c.name.c_str());
    else
      (void)THD_outset_add_file(os, c.name.c_str());
    testing::internal::CaptureStderr();
    const int ok = THD_outset_check(os);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ok, c.message == nullptr) << c.name << ": " << err;
    if (c.message != nullptr) {
      EXPECT_NE(err.find(c.message), std::string::npos) << c.name << ": " << err;
      EXPECT_NE(err.find("Tester: "), std::string::npos) << err;
    }
    THD_outset_free(os);
  }
  EXPECT_EQ(tmp_.read("old.1D"), "old\n");
  // the missing directory is named, and -overwrite allows the existing file
  THD_set_overwrite(1);
  THD_output_set *os = THD_outset_new("Tester");
  (void)THD_outset_add_file(os, tmp_.file("old.1D").c_str());
  (void)THD_outset_add_file(os, tmp_.file("old.1D").c_str());
  testing::internal::CaptureStderr();
  EXPECT_EQ(THD_outset_check(os), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("named twice"), std::string::npos);
  THD_outset_free(os);
  // two datasets in one prefix are named once, by their first file
  os = THD_outset_new("Tester");
  (void)THD_outset_add_dataset(os, tmp_.file("set").c_str());
  (void)THD_outset_add_dataset(os, tmp_.file("set").c_str());
  testing::internal::CaptureStderr();
  EXPECT_EQ(THD_outset_check(os), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "** ERROR: Tester: output file '" + tmp_.file("set+orig.HEAD") + "' is named twice in one run\n");
  THD_outset_free(os);
}

TEST_F(OutputSet, AMissingDirectoryIsNamedOnce) {
  THD_output_set *os = THD_outset_new("Tester");
  for (const char *n : {"gone/a.1D", "gone/b.1D", "other/c.1D", "gone/d.1D"})
    (void)THD_outset_add_file(os, tmp_.file(n).c_str());
  testing::internal::CaptureStderr();
  EXPECT_EQ(THD_outset_check(os), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  THD_outset_free(os);
  const std::string gone = "Tester: output directory '" + tmp_.file("gone") + "' (for '" + tmp_.file("gone/a.1D") +
                           "' and 2 other outputs) does not exist\n";
  const std::string other = "Tester: output directory '" + tmp_.file("other") + "' (for '" +
                            tmp_.file("other/c.1D") + "') does not exist\n";
  EXPECT_EQ(err, "** ERROR: " + gone + "** ERROR: " + other);
}

TEST_F(OutputSet, CommitReplacesTheWholeSetAndAbortKeepsTheOldOne) {
  tmp_.write("a.1D", "old a\n");
  tmp_.write("b.1D", "old b\n");
  THD_set_overwrite(1);
  // a failed run: one output written, the next never completed
  {
    THD_output_set *os = THD_outset_new("Tester");
    const int a = THD_outset_add_file(os, tmp_.file("a.1D").c_str());
    const int b = THD_outset_add_file(os, tmp_.file("b.1D").c_str());
    ASSERT_TRUE(THD_outset_check(os));
    ASSERT_TRUE(put(os, a, "new a\n"));
    ASSERT_NE(THD_outset_temp_name(os, b), nullptr);  // begun, never written
    EXPECT_FALSE(temporaries().empty());
    testing::internal::CaptureStderr();
    EXPECT_EQ(THD_outset_commit(os), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("was not written"), std::string::npos);
    THD_outset_free(os);
  }
  EXPECT_EQ(tmp_.read("a.1D"), "old a\n");
  EXPECT_EQ(tmp_.read("b.1D"), "old b\n");
  EXPECT_TRUE(temporaries().empty());
  // a complete run replaces both
  THD_output_set *os = THD_outset_new("Tester");
  const int a = THD_outset_add_file(os, tmp_.file("a.1D").c_str());
  const int b = THD_outset_add_file(os, tmp_.file("b.1D").c_str());
  ASSERT_TRUE(THD_outset_check(os));
  ASSERT_TRUE(put(os, a, "new a\n"));
  ASSERT_TRUE(put(os, b, "new b\n"));
  EXPECT_EQ(tmp_.read("a.1D"), "old a\n");  // nothing moves before the commit
  EXPECT_EQ(THD_outset_commit(os), 1);
  THD_outset_free(os);
  EXPECT_EQ(tmp_.read("a.1D"), "new a\n");
  EXPECT_EQ(tmp_.read("b.1D"), "new b\n");
  EXPECT_TRUE(temporaries().empty());
}

// A name that exists in any form counts as existing: a dangling symbolic
// link stops the run without -overwrite; with it, the commit replaces the
// link itself and never creates the file it points to.
TEST_F(OutputSet, DanglingLinksAreExistingNames) {
  const std::string link = tmp_.file("r.1D"), target = tmp_.file("elsewhere.1D");
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  THD_output_set *os = THD_outset_new("Tester");
  const int k = THD_outset_add_file(os, link.c_str());
  testing::internal::CaptureStderr();
  EXPECT_EQ(THD_outset_check(os), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("'" + link + "' already exists (use -overwrite to replace it)"), std::string::npos) << err;
  THD_outset_free(os);

  THD_set_overwrite(1);
  os = THD_outset_new("Tester");
  const int j = THD_outset_add_file(os, link.c_str());
  ASSERT_EQ(THD_outset_check(os), 1);
  ASSERT_TRUE(put(os, j, "new\n"));
  ASSERT_EQ(THD_outset_commit(os), 1);
  THD_outset_free(os);
  struct stat st;
  EXPECT_NE(lstat(target.c_str(), &st), 0) << "written through the link";
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(tmp_.read("r.1D"), "new\n");
  (void)k;
}

// A markup dataset written through the set names itself by its final name:
// the temporary it was written under never shows in the file.
TEST_F(OutputSet, MarkupDatasetsRecordTheirFinalNames) {
  struct Case {
    const char *name;
    const char *field;  // the attribute that holds the file's own name
    bool whole_path;    // the field holds the path, not only the prefix
    int nx, ny;
  } cases[] = {
      {"nodes.zarl.dset", "filename", true, 3, 1},
      {"grid.zarl", "self_prefix", false, 2, 2},
  };
  for (const Case &c : cases) {
    THD_3DIM_DATASET *ds = EDIT_empty_copy(nullptr);
    const THD_ivec3 n{{c.nx, c.ny, 1}};
    ASSERT_EQ(EDIT_dset_items(ds, EKV_nxyz, n, EKV_nvals, 1, EKV_datum_all, MRI_float, EKV_none), 0);
    float *v = static_cast<float *>(calloc(static_cast<size_t>(c.nx * c.ny), sizeof(float)));
    v[1] = 2.5f;
    EDIT_substitute_brick(ds, 0, MRI_float, v);
    const std::string final_name = tmp_.file(c.name);
    THD_output_set *os = THD_outset_new("Tester");
    const int k = THD_outset_add_dataset(os, final_name.c_str());
    ASSERT_TRUE(THD_outset_check(os)) << c.name;
    ASSERT_EQ(THD_outset_write_dataset(os, k, ds), 1) << c.name;
    ASSERT_EQ(THD_outset_commit(os), 1) << c.name;
    THD_outset_free(os);
    THD_free_dataset(ds);
    const std::string body = tmp_.read(c.name);
    const std::string want = std::string(c.field) + "=\"" + (c.whole_path ? final_name : std::string(c.name)) + "\"";
    EXPECT_NE(body.find(want), std::string::npos) << c.name << ": " << body.substr(0, 400);
    EXPECT_EQ(body.find(".ornutmp"), std::string::npos) << c.name;
  }
  EXPECT_TRUE(temporaries().empty());
}

// Leftovers of another run beside the outputs, with the names a run of the
// same process id would have used, are neither moved onto a user's file
// by a commit nor removed by an abort: a run moves and removes only the
// files it made.
TEST_F(OutputSet, LeftoversOfAnotherRunAreNeverMovedNorRemoved) {
  tmp_.write("keep+orig.BRIK", "good\n");
  tmp_.write("keep.1D", "good\n");
  std::vector<std::string> planted;
  for (int k = 1; k <= 400; k++) {
    const std::string stem = ".ornutmp" + std::to_string(getpid()) + "_" + std::to_string(k) + "_";
    for (const char *n : {"keep+orig.BRIK", "keep+orig.HEAD", "keep.1D"}) planted.push_back(tmp_.write(stem + n, "cut\n"));
  }
  THD_3DIM_DATASET *ds = EDIT_empty_copy(nullptr);
  const THD_ivec3 n{{2, 2, 1}};
  ASSERT_EQ(EDIT_dset_items(ds, EKV_nxyz, n, EKV_nvals, 1, EKV_datum_all, MRI_float, EKV_none), 0);
  EDIT_substitute_brick(ds, 0, MRI_float, calloc(4, sizeof(float)));
  for (bool commit : {false, true}) {
    THD_output_set *os = THD_outset_new("Tester");
    const int d = THD_outset_add_dataset(os, tmp_.file(commit ? "other" : "dropped").c_str());
    const int t = THD_outset_add_file(os, tmp_.file(commit ? "other.1D" : "dropped.1D").c_str());
    ASSERT_TRUE(THD_outset_check(os));
    ASSERT_EQ(THD_outset_write_dataset(os, d, ds), 1);
    ASSERT_TRUE(put(os, t, "new\n"));
    if (commit) {
      EXPECT_EQ(THD_outset_commit(os), 1);
    }
    THD_outset_free(os);  // without a commit: the set is discarded
    EXPECT_EQ(tmp_.read("keep+orig.BRIK"), "good\n") << commit;
    EXPECT_EQ(tmp_.read("keep.1D"), "good\n") << commit;
    struct stat st;
    for (const auto &p : planted) EXPECT_EQ(stat(p.c_str(), &st), 0) << p << " removed, commit " << commit;
  }
  THD_free_dataset(ds);
  EXPECT_EQ(tmp_.read("other.1D"), "new\n");
  struct stat st;
  EXPECT_EQ(stat(tmp_.file("other+orig.HEAD").c_str(), &st), 0);
  EXPECT_NE(stat(tmp_.file("dropped+orig.HEAD").c_str(), &st), 0);
  EXPECT_EQ(temporaries().size(), planted.size());  // the planted ones alone
}

// A run that ends by a fatal exit or by an interrupt after writing part of
// its set (the runtime's fatal-signal handlers installed, as every program
// has them) leaves neither temporaries nor a partial set.
TEST_F(OutputSet, ExitAndInterruptRemoveTheTemporaries) {
  tmp_.write("keep.1D", "old\n");
  for (int how : {0, SIGINT, SIGTERM}) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ORNU_install_crash_handlers();
      if (how != 0) {
        const int fd = open("/dev/null", O_WRONLY);  // the handler's report is not wanted here
        if (fd >= 0) dup2(fd, 2);
      }
      THD_set_overwrite(1);
      THD_output_set *os = THD_outset_new("Tester");
      const int a = THD_outset_add_file(os, tmp_.file("keep.1D").c_str());
      const int b = THD_outset_add_file(os, tmp_.file("fresh.1D").c_str());
      const int d = THD_outset_add_dataset(os, tmp_.file("set").c_str());
      (void)d;
      if (!put(os, a, "new\n") || !put(os, b, "new\n")) _exit(3);
      if (how == 0) exit(1);
      raise(how);
      _exit(4);
    }
    int st = 0;
    ASSERT_EQ(waitpid(pid, &st, 0), pid);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 1) << how << ": " << st;
    EXPECT_TRUE(temporaries().empty()) << how;
    EXPECT_EQ(tmp_.read("keep.1D"), "old\n");
    struct stat sb;
    EXPECT_NE(stat(tmp_.file("fresh.1D").c_str(), &sb), 0);
  }
}

}  // namespace
