// A peer's engine commands (engine commands allowed) that name files the
// viewer cannot take whole: a named pipe as the output plug of "get_label",
// a state file, an object file, a masks file, a dataset or a colour file
// that keeps growing while it is read, or is one of a terabyte.
// Each is refused with a message naming the file, and the viewer goes on
// answering; a step that does not return within its deadline ends the
// program through the watchdog.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "markup/ni_element.h"
#include "surface/link/link_incoming.h"
#include "tests/support/deadline.h"
#include "tests/support/env_guard.h"
#include "tests/support/oracle.h"
#include "viewer/surface_viewer.h"
#include "viewer_gl/wiring/tests/gui/actions/actions_support.h"

using namespace viewer_actions;

namespace {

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
    ornu_test::StepDeadline deadline(seconds, "a peer's engine command held the viewer past its deadline");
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

// What a process's first "get_label" made of PLIV_OUTPLUG (the plug is
// chosen once a process): run in a child of this one, its standard error
// and output in files.  The child touches no display.
struct PlugRun {
  int status = -1;
  std::string err, out;
};
PlugRun get_label_in_child(PLIV_SurfaceViewer *sv, const std::string &dir, const std::string &plug) {
  const std::string err_file = dir + "/plug.err", out_file = dir + "/plug.out";
  settle();  // nothing of ours left unsent on the display connection
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ornu_test::end_child_after(60);
    const int e = ::open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int o = ::open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (e < 0 || o < 0 || ::dup2(e, 2) < 0 || ::dup2(o, 1) < 0) ::_exit(2);
    ::setenv("PLIV_AllowEngineCommand", "YES", 1);
    ::unsetenv("PLIV_OUTPLUG");
    NI_group *ngr = NI_new_group_element();
    NI_rename_group(ngr, "EngineCommand");
    NI_set_attribute(ngr, "Caller_Working_Dir", dir.c_str());
    NI_set_attribute(ngr, "Command", "get_label");
    NI_set_attribute(ngr, "ENV.0", ("PLIV_OUTPLUG=" + plug).c_str());
    PLIV_process_ZARL_data(ngr, sv);
    std::fflush(nullptr);
    ::_exit(0);
  }
  ornu_test::ChildProcess child(pid);
  PlugRun run;
  run.status = child.wait();
  run.err = ornu_test::read_file(err_file);
  run.out = ornu_test::read_file(out_file);
  return run;
}

// The output plug is opened without waiting and without following a link,
// and only a regular file (or a new one) is kept: a named pipe, with or
// without a reader, and a link (to a regular file too, which stays as it
// was) are refused with the reason, and the labels go to standard output.
TEST(PeerFiles, TheOutputPlugIsARegularFileOpenedWithoutWaitingOrFollowingALink) {
  REQUIRE_VIEWER(rv);
  const std::string fifo = rv.dir + "/plug.fifo", target = rv.dir + "/plug.target", link = rv.dir + "/plug.link",
                    fresh = rv.dir + "/plug.new";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ornu_test::write_file(target, "kept\n");
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  const std::string refused = "couldn't open outfile, resetting to stdout";
  const struct {
    const char *what;
    std::string plug, said;
    bool reader;  // a reader holds the pipe open
  } cases[] = {
      {"a named pipe", fifo, "PLIV_OUTPLUG " + fifo + " is a FIFO or socket, not a regular file", false},
      {"a named pipe with a reader", fifo, "PLIV_OUTPLUG " + fifo + " is a FIFO or socket, not a regular file", true},
      {"a link to a regular file", link, "PLIV_OUTPLUG " + link + " is a symbolic link", false},
      {"a new file", fresh, "", false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const int reader = c.reader ? ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK) : -1;
    const PlugRun run = get_label_in_child(rv.sv, rv.dir, c.plug);
    EXPECT_EQ(run.status, 0) << run.err;
    if (!c.said.empty()) {
      EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
      EXPECT_NE(run.err.find(refused), std::string::npos) << run.err;
      EXPECT_NE(run.out.find('\n'), std::string::npos);  // the labels' line on standard output
    } else {
      EXPECT_EQ(run.err.find(refused), std::string::npos) << run.err;
      EXPECT_NE(ornu_test::read_file(fresh).find('\n'), std::string::npos);
    }
    if (reader >= 0) {
      char b;
      EXPECT_LE(::read(reader, &b, 1), 0);  // nothing was written into the pipe
      ::close(reader);
    }
  }
  EXPECT_EQ(ornu_test::read_file(target), "kept\n");
  for (const std::string &f : {fifo, target, link, fresh}) ::unlink(f.c_str());
}

// A colour file that is a named pipe is read as a table when its writer
// writes it and closes it; a writer that keeps it open (here up to half a
// minute) holds the command only for the pipe's bound: the pipe is refused
// with a message naming it, and the viewer goes on answering.
TEST(PeerFiles, AColourFileThatIsANamedPipeIsReadWithinItsBound) {
  REQUIRE_VIEWER(rv);
  EnvGuard env;
  env.set("PLIV_AllowEngineCommand", "YES");
  const std::string fifo = rv.dir + "/colours.1D.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const bool stays : {false, true}) {
    SCOPED_TRACE(stays ? "a writer that stays" : "a writer that closes");
    std::atomic<bool> stop{false};
    // The writer connects once the viewer has opened the pipe.
    std::thread writer([&] {
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      int fd = -1;
      while (fd < 0 && !stop && std::chrono::steady_clock::now() < until) {
        fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd < 0) ::usleep(1000);
      }
      if (fd < 0) return;
      const std::string table = "0 1 0 0\n1 0 1 0\n";
      if (::write(fd, table.data(), table.size()) < 0) {}
      while (stays && !stop && std::chrono::steady_clock::now() < until) ::usleep(1000);
      ::close(fd);
    });
    const std::string err = run_peer_command(rv.sv, rv.dir, {{"Command", "surf_cont"}, {"Col_FileName", fifo}}, 10);
    stop = true;
    writer.join();
    const std::string bound = "named pipe " + fifo + " is not read: its writer kept it open past 2000 ms";
    EXPECT_EQ(err.find(bound) != std::string::npos, stays) << err;
    EXPECT_EQ(err.find("Failed to read file.") != std::string::npos, stays) << err;
  }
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
