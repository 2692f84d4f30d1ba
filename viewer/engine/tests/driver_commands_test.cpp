// Driver command lines: Pelvane started without a shell.

#include "viewer/engine/driver_commands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/env_guard.h"

namespace {

// A stub script named Pelvane, found through PATH, writes each argument it receives on its own
// line, which shows how the command line was split.
TEST(DriverCommands, PelvaneGetsTheWordsAsArgumentsWithoutAShell) {
  char dir[] = "/tmp/ornu_driver_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string d = dir, out = d + "/args.txt", marker = d + "/touched";
  {
    std::ofstream s(d + "/Pelvane");
    // The stub writes to a .part file and renames it when done, so the polling loop below never
    // reads a half-written argument list.
    s << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > " << out << ".part\nmv " << out << ".part " << out
      << "\n";
  }
  chmod((d + "/Pelvane").c_str(), 0700);
  EnvGuard env;
  // The stub's directory comes first so that it is the Pelvane found; the system directories stay
  // because the script calls mv.
  env.set("PATH", (d + ":/usr/bin:/bin").c_str());
  EXPECT_TRUE(PLIV_MakeMeDo(nullptr, 1));
  const std::string line = "-com viewer_cont;touch " + marker + " $(touch " + marker + ")";
  ASSERT_TRUE(PLIV_MakeMeDo(line.c_str(), 1));
  std::string got;
  // Up to 500 tries with 10 ms pauses allow about five seconds before the comparison fails on an
  // empty string.
  for (int k = 0; k < 500 && got.empty(); ++k) {  // the program runs in the background
    std::ifstream in(out);
    std::stringstream ss;
    ss << in.rdbuf();
    got = ss.str();
    if (got.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(got, "-com\nviewer_cont;touch\n" + marker + "\n$(touch\n" + marker + ")\n");
  EXPECT_NE(access(marker.c_str(), F_OK), 0);  // nothing was run by a shell
  unlink(out.c_str());
  unlink((d + "/Pelvane").c_str());
  rmdir(dir);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_MakeMeDo("-com viewer_cont", 0));  // no driver parser headless
  (void)testing::internal::GetCapturedStderr();
}

}  // namespace
