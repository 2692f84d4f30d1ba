// A peer's engine commands (engine commands allowed) that name files the
// viewer cannot take whole: a named pipe as the output plug of "get_label",
// a state file, an object file, a masks file, a dataset or a colour file
// that keeps growing while it is read, or is one of a terabyte.
// Each is refused with a message naming the file, and the viewer goes on
// answering; a step that does not return within its deadline ends the
// program through the watchdog.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "markup/ni_element.h"
#include "surface/link/link_incoming.h"
#include "tests/support/env_guard.h"
#include "viewer/surface_viewer.h"
#include "viewer_gl/wiring/tests/gui/actions/actions_support.h"

using namespace viewer_actions;

namespace {

const int g_stderr_fd = ::dup(2);  // standard error as the program started (tests capture fd 2)

// Ends the program with a message when the step in its scope has not
// returned after the given seconds.
struct StepDeadline {
  explicit StepDeadline(unsigned seconds) {
    ::signal(SIGALRM, expired);
    ::alarm(seconds);
  }
  ~StepDeadline() { ::alarm(0); }
  static void expired(int) {
    static const char text[] = "FAILED: a peer's engine command held the viewer past its deadline\n";
    if (::write(g_stderr_fd >= 0 ? g_stderr_fd : 2, text, sizeof text - 1) < 0) {}
    ::_exit(1);
  }
};

// Runs an engine command group as a peer's link hands it to the viewer;
// returns what the viewer printed on standard error.
std::string run_peer_command(PLIV_SurfaceViewer *sv, const std::string &dir,
                             std::initializer_list<std::pair<const char *, std::string>> attributes,
                             unsigned seconds = 60) {
  NI_group *ngr = NI_new_group_element();
  NI_rename_group(ngr, "EngineCommand");
  NI_set_attribute(ngr, "Caller_Working_Dir", dir.c_str());
  for (const auto &a : attributes) NI_set_attribute(ngr, a.first, a.second.c_str());
  testing::internal::CaptureStderr();
  {
    StepDeadline deadline(seconds);
    PLIV_process_ZARL_data(ngr, sv);
    settle();
  }
  NI_free_element(ngr);
  return testing::internal::GetCapturedStderr();
}

#define REQUIRE_VIEWER(rv)                    \
  ORNU_REQUIRE_DISPLAY();                     \
  ReadmeViewer &rv = ReadmeViewer::get();     \
  ASSERT_NE(rv.sv, nullptr) << rv.setup_errors

// The output plug is opened only when its name is a regular file or a new
// one: a named pipe would hold the open until a reader came.  The labels
// then go to standard output.
TEST(PeerFiles, AnOutputPlugThatIsANamedPipeIsRefused) {
  REQUIRE_VIEWER(rv);
  const std::string fifo = rv.dir + "/plug.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EnvGuard env;
  env.set("PLIV_AllowEngineCommand", "YES");
  env.set("PLIV_OUTPLUG", nullptr);
  testing::internal::CaptureStdout();
  const std::string err = run_peer_command(rv.sv, rv.dir, {{"Command", "get_label"}, {"ENV.0", "PLIV_OUTPLUG=" + fifo}});
  (void)testing::internal::GetCapturedStdout();
  EXPECT_NE(err.find("PLIV_OUTPLUG " + fifo + " is a FIFO or socket, not a regular file"), std::string::npos) << err;
  EXPECT_NE(err.find("couldn't open outfile, resetting to stdout"), std::string::npos) << err;
  ::unlink(fifo.c_str());
}

// A state file is read only up to a bound: one that keeps growing while it
// is read, and a sparse one of a terabyte, are refused at once with a
// message naming the file, never read for as long as they grow or last.
TEST(PeerFiles, StateFilesBeyondTheReadBoundAreRefused) {
  REQUIRE_VIEWER(rv);
  EnvGuard env;
  env.set("PLIV_AllowEngineCommand", "YES");
  const std::string huge = rv.dir + "/huge.zarl.vvs";
  {
    const int fd = ::open(huge.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    const bool sparse = ::ftruncate(fd, off_t(1) << 40) == 0;
    ::close(fd);
    if (!sparse) GTEST_SKIP() << "this file system holds no sparse file of a terabyte";
  }
  std::string err = run_peer_command(rv.sv, rv.dir, {{"Command", "viewer_cont"}, {"VVS_FileName", "huge.zarl.vvs"}});
  EXPECT_NE(err.find(huge + "' is not read: it is larger than"), std::string::npos) << err;
  ::unlink(huge.c_str());

  // The writer grows the file by 16 kB a millisecond for as long as the
  // command runs (up to 512 MB, half a minute): a read that followed it to
  // its end would outlast the step's deadline.
  const std::string growing = rv.dir + "/growing.zarl.vvs";
  const int fd = ::open(growing.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  const std::string head = "<VisualState currentQuat=\"0 0 0 1\" note=\"";
  ASSERT_EQ(::write(fd, head.data(), head.size()), (ssize_t)head.size());
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    const std::string piece(1 << 14, 'x');
    for (int i = 0; i < (1 << 15) && !stop; ++i) {
      if (::write(fd, piece.data(), piece.size()) < 0) break;
      ::usleep(1000);
    }
  });
  err = run_peer_command(rv.sv, rv.dir, {{"Command", "viewer_cont"}, {"VVS_FileName", "growing.zarl.vvs"}}, 10);
  stop = true;
  writer.join();
  ::close(fd);
  ::unlink(growing.c_str());
  // read to where it stood, or refused as too large: either way named
  EXPECT_NE(err.find("ZARL file '" + growing + "'"), std::string::npos) << err;
}

// Grows fd by 16 kB a millisecond (up to 512 MB, half a minute) until stop:
// a reader that followed the file to its end would outlast its deadline.
struct GrowingFile {
  int fd = -1;
  std::atomic<bool> stop{false};
  std::thread writer;
  GrowingFile(const std::string &name, const std::string &head, const std::string &line) {
    fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || ::write(fd, head.data(), head.size()) != (ssize_t)head.size()) return;
    std::string piece;
    while (piece.size() < (1u << 14)) piece += line;
    writer = std::thread([this, piece] {
      for (int i = 0; i < (1 << 15) && !stop; ++i) {
        if (::write(fd, piece.data(), piece.size()) < 0) break;
        ::usleep(1000);
      }
    });
  }
  ~GrowingFile() {
    stop = true;
    if (writer.joinable()) writer.join();
    if (fd >= 0) ::close(fd);
  }
};

