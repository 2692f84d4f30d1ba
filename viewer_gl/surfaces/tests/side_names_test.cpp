// Hemisphere side names and codes.
#include <gtest/gtest.h>

#include "viewer_gl/surfaces/hemisphere_prying.h"

namespace {

TEST(SideNames, NamesAndCodesRoundTrip) {
  for (int code : {-1, 0, 1, 2, 3}) EXPECT_EQ(PLIV_Side_Name2Code(PLIV_Side_Code2Name(code)), code);
  EXPECT_STREQ(PLIV_Side_Code2Name(7), "BadNewsCandidate");
  EXPECT_EQ(PLIV_Side_Name2Code(nullptr), 0);
  // Names must match exactly: the left side is "L", so the longer word counts as unknown.
  EXPECT_EQ(PLIV_Side_Name2Code("left"), -1);
}

}  // namespace
