// Snapshot files, without a display: a given name is only ever a file
// name (never a program to run), a write that fails part way leaves
// neither a truncated picture under the name nor a temporary beside it,
// an automatic name never replaces a dangling link nor a frame that
// another program recording into the same folder wrote, and a FIFO or a
// link put at a frame's temporary name is never opened.
#include <dirent.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "tests/support/deadline.h"
#include "tests/support/oracle.h"
#include "viewer_gl/render/snapshots.h"

namespace {

// Another user's program that watches a folder it may write and puts a
// FIFO (or a link to a file of the user's) at each name the moment it is
// freed, here the moment this process removes a temporary there.  Armed
// by a test; the removal itself is the system's.
struct Planter {
  std::string dir;         // the folder watched
  std::string link_to;     // "" for a FIFO, else the file a link points to
  std::vector<std::string> planted;
};
Planter *g_planter = nullptr;

}  // namespace

extern "C" int remove(const char *path) noexcept {
  static auto real = reinterpret_cast<int (*)(const char *)>(dlsym(RTLD_NEXT, "remove"));
  const int rc = real(path);
  Planter *p = g_planter;
  const std::string name = path != nullptr ? path : "";
  std::string folder = name.substr(0, name.rfind('/') == std::string::npos ? 0 : name.rfind('/'));
  while (!folder.empty() && folder.back() == '/') folder.pop_back();
  if (rc == 0 && p != nullptr && folder == p->dir) {
    const bool made = p->link_to.empty() ? mkfifo(path, 0666) == 0 : symlink(p->link_to.c_str(), path) == 0;
    if (made) p->planted.push_back(name);
  }
  return rc;
}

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
  EXPECT_EQ(PLIV_last_snapshot_name(), dir.path() + "//plain.ppm");  // the path's "/", then one joining the name
}

