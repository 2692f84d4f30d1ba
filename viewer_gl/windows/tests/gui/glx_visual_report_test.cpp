// The GLX visual report on the private X server, and its column formats.
#include "viewer_gl/windows/glx_visual_report.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/gui/private_display.h"

namespace {

// The width is a minimum: 7 in width 2 is padded on the left, 123 in width 2 comes out whole, and
// 0 becomes a dot in the last column.
TEST(GlxVisualReport, ColumnsAndClasses) {
  struct Case {
    int value, width;
    const char *text;
  } cases[] = {{0, 2, " ."}, {7, 2, " 7"}, {24, 2, "24"}, {0, 1, "."}, {123, 2, "123"}};
  for (const Case &c : cases) EXPECT_STREQ(PLIV_Format(c.value, c.width), c.text) << c.value;
  // Sixteen results of one table line stay intact together.
  const char *kept[16];
  // All sixteen calls finish before the first result is read back. If the results shared one
  // buffer, each entry would then read 16 instead of its own k + 1.
  for (int k = 0; k < 16; ++k) kept[k] = PLIV_Format(k + 1, 2);
  for (int k = 0; k < 16; ++k) EXPECT_EQ(std::stoi(kept[k]), k + 1);
  const char *names[] = {"sg", "gs", "sc", "pc", "tc", "dc", "??"};
  for (int c = 0; c < 7; ++c) EXPECT_STREQ(PLIV_ClassOf(c), names[c]);
  EXPECT_STREQ(PLIV_ClassOf(-1), "??");
}

TEST(GlxVisualReport, ReportsTheVisualsAndTheViewersChoice) {
  ORNU_REQUIRE_DISPLAY();
  testing::internal::CaptureStderr();
  PLIV_ShowAllVisuals();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("using GLX version: 1."), std::string::npos) << err;
  EXPECT_NE(err.find(" id dep cl    sz l  ci b ro sz sz sz sz  bf th cl  r  g  b  a\n" + std::string(61, '-')),
            std::string::npos);
  EXPECT_NE(err.find("OpenGL renderer string: "), std::string::npos);
  EXPECT_NE(err.find("direct rendering: supported"), std::string::npos);
  // The row check below starts from this heading, so a matching row in the full table printed
  // earlier cannot satisfy it.
  const size_t chosen = err.find("PLIV_ShowAllVisuals: Visual chosen by PLIV:\n");
  ASSERT_NE(chosen, std::string::npos);
  EXPECT_NE(err.find(" 24 tc    ", chosen), std::string::npos) << err.substr(chosen);
  EXPECT_EQ(err.find("NO LIKE"), std::string::npos);
}

}  // namespace
