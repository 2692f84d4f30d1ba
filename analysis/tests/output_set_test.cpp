// The all-or-nothing output set: checks before any write, commit by renames,
// and no temporary left behind by a failed run, an exit or an interrupt.
#include "analysis/output_set.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <poll.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "analysis/directory_entries.h"
#include "dataset/compression.h"
#include "dataset/dataset.h"
#include "dataset/editing/edit_empty_copy.h"
#include "dataset/editing/edit_items.h"
#include "dataset/editing/edit_substitute_brick.h"
#include "dataset/load.h"
#include "runtime/crash.h"
#include "runtime/exclusive_rename.h"
#include "runtime/file_system.h"
#include "runtime/prefilter.h"
#include "runtime/program_lookup.h"
#include "tests/support/deadline.h"
#include "tests/support/oracle.h"

namespace {

// Writes `text` into output k of set os.
bool OutputSetPut(THD_output_set *os, int k, const char *text) {
  FILE *fp = THD_outset_open(os, k);
  if (fp == nullptr) return false;
  fputs(text, fp);
  return THD_outset_close(os, k, fp) != 0;
}

class OutputSet : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp_.ok());
    THD_set_overwrite(0);
  }
  void TearDown() override {
    THD_set_overwrite(0);
    THD_outset_commit_hook(nullptr, nullptr);
    THD_rename_exclusive_first_way(0);
    THD_rename_exchange_allowed(1);
  }
  // The folder part of a path.
  static std::string dir_part(const std::string &path) { return path.substr(0, path.rfind('/')); }
  // Names in the directory that a set made as temporaries.
  std::vector<std::string> temporaries() const { return THD_dir_entries_starting(tmp_.path(), ".ornutmp"); }
  // Writes `text` into output k through the set.
  static bool put(THD_output_set *os, int k, const char *text) { return OutputSetPut(os, k, text); }
  // A small header-and-brick dataset (written as such under any name
  // without a known ending).
  static THD_3DIM_DATASET *small_dataset(float value) {
    THD_3DIM_DATASET *ds = EDIT_empty_copy(nullptr);
    const THD_ivec3 n{{2, 2, 2}};
    EXPECT_EQ(EDIT_dset_items(ds, EKV_nxyz, n, EKV_nvals, 1, EKV_datum_all, MRI_float, EKV_none), 0);
    float *v = static_cast<float *>(calloc(8, sizeof(float)));
    for (int k = 0; k < 8; k++) v[k] = value + static_cast<float>(k);
    EDIT_substitute_brick(ds, 0, MRI_float, v);
    return ds;
  }
  // Runs `act` once, just before the commit puts the file `name` in place.
  struct BeforePlacing {
    std::string name;
    std::function<void()> act;
    bool done = false;
    static void hook(const char *final_name, void *data) {
      auto *b = static_cast<BeforePlacing *>(data);
      if (!b->done && b->name == final_name) {
        b->done = true;
        b->act();
      }
    }
  };
  // The identity of a file (0 when there is none), to tell the old file
  // put back from a copy.
  static ino_t inode(const std::string &path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
  }
  ornu_test::TempDir tmp_{"ornu_outset"};
};

TEST_F(OutputSet, CheckNamesEveryProblemBeforeAnyWrite) {
  tmp_.write("old.1D", "old\n");
  tmp_.write("r.nii.gz", "x");
  tmp_.write("sub-01.ttest+orig.HEAD", "x");
  tmp_.write("v+tlrc.BRIK.briz", "x");
  struct Case {
    std::string name;
    bool dataset;
    const char *message;  // null: fine
    int view = VIEW_ORIGINAL_TYPE;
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
      // a brick under any ending the reader finds
      {tmp_.file("v"), true, "v+tlrc.BRIK.briz'", VIEW_TALAIRACH_TYPE},
      {tmp_.file("v"), true, nullptr},  // another view's brick is another dataset's
      {tmp_.path() + "/", false, "names no file"},
      {tmp_.file(".ornulock"), false, "'.ornulock' names the lock file of the commits into its folder"},
  };
  for (const Case &c : cases) {
    THD_output_set *os = THD_outset_new("Tester");
    if (c.dataset)
      (void)THD_outset_add_dataset(os, c.name.c_str(), c.view);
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
  (void)THD_outset_add_dataset(os, tmp_.file("set").c_str(), VIEW_ORIGINAL_TYPE);
  (void)THD_outset_add_dataset(os, tmp_.file("set").c_str(), VIEW_ORIGINAL_TYPE);
  testing::internal::CaptureStderr();
  EXPECT_EQ(THD_outset_check(os), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "** ERROR: Tester: output file '" + tmp_.file("set+orig.HEAD") + "' is named twice in one run\n");
  THD_outset_free(os);
}

// No output is one of the run's inputs, by any name (another path, a
// symbolic or hard link), nor a file the reader takes for an input
// dataset (its brick, its NIfTI twin, a name read with selectors): the
// check refuses it with and without -overwrite, and the input stays.
TEST_F(OutputSet, AnInputIsNeverAnOutput) {
  for (const char *f : {"in.1D", "v+orig.HEAD", "v+orig.BRIK.gz", "x.nii", "y.nii.gz", "a.hdr", "a.img", "copy.1D"})
    tmp_.write(f, "input\n");
  ASSERT_EQ(mkdir(tmp_.file("sub").c_str(), 0755), 0);
  ASSERT_EQ(symlink(tmp_.file("in.1D").c_str(), tmp_.file("ln.1D").c_str()), 0);
  ASSERT_EQ(link(tmp_.file("in.1D").c_str(), tmp_.file("hard.1D").c_str()), 0);
  struct Case {
    const char *input;   // as the run names it
    const char *output;  // in the folder
    bool dataset;
    const char *file;  // the file named as an input, or null: no clash
  } cases[] = {
      {"in.1D", "in.1D", false, "in.1D"},
      {"in.1D", "sub/../in.1D", false, "in.1D"},
      {"in.1D", "ln.1D", false, "in.1D"},
      {"ln.1D", "in.1D", false, "in.1D"},
      {"in.1D", "hard.1D", false, "in.1D"},
      {"in.1D'", "in.1D", false, "in.1D"},
      {"in.1D{1..3}", "in.1D", false, "in.1D"},
      {"v+orig.HEAD", "v", true, "v+orig.HEAD"},
      {"v+orig", "v+orig.BRIK.gz", false, "v+orig.BRIK.gz"},
      {"v+orig.", "v+orig.BRIK.gz", false, "v+orig.BRIK.gz"},
      {"v+orig.HEAD[2]", "v", true, "v+orig.HEAD"},
      {"x.nii[0..2]", "x.nii", true, "x.nii"},
      {"y.nii.gz", "y.nii", true, "y.nii.gz"},  // the twin the commit would move aside
      {"y.nii", "y.nii.gz", true, "y.nii.gz"},  // read under its other ending
      {"a.hdr", "a.img", false, "a.img"},
      {"in.1D", "copy.1D", false, nullptr},  // the same bytes in another file
      {"in.1D", "out.1D", false, nullptr},
      {"v+orig.HEAD", "v", true, nullptr},  // another view's files: with VIEW_TALAIRACH_TYPE below
      {"nothing.1D", "nothing.1D", false, nullptr},
  };
  for (int ow : {0, 1}) {
    THD_set_overwrite(ow);
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
      const Case &c = cases[i];
      const bool other_view = c.dataset && c.file == nullptr;
      THD_output_set *os = THD_outset_new("Tester");
      THD_outset_add_input(os, (c.input[0] == 'n' ? std::string(c.input) : tmp_.file(c.input)).c_str());
      const std::string out = tmp_.file(c.output);
      if (c.dataset)
        (void)THD_outset_add_dataset(os, out.c_str(), other_view ? VIEW_TALAIRACH_TYPE : VIEW_ORIGINAL_TYPE);
      else
        (void)THD_outset_add_file(os, out.c_str());
      testing::internal::CaptureStderr();
      const int ok = THD_outset_check(os);
      const std::string err = testing::internal::GetCapturedStderr();
      THD_outset_free(os);
      const std::string where = std::string(c.input) + " -> " + c.output + (ow ? " -overwrite" : "");
      if (c.file == nullptr) {
        // (without -overwrite an existing file is refused as existing, never as an input)
        EXPECT_EQ(err.find("input"), std::string::npos) << where << ": " << err;
        if (ow || !THD_name_exists(out.c_str())) {
          EXPECT_EQ(ok, 1) << where << ": " << err;
        }
        continue;
      }
      EXPECT_EQ(ok, 0) << where;
      EXPECT_NE(err.find("no output replaces an input, with -overwrite or without"), std::string::npos)
          << where << ": " << err;
      EXPECT_NE(err.find("'" + tmp_.file(c.file) + "'"), std::string::npos) << where << ": " << err;
    }
  }
  EXPECT_EQ(tmp_.read("in.1D"), "input\n");
  // the program's own check of one name
  THD_output_set *os = THD_outset_new("Tester");
  THD_outset_add_input(os, tmp_.file("ln.1D").c_str());
  testing::internal::CaptureStderr();
  EXPECT_EQ(THD_outset_input_named(os, tmp_.file("hard.1D").c_str()), 1);
  EXPECT_EQ(THD_outset_input_named(os, tmp_.file("copy.1D").c_str()), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "** ERROR: Tester: output file '" + tmp_.file("hard.1D") + "' is the input '" + tmp_.file("ln.1D") +
                "' of this run (the same file): no output replaces an input, with -overwrite or without\n");
  THD_outset_free(os);
}