// Each buffer layout becomes the RGB picture written (rows bottom first
// for a negative height); grey and float buffers need a positive height.
TEST(SnapshotFiles, LayoutsBecomeTheirRGBPictures) {
  ornu_test::TempDir dir{"snapshot_layouts"};
  const unsigned char rgb[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const unsigned char rgba[16] = {1, 2, 3, 99, 4, 5, 6, 99, 7, 8, 9, 99, 10, 11, 12, 99};
  const unsigned char grey[4] = {10, 20, 30, 40};
  const float floats[4] = {0.0f, 1.0f, 2.0f, 4.0f};
  const struct {
    const char *what;
    int layout, height;
    const void *pixels;
    std::vector<unsigned char> want;  // empty: refused
    const char *message;
  } cases[] = {
      {"rgb", 3, 2, rgb, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, ""},
      {"rgb bottom first", 1002, -2, rgb, {7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6}, ""},
      {"rgba", 4, -2, rgba, {7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6}, ""},
      {"grey", 1, 2, grey, {10, 10, 10, 20, 20, 20, 30, 30, 30, 40, 40, 40}, ""},
      {"floats", 5, 2, floats, {0, 0, 0, 63, 63, 63, 127, 127, 127, 255, 255, 255}, ""},
      {"grey bottom first", 1001, -2, grey, {}, "malloc failed"},
      {"layout 2", 2, 2, rgb, {}, "Bad color depth or GL tuple of 2"},
  };
  for (const auto &c : cases) {
    const std::string name = dir.file(std::string("l") + std::to_string(c.layout) + (c.height < 0 ? "b" : "t") + ".ppm");
    testing::internal::CaptureStderr();
    const bool ok = PLIV_PixelsToDisk(nullptr, 2, c.height, c.pixels, c.layout, 0, name.c_str(), 0, 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ok, !c.want.empty()) << c.what << ": " << err;
    if (*c.message) {
      EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": " << err;
    }
    if (!ok) continue;
    const std::string bytes = ornu_test::read_file(name);
    ASSERT_GE(bytes.size(), 12u) << c.what;
    EXPECT_EQ(std::vector<unsigned char>(bytes.end() - 12, bytes.end()), c.want) << c.what;
  }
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

// An automatic name taken by a dangling link is not used: the snapshot
// takes the next numbered name and the link stays.  (Links are made for
// every stamp of the next ten seconds, so the one the snapshot meets is
// among them.)
TEST(SnapshotFiles, AutomaticNameTakenByADanglingLinkIsPassedOver) {
  ornu_test::TempDir dir{"snapshot_link"};
  const std::string gone = dir.file("nowhere/gone");
  std::vector<std::string> links;
  timeval now{};
  gettimeofday(&now, nullptr);
  const int64_t start_ms = int64_t(now.tv_sec) * 1000 + now.tv_usec / 1000;
  for (int64_t ms = start_ms; ms < start_ms + 10000; ++ms) {
    const time_t secs = time_t(ms / 1000);
    tm parts{};
    localtime_r(&secs, &parts);
    char stamp[64];
    const size_t n = strftime(stamp, sizeof stamp, "%y%m%d_%H%M%S", &parts);
    std::snprintf(stamp + n, sizeof stamp - n, ".%03d", int(ms % 1000));
    links.push_back(dir.file(std::string("shot.-.") + stamp + ".ppm"));
    ASSERT_EQ(symlink(gone.c_str(), links.back().c_str()), 0);
  }
  const unsigned char pixels[2 * 2 * 3] = {};
  testing::internal::CaptureStderr();
  ASSERT_TRUE(PLIV_PixelsToDisk(nullptr, 2, 2, pixels, 3, 0, dir.file("shot.ppm").c_str(), 1, 0));
  testing::internal::GetCapturedStderr();
  const std::string written = PLIV_last_snapshot_name();
  ASSERT_GT(written.size(), 10u);
  EXPECT_EQ(written.substr(written.size() - 10), ".00001.ppm") << written;
  EXPECT_EQ(ornu_test::read_file(written).substr(0, 2), "P6");
  for (const std::string &l : links) {
    char target[512] = {0};
    ASSERT_GT(readlink(l.c_str(), target, sizeof target - 1), 0) << l << " was replaced";
  }
}

// Two programs recording every redraw into one folder at once take their
// frames' names in the same milliseconds: each frame gets a name of its
// own, and none replaces another's (each program's frames keep their own
// bytes).
TEST(SnapshotFiles, TwoProgramsRecordingIntoOneFolderKeepEveryFrame) {
  ornu_test::TempDir dir{"snapshot_two"};
  const int frames = 300;
  const std::string prefix = dir.file("autorecord.ppm");
  std::vector<pid_t> kids;
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  for (unsigned char shade : {40, 200}) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(go[1]);
      char c = 0;
      if (read(go[0], &c, 1) != 0) _exit(2);  // both start when the pipe closes
      const std::vector<unsigned char> pixels(2 * 2 * 3, shade);
      for (int k = 0; k < frames; ++k)
        if (!PLIV_PixelsToDisk(nullptr, 2, 2, pixels.data(), 3, 0, prefix.c_str(), 1, 0)) _exit(3);
      _exit(0);
    }
    kids.push_back(pid);
  }
  close(go[0]);
  close(go[1]);
  for (pid_t pid : kids) {
    int status = -1;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  const std::vector<std::string> names = entries(dir.path());
  EXPECT_EQ(names.size(), 2u * frames);
  int dark = 0, light = 0;
  for (const std::string &n : names) {
    const std::string bytes = ornu_test::read_file(dir.file(n));
    ASSERT_GE(bytes.size(), 12u) << n;
    (static_cast<unsigned char>(bytes.back()) == 40 ? dark : light)++;
  }
  EXPECT_EQ(dark, frames);
  EXPECT_EQ(light, frames);
}

// A recording into a folder that another user may write, who puts a FIFO
// or a link at every name a frame's temporary frees: each frame is written
// into a file of the run's own and renamed into place, so the recording
// neither waits on the FIFO (its open would never return) nor loses a
// frame, and the file the link points to keeps its bytes.  The frames are
// recorded in a child process, so that a recording that hangs fails the
// test at its deadline.
TEST(SnapshotFiles, ARecordingNeitherWaitsOnNorWritesThroughWhatIsPutAtItsTemporaries) {
  ornu_test::TempDir outside{"snapshot_planted_target"};
  const std::string victim = outside.file("victim.txt");
  ornu_test::write_file(victim, "keep");
  for (const bool fifo : {true, false}) {
    SCOPED_TRACE(fifo ? "a FIFO" : "a link");
    ornu_test::TempDir dir{"snapshot_planted"};
    const int frames = 3;
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ornu_test::end_child_after(120);
      Planter planter{dir.path(), fifo ? "" : victim, {}};
      g_planter = &planter;
      const std::vector<unsigned char> pixels(2 * 2 * 3, 90);
      const std::string prefix = dir.file("autorecord.ppm");
      for (int k = 0; k < frames; ++k)
        if (!PLIV_PixelsToDisk(nullptr, 2, 2, pixels.data(), 3, 0, prefix.c_str(), 1, 0)) _exit(3);
      g_planter = nullptr;
      for (const std::string &p : planter.planted) unlink(p.c_str());
      _exit(0);
    }
    ornu_test::ChildProcess recorder(pid);
    const int status = recorder.wait();
    EXPECT_FALSE(recorder.overran()) << "the recording waited on a FIFO put at its temporary";
    EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(ornu_test::read_file(victim), "keep");
    int pictures = 0;
    for (const std::string &n : entries(dir.path())) {
      struct stat st;
      ASSERT_EQ(lstat(dir.file(n).c_str(), &st), 0);
      if (S_ISREG(st.st_mode) && ornu_test::read_file(dir.file(n)).substr(0, 2) == "P6") pictures++;
    }
    EXPECT_EQ(pictures, frames);
  }
}

}  // namespace
