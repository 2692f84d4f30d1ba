// Snapshot files, without a display: a given name is only ever a file
// name (never a program to run), and a write that fails part way leaves
// neither a truncated picture under the name nor a temporary beside it.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/support/oracle.h"
#include "viewer_gl/render/snapshots.h"

namespace {

std::vector<std::string> entries(const std::string &dir) {
  std::vector<std::string> names;
  DIR *d = opendir(dir.c_str());
  if (d == nullptr) return names;
  while (dirent *e = readdir(d))
    if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
  closedir(d);
  return names;
}

bool exists(const std::string &path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// Files written by this process are limited to `bytes` while it lives
// (SIGXFSZ ignored, so a write past it fails as on a full disk).
struct file_size_limit {
  rlimit saved{};
  struct sigaction old_action {};
  explicit file_size_limit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &old_action);
    rlimit lim = saved;
    lim.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lim);
  }
  ~file_size_limit() {
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &old_action, nullptr);
  }
};

TEST(SnapshotFiles, NameBeginningWithABarIsRefusedNotRun) {
  ornu_test::TempDir dir{"snapshot_bar"};
  const unsigned char pixels[2 * 2 * 3] = {};
  const std::string marker = dir.file("ran.ppm");
  const std::string name = "|/usr/bin/touch " + marker;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_PixelsToDisk(nullptr, 2, 2, pixels, 3, 0, name.c_str(), 0, 0));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(exists(marker)) << "the name was run as a program";
  EXPECT_NE(err.find("not a usable file name"), std::string::npos) << err;
  // the same picture under a plain name is written
  const std::string plain = dir.file("plain.ppm");
  EXPECT_TRUE(PLIV_PixelsToDisk(nullptr, 2, 2, pixels, 3, 0, plain.c_str(), 0, 0));
  EXPECT_EQ(ornu_test::read_file(plain).substr(0, 2), "P6");
}

TEST(SnapshotFiles, FailedWriteLeavesNoTruncatedPicture) {
  ornu_test::TempDir dir{"snapshot_full"};
  std::vector<unsigned char> pixels(64 * 64 * 3, 200);
  const std::string name = dir.file("shot.ppm");
  const std::string old = dir.file("old.ppm");
  ornu_test::write_file(old, "older picture");
  testing::internal::CaptureStderr();
  {
    file_size_limit full(100);
    EXPECT_FALSE(PLIV_PixelsToDisk(nullptr, 64, 64, pixels.data(), 3, 0, name.c_str(), 0, 0));
    // a forced replacement that fails keeps the older file
    EXPECT_FALSE(PLIV_PixelsToDisk(nullptr, 64, 64, pixels.data(), 3, 0, old.c_str(), 0, 1));
  }
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(exists(name));
  EXPECT_EQ(ornu_test::read_file(old), "older picture");
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"old.ppm"});
}

}  // namespace
