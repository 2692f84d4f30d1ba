// File-name filters of the open dialogs by file kind and hemisphere.
#include "viewer/controllers/wildcard_choice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/support/env_guard.h"

namespace {

// The six variables are all cleared before three are set again, because cases such as kind 2 on
// the left expect the built-in default and would fail on a value inherited from the caller's
// environment.
TEST(WildcardChoice, KindAndHemispherePickTheFilter) {
  EnvGuard env;
  // Longer than the 64-character buffer, so the kind 0 case on the right expects 63 characters,
  // the last place being kept for the terminator.
  const std::string long_pattern(80, 'p');
  for (const char *v : {"PLIV_LEFT_FILE_DSET_IDENTIFIER", "PLIV_RIGHT_FILE_DSET_IDENTIFIER",
                        "PLIV_LEFT_FILE_ROI_IDENTIFIER", "PLIV_RIGHT_FILE_ROI_IDENTIFIER",
                        "PLIV_LEFT_FILE_OTHER_IDENTIFIER", "PLIV_RIGHT_FILE_OTHER_IDENTIFIER"})
    env.set(v, nullptr);
  env.set("PLIV_LEFT_FILE_DSET_IDENTIFIER", "*lh*.dset");
  // Set but empty still counts as set, so the expected filter is empty and not "*.roi".
  env.set("PLIV_RIGHT_FILE_ROI_IDENTIFIER", "");
  env.set("PLIV_RIGHT_FILE_OTHER_IDENTIFIER", long_pattern.c_str());
  const struct {
    int kind, side;
    std::string filter;
  } cases[] = {
      {1, PLIV_LEFT, "*lh*.dset"},        {2, PLIV_LEFT, "*.roi"},
      {1, PLIV_RIGHT, "*.dset"},          {2, PLIV_RIGHT, ""},
      {0, PLIV_RIGHT, long_pattern.substr(0, 63)}, {3, PLIV_LEFT, "*"},
      {1, PLIV_LR, "*.dset"},             {1, PLIV_NO_SIDE, "*.dset"},
  };
  PLIV_SurfaceObject SO{};
  for (const auto &c : cases) {
    SO.Side = c.side;
    // Refilled for each case, so a call that wrote nothing cannot pass on the previous result.
    char filter[64] = "untouched";
    ASSERT_TRUE(PLIV_WildcardChoice(c.kind, &SO, filter));
    EXPECT_EQ(filter, c.filter) << c.kind << " side " << c.side;
  }
  char filter[64] = "untouched";
  EXPECT_FALSE(PLIV_WildcardChoice(1, nullptr, filter));
  EXPECT_STREQ(filter, "untouched");
}

}  // namespace