// An input named after the check (a program that learns of it late) stops
// the commit before anything moves: the input and the other outputs' old
// files stay, and no temporary is left.
TEST_F(OutputSet, ACommitNeverReplacesAnInput) {
  tmp_.write("in.1D", "input\n");
  tmp_.write("b.1D", "old b\n");
  THD_set_overwrite(1);
  THD_output_set *os = THD_outset_new("Tester");
  const int b = THD_outset_add_file(os, tmp_.file("b.1D").c_str());
  const int a = THD_outset_add_file(os, tmp_.file("in.1D").c_str());
  ASSERT_TRUE(THD_outset_check(os));
  THD_outset_add_input(os, tmp_.file("in.1D").c_str());
  ASSERT_TRUE(put(os, b, "new b\n"));
  ASSERT_TRUE(put(os, a, "new a\n"));
  testing::internal::CaptureStderr();
  EXPECT_EQ(THD_outset_commit(os), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  THD_outset_free(os);
  EXPECT_NE(err.find("output file '" + tmp_.file("in.1D") + "' is an input of this run"), std::string::npos) << err;
  EXPECT_EQ(tmp_.read("in.1D"), "input\n");
  EXPECT_EQ(tmp_.read("b.1D"), "old b\n");
  EXPECT_TRUE(temporaries().empty());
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
    const int k = THD_outset_add_dataset(os, final_name.c_str(), VIEW_ORIGINAL_TYPE);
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
    const int d = THD_outset_add_dataset(os, tmp_.file(commit ? "other" : "dropped").c_str(), VIEW_ORIGINAL_TYPE);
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
      const int d = THD_outset_add_dataset(os, tmp_.file("set").c_str(), VIEW_ORIGINAL_TYPE);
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

// Without -overwrite a commit never replaces a file, not even one put at an
// output name after the check (while the run computed) or during the
// commit itself, a dangling link included: the commit fails with the
// existing-file message, the other file stays as it is, no output of the
// set is left in place (those placed before the clash are removed again)
// and no temporary is left.  Every way the commit takes a name exclusively
// (the exclusive rename, a hard link, a held name) is tried.
TEST_F(OutputSet, ANameTakenAfterTheCheckIsNeverReplaced) {
  struct Case {
    const char *target;  // the file planted: "z.1D" (a text), "d+orig.HEAD" (a dataset's)
    bool during_commit;
    bool link;  // a dangling link rather than a file
    int way;
  } cases[] = {
      {"z.1D", false, false, 0}, {"z.1D", false, true, 0},        {"z.1D", true, false, 0},
      {"z.1D", true, true, 0},   {"d+orig.HEAD", true, false, 0}, {"d+orig.HEAD", false, false, 0},
      {"z.1D", true, false, 1},  {"z.1D", true, true, 2},         {"d+orig.HEAD", true, false, 2},
      // the set's brick under an ending the run did not write
      {"d+orig.BRIK.gz", false, false, 0}, {"d+orig.BRIK.bz2", true, false, 0},
  };
  THD_3DIM_DATASET *ds = small_dataset(1.0f);
  int k = 0;
  for (const Case &c : cases) {
    const std::string dir = tmp_.file("case" + std::to_string(k++));
    ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    const std::string target = dir + "/" + c.target, elsewhere = dir + "/elsewhere";
    const std::string what = std::string(c.target) + (c.during_commit ? " during" : " before") +
                             (c.link ? " link" : " file") + " way " + std::to_string(c.way);
    const auto plant = [&] {
      if (c.link)
        ASSERT_EQ(symlink(elsewhere.c_str(), target.c_str()), 0);
      else
        ornu_test::write_file(target, "theirs\n");
    };
    THD_rename_exclusive_first_way(c.way);
    THD_output_set *os = THD_outset_new("Tester");
    const int a = THD_outset_add_file(os, (dir + "/a.1D").c_str());
    const int d = THD_outset_add_dataset(os, (dir + "/d").c_str(), VIEW_ORIGINAL_TYPE);
    const int z = THD_outset_add_file(os, (dir + "/z.1D").c_str());
    ASSERT_TRUE(THD_outset_check(os)) << what;
    ASSERT_TRUE(put(os, a, "new a\n"));
    ASSERT_EQ(THD_outset_write_dataset(os, d, ds), 1);
    ASSERT_TRUE(put(os, z, "new z\n"));
    BeforePlacing before{target, plant};
    if (c.during_commit)
      THD_outset_commit_hook(BeforePlacing::hook, &before);
    else
      plant();
    testing::internal::CaptureStderr();
    EXPECT_EQ(THD_outset_commit(os), 0) << what;
    const std::string err = testing::internal::GetCapturedStderr();
    THD_outset_commit_hook(nullptr, nullptr);
    THD_outset_free(os);
    EXPECT_EQ(before.done, c.during_commit) << what;
    const std::string want = std::string(c.target) == "z.1D"
                                 ? "** ERROR: Tester: output file '" + target + "' already exists"
                                 : "** ERROR: Tester: output '" + dir + "/d': the file '" + target + "' already exists";
    EXPECT_EQ(err, want + " (use -overwrite to replace it)\n") << what;
    // the other file as it was, and nothing else of the set
    struct stat st;
    ASSERT_EQ(lstat(target.c_str(), &st), 0) << what;
    EXPECT_EQ(S_ISLNK(st.st_mode), c.link) << what;
    if (!c.link) {
      EXPECT_EQ(ornu_test::read_file(target), "theirs\n") << what;
    }
    EXPECT_NE(lstat(elsewhere.c_str(), &st), 0) << what << ": written through the link";
    std::vector<std::string> left = THD_dir_entries_starting(dir, "");
    std::vector<std::string> want_left = {".", "..", c.target};
    std::sort(left.begin(), left.end());
    std::sort(want_left.begin(), want_left.end());
    EXPECT_EQ(left, want_left) << what;
  }
  THD_free_dataset(ds);
}

// After an -overwrite run the set read back is the new run's, whichever
// compression either run wrote its brick with: the old brick under another
// ending, which the reader would take, is replaced with the rest (and put
// back when the commit fails).
TEST_F(OutputSet, AnOverwrittenDatasetReadsBackAsTheNewRun) {
  THD_set_overwrite(1);
  THD_3DIM_DATASET *old_ds = small_dataset(1.0f), *new_ds = small_dataset(50.0f);
  const auto write = [&](const std::string &prefix, THD_3DIM_DATASET *ds, int code, BeforePlacing *before) {
    THD_set_write_compression(code);
    THD_output_set *os = THD_outset_new("Tester");
    const int d = THD_outset_add_dataset(os, prefix.c_str(), VIEW_ORIGINAL_TYPE);
    EXPECT_TRUE(THD_outset_check(os));
    EXPECT_EQ(THD_outset_write_dataset(os, d, ds), 1);
    THD_outset_commit_hook(before != nullptr ? BeforePlacing::hook : nullptr, before);
    testing::internal::CaptureStderr();
    const int ok = THD_outset_commit(os);
    const std::string err = testing::internal::GetCapturedStderr();
    THD_outset_commit_hook(nullptr, nullptr);
    THD_outset_free(os);
    THD_set_write_compression(COMPRESS_NONE);
    return std::make_pair(ok, err);
  };
  // The first value read back from the dataset at prefix, and its files.
  const auto read_back = [&](const std::string &prefix) {
    THD_3DIM_DATASET *back = THD_open_dataset((prefix + "+orig.HEAD").c_str());
    float v = -1;
    if (back != nullptr && DSET_load(back)) v = THD_voxel_value(back, 0, 0);
    THD_free_dataset(back);
    std::vector<std::string> files;
    for (const auto &f : THD_dir_entries_starting(dir_part(prefix), ""))
      if (f != "." && f != "..") files.push_back(f);
    std::sort(files.begin(), files.end());
    return std::make_pair(v, files);
  };
  struct Case {
    int first, second;         // the compression of each run
    const char *first_brick, *second_brick;
  } cases[] = {
      {COMPRESS_NONE, COMPRESS_GZIP, "d+orig.BRIK", "d+orig.BRIK.gz"},
      {COMPRESS_GZIP, COMPRESS_NONE, "d+orig.BRIK.gz", "d+orig.BRIK"},
  };
  int k = 0;
  for (const Case &c : cases)
    for (bool swap : {true, false}) {
      const std::string dir = tmp_.file("c" + std::to_string(k++)), prefix = dir + "/d";
      const std::string what = std::string(c.first_brick) + " to " + c.second_brick + (swap ? "" : " without a swap");
      ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
      THD_rename_exchange_allowed(swap ? 1 : 0);
      ASSERT_EQ(write(prefix, old_ds, c.first, nullptr).first, 1) << what;
      // a commit that fails at its last name puts the old brick back
      const std::string late = dir + "/d+orig.HEAD";
      BeforePlacing before{late, [&] { ASSERT_EQ(rename(late.c_str(), (late + ".kept").c_str()), 0);
                                       ASSERT_EQ(mkdir(late.c_str(), 0755), 0); }};
      const auto failed = write(prefix, new_ds, c.second, &before);
      EXPECT_EQ(failed.first, 0) << what << ": " << failed.second;
      ASSERT_EQ(rmdir(late.c_str()), 0) << what;
      ASSERT_EQ(rename((late + ".kept").c_str(), late.c_str()), 0) << what;
      const std::vector<std::string> old_files = {c.first_brick, "d+orig.HEAD"};
      EXPECT_EQ(read_back(prefix), std::make_pair(1.0f, old_files)) << what;
      // the commit that succeeds leaves the new set alone
      const auto done = write(prefix, new_ds, c.second, nullptr);
      EXPECT_EQ(done.first, 1) << what << ": " << done.second;
      const std::vector<std::string> new_files = {c.second_brick, "d+orig.HEAD"};
      EXPECT_EQ(read_back(prefix), std::make_pair(50.0f, new_files)) << what;
    }
  THD_rename_exchange_allowed(1);
  THD_free_dataset(old_ds);
  THD_free_dataset(new_ds);
}

// A prefix with a view or a header or brick ending names the dataset
// without them, a NIfTI prefix keeps its ending: the check names as taken
// exactly the files an -overwrite commit replaces (the NIfTI twin
// among them, another view's dataset never), and the result reads back
// under the name given.
TEST_F(OutputSet, EveryPrefixFormNamesTheFilesItsCommitReplaces) {
  struct Case {
    const char *old_prefix;  // the earlier run's
    int old_view;
    const char *prefix;  // this run's
    const char *taken;   // the file the check names without -overwrite (null: none)
    std::vector<std::string> after;  // the folder after the -overwrite run
    const char *read;                // the name read back
  } cases[] = {
      {"w", VIEW_ORIGINAL_TYPE, "w+orig", "w+orig.HEAD", {"w+orig.BRIK", "w+orig.HEAD"}, "w+orig"},
      {"w", VIEW_ORIGINAL_TYPE, "w+orig.", "w+orig.HEAD", {"w+orig.BRIK", "w+orig.HEAD"}, "w+orig"},
      {"o", VIEW_ORIGINAL_TYPE, "o+orig.HEAD", "o+orig.HEAD", {"o+orig.BRIK", "o+orig.HEAD"}, "o+orig.HEAD"},
      {"o", VIEW_ORIGINAL_TYPE, "o+orig.BRIK.gz", "o+orig.HEAD", {"o+orig.BRIK", "o+orig.HEAD"}, "o+orig.HEAD"},
      {"q", VIEW_ORIGINAL_TYPE, "q.BRIK.gz", "q+orig.HEAD", {"q+orig.BRIK", "q+orig.HEAD"}, "q+orig.HEAD"},
      {"q", VIEW_ORIGINAL_TYPE, "q.HEAD", "q+orig.HEAD", {"q+orig.BRIK", "q+orig.HEAD"}, "q+orig.HEAD"},
      {"o.nii.gz", VIEW_ORIGINAL_TYPE, "o.nii", "o.nii.gz", {"o.nii"}, "o.nii"},
      {"o.nii", VIEW_ORIGINAL_TYPE, "o.nii.gz", "o.nii", {"o.nii.gz"}, "o.nii.gz"},
      // another view's dataset is another dataset
      {"t", VIEW_TALAIRACH_TYPE, "t", nullptr, {"t+orig.BRIK", "t+orig.HEAD", "t+tlrc.BRIK", "t+tlrc.HEAD"},
       "t+orig"},
  };
  const auto commit = [&](const std::string &prefix, float value, int view, std::string *err) {
    THD_3DIM_DATASET *ds = small_dataset(value);
    EXPECT_EQ(EDIT_dset_items(ds, EKV_prefix, prefix.c_str(), EKV_view_type, view, EKV_none), 0);
    THD_output_set *os = THD_outset_new("Tester");
    const int d = THD_outset_add_dataset(os, prefix.c_str(), view);
    testing::internal::CaptureStderr();
    const int ok = THD_outset_check(os) && THD_outset_write_dataset(os, d, ds) && THD_outset_commit(os);
    *err = testing::internal::GetCapturedStderr();
    THD_outset_free(os);
    THD_free_dataset(ds);
    return ok;
  };
  const auto value_of = [](const std::string &name) {
    THD_3DIM_DATASET *back = THD_open_dataset(name.c_str());
    float v = -1;
    if (back != nullptr && DSET_load(back)) v = THD_voxel_value(back, 0, 0);
    THD_free_dataset(back);
    return v;
  };
  const auto files_in = [](const std::string &dir) {
    std::vector<std::string> files;
    for (const auto &f : THD_dir_entries_starting(dir, ""))
      if (f != "." && f != "..") files.push_back(f);
    std::sort(files.begin(), files.end());
    return files;
  };
  int k = 0;
  for (const Case &c : cases)
    for (const bool ow : {false, true}) {
      const std::string dir = tmp_.file("p" + std::to_string(k++)), what = std::string(c.prefix) + (ow ? " -overwrite" : "");
      ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
      std::string err;
      THD_set_overwrite(0);
      ASSERT_EQ(commit(dir + "/" + c.old_prefix, 1.0f, c.old_view, &err), 1) << what << ": " << err;
      const std::vector<std::string> before = files_in(dir);
      THD_set_overwrite(ow ? 1 : 0);
      const int ok = commit(dir + "/" + c.prefix, 50.0f, VIEW_ORIGINAL_TYPE, &err);
      if (!ow && c.taken != nullptr) {
        EXPECT_EQ(ok, 0) << what;
        EXPECT_NE(err.find("'" + dir + "/" + c.taken + "' already exists"), std::string::npos) << what << ": " << err;
        EXPECT_EQ(files_in(dir), before) << what;
        continue;
      }
      EXPECT_EQ(ok, 1) << what << ": " << err;
      EXPECT_EQ(err, "") << what;
      EXPECT_EQ(files_in(dir), c.after) << what;
      EXPECT_EQ(value_of(dir + "/" + c.read), 50.0f) << what;
    }
  // the old dataset of another view is as it was
  EXPECT_EQ(value_of(tmp_.file("p" + std::to_string(k - 1)) + "/t+tlrc"), 1.0f);
  EXPECT_TRUE(temporaries().empty());
}

// What a run that waits for another run's commit says, naming the folder.
std::string waiting_line(const char *program, const std::string &dir) {
  return "++ " + std::string(program) + ": waiting for another run's commit into '" + dir + "' to end\n";
}

// The first of two overlapping runs holds its commit at the middle name
// until the second has said that it waits for the first's lock (in its
// standard error, the file g_second_err) or has ended (g_done_fd readable),
// so that the second's commit begins while the first's is half done.
std::string g_middle, g_second_err;
int g_mid_fd = -1, g_done_fd = -1;
void hold_for_the_second(const char *final_name, void *) {
  if (g_middle != final_name) return;
  if (write(g_mid_fd, "m", 1) != 1) _exit(6);
  ornu_test::wait_until([] {
    struct pollfd p = {g_done_fd, POLLIN, 0};
    return poll(&p, 1, 0) > 0 || ornu_test::read_file(g_second_err).find("waiting for another run") != std::string::npos;
  });
}

// Two -overwrite commits into one folder take turns: a run whose commit
// begins while another's is half done says once that it waits, naming the
// folder, and waits for it, and the set left is one run's whole set, also
// in a folder the runs may write and enter but not list (mode 0333, as a
// user other than the superuser, who could list it).  Without -overwrite
// the later run, once its turn comes, finds its names taken and moves
// nothing.  No lock file is left in the folder.
TEST_F(OutputSet, TwoCommitsIntoOneFolderTakeTurns) {
  constexpr int kFiles = 10;
  const bool root = geteuid() == 0;
  const uid_t user = 65534;  // the runs' user in the drop-box when the test runs as the superuser
  ASSERT_EQ(chmod(tmp_.path().c_str(), 0755), 0);
  struct Case {
    const char *folder;
    bool ow, drop_box;
  } cases[] = {{"ow", true, false}, {"plain", false, false}, {"dropbox", true, true}};
  for (const Case &k : cases) {
    const std::string dir = tmp_.file(k.folder), what = k.folder;
    ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    if (k.drop_box) {
      ASSERT_EQ(root ? chown(dir.c_str(), user, user) : 0, 0);
      ASSERT_EQ(chmod(dir.c_str(), 0333), 0);
    }
    const auto name = [&](int i) { return dir + "/f" + std::to_string(i) + ".1D"; };
    const std::string errs[2] = {tmp_.file(what + "_first.txt"), tmp_.file(what + "_second.txt")};
    int mid[2], done[2], checked[2];
    ASSERT_EQ(pipe(mid), 0);
    ASSERT_EQ(pipe(done), 0);
    ASSERT_EQ(pipe(checked), 0);
    // One run writing its own text into every file.  The first begins its
    // commit once the second has checked its names (both find them free),
    // and holds it at the middle name (hold_for_the_second).
    const auto run = [&](const char *text, bool first) {
      const int efd = open(errs[first ? 0 : 1].c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
      if (efd < 0 || dup2(efd, 2) < 0) _exit(3);
      if (k.drop_box && root && (setgid(user) != 0 || setuid(user) != 0)) _exit(3);
      if (k.drop_box && open(dir.c_str(), O_RDONLY | O_DIRECTORY) >= 0) _exit(9);  // the folder must be unlistable
      THD_set_overwrite(k.ow ? 1 : 0);
      THD_output_set *os = THD_outset_new(first ? "First" : "Second");
      for (int i = 0; i < kFiles; i++) (void)THD_outset_add_file(os, name(i).c_str());
      if (!THD_outset_check(os)) _exit(4);
      for (int i = 0; i < kFiles; i++)
        if (!put(os, i, text)) _exit(5);
      char c;  // (a second run that died leaves the first a closed pipe, not a wait)
      if (first) close(checked[1]);
      if (first ? read(checked[0], &c, 1) != 1 : write(checked[1], "c", 1) != 1) _exit(8);
      if (first) {
        g_middle = name(kFiles / 2);
        g_second_err = errs[1];
        g_mid_fd = mid[1];
        g_done_fd = done[0];
        THD_outset_commit_hook(hold_for_the_second, nullptr);
      } else if (read(mid[0], &c, 1) != 1) {
        _exit(7);
      }
      const int ok = THD_outset_commit(os);
      if (!first) (void)!write(done[1], "d", 1);
      THD_outset_free(os);
      _exit(ok == 1 ? 0 : 1);
    };
    pid_t pids[2];
    for (int r = 0; r < 2; r++) {
      pids[r] = fork();
      ASSERT_GE(pids[r], 0);
      if (pids[r] == 0) run(r == 0 ? "first\n" : "second\n", r == 0);
    }
    close(checked[1]);
    int codes[2];
    for (int r = 0; r < 2; r++) {
      ornu_test::ChildProcess child(pids[r]);
      const int st = child.wait();
      codes[r] = st == -1 ? -1 : WIFEXITED(st) ? WEXITSTATUS(st) : 100 + WTERMSIG(st);
    }
    for (int fd : {mid[0], mid[1], done[0], done[1], checked[0]}) close(fd);
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);  // listed again for the checks
    // with -overwrite both succeed and the later commit's set is whole;
    // without it the later run fails and the first run's set is whole
    EXPECT_EQ(codes[0], 0) << what;
    EXPECT_EQ(codes[1], k.ow ? 0 : 1) << what;
    const std::string want = k.ow ? "second\n" : "first\n";
    for (int i = 0; i < kFiles; i++) EXPECT_EQ(ornu_test::read_file(name(i)), want) << "file " << i << " in " << what;
    std::vector<std::string> left = THD_dir_entries_starting(dir, "."), outputs = THD_dir_entries_starting(dir, "f");
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{".", ".."})) << what;
    EXPECT_EQ(outputs.size(), static_cast<size_t>(kFiles)) << what;
    // the second said once that it waited, naming the folder; the first waited for nobody
    const std::string said = ornu_test::read_file(errs[1]), line = waiting_line("Second", dir);
    EXPECT_EQ(said.substr(0, line.size()), line) << what;
    EXPECT_EQ(said.find("waiting", line.size()), std::string::npos) << what << ": " << said;
    EXPECT_EQ(ornu_test::read_file(errs[0]), "") << what;
  }
}

