// Command-history log: what is appended, when nothing is, quoting, the size
// warning, the lock and the echo.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/history_logger.h"
#include "dataset/dataset.h"
#include "dataset/editing/edit_empty_copy.h"
#include "dataset/editing/edit_items.h"
#include "dataset/editing/edit_substitute_brick.h"
#include "tests/support/oracle.h"

namespace {

// Exercises the command logger on a log in a temporary home folder, then the exit alarm and the
// dataset writer's refusal count. The fixture points HOME at its own folder and clears the
// variables that switch logging off or echo it, so each history test starts without a log. The
// tests then call the logger and read the file back through the same path. The last two tests use
// no log: one lets a child process end by alarm, the other compares a running count with its value
// at the start.
class HistoryLog : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp_.ok());
    // HOME is copied into a string before setenv, since the pointer getenv returns need not hold
    // the old value afterwards.
    old_home_ = getenv("HOME") ? getenv("HOME") : "";
    setenv("HOME", home_.c_str(), 1);
    unsetenv("ORNU_DONT_LOGFILE");
    unsetenv("ORNU_ECHO_COMMANDLINE");
    setenv("ORNU_SKIP_ORNURC", "YES", 1);
  }
  void TearDown() override {
    setenv("HOME", old_home_.c_str(), 1);
  }
  std::string log_path() const { return home_ + "/.ornu.log"; }
  // A log that does not exist fails to open and gives no lines, so an empty result covers a
  // missing file as well as an empty one.
  std::vector<std::string> lines() const {
    std::ifstream in(log_path());
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
  // The command text after the "[date] " stamp.
  static std::string command_of(const std::string &line) {
    // The first "] " ends the stamp, so a later one inside the command text is kept.
    size_t p = line.find("] ");
    return p == std::string::npos ? std::string() : line.substr(p + 2);
  }
  ornu_test::TempDir tmp_{"ornu_logger"};
  // Initialised from tmp_, so tmp_ must stay declared before it.
  const std::string home_ = tmp_.path();
  std::string old_home_;
};

TEST_F(HistoryLog, AppendsStampedLinesInOrder) {
  char a0[] = "prog", a1[] = "-prefix", a2[] = "out+tlrc", a3[] = "a[1]", a4[] = "two words", a5[] = "";
  char *argv[] = {a0, a1, a2, a3, a4, a5};
  EXPECT_EQ(ORNU_logger("Pammick", 6, argv), 0);
  EXPECT_EQ(ORNU_logger("Pammick", 1, argv), 0);
  auto l = lines();
  ASSERT_EQ(l.size(), 2u);
  // "[Www Mmm dd hh:mm:ss yyyy] " : 24 characters between the brackets.
  ASSERT_GE(l[0].size(), 27u);
  EXPECT_EQ(l[0][0], '[');
  // The opening bracket is at 0 and the stamp at 1 to 24, so the closing one is at 25. With the
  // space that makes 26, and the 27 asked for above leaves at least one character of command.
  EXPECT_EQ(l[0][25], ']');
  // The name passed in replaces argv[0] ("prog"), brackets and blanks bring quotes, and the empty
  // last argument leaves no trace.
  EXPECT_EQ(command_of(l[0]), "Pammick -prefix out+tlrc 'a[1]' 'two words'");
  EXPECT_EQ(command_of(l[1]), "Pammick");
  EXPECT_EQ(ORNU_logger_size(), long(std::filesystem::file_size(log_path())));
}

TEST_F(HistoryLog, NothingWrittenWhenDisabledOrNoHome) {
  char a0[] = "prog";
  char *argv[] = {a0};
  setenv("ORNU_DONT_LOGFILE", "YES", 1);
  EXPECT_EQ(ORNU_logger("Pammick", 1, argv), -1);
  EXPECT_FALSE(std::filesystem::exists(log_path()));
  EXPECT_EQ(ORNU_logger_size(), 0);
  // The value decides, not the mere presence of the variable: "NO" logs as usual.
  setenv("ORNU_DONT_LOGFILE", "NO", 1);
  EXPECT_EQ(ORNU_logger("Pammick", 1, argv), 0);
  EXPECT_EQ(lines().size(), 1u);
  EXPECT_EQ(ORNU_logger("", 1, argv), -1);
  EXPECT_EQ(ORNU_logger(nullptr, 1, argv), -1);
  unsetenv("HOME");
  EXPECT_EQ(ORNU_logger("Pammick", 1, argv), -1);
  // The size is 0 although the log written above is still in the folder, since without HOME it is
  // not looked up there.
  EXPECT_EQ(ORNU_logger_size(), 0);
}

TEST_F(HistoryLog, UnwritableHomeFailsQuietly) {
  // A missing parent folder stops even the superuser, whom permission bits would not.
  setenv("HOME", "/nonexistent/dir/for/log", 1);
  char a0[] = "prog";
  char *argv[] = {a0};
  EXPECT_EQ(ORNU_logger("Pammick", 1, argv), -1);
}

