// Engine-command groups from a driver and driver command lines: refusals,
// environment settings behind the engine-command switch, and Pelvane
// started without a shell.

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

#include "markup/ni_element.h"
#include "tests/support/env_guard.h"

namespace {

struct Group {
  NI_group *ngr = NI_new_group_element();
  explicit Group(const char *name) { NI_rename_group(ngr, name); }
  ~Group() { NI_free_element(ngr); }
  Group &set(const char *a, const char *v) {
    NI_set_attribute(ngr, a, v);
    return *this;
  }
};

std::string run(Group &g) {
  testing::internal::CaptureStderr();
  PLIV_zarlEngine2Engine(g.ngr);
  return testing::internal::GetCapturedStderr();
}

TEST(DriverCommands, GroupsAreCheckedBeforeAnythingRuns) {
  Group blank("EngineCommand ");
  EXPECT_NE(run(blank).find("group name (EngineCommand ) is not (EngineCommand)"), std::string::npos);
  Group none("EngineCommand");
  EXPECT_NE(run(none).find("Bad command code (NULL)"), std::string::npos);
  Group tilde("EngineCommand");
  tilde.set("Command", "~");
  EXPECT_NE(run(tilde).find("Bad command code ~"), std::string::npos);
  Group bad_sv("EngineCommand");
  bad_sv.set("Command", "viewer_cont").set("SV_id", "-1");
  EXPECT_NE(run(bad_sv).find("Bad SV_id of -1"), std::string::npos);
  Group no_viewer("EngineCommand");  // headless: no viewer window exists
  no_viewer.set("Command", "viewer_cont");
  EXPECT_NE(run(no_viewer).find("must first be created with a separate -com command"), std::string::npos);
}

TEST(DriverCommands, EnvironmentAndKillOnlyWithTheEngineCommandSwitch) {
  EnvGuard env;
  env.set("ORNU_TEST_DRIVER_A", nullptr);
  env.set("ORNU_TEST_DRIVER_C", nullptr);
  env.set("PLIV_AllowEngineCommand", nullptr);
  Group g("EngineCommand");
  g.set("Command", "kill_pliv").set("ENV.0", "ORNU_TEST_DRIVER_A = one").set("ENV.2", "ORNU_TEST_DRIVER_C=three");
  std::string err = run(g);  // neither applied nor killed (headless: no viewer either)
  EXPECT_NE(err.find("Environment setting ENV.0 from a driver refused"), std::string::npos);
  EXPECT_EQ(std::getenv("ORNU_TEST_DRIVER_A"), nullptr);
  setenv("PLIV_AllowEngineCommand", "YES", 1);
  err = run(g);
  ASSERT_NE(std::getenv("ORNU_TEST_DRIVER_A"), nullptr);
  EXPECT_STREQ(std::getenv("ORNU_TEST_DRIVER_A"), "one");
  EXPECT_EQ(std::getenv("ORNU_TEST_DRIVER_C"), nullptr);  // ENV.1 is missing: the loop ends there
  Group long_value("EngineCommand");
  long_value.set("Command", "get_label").set("ENV.0", ("ORNU_TEST_DRIVER_C=" + std::string(300, 'x')).c_str());
  EXPECT_NE(run(long_value).find("Failed to parse ENV.0"), std::string::npos);
  EXPECT_EQ(std::getenv("ORNU_TEST_DRIVER_C"), nullptr);
}

TEST(DriverCommands, PelvaneGetsTheWordsAsArgumentsWithoutAShell) {
  char dir[] = "/tmp/ornu_driver_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string d = dir, out = d + "/args.txt", marker = d + "/touched";
  {
    std::ofstream s(d + "/Pelvane");
    s << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > " << out << ".part\nmv " << out << ".part " << out
      << "\n";
  }
  chmod((d + "/Pelvane").c_str(), 0700);
  EnvGuard env;
  env.set("PATH", (d + ":/usr/bin:/bin").c_str());
  EXPECT_TRUE(PLIV_MakeMeDo(nullptr, 1));
  const std::string line = "-com viewer_cont;touch " + marker + " $(touch " + marker + ")";
  ASSERT_TRUE(PLIV_MakeMeDo(line.c_str(), 1));
  std::string got;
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
