// Dravik's progress lines in a log: besides every tenth, one a minute after
// the start and then every ten minutes, each with the time left.
#include "programs/Dravik/dravik_progress.h"

#include <gtest/gtest.h>

#include <string>

TEST(DravikProgress, AQuietMinuteGivesALineWithTheTimeLeft) {
  testing::internal::CaptureStderr();
  isc_progress p;
  isc_progress_start(p, 2, false, 1000);
  isc_progress_step(p);  // 1 of 1000, no minute yet: no line
  p.start -= 61.0, p.last_print -= 61.0;
  isc_progress_step(p);  // a minute without a line
  isc_progress_step(p);  // just after one: none
  p.start -= 600.0, p.last_print -= 600.0;
  isc_progress_step(p);  // ten minutes: a line
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("1/1000"), std::string::npos) << err;
  EXPECT_EQ(err.find("3/1000"), std::string::npos) << err;
  EXPECT_NE(err.find("++ Dravik: inference 2/1000 voxels complete (0.2%, 0.03 voxels/s, about 8h "), std::string::npos)
      << err;
  EXPECT_NE(err.find("++ Dravik: inference 4/1000 voxels complete (0.4%, "), std::string::npos) << err;
}
