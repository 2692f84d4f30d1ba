// The progress lines of a long loop.
#include "analysis/progress_display.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

TEST(ProgressDisplay, LinesGiveARateAboveZeroEvenWithinTheFirstMillisecond) {
  // Ten steps done at once: the clock shows no time, yet work was done.
  testing::internal::CaptureStderr();
  THD_progress p;
  THD_progress_start(&p, "Test: loop", "loop", "items", 10, THD_PROGRESS_LINE, 0);
  for (int k = 1; k <= 10; k++) THD_progress_set(&p, k);
  const std::string err = testing::internal::GetCapturedStderr();
  std::istringstream in(err);
  std::string line;
  int lines = 0;
  while (std::getline(in, line)) {
    ++lines;
    const size_t at = line.find(", ");
    if (lines == 1) {
      EXPECT_EQ(line, "++ Test: loop 0/10 items complete");
      continue;
    }
    ASSERT_NE(at, std::string::npos) << line;
    EXPECT_GT(std::strtod(line.c_str() + at + 2, nullptr), 0.0) << line;
  }
  EXPECT_EQ(lines, 11) << err;
}