// Two users' overlapping -overwrite commits into one folder they may both
// write leave one run's whole set, or each run says it could not take
// turns.  `setup` makes the folder `dir` for users a and b; `a_first`: the
// run of user a commits first.  Each run's standard error goes to its file
// in errs (a's, then b's).
struct TwoUsers {
  uid_t uid[2];
  gid_t gid[2];
  std::vector<gid_t> groups[2];  // each user's supplementary groups
};

void two_users_commit(const std::string &dir, const TwoUsers &users, bool a_first, const std::string errs[2],
                      int codes[2]) {
  constexpr int kFiles = 10;
  const auto name = [&](int i) { return dir + "/f" + std::to_string(i) + ".1D"; };
  int mid[2], done[2], checked[2];
  ASSERT_EQ(pipe(mid), 0);
  ASSERT_EQ(pipe(done), 0);
  ASSERT_EQ(pipe(checked), 0);
  const auto run = [&](int u, bool first) {
    const int efd = open(errs[u].c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (efd < 0 || dup2(efd, 2) < 0) _exit(3);
    if (setgroups(users.groups[u].size(), users.groups[u].data()) != 0 || setgid(users.gid[u]) != 0 ||
        setuid(users.uid[u]) != 0)
      _exit(3);
    umask(022);
    THD_set_overwrite(1);
    THD_output_set *os = THD_outset_new(u == 0 ? "UserA" : "UserB");
    for (int i = 0; i < kFiles; i++) (void)THD_outset_add_file(os, name(i).c_str());
    if (!THD_outset_check(os)) _exit(4);
    const std::string text = u == 0 ? "a\n" : "b\n";
    for (int i = 0; i < kFiles; i++)
      if (!OutputSetPut(os, i, text.c_str())) _exit(5);
    char c;
    if (first) close(checked[1]);
    if (first ? read(checked[0], &c, 1) != 1 : write(checked[1], "c", 1) != 1) _exit(8);
    if (first) {
      g_middle = name(kFiles / 2);
      g_second_err = errs[1 - u];
      g_mid_fd = mid[1];
      g_done_fd = done[0];
      THD_outset_commit_hook(hold_for_the_second, nullptr);
    } else if (read(mid[0], &c, 1) != 1) {
      _exit(7);
    }
    const int ok = THD_outset_commit(os);
    if (!first) (void)!write(done[1], "d", 1);
    THD_outset_free(os);
    _exit(ok == 1 ? 0 : 1);
  };
  pid_t pids[2];
  for (int r = 0; r < 2; r++) {  // r = 0 is the first run
    const int u = (r == 0) == a_first ? 0 : 1;
    pids[u] = fork();
    ASSERT_GE(pids[u], 0);
    if (pids[u] == 0) run(u, r == 0);
  }
  close(checked[1]);
  for (int u = 0; u < 2; u++) {
    ornu_test::ChildProcess child(pids[u]);
    const int st = child.wait();
    codes[u] = st == -1 ? -1 : WIFEXITED(st) ? WEXITSTATUS(st) : 100 + WTERMSIG(st);
  }
  for (int fd : {mid[0], mid[1], done[0], done[1], checked[0]}) close(fd);
}

// Checks what two_users_commit left in `dir`: one run's whole set (the
// later run's), the first run silent and the second saying only that it
// waited; or, where they could not take turns, each run saying so.
void expect_turns_taken(const std::string &dir, const std::string &what, bool a_first, const std::string errs[2],
                        const int codes[2]) {
  constexpr int kFiles = 10;
  const std::string said[2] = {ornu_test::read_file(errs[0]), ornu_test::read_file(errs[1])};
  EXPECT_EQ(codes[0], 0) << what << ": " << said[0];
  EXPECT_EQ(codes[1], 0) << what << ": " << said[1];
  std::string texts, all_a, all_b;
  for (int i = 0; i < kFiles; i++) {
    texts += ornu_test::read_file(dir + "/f" + std::to_string(i) + ".1D");
    all_a += "a\n";
    all_b += "b\n";
  }
  const bool whole = texts == all_a || texts == all_b;
  const bool both_said = said[0].find("cannot take turns") != std::string::npos &&
                         said[1].find("cannot take turns") != std::string::npos;
  EXPECT_TRUE(whole || both_said) << what << ": a mix of both runs' files: " << texts << "\nA: " << said[0]
                                  << "\nB: " << said[1];
  // Here the runs can take turns: the later commit's set, and no warning.
  const int first = a_first ? 0 : 1, second = 1 - first;
  EXPECT_EQ(said[first], "") << what;
  EXPECT_EQ(said[second], waiting_line(second == 0 ? "UserA" : "UserB", dir)) << what;
  EXPECT_EQ(texts.substr(0, 2), second == 0 ? "a\n" : "b\n") << what;
  EXPECT_FALSE(THD_name_exists((dir + "/.ornulock").c_str())) << what;
}

// Two users who share a folder through a group (mode 2775: the group may
// write, new files take the folder's group) take turns too: a lock file
// that one user's run made, under a umask that leaves the group reading
// only, the other user's run opens for reading, and locks.  In the second
// folder a lock file that the first user left (a run killed during its
// commit leaves it) is there when the other user's run commits first.
TEST_F(OutputSet, TwoUsersInASharedFolderTakeTurns) {
  if (geteuid() != 0) GTEST_SKIP() << "two users of one group can only be made by the superuser";
  constexpr gid_t kGroup = 65530;  // the group the two users share
  const TwoUsers users{{65534, 65533}, {65534, 65533}, {{kGroup}, {kGroup}}};
  ASSERT_EQ(chmod(tmp_.path().c_str(), 0755), 0);
  struct Case {
    const char *folder;
    bool a_first;    // the run of user A commits first
    bool left_lock;  // a lock file of user A is there (0640: the group may read it)
  } cases[] = {{"group", true, false}, {"left", false, true}};
  for (const Case &k : cases) {
    const std::string dir = tmp_.file(k.folder), lock = dir + "/.ornulock", what = k.folder;
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    ASSERT_EQ(chown(dir.c_str(), 0, kGroup), 0);
    ASSERT_EQ(chmod(dir.c_str(), 02775), 0);
    if (k.left_lock) {
      const int fd = open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0640);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(fchown(fd, users.uid[0], kGroup), 0);
      ASSERT_EQ(fchmod(fd, 0640), 0);
      close(fd);
    }
    const std::string errs[2] = {tmp_.file(what + "_errA.txt"), tmp_.file(what + "_errB.txt")};
    int codes[2];
    two_users_commit(dir, users, k.a_first, errs, codes);
    expect_turns_taken(dir, what, k.a_first, errs, codes);
  }
}

