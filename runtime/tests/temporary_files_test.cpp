// The registry of in-progress temporaries: draining removes exactly the
// registered files (relative names resolved against the working directory
// at registration), forgotten ones stay, a full table refuses politely, and
// an exit removes what is still registered.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <string>
#include <vector>

#include "runtime/temporary_files.h"
#include "tests/support/oracle.h"

namespace {

bool exists(const std::string &p) { return access(p.c_str(), F_OK) == 0; }

TEST(TemporaryFiles, DrainRemovesRegisteredFilesOnly) {
  ornu_test::TempDir dir("temporary_files");
  ASSERT_TRUE(dir.ok());
  const std::string a = dir.write("a.tmp", "a"), b = dir.write("b.tmp", "b"), c = dir.write("c.tmp", "c");
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  const int sa = ORNU_register_temporary_file("a.tmp");  // relative: kept as an absolute name
  ASSERT_EQ(chdir(cwd), 0);
  const int sb = ORNU_register_temporary_file(b.c_str());
  ASSERT_GE(sa, 0);
  ASSERT_GE(sb, 0);
  { ORNU_temporary_file_guard scoped(c); }  // registered and forgotten again
  ORNU_forget_temporary_file(sb);
  EXPECT_EQ(ORNU_remove_temporary_files(), 1);
  EXPECT_FALSE(exists(a));
  EXPECT_TRUE(exists(b));
  EXPECT_TRUE(exists(c));
  EXPECT_EQ(ORNU_remove_temporary_files(), 0);  // the table is empty now
}

TEST(TemporaryFiles, FullTableAndBadNamesAreRefused) {
  EXPECT_EQ(ORNU_register_temporary_file(nullptr), -1);
  EXPECT_EQ(ORNU_register_temporary_file(""), -1);
  EXPECT_EQ(ORNU_register_temporary_file(("/" + std::string(5000, 'x')).c_str()), -1);
  std::vector<int> slots;
  for (int i = 0; i < ORNU_TEMPORARY_FILES_MAX + 10; ++i) {
    const int s = ORNU_register_temporary_file("/nonexistent/ornu-test-slot");
    if (s < 0) break;
    slots.push_back(s);
  }
  EXPECT_EQ(slots.size(), size_t(ORNU_TEMPORARY_FILES_MAX));
  for (int s : slots) ORNU_forget_temporary_file(s);
  ORNU_forget_temporary_file(-1);  // ignored
  EXPECT_GE(ORNU_register_temporary_file("/nonexistent/ornu-test-slot"), 0);
  EXPECT_EQ(ORNU_remove_temporary_files(), 0);  // nothing there to remove
}

// exit() (as ERROR_exit ends a program) removes the temporaries still
// registered; a forgotten one stays.
TEST(TemporaryFiles, ExitRemovesRegisteredFiles) {
  ornu_test::TempDir dir("temporary_files_exit");
  ASSERT_TRUE(dir.ok());
  const std::string a = dir.write("a.tmp", "a"), b = dir.write("b.tmp", "b");
  fflush(nullptr);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    (void)ORNU_register_temporary_file(a.c_str());
    ORNU_forget_temporary_file(ORNU_register_temporary_file(b.c_str()));
    exit(1);
  }
  int st = 0;
  ASSERT_EQ(waitpid(pid, &st, 0), pid);
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 1) << st;
  EXPECT_FALSE(exists(a));
  EXPECT_TRUE(exists(b));
}

}  // namespace
