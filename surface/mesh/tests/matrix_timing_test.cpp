// The matrix timing demonstration keeps its times on the named clock of its
// own name: one clock in the table, and every stamp reported from it.
#include "surface/mesh/matrix_timing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "surface/log/time_strings.h"

namespace {

size_t count_of(const std::string &s, const std::string &w) {
  size_t n = 0;
  for (size_t at = s.find(w); at != std::string::npos; at = s.find(w, at + 1)) ++n;
  return n;
}

TEST(MatrixTiming, StampsComeFromTheRoutinesNamedClock) {
  PLIV_NamedClockTable table{};
  PLIV_set_named_clocks(&table);
  testing::internal::CaptureStderr();
  PLIV_TestMxVecMatOps();
  const std::string err = testing::internal::GetCapturedStderr();
  PLIV_set_named_clocks(nullptr);
  // The routine's own clock, and the one the rectangular product engine restarts (never reported).
  ASSERT_EQ(table.N_NamedClocks, 2);
  EXPECT_STREQ(table.NamedClocks[0].name, "PLIV_TestMxVecMatOps");
  EXPECT_STREQ(table.NamedClocks[1].name, "PLIV_MxVecMultRect_Engine");
  EXPECT_EQ(err.find("Timer PLIV_MxVecMultRect_Engine"), std::string::npos);
  EXPECT_EQ(count_of(err, "Timer PLIV_TestMxVecMatOps, in PLIV_TestMxVecMatOps: "), 9U) << err.substr(0, 2000);
  EXPECT_NE(err.find("in PLIV_TestMxVecMatOps: Vector Transpose 1(60*40962)\n"), std::string::npos);
  EXPECT_NE(err.find("c is (60 x 60)"), std::string::npos);
}

}  // namespace
