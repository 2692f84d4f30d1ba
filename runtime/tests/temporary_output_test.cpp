// Outputs written beside their final name: nothing appears under the name
// until the commit, a name taken in any form (a dangling link too) is
// replaced only when overwriting, a link is replaced and never written
// through, and a failed write leaves the old file and no temporary.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/temporary_output.h"
#include "runtime/temporary_output_file.h"
#include "tests/support/oracle.h"

namespace {

int entries(const std::string &dir) {
  int n = 0;
  if (DIR *d = opendir(dir.c_str())) {
    while (dirent *e = readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") ++n;
    closedir(d);
  }
  return n;
}

bool write_through(const std::string &name, const char *text, bool overwrite) {
  PLIV_TemporaryOutput out;
  if (!out.open(name)) return false;
  std::fputs(text, out.fp());
  return out.commit(overwrite);
}

TEST(TemporaryOutput, TakenNamesFollowTheOverwriteRule) {
  ornu_test::TempDir dir("temporary_output");
  ASSERT_TRUE(dir.ok());
  const std::string name = dir.file("out.txt");
  {
    PLIV_TemporaryOutput out;
    ASSERT_TRUE(out.open(name));
    std::fputs("first", out.fp());
    EXPECT_NE(access(name.c_str(), F_OK), 0);  // nothing under the name before the commit
    ASSERT_TRUE(out.commit(false));
  }
  EXPECT_EQ(ornu_test::read_file(name), "first");
  EXPECT_FALSE(write_through(name, "second", false));
  EXPECT_EQ(ornu_test::read_file(name), "first");
  EXPECT_TRUE(write_through(name, "second", true));
  EXPECT_EQ(ornu_test::read_file(name), "second");

  const std::string target = dir.write("target.txt", "precious");
  const std::string link = dir.file("link.txt"), dangling = dir.file("dangling.txt");
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  ASSERT_EQ(symlink(dir.file("nowhere").c_str(), dangling.c_str()), 0);
  EXPECT_FALSE(write_through(dangling, "x", false));
  EXPECT_NE(access(dir.file("nowhere").c_str(), F_OK), 0);
  EXPECT_TRUE(write_through(link, "new", true));
  EXPECT_EQ(ornu_test::read_file(target), "precious");
  struct stat st;
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(entries(dir.path()), 4);  // out, target, link, dangling: no temporary left
}

TEST(TemporaryOutput, AFailedWriteLeavesTheOldFile) {
  ornu_test::TempDir dir("temporary_output");
  ASSERT_TRUE(dir.ok());
  const std::string name = dir.write("out.txt", "old");
  {
    PLIV_TemporaryOutput out;
    ASSERT_TRUE(out.open(name));
    std::fputs("partial", out.fp());
    // A write error on the stream (as a full disk gives) fails the commit.
    std::fgetc(out.fp());
    ASSERT_TRUE(std::ferror(out.fp()));
    EXPECT_FALSE(out.commit(true));
  }
  {
    PLIV_TemporaryOutput out;  // dropped without a commit
    ASSERT_TRUE(out.open(name));
    std::fputs("abandoned", out.fp());
  }
  EXPECT_EQ(ornu_test::read_file(name), "old");
  EXPECT_EQ(entries(dir.path()), 1);
  PLIV_TemporaryOutput none;
  EXPECT_FALSE(none.open(dir.file("no/such/dir/out.txt")));
}

TEST(TemporaryOutput, ADeviceIsWrittenInPlace) {
  EXPECT_FALSE(PLIV_TemporaryOutput::taken("/dev/null"));
  EXPECT_TRUE(PLIV_TemporaryOutput::taken("/tmp"));
  EXPECT_TRUE(write_through("/dev/null", "gone", false));
  EXPECT_FALSE(write_through("/dev/full", "no room", true));  // the failed flush is reported
  struct stat st;
  ASSERT_EQ(stat("/dev/full", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}


// A final name as long as the file system takes (250 characters) is
// written: its temporary has a short name of its own in the same folder,
// keeping a format's ending.
TEST(TemporaryOutput, ALongestNameIsWritten) {
  ornu_test::TempDir dir("temporary_output");
  ASSERT_TRUE(dir.ok());
  const std::string base = std::string(243, 'n') + ".nii.gz";
  ASSERT_EQ(base.size(), 250u);
  EXPECT_TRUE(write_through(dir.file(base), "long", false));
  EXPECT_EQ(ornu_test::read_file(dir.file(base)), "long");
  std::string tmp;
  const int fd = THD_create_temporary_output(dir.file(base), ".nii.gz", tmp);
  ASSERT_GE(fd, 0) << strerror(errno);
  close(fd);
  EXPECT_EQ(tmp.rfind(dir.path() + "/.ornu.tmp", 0), 0u) << tmp;
  EXPECT_EQ(tmp.size(), dir.path().size() + 1 + 19 + 7) << tmp;
  EXPECT_EQ(tmp.substr(tmp.size() - 7), ".nii.gz");
  THD_discard_temporary_output(tmp);
  EXPECT_EQ(entries(dir.path()), 1);
}

}  // namespace