TEST_F(HistoryLog, LockedFileDropsTheLine) {
  int fd = open(log_path().c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  // A flock lock belongs to the open file description, so it conflicts with a second open of the
  // file even within one process.
  ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
  char a0[] = "prog";
  char *argv[] = {a0};
  EXPECT_EQ(ORNU_logger("Pammick", 1, argv), -1);
  flock(fd, LOCK_UN);
  close(fd);
  EXPECT_TRUE(lines().empty());
  EXPECT_EQ(ORNU_logger("Pammick", 1, argv), 0);
  EXPECT_EQ(lines().size(), 1u);
}

TEST_F(HistoryLog, SizeWarningAboveTheThresholdOnly) {
  char a0[] = "prog";
  char *argv[] = {a0};
  for (long size : {100000000L, 100000001L}) {
    {
      // truncate() needs an existing file, so the stream creates it and is closed by the end of
      // the block.
      std::ofstream touch(log_path(), std::ios::trunc);
    }
    ASSERT_EQ(truncate(log_path().c_str(), size), 0);  // sparse: no real disk use
    testing::internal::CaptureStderr();
    EXPECT_EQ(ORNU_logger("Pammick", 1, argv), 0);
    std::string err = testing::internal::GetCapturedStderr();
    // The size quoted is the one before this call's line is added: 100000001 warns, 100000000
    // stays silent.
    bool warned = err.find("++ WARNING: file " + log_path() + " is now 100000001 (") == 0 &&
                  err.find(") bytes long!\n") != std::string::npos;
    EXPECT_EQ(warned, size > 100000000L) << err;
    if (size <= 100000000L) {
      EXPECT_EQ(err, "");
    }
    EXPECT_GT(ORNU_logger_size(), size);
  }
}

TEST_F(HistoryLog, EchoAfterLogging) {
  char a0[] = "prog", a1[] = "-x";
  char *argv[] = {a0, a1};
  for (const char *v : {"yes", "no"}) {
    setenv("ORNU_ECHO_COMMANDLINE", v, 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ORNU_logger("Pammick", 2, argv), 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, v[0] == 'y' ? "+++++===== Pammick -x\n" : "");
  }
}

}  // namespace

// The exit alarm ends the process with status 0 once its time has passed;
// a count of 0 or less sets nothing.
TEST(ExitAlarm, EndsTheProcessWithStatusZero) {
  // The block runs in a child process. pause() returns after a handled signal, hence the endless
  // loop, which leaves the alarm as the only way out.
  EXPECT_EXIT(
      {
        ORNU_exit_alarm(0);
        ORNU_exit_alarm(50);
        for (;;) pause();
      },
      ::testing::ExitedWithCode(0), "");
}

// Every write that the writer refuses for the kind of dataset counts one;
// other failed writes do not, and the count is never reset.
TEST(WriteRefusals, CountsEachRefusedWrite) {
  ornu_test::TempDir dir{"ornu_refusals"};
  auto make = [&](const char *prefix) {
    THD_3DIM_DATASET *ds = EDIT_empty_copy(nullptr);
    THD_ivec3 n{{2, 2, 1}};
    EDIT_dset_items(ds, EKV_nxyz, n, EKV_nvals, 1, EKV_prefix, prefix, EKV_directory_name, dir.path().c_str(),
                    EKV_none);
    EDIT_substitute_brick(ds, 0, MRI_float, nullptr);
    return ds;
  };
  auto drop = [](THD_3DIM_DATASET *ds) {
    THD_delete_3dim_dataset(ds, false);
    free(ds);
  };
  unsetenv("ORNU_DECONFLICT");
  // Earlier writes in the same process may have raised the count, so the checks below are
  // differences from this start.
  const int before = THD_write_refusal_count();
  THD_3DIM_DATASET *first = make("refused");
  ASSERT_TRUE(THD_write_3dim_dataset(nullptr, nullptr, first, true));
  THD_3DIM_DATASET *again = make("refused");  // a name clash fails the write but is no refusal
  testing::internal::CaptureStderr();
  EXPECT_FALSE(THD_write_3dim_dataset(nullptr, nullptr, again, true));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(THD_write_refusal_count(), before);
  for (int k = 1; k <= 2; k++) {
    THD_3DIM_DATASET *foreign = make("foreign");
    foreign->dblk->diskptr->storage_mode = STORAGE_BY_ANALYZE;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(THD_write_3dim_dataset(nullptr, nullptr, foreign, true));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("** cannot write 'foreign', dset is ANALYZE"), std::string::npos) << err;
    EXPECT_EQ(THD_write_refusal_count(), before + k);
    drop(foreign);
  }
  // The error count is a separate counter, so clearing it must leave the refusals at before + 2.
  THD_reset_write_error_count();
  EXPECT_EQ(THD_write_refusal_count(), before + 2);
  drop(again);
  drop(first);
}
