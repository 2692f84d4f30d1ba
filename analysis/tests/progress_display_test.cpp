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

TEST(ProgressDisplay, AStepOverSeveralTenthsGivesEachItsLine) {
  // Work reported in uneven steps (as parallel workers finish their
  // blocks): 10.5%, then straight to 31.5%, then to the end.
  testing::internal::CaptureStderr();
  THD_progress p;
  THD_progress_start(&p, "Test: loop", "loop", "items", 20000, THD_PROGRESS_LINE, 0);
  THD_progress_set(&p, 2097);
  THD_progress_set(&p, 2500);  // no tenth passed: no line
  THD_progress_set(&p, 6291);
  THD_progress_set(&p, 20000);
  const std::string err = testing::internal::GetCapturedStderr();
  std::istringstream in(err);
  std::string line, counts;
  while (std::getline(in, line)) {
    const size_t at = line.find("loop ");
    ASSERT_NE(at, std::string::npos) << line;
    counts += line.substr(at + 5, line.find(' ', at + 5) - at - 5) + " ";
  }
  EXPECT_EQ(counts,
            "0/20000 2097/20000 4000/20000 6291/20000 8000/20000 10000/20000 12000/20000 14000/20000 16000/20000 "
            "18000/20000 20000/20000 ")
      << err;

  // Fewer units than tenths: each count once.
  testing::internal::CaptureStderr();
  THD_progress_start(&p, "Test: loop", "loop", "items", 4, THD_PROGRESS_LINE, 0);
  THD_progress_set(&p, 1);
  THD_progress_set(&p, 4);
  const std::string small = testing::internal::GetCapturedStderr();
  EXPECT_EQ(small.find("1/4"), small.rfind("1/4")) << small;
  EXPECT_NE(small.find("2/4"), std::string::npos) << small;
  EXPECT_NE(small.find("3/4"), std::string::npos) << small;
  EXPECT_NE(small.find("4/4"), std::string::npos) << small;
}
