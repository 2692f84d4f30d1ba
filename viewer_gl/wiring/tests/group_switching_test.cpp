// Group switching refuses what it cannot do with the message that says why
// and leaves the viewer in its group; a switch to the group shown does
// nothing and succeeds.
#include "viewer_gl/wiring/group_switching.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "viewer/common_fields.h"
#include "viewer/setup/viewer_groups.h"
#include "viewer/surface_viewer.h"
#include "viewer/viewer_startup.h"

namespace {

TEST(GroupSwitching, RefusalsNameTheProblemAndKeepTheGroup) {
  ASSERT_TRUE(PLIV_viewer_startup());
  testing::internal::CaptureStderr();
  PLIV_SurfaceViewer *sv = PLIV_Alloc_SurfaceViewer_Struct(1);
  (void)testing::internal::GetCapturedStderr();
  ASSERT_NE(sv, nullptr);
  std::free(sv->CurGroupName);
  sv->CurGroupName = strdup("left");
  ASSERT_TRUE(PLIV_RegisterGroup(PLIVg_CF, "left"));
  ASSERT_TRUE(PLIV_RegisterGroup(PLIVg_CF, "right"));
  const struct {
    const char *group;
    bool ok;
    const char *message;
  } cases[] = {
      {nullptr, false, "NULL group"},
      {"left", true, nullptr},
      {"middle", false, "No such group"},
      {"right", false, "No candidate surface"},  // no surface of that group is loaded
  };
  for (const auto &c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_SwitchGroups(sv, c.group), c.ok) << (c.group ? c.group : "(null)");
    const std::string err = testing::internal::GetCapturedStderr();
    if (c.message != nullptr) {
      EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
    EXPECT_STREQ(sv->CurGroupName, "left");
  }
  PLIV_Free_SurfaceViewer_Struct_Vect(sv, 1);
  PLIV_viewer_shutdown();
}

}  // namespace