// A folder of user A that A shares with user B through its ACL only
// (`setfacl -m u:B:rwx`, no default ACL: new files get none of its
// entries, and B is in none of A's groups): the runs of both users take
// turns, whichever commits first, as the lock file a run makes lets the
// other user open it.
TEST_F(OutputSet, TwoUsersOfAFolderSharedByItsACLTakeTurns) {
  if (geteuid() != 0) GTEST_SKIP() << "two users can only be made by the superuser";
  const char *setfacl = THD_find_executable("setfacl");
  if (setfacl == nullptr) GTEST_SKIP() << "setfacl (Debian's acl package) is not installed";
  const TwoUsers users{{65534, 65533}, {65534, 65533}, {{}, {}}};
  ASSERT_EQ(chmod(tmp_.path().c_str(), 0755), 0);
  for (const bool a_first : {true, false}) {
    const std::string what = a_first ? "acl_a_first" : "acl_b_first", dir = tmp_.file(what);
    ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    ASSERT_EQ(chown(dir.c_str(), users.uid[0], users.gid[0]), 0);
    const std::string entry = "u:" + std::to_string(users.uid[1]) + ":rwx";
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      execl(setfacl, setfacl, "-m", entry.c_str(), dir.c_str(), static_cast<char *>(nullptr));
      _exit(127);
    }
    int st = 0;
    ASSERT_EQ(waitpid(pid, &st, 0), pid);
    if (!WIFEXITED(st) || WEXITSTATUS(st) != 0) GTEST_SKIP() << "this file system takes no ACL";
    const std::string errs[2] = {tmp_.file(what + "_errA.txt"), tmp_.file(what + "_errB.txt")};
    int codes[2];
    two_users_commit(dir, users, a_first, errs, codes);
    expect_turns_taken(dir, what, a_first, errs, codes);
  }
}

