// Text box sizes counted in characters (no font, no display needed).
#include "viewer_gl/render/text_box.h"

#include <gtest/gtest.h>

namespace {

TEST(TextBox, CountsLinesAndCharactersWithoutAFont) {
  struct Case {
    const char *text;
    int w, h, lines;
  } cases[] = {{"ab\ncd", 3, 2, 2}, {"ab\n\n\ncd", 5, 2, 2}, {"", 0, 0, 0}, {nullptr, 0, 0, 0},
               {"abc", 3, 1, 1},    {"a\n  bcd\n", 4, 2, 2}};
  for (const Case &c : cases) {
    int w = -1, h = -1, n = -1;
    EXPECT_TRUE(PLIV_TextBoxSize(c.text, &w, &h, &n, nullptr));
    EXPECT_EQ(w, c.w) << (c.text ? c.text : "(null)");
    EXPECT_EQ(h, c.h);
    EXPECT_EQ(n, c.lines);
  }
}

}  // namespace