// The other files an engine command names are bounded alike: a sparse one
// of a terabyte is refused before any byte is read, with a message naming
// it, and a text table that keeps growing is read only up to where it
// stood, so the command returns and the viewer goes on answering.  (A text
// table of a terabyte of zero bytes is refused at its first line already,
// a growing markup file is read up to its size at open.)
TEST(PeerFiles, EngineCommandFilesBeyondTheReadBoundAreRefused) {
  REQUIRE_VIEWER(rv);
  EnvGuard env;
  env.set("PLIV_AllowEngineCommand", "YES");
  const struct {
    const char *command, *attribute, *file;
    bool sparse;             // a sparse terabyte, else a file that keeps growing
    const char *head, *line;  // a growing file's first bytes and the line it grows by
  } cases[] = {
      {"viewer_cont", "DO_FileName", "peer.zarl.tract", true, "", ""},
      {"surf_cont", "Load_Masks", "peer.mo.zarl", true, "", ""},
      {"surf_cont", "Mask_FileName", "peer.mo.zarl", true, "", ""},
      {"surf_cont", "Dset_FileName", "peer.zarl.dset", true, "", ""},
      {"viewer_cont", "DO_FileName", "peer.1D.do", false, "#segments\n", "0 0 0 1 1 1\n"},
      {"surf_cont", "Dset_FileName", "peer.1D.dset", false, "", "0 1\n"},
      {"surf_cont", "Col_FileName", "peer.1D.col", false, "", "0 1 0 0\n"},
  };
  for (const auto &c : cases) {
    const std::string path = rv.dir + "/" + c.file;
    // named in the peer's working directory for the viewer's commands, whole for a controller's
    const std::string named = std::strcmp(c.command, "viewer_cont") == 0 ? std::string(c.file) : path;
    const auto command = [&] { return run_peer_command(rv.sv, rv.dir, {{"Command", c.command}, {c.attribute, named}}, 10); };
    if (c.sparse) {
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ASSERT_GE(fd, 0);
      const bool sparse = ::ftruncate(fd, off_t(1) << 40) == 0;
      ::close(fd);
      if (!sparse) GTEST_SKIP() << "this file system holds no sparse file of a terabyte";
      const std::string err = command();
      EXPECT_NE(err.find("Can't read " + path + ": it is larger than"), std::string::npos) << c.attribute << "\n" << err;
    } else {
      GrowingFile growing(path, c.head, c.line);
      ASSERT_GE(growing.fd, 0);
      ::usleep(20000);
      const std::string err = command();
      // read to where it stood: the table's rows are taken, or refused by the reader for what they are
      EXPECT_EQ(err.find("can't read any valid data"), std::string::npos) << c.attribute << "\n" << err;
    }
    ::unlink(path.c_str());
  }
}

}  // namespace