// Two users' overlapping -overwrite commits into a folder they may both
// write, whichever run makes its lock file: one whose maker is not in the
// folder's group (which it cannot give the file), the folder's owner
// beside a member of its group, a named group of the folder's ACL (user B
// in it, B's id another number), and a lock file of user A's left open to
// A only (a run killed in its commit, or an older build, leaves one).  The
// later run's whole set is left, or both runs say they could not take
// turns; a run that finds its own lock file shut opens it and says that a
// commit under way may not have waited.
TEST_F(OutputSet, TwoUsersTakeTurnsWhoeverMadeTheLockFile) {
  if (geteuid() != 0) GTEST_SKIP() << "two users can only be made by the superuser";
  const char *setfacl = THD_find_executable("setfacl");
  constexpr gid_t kGroup = 65530;
  const TwoUsers by_group{{65534, 65533}, {65534, 65533}, {{}, {kGroup}}},
      both_in_group{{65534, 65533}, {65534, 65533}, {{kGroup}, {kGroup}}},
      by_named_group{{65534, 65532}, {65534, 65532}, {{}, {65533}}}, by_acl{{65534, 65533}, {65534, 65533}, {{}, {}}};
  ASSERT_EQ(chmod(tmp_.path().c_str(), 0755), 0);
  const struct Case {
    const char *what;
    const TwoUsers &users;
    mode_t mode;
    gid_t group;      // the folder's group (its owner is user A)
    const char *acl;  // setfacl -m entries ("": none)
    bool left_lock;   // a lock file of user A's, mode 0600, is there
    bool a_first;
  } cases[] = {
      {"group_maker_outside", by_group, 0775, kGroup, "", false, true},
      {"group_owner_outside", by_group, 0775, kGroup, "", false, false},
      {"named_group_a_first", by_named_group, 0755, 65534, "g:65533:rwx", false, true},
      {"named_group_b_first", by_named_group, 0755, 65534, "g:65533:rwx", false, false},
      {"left_shut_group_a_first", both_in_group, 02775, kGroup, "", true, true},
      {"left_shut_group_b_first", both_in_group, 02775, kGroup, "", true, false},
      {"left_shut_acl_a_first", by_acl, 0755, 65534, "u:65533:rwx", true, true},
      {"left_shut_acl_b_first", by_acl, 0755, 65534, "u:65533:rwx", true, false},
  };
  for (const Case &k : cases) {
    const std::string dir = tmp_.file(k.what), lock = dir + "/.ornulock", what = k.what;
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    ASSERT_EQ(chown(dir.c_str(), k.users.uid[0], k.group), 0);
    ASSERT_EQ(chmod(dir.c_str(), k.mode), 0);
    if (*k.acl != '\0') {
      if (setfacl == nullptr) GTEST_SKIP() << "setfacl (Debian's acl package) is not installed";
      if (!ornu_test::run_program(setfacl, {"-m", k.acl, dir}).ok()) GTEST_SKIP() << "this file system takes no ACL";
    }
    if (k.left_lock) {
      const int fd = open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(fchown(fd, k.users.uid[0], k.users.gid[0]), 0);
      close(fd);
    }
    const std::string errs[2] = {tmp_.file(what + "_errA.txt"), tmp_.file(what + "_errB.txt")};
    int codes[2];
    two_users_commit(dir, k.users, k.a_first, errs, codes);
    if (!k.left_lock) {
      expect_turns_taken(dir, what, k.a_first, errs, codes);
      continue;
    }
    // User A's run opens the lock file and says it was shut; run B, when
    // it commits first, cannot open it and says so.  Where A's run came
    // first, B's waited for it.
    const std::string said[2] = {ornu_test::read_file(errs[0]), ornu_test::read_file(errs[1])};
    EXPECT_EQ(codes[0], 0) << what << ": " << said[0];
    EXPECT_EQ(codes[1], 0) << what << ": " << said[1];
    EXPECT_NE(said[0].find("cannot take turns"), std::string::npos) << what << ": " << said[0];
    EXPECT_NE(said[0].find("it was left shut to some users who may write the folder"), std::string::npos)
        << what << ": " << said[0];
    if (k.a_first) {
      EXPECT_EQ(said[1], waiting_line("UserB", dir)) << what;
      for (int i = 0; i < 10; i++)
        EXPECT_EQ(ornu_test::read_file(dir + "/f" + std::to_string(i) + ".1D"), "b\n") << what << " file " << i;
    } else {
      EXPECT_NE(said[1].find("cannot take turns"), std::string::npos) << what << ": " << said[1];
    }
    EXPECT_FALSE(THD_name_exists(lock.c_str())) << what;
  }
}

