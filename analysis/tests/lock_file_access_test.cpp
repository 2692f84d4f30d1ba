// The access a lock file is given in folders shared through their mode,
// their ACL's named users and groups, and a group its maker is not in,
// read back as getfacl prints it.
#include "analysis/lock_file_access.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "runtime/program_lookup.h"
#include "tests/support/oracle.h"

namespace {

// Each folder, made by the superuser, and the ACL a lock file made there
// gets (`getfacl -n --omit-header`), made by the superuser or, where
// `maker` is given, by that user (in no group but its own).  The folder's
// owner 65534 is the system's "nobody", whose own group is 65534.
TEST(LockFileAccess, EveryUserWhoMayWriteTheFolderMayOpenItsLockFile) {
  if (geteuid() != 0) GTEST_SKIP() << "folders of other users can only be made by the superuser";
  const char *setfacl = THD_find_executable("setfacl"), *getfacl = THD_find_executable("getfacl");
  if (setfacl == nullptr || getfacl == nullptr) GTEST_SKIP() << "Debian's acl package is not installed";
  ornu_test::TempDir tmp{"ornu_lockacl"};
  ASSERT_TRUE(tmp.ok());
  ASSERT_EQ(chmod(tmp.path().c_str(), 0755), 0);
  const struct {
    const char *what;
    mode_t mode;
    uid_t owner;
    gid_t group;
    const char *acl;  // setfacl -m entries ("": none)
    uid_t maker;      // 0: the superuser
    const char *want;
  } cases[] = {
      {"a named user and a named group", 0755, 0, 0, "u:65532:rwx,g:65533:rwx", 0,
       "user::rw-\nuser:65532:rw-\ngroup::---\ngroup:65533:rw-\nmask::rw-\nother::---\n\n"},
      {"a named group that only reads", 0755, 0, 0, "u:65532:rwx,g:65533:r-x", 0,
       "user::rw-\nuser:65532:rw-\ngroup::---\nmask::rw-\nother::---\n\n"},
      {"a named group's write masked", 0755, 0, 0, "g:65533:rwx,m::r-x", 0,
       "user::rw-\ngroup::---\nmask::rw-\nother::---\n\n"},
      {"the folder's owner another user", 0770, 65534, 65530, "", 0,
       "user::rw-\nuser:65534:rw-\ngroup::rw-\nmask::rw-\nother::---\n\n"},
      {"a group its maker is not in", 0775, 65534, 65530, "", 65534,
       "user::rw-\ngroup::---\ngroup:65530:rw-\nmask::rw-\nother::---\n\n"},
      {"the mode alone", 02770, 0, 65530, "", 0, "user::rw-\ngroup::rw-\nother::---\n\n"},
      {"the folder's owner in its group", 0770, 65534, 65534, "", 0, "user::rw-\ngroup::rw-\nother::---\n\n"},
      {"every user may write", 0777, 65534, 65530, "u:65532:rwx", 0,
       "user::rw-\ngroup::rw-\nmask::rw-\nother::rw-\n\n"},
  };
  int n = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = tmp.file(std::to_string(n++) + "_folder"), lock = dir + "/.lock";
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    ASSERT_EQ(chown(dir.c_str(), c.owner, c.group), 0);
    ASSERT_EQ(chmod(dir.c_str(), c.mode), 0);
    if (*c.acl != '\0') {
      const ornu_test::RunResult set = ornu_test::run_program(setfacl, {"-m", c.acl, dir});
      if (!set.ok()) GTEST_SKIP() << "this file system takes no ACL";
    }
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      const gid_t own = c.maker;
      if (c.maker != 0 && (setgroups(1, &own) != 0 || setgid(c.maker) != 0 || setuid(c.maker) != 0)) _exit(3);
      umask(077);
      struct stat folder;
      if (stat(dir.c_str(), &folder) != 0) _exit(4);
      const int fd = open(lock.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
      std::string why;
      if (fd < 0 || !ORNU_open_lock_file_to_writers(fd, dir, folder, &why)) _exit(5);
      _exit(0);
    }
    int st = 0;
    ASSERT_EQ(waitpid(pid, &st, 0), pid);
    ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << st;
    const ornu_test::RunResult got = ornu_test::run_program(getfacl, {"-n", "--omit-header", lock});
    ASSERT_TRUE(got.ok());
    EXPECT_EQ(got.out, c.want);
  }
}

// A lock file of this user's that let some of the folder's writers not
// read it is given to them, and said to have been shut; one that let them
// read it (if not write it) is not.
TEST(LockFileAccess, ALockFileLeftShutIsOpenedAndSaidSo) {
  ornu_test::TempDir tmp{"ornu_lockshut"};
  ASSERT_TRUE(tmp.ok());
  const std::string dir = tmp.file("shared");
  ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
  ASSERT_EQ(chmod(dir.c_str(), 0770), 0);
  struct stat folder;
  ASSERT_EQ(stat(dir.c_str(), &folder), 0);
  const struct {
    mode_t left;
    bool shut;
  } cases[] = {{0600, true}, {0640, false}, {0660, false}, {0604, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.left);
    const std::string lock = dir + "/.lock";
    const int fd = open(lock.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(fchmod(fd, c.left), 0);
    std::string why;
    bool shut = !c.shut;
    EXPECT_TRUE(ORNU_open_lock_file_to_writers(fd, dir, folder, &why, &shut)) << why;
    EXPECT_EQ(shut, c.shut);
    struct stat st;
    ASSERT_EQ(fstat(fd, &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0660u);
    close(fd);
    ASSERT_EQ(unlink(lock.c_str()), 0);
  }
}

}  // namespace
