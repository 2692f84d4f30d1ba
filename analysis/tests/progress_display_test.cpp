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

TEST(ProgressDisplay, AQuietMinuteGivesALineWithTheTimeLeft) {
  // Work whose tenths are far apart: a line a minute after the start, then
  // none until ten minutes have passed without one; each with the time left.
  testing::internal::CaptureStderr();
  THD_progress p;
  THD_progress_start(&p, "Test: loop", "loop", "items", 1000, THD_PROGRESS_LINE, 0);
  THD_progress_set(&p, 10);  // no tenth, no minute: no line
  p.start -= 61.0, p.last_shown -= 61.0;
  THD_progress_set(&p, 20);  // a minute without a line since the start
  THD_progress_set(&p, 30);  // just after a line: none
  p.start -= 540.0, p.last_shown -= 540.0;
  THD_progress_set(&p, 40);  // nine minutes since the last line: none
  p.start -= 61.0, p.last_shown -= 61.0;
  THD_progress_set(&p, 50);  // ten: a line
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("10/1000"), std::string::npos) << err;
  EXPECT_EQ(err.find("30/1000"), std::string::npos) << err;
  EXPECT_EQ(err.find("40/1000"), std::string::npos) << err;
  // 20 items in 61 s: 980 left at 0.328 items/s, about 49m 49s
  EXPECT_NE(err.find("++ Test: loop 20/1000 items complete (2.0%, 0.33 items/s, about 49m 4"), std::string::npos) << err;
  EXPECT_NE(err.find("++ Test: loop 50/1000 items complete (5.0%, "), std::string::npos) << err;
  EXPECT_NE(err.find("h "), std::string::npos) << err;  // hours left at that rate
}

TEST(ProgressDisplay, TheClockRuleAndTheTimeLeftText) {
  struct Due {
    double since_start, since_last;
    bool shown, due;
  } due[] = {{59.9, 59.9, false, false}, {60.0, 60.0, false, true}, {600.0, 30.0, true, false},
             {900.0, 599.9, true, false}, {900.0, 600.0, true, true}};
  for (const Due &d : due)
    EXPECT_EQ(THD_progress_due_by_time(d.since_start, d.since_last, d.shown), d.due)
        << d.since_start << " " << d.since_last << " " << d.shown;
  struct Left {
    double remaining, rate;
    const char *text;
  } left[] = {{0.0, 5.0, ""},          {10.0, 0.0, ""},     {1.0, 2.0, ", under 1s left"},
              {45.0, 1.0, ", about 45s left"}, {125.0, 1.0, ", about 2m 5s left"},
              {3723.4, 1.0, ", about 1h 2m 3s left"}, {273600.0, 1.0, ", about 3d 4h 0m 0s left"}};
  for (const Left &l : left) EXPECT_EQ(THD_progress_left_text(l.remaining, l.rate), l.text) << l.remaining;
}