// The mode and owner-group access a file at `path` has at the first moment
// its name exists while work() runs in a child that is stopped at every
// system call, on its way in and out: what a run of another user could
// find there first.  -1 when the name never appears; -2 when the child
// cannot be traced here.
int mode_when_named(const std::string &path, const std::function<void()> &work) {
  const pid_t pid = fork();
  if (pid < 0) return -2;
  if (pid == 0) {
    if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(77);
    raise(SIGSTOP);
    work();
    _exit(0);
  }
  int st = 0, mode = -1;
  if (waitpid(pid, &st, 0) != pid || !WIFSTOPPED(st)) return -2;
  if (ptrace(PTRACE_SETOPTIONS, pid, nullptr, (void *)(long)(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL)) != 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &st, 0);
    return -2;
  }
  int deliver = 0;
  while (ptrace(PTRACE_SYSCALL, pid, nullptr, (void *)(long)deliver) == 0 && waitpid(pid, &st, 0) == pid &&
         WIFSTOPPED(st)) {
    deliver = WSTOPSIG(st) == (SIGTRAP | 0x80) ? 0 : WSTOPSIG(st);
    struct stat f;
    if (mode < 0 && lstat(path.c_str(), &f) == 0) mode = (int)(f.st_mode & 07777);
  }
  if (WIFEXITED(st) && WEXITSTATUS(st) == 77) return -2;
  return mode;
}

// The lock file of a folder its group may write is that group's to open
// from the moment its name appears, whatever the umask: a run of another
// member that finds it shut would commit without taking turns.
TEST_F(OutputSet, ALockFileIsOpenToTheFolderGroupWhenItsNameAppears) {
  const std::string dir = tmp_.file("group"), lock = dir + "/.ornulock";
  ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
  ASSERT_EQ(chmod(dir.c_str(), 0770), 0);
  const int mode = mode_when_named(lock, [&] {
    umask(022);
    THD_output_set *os = THD_outset_new("Tester");
    const int a = THD_outset_add_file(os, (dir + "/a.1D").c_str());
    if (!THD_outset_check(os) || !put(os, a, "a\n") || THD_outset_commit(os) != 1) _exit(4);
    THD_outset_free(os);
  });
  if (mode == -2) GTEST_SKIP() << "a child cannot be traced here";
  ASSERT_NE(mode, -1) << "the commit made no lock file";
  EXPECT_EQ(mode & 0777, 0660) << std::oct << mode;
  EXPECT_EQ(tmp_.read("group/a.1D"), "a\n");
}

// A commit that cannot take its folder's lock (here a lock file of another
// user; a file system without locks refuses the lock itself) says so in
// one warning and goes on; the lock file is not its to remove.
TEST_F(OutputSet, ACommitThatCannotTakeTurnsSaysSo) {
  const bool root = geteuid() == 0;
  const uid_t user = 65534;
  const std::string dir = tmp_.file("shared"), lock = dir + "/.ornulock", err_file = tmp_.file("err.txt");
  ASSERT_EQ(chmod(tmp_.path().c_str(), 0755), 0);
  ASSERT_EQ(mkdir(dir.c_str(), 0777), 0);
  ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
  tmp_.write("shared/.ornulock", "");
  ASSERT_EQ(chmod(lock.c_str(), root ? 0600 : 0), 0);  // the superuser's own, or one its owner may not open
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const int fd = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0 || dup2(fd, 2) < 0) _exit(3);
    if (root && (setgid(user) != 0 || setuid(user) != 0)) _exit(3);
    THD_set_overwrite(1);
    THD_output_set *os = THD_outset_new("Tester");
    const int a = THD_outset_add_file(os, (dir + "/a.1D").c_str()),
              b = THD_outset_add_file(os, (dir + "/b.1D").c_str());
    if (!THD_outset_check(os) || !put(os, a, "a\n") || !put(os, b, "b\n")) _exit(4);
    const int ok = THD_outset_commit(os);
    THD_outset_free(os);
    _exit(ok == 1 ? 0 : 5);
  }
  int st = 0;
  ASSERT_EQ(waitpid(pid, &st, 0), pid);
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << st;
  EXPECT_EQ(tmp_.read("err.txt"), "*+ WARNING: Tester: this commit cannot take turns with other runs writing into '" +
                                      dir + "' (cannot lock '" + lock +
                                      "': Permission denied): two runs committing there at once may leave a mix of "
                                      "their files\n");
  EXPECT_EQ(tmp_.read("shared/a.1D"), "a\n");
  EXPECT_EQ(tmp_.read("shared/b.1D"), "b\n");
  EXPECT_TRUE(THD_name_exists(lock.c_str()));
}

// A kill that cannot be caught, at any moment of an -overwrite commit,
// leaves every output name holding a whole file, the old one or the new:
// runs are killed at random moments of their commits.  A later run's check
// names the private folder a killed run left (its files may be the old
// set) and leaves it; it says nothing of a live run's folder nor of an
// empty one.
TEST_F(OutputSet, AKillDuringACommitLeavesEveryNameAFile) {
  {
    // What the system offers, asked of it directly: the swap of two names.
    const std::string a = tmp_.write("probe.a", "a"), b = tmp_.write("probe.b", "b");
    const bool swaps = syscall(SYS_renameat2, AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
    unlink(a.c_str());
    unlink(b.c_str());
    if (!swaps) GTEST_SKIP() << "this file system cannot swap two names";
  }
  constexpr int kFiles = 600;
  const std::string dir = tmp_.file("set");
  ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
  const auto name = [&](int i) { return dir + "/f" + std::to_string(i) + ".1D"; };
  // One run of the set writing `text` into every file; `started`, when
  // given, gets a byte once the commit has begun.
  static int signal_fd;
  static std::chrono::steady_clock::time_point begun_at;
  const auto run = [&](const std::string &text, int started) {
    THD_output_set *os = THD_outset_new("Tester");
    for (int i = 0; i < kFiles; i++) (void)THD_outset_add_file(os, name(i).c_str());
    if (!THD_outset_check(os)) return 0;
    for (int i = 0; i < kFiles; i++) {  // written by name: no wait for the disk
      const char *t = THD_outset_temp_name(os, i);
      if (t == nullptr || !ornu_test::write_file(t, text)) return 0;
    }
    signal_fd = started;
    begun_at = {};
    THD_outset_commit_hook(
        [](const char *, void *) {
          if (begun_at == std::chrono::steady_clock::time_point{}) begun_at = std::chrono::steady_clock::now();
          if (signal_fd >= 0 && write(signal_fd, "x", 1) == 1) signal_fd = -1;
        },
        nullptr);
    const int ok = THD_outset_commit(os);
    THD_outset_commit_hook(nullptr, nullptr);
    THD_outset_free(os);
    return ok;
  };
  ASSERT_EQ(run("old\n", -1), 1);
  THD_set_overwrite(1);
  ASSERT_EQ(run("whole\n", -1), 1);
  const long long commit_us =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - begun_at).count();
  unsigned seed = 7;
  long long within_us = std::max<long long>(1, commit_us * 9 / 10);  // the kill's moment, drawn below this
  int empty_names = 0, kills = 0;
  for (int round = 0; round < 20; round++) {
    int pipe_fd[2];
    ASSERT_EQ(pipe(pipe_fd), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(pipe_fd[0]);
      _exit(run("round " + std::to_string(round) + "\n", pipe_fd[1]) == 1 ? 0 : 3);
    }
    close(pipe_fd[1]);
    char c;
    const bool begun = read(pipe_fd[0], &c, 1) == 1;
    close(pipe_fd[0]);
    usleep(static_cast<useconds_t>(rand_r(&seed) % within_us));
    kill(pid, SIGKILL);
    int st = 0;
    ASSERT_EQ(waitpid(pid, &st, 0), pid);
    ASSERT_TRUE(begun) << "round " << round << ": the run ended before its commit: " << st;
    for (int i = 0; i < kFiles; i++) {
      struct stat sb;
      if (lstat(name(i).c_str(), &sb) != 0) {
        empty_names++;
        ornu_test::write_file(name(i), "old\n");  // for the next round
      }
    }
    // The folder the killed run left, which a later run names and keeps.
    const std::vector<std::string> left = THD_dir_entries_starting(dir, ".ornutmp");
    if (!WIFSIGNALED(st)) {
      EXPECT_TRUE(left.empty()) << "round " << round;
    }
    if (left.empty()) {  // the kill came after the commit (a loaded machine): sooner next time
      within_us = std::max<long long>(1, within_us / 2);
      continue;
    }
    ASSERT_EQ(left.size(), 1u) << "round " << round;
    kills++;
    const std::string folder = dir + "/" + left[0];
    // a live run's folder, and an empty one, are not named
    THD_output_set *live = THD_outset_new("Live");
    ASSERT_NE(THD_outset_temp_name(live, THD_outset_add_file(live, (dir + "/live.1D").c_str())), nullptr);
    ASSERT_EQ(mkdir((dir + "/.ornutmpEmpty0").c_str(), 0700), 0);
    THD_output_set *later = THD_outset_new("Tester");
    (void)THD_outset_add_file(later, (dir + "/later.1D").c_str());
    // A kill after the old files moved aside were removed, before their
    // folder was, leaves it empty: rightly not named.
    const bool holds = THD_dir_entries_starting(folder, "").size() > 2;
    testing::internal::CaptureStderr();
    EXPECT_EQ(THD_outset_check(later), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, !holds ? std::string()
                          : "*+ WARNING: Tester: '" + folder +
                                "' was left by a run that ended before its outputs were all in place: the files in "
                                "it may be the old result set, moved aside by that run's commit; it is left as it is\n")
        << "round " << round;
    ASSERT_TRUE(put(later, 0, "later\n"));
    EXPECT_EQ(THD_outset_commit(later), 1);
    THD_outset_free(later);
    THD_outset_free(live);
    struct stat sb;
    EXPECT_EQ(stat(folder.c_str(), &sb), 0) << "round " << round << ": the folder left was removed";
    for (const auto &f : THD_dir_entries_starting(folder, ""))
      if (f != "." && f != "..") unlink((folder + "/" + f).c_str());
    rmdir(folder.c_str());
    rmdir((dir + "/.ornutmpEmpty0").c_str());
    unlink((dir + "/later.1D").c_str());
  }
  EXPECT_EQ(empty_names, 0) << "names left without a file by " << kills << " kills";
  EXPECT_GT(kills, 0);
}

