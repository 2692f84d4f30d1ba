// Formatted text: as printf gives it, at any length.
#include "runtime/formatted_text.h"

#include <gtest/gtest.h>

#include <string>

// The long case yields 20000 + 8 characters, "/tail.1D" being 8, so a result cut at a fixed buffer
// size would lose the tail.
TEST(FormattedText, AsPrintfAndNeverCutShort) {
  EXPECT_EQ(ORNU_format_text("%d-%s-%.3g", 42, "x", 0.5), "42-x-0.5");
  const std::string long_name(20000, 'n');
  const std::string got = ORNU_format_text("%s/%s.1D", long_name.c_str(), "tail");
  EXPECT_EQ(got.size(), long_name.size() + 8);
  EXPECT_EQ(got.substr(got.size() - 8), "/tail.1D");
  EXPECT_EQ(ORNU_format_text("%s", ""), "");
}
