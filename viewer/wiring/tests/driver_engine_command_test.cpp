// Engine-command groups from a driver: refusals before anything runs,
// environment settings and kill only behind the engine-command switch, and
// nothing run in a program without the run of the viewer.

#include "viewer/wiring/driver_engine_command.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "markup/ni_element.h"
#include "tests/support/env_guard.h"
#include "viewer/common_fields.h"
#include "viewer/surface_viewer.h"
#include "viewer/engine/driver_commands.h"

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

// The groups run as in a started viewer, without its windows.
class DriverEngineCommand : public ::testing::Test {
 protected:
  void SetUp() override { PLIV_install_driver_engine_command(); }
  PLIV_DriverCommandHooksScope hooks_;
};

TEST_F(DriverEngineCommand, GroupsAreCheckedBeforeAnythingRuns) {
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
  // The index one past the viewers is the next free slot, a bad id when every slot is in use.
  PLIV_SurfaceViewer *saved = PLIVg_SVv;
  const int saved_n = PLIVg_N_SVv;
  PLIVg_SVv = nullptr;
  for (const int n : {3, PLIV_MAX_SURF_VIEWERS}) {
    PLIVg_N_SVv = n;
    Group past("EngineCommand");
    const std::string id = std::to_string(n);
    past.set("Command", "viewer_cont").set("SV_id", id.c_str());
    const std::string err = run(past);
    EXPECT_EQ(err.find("Bad SV_id of " + id) != std::string::npos, n == PLIV_MAX_SURF_VIEWERS) << err;
    EXPECT_EQ(err.find("must first be created") != std::string::npos, n != PLIV_MAX_SURF_VIEWERS) << err;
  }
  PLIVg_SVv = saved;
  PLIVg_N_SVv = saved_n;
}

TEST_F(DriverEngineCommand, EnvironmentAndKillOnlyWithTheEngineCommandSwitch) {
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

// Without the viewer's start-up a group is refused and nothing of it is
// applied.
TEST(DriverEngineCommandHeadless, WithoutTheRunAGroupIsRefused) {
  EnvGuard env;
  env.set("ORNU_TEST_DRIVER_A", nullptr);
  env.set("PLIV_AllowEngineCommand", "YES");
  PLIV_DriverCommandHooksScope hooks;
  hooks.set(PLIV_DriverCommandHooks{});
  Group g("EngineCommand");
  g.set("Command", "viewer_cont").set("ENV.0", "ORNU_TEST_DRIVER_A=one");
  EXPECT_NE(run(g).find("No engine commands from a driver are run in this program"), std::string::npos);
  EXPECT_EQ(std::getenv("ORNU_TEST_DRIVER_A"), nullptr);
}

}  // namespace