// A commit that fails after it has begun to replace an -overwrite run's old
// set puts every old file back where it was (the same file, moved aside
// and back, not a copy) and removes the new ones it placed: a directory
// put at the last name during the commit stops it there.  Put there before
// the commit, it stops the commit before anything moves.  Both the swap of
// two names and, where the file system has none, every way of taking a
// name back are tried.
TEST_F(OutputSet, AFailedCommitPutsTheOldSetBack) {
  THD_set_overwrite(1);
  THD_3DIM_DATASET *old_ds = small_dataset(1.0f), *new_ds = small_dataset(50.0f);
  const std::vector<std::string> names = {"a.1D", "d+orig.HEAD", "d+orig.BRIK", "z.1D"};
  int k = 0;
  for (bool during : {true, false})
    for (int way : {-1, 0, 1, 2}) {  // -1: the swap
      if (!during && way > 0) continue;
      const std::string dir = tmp_.file("round" + std::to_string(k++));
      ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
      const std::string what = std::string(during ? "during" : "before") + " way " + std::to_string(way);
      THD_rename_exchange_allowed(way < 0 ? 1 : 0);
      // A run of the set; `first` runs after the writes, before the commit.
      const auto run = [&](THD_3DIM_DATASET *ds, const char *text, const std::function<void()> &first,
                           BeforePlacing *before) {
        THD_output_set *os = THD_outset_new("Tester");
        const int a = THD_outset_add_file(os, (dir + "/a.1D").c_str());
        const int d = THD_outset_add_dataset(os, (dir + "/d").c_str(), VIEW_ORIGINAL_TYPE);
        const int z = THD_outset_add_file(os, (dir + "/z.1D").c_str());
        EXPECT_TRUE(THD_outset_check(os));
        EXPECT_TRUE(put(os, a, text));
        EXPECT_EQ(THD_outset_write_dataset(os, d, ds), 1);
        EXPECT_TRUE(put(os, z, text));
        if (first) first();
        THD_outset_commit_hook(before != nullptr ? BeforePlacing::hook : nullptr, before);
        const int ok = THD_outset_commit(os);
        THD_outset_commit_hook(nullptr, nullptr);
        THD_outset_free(os);
        return ok;
      };
      ASSERT_EQ(run(old_ds, "old\n", nullptr, nullptr), 1) << what;
      std::vector<std::string> old_bytes;
      std::vector<ino_t> old_inodes;
      for (const auto &n : names) {
        old_bytes.push_back(ornu_test::read_file(dir + "/" + n));
        old_inodes.push_back(inode(dir + "/" + n));
      }
      // The old z.1D is kept by the test; a directory takes its name.
      const std::string z = dir + "/z.1D";
      const auto plant = [&] {
        ASSERT_EQ(rename(z.c_str(), (dir + "/kept").c_str()), 0);
        ASSERT_EQ(mkdir(z.c_str(), 0755), 0);
        ornu_test::write_file(z + "/inside", "x");
      };
      BeforePlacing before{z, plant};
      THD_rename_exclusive_first_way(std::max(way, 0));
      testing::internal::CaptureStderr();
      EXPECT_EQ(run(new_ds, "new\n", during ? std::function<void()>() : plant, during ? &before : nullptr), 0) << what;
      const std::string err = testing::internal::GetCapturedStderr();
      THD_rename_exclusive_first_way(0);
      EXPECT_EQ(err, "** ERROR: Tester: cannot write '" + z + "': it is a directory\n") << what;
      for (size_t i = 0; i + 1 < names.size(); i++) {
        EXPECT_EQ(ornu_test::read_file(dir + "/" + names[i]), old_bytes[i]) << what << ": " << names[i];
        EXPECT_EQ(inode(dir + "/" + names[i]), old_inodes[i]) << what << ": " << names[i];
      }
      EXPECT_EQ(ornu_test::read_file(dir + "/kept"), old_bytes.back()) << what;
      EXPECT_TRUE(THD_dir_entries_starting(dir, ".ornutmp").empty()) << what;
    }
  THD_free_dataset(old_ds);
  THD_free_dataset(new_ds);
}

// In a folder with the sticky bit, where another user owns one old file of
// the set, an -overwrite commit is refused before anything moves, so that
// the old set stays whole (run as an ordinary user; the superuser may
// replace any file).
TEST_F(OutputSet, AFileTheRunMayNotReplaceStopsTheCommitBeforeAnythingMoves) {
  if (geteuid() != 0) GTEST_SKIP() << "needs the superuser to make files of two users";
  const uid_t user = 65534;
  const std::string dir = tmp_.file("shared");
  ASSERT_EQ(chmod(tmp_.path().c_str(), 0755), 0);
  ASSERT_EQ(mkdir(dir.c_str(), 0777), 0);
  ASSERT_EQ(chmod(dir.c_str(), 01777), 0);
  for (const char *n : {"a.1D", "b.1D", "c.1D"}) tmp_.write(std::string("shared/") + n, "old\n");
  ASSERT_EQ(chown((dir + "/a.1D").c_str(), user, user), 0);  // the user's own
  ASSERT_EQ(chown((dir + "/c.1D").c_str(), user, user), 0);
  const std::string err_file = tmp_.file("err.txt");  // b.1D stays the superuser's
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const int fd = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0 || dup2(fd, 2) < 0 || setgid(user) != 0 || setuid(user) != 0) _exit(3);
    THD_set_overwrite(1);
    THD_output_set *os = THD_outset_new("Tester");
    std::vector<int> k;
    for (const char *n : {"a.1D", "b.1D", "c.1D"}) k.push_back(THD_outset_add_file(os, (dir + "/" + n).c_str()));
    if (!THD_outset_check(os)) _exit(4);
    for (int i : k)
      if (!put(os, i, "new\n")) _exit(5);
    const int ok = THD_outset_commit(os);
    THD_outset_free(os);
    _exit(ok == 0 ? 0 : 6);
  }
  int st = 0;
  ASSERT_EQ(waitpid(pid, &st, 0), pid);
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << st;
  EXPECT_EQ(tmp_.read("err.txt"), "** ERROR: Tester: cannot replace '" + dir + "/b.1D': Operation not permitted\n");
  for (const char *n : {"a.1D", "b.1D", "c.1D"}) EXPECT_EQ(tmp_.read(std::string("shared/") + n), "old\n") << n;
  EXPECT_TRUE(THD_dir_entries_starting(dir, ".ornutmp").empty());
}

// A temporary's path is no longer than its final name's where the start
// of the final name is longer than the output's number and the private
// folder's name: names of 4,091 characters are written as texts, NIfTI
// files and header-and-brick pairs; a short name within a few characters
// of the limit, whose temporary the system could not take, is refused by
// the check, before anything is computed or written.  A name of 255
// characters whose start is shorter than its number keeps a shorter
// ending of the same format and is written too.
TEST_F(OutputSet, TemporariesFitWhereTheirFinalNamesFit) {
  constexpr size_t kTarget = 4091;
  constexpr size_t room = 200;  // the final file names' length
  // Folders of 200 characters, then one that leaves room for the names.
  std::string dir = tmp_.path();
  while (kTarget - dir.size() > 450) {
    dir += "/" + std::string(200, 'f');
    ASSERT_EQ(mkdir(dir.c_str(), 0755), 0) << dir.size();
  }
  dir += "/" + std::string(kTarget - dir.size() - 2 - room, 'g');
  ASSERT_EQ(mkdir(dir.c_str(), 0755), 0) << dir.size();
  const std::string text = dir + "/" + std::string(room - 3, 't') + ".1D";
  const std::string nifti = dir + "/" + std::string(room - 4, 'n') + ".nii";
  const std::string pair = dir + "/" + std::string(room - 10, 'p');  // + "+orig.HEAD"
  ASSERT_EQ(text.size(), kTarget);
  ASSERT_EQ(nifti.size(), kTarget);
  ASSERT_EQ((pair + "+orig.HEAD").size(), kTarget);
  THD_3DIM_DATASET *ds = small_dataset(3.0f), *ds2 = small_dataset(4.0f);
  THD_output_set *os = THD_outset_new("Tester");
  const int t = THD_outset_add_file(os, text.c_str());
  const int n = THD_outset_add_dataset(os, nifti.c_str(), VIEW_ORIGINAL_TYPE);
  const int p = THD_outset_add_dataset(os, pair.c_str(), VIEW_ORIGINAL_TYPE);
  testing::internal::CaptureStderr();
  const int checked = THD_outset_check(os);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_TRUE(checked);
  ASSERT_TRUE(put(os, t, "long\n"));
  EXPECT_EQ(THD_outset_write_dataset(os, n, ds), 1);
  EXPECT_EQ(THD_outset_write_dataset(os, p, ds2), 1);
  EXPECT_EQ(THD_outset_commit(os), 1);
  THD_outset_free(os);
  EXPECT_EQ(ornu_test::read_file(text), "long\n");
  for (const std::string &f : {nifti, pair + "+orig.HEAD", pair + "+orig.BRIK"}) {
    struct stat st;
    EXPECT_TRUE(lstat(f.c_str(), &st) == 0 && st.st_size > 0) << f.substr(dir.size());
  }

  // a short name 4,091 characters long: refused by the check
  const std::string deep = dir + "/" + std::string(room - 5, 'd');
  ASSERT_EQ(mkdir(deep.c_str(), 0755), 0);
  const std::string shortname = deep + "/r.1D";
  ASSERT_EQ(shortname.size(), kTarget);
  os = THD_outset_new("Tester");
  (void)THD_outset_add_file(os, shortname.c_str());
  testing::internal::CaptureStderr();
  EXPECT_EQ(THD_outset_check(os), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "** ERROR: Tester: cannot create a file in '" + deep + "' for '" + shortname + "': File name too long\n");
  THD_outset_free(os);
  EXPECT_EQ(THD_dir_entries_starting(deep, "").size(), 2u);  // "." and ".."

  // a name of 255 characters, the eleventh of its set
  const std::string wide = tmp_.file("x." + std::string(250, 'w') + ".1D");
  os = THD_outset_new("Tester");
  for (int i = 0; i < 11; i++) (void)THD_outset_add_file(os, tmp_.file("unused" + std::to_string(i)).c_str());
  const int w = THD_outset_add_file(os, wide.c_str());
  ASSERT_TRUE(THD_outset_check(os));
  ASSERT_TRUE(put(os, w, "wide\n"));
  EXPECT_EQ(THD_outset_commit(os), 1);
  THD_outset_free(os);
  EXPECT_EQ(ornu_test::read_file(wide), "wide\n");

  // with -overwrite, a name of 254 characters whose ending from its first
  // '.' is all but one of them (no later ending to fall back on): its
  // temporary, and the old file's name moved aside, one character longer,
  // still fit, and the old file is replaced
  const std::string dotted = tmp_.file("a." + std::string(252, 'b'));
  tmp_.write("a." + std::string(252, 'b'), "old\n");
  THD_set_overwrite(1);
  os = THD_outset_new("Tester");
  const int d = THD_outset_add_file(os, dotted.c_str());
  testing::internal::CaptureStderr();
  const int dotted_checked = THD_outset_check(os);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_TRUE(dotted_checked);
  ASSERT_TRUE(put(os, d, "new\n"));
  EXPECT_EQ(THD_outset_commit(os), 1);
  THD_outset_free(os);
  EXPECT_EQ(ornu_test::read_file(dotted), "new\n");
  THD_free_dataset(ds);
  THD_free_dataset(ds2);
  EXPECT_TRUE(temporaries().empty());
}

// A final name longer than the system takes (256 bytes, or a path of
// 4,096) is refused by the check, naming it, before anything is computed
// or written: for a file, a NIfTI file, a header and brick (the brick
// under the write compression) and a path; names one shorter are taken.
TEST_F(OutputSet, FinalNamesTheSystemCannotTakeAreRefusedByTheCheck) {
  std::string deep = tmp_.path();
  while (deep.size() < 3800) {
    deep += "/" + std::string(200, 'f');
    ASSERT_EQ(mkdir(deep.c_str(), 0755), 0);
  }
  const auto at_length = [&](size_t n) { return deep + "/" + std::string(n - deep.size() - 4, 'p') + ".1D"; };
  const int saved = THD_get_write_compression();
  const struct {
    const char *what;
    std::string name;
    bool dataset;
    int compression;
    std::string refused;  // the name the check names ("": taken)
  } cases[] = {
      {"a file of 255 bytes", tmp_.file(std::string(252, 't') + ".1D"), false, COMPRESS_NONE, ""},
      {"a file of 256 bytes", tmp_.file(std::string(253, 't') + ".1D"), false, COMPRESS_NONE,
       tmp_.file(std::string(253, 't') + ".1D")},
      {"a NIfTI file of 256 bytes", tmp_.file(std::string(252, 'n') + ".nii"), true, COMPRESS_NONE,
       tmp_.file(std::string(252, 'n') + ".nii")},
      {"a header and brick of 255 bytes", tmp_.file(std::string(245, 'h')), true, COMPRESS_NONE, ""},
      {"a header and brick of 256 bytes", tmp_.file(std::string(246, 'h')), true, COMPRESS_NONE,
       tmp_.file(std::string(246, 'h') + "+orig.HEAD")},
      {"a compressed brick of 256 bytes", tmp_.file(std::string(243, 'z')), true, COMPRESS_GZIP,
       tmp_.file(std::string(243, 'z') + "+orig.BRIK.gz")},
      {"a path of 4,095 bytes", at_length(4095), false, COMPRESS_NONE, ""},
      {"a path of 4,096 bytes", at_length(4096), false, COMPRESS_NONE, at_length(4096)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    THD_set_write_compression(c.compression);
    THD_output_set *os = THD_outset_new("Tester");
    if (c.dataset)
      (void)THD_outset_add_dataset(os, c.name.c_str(), VIEW_ORIGINAL_TYPE);
    else
      (void)THD_outset_add_file(os, c.name.c_str());
    testing::internal::CaptureStderr();
    const int checked = THD_outset_check(os);
    const std::string err = testing::internal::GetCapturedStderr();
    THD_outset_free(os);
    if (c.refused.empty()) {
      EXPECT_EQ(checked, 1);
      EXPECT_EQ(err, "");
    } else {
      EXPECT_EQ(checked, 0);
      EXPECT_EQ(err, "** ERROR: Tester: cannot write '" + c.refused + "': File name too long\n");
    }
  }
  THD_set_write_compression(saved);
  EXPECT_TRUE(temporaries().empty());
}

}  // namespace
