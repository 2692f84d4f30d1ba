// Clock texts, the stopwatch, named clocks and durations written as text.
#include "surface/mesh/time_strings.h"

#include <gtest/gtest.h>
#include <sys/time.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <regex>
#include <string>

#include "surface/log/duration_text.h"

namespace {

// Compares clock texts, elapsed times and parsed durations with values worked out here. This
// helper formats a time in the local zone to give the expected clock texts. No test sleeps: the
// elapsed-time tests move a stored start back and expect the difference to be reported. The
// named-clock tests share a fixture that installs its own table, which the calls to PLIV_etime2
// then fill.
std::string local(const char *fmt, std::time_t t) {
  std::tm parts{};
  localtime_r(&t, &parts);
  char out[64];
  std::strftime(out, sizeof out, fmt, &parts);
  return out;
}

TEST(TimeStrings, ClockTextAndStampShowTheLocalTime) {
  const std::time_t before = std::time(nullptr);
  const char *t = PLIV_time();
  // Copied at once, because a later PLIV_time call overwrites the buffer that t points to.
  const std::string clock = t;
  const std::string stamp = PLIV_time_stamp();
  const std::time_t after = std::time(nullptr);
  EXPECT_TRUE(std::regex_match(clock, std::regex("[0-2][0-9]:[0-5][0-9]:[0-6][0-9]"))) << clock;
  // The second may change between the calls, so the text may match the time taken before or after
  // them.
  EXPECT_TRUE(clock == local("%H:%M:%S", before) || clock == local("%H:%M:%S", after)) << clock;
  EXPECT_TRUE(std::regex_match(stamp, std::regex("[0-9]{6}_[0-9]{6}\\.[0-9]{3}"))) << stamp;
  // The first 13 characters are date, underscore and time to the second; the milliseconds after
  // the dot can't be predicted.
  const std::string secs = stamp.substr(0, 13);
  EXPECT_TRUE(secs == local("%y%m%d_%H%M%S", before) || secs == local("%y%m%d_%H%M%S", after)) << stamp;
  EXPECT_EQ(PLIV_time(), t);  // one buffer, overwritten by each call
}

TEST(TimeStrings, StopwatchMeasuresFromItsStart) {
  struct timeval t {};
  // Mode 0 stores the present time in t and returns 0; mode 1 measures from t and leaves it
  // unchanged, as checked below.
  EXPECT_EQ(PLIV_etime(&t, 0), 0.0f);
  EXPECT_NE(t.tv_sec, 0);
  t.tv_sec -= 2;  // as if started two seconds ago
  const struct timeval kept = t;
  EXPECT_NEAR(PLIV_etime(&t, 1), 2.0f, 0.1f);
  EXPECT_EQ(t.tv_sec, kept.tv_sec);
  EXPECT_EQ(t.tv_usec, kept.tv_usec);
}

// Each test gets its own zeroed table. It is installed and then emptied by the call with three
// nulls, and it is detached in TearDown because it dies with the fixture.
struct NamedClocks : testing::Test {
  PLIV_NamedClockTable table{};
  void SetUp() override {
    PLIV_set_named_clocks(&table);
    PLIV_etime2(nullptr, nullptr, nullptr);
  }
  void TearDown() override { PLIV_set_named_clocks(nullptr); }
};

TEST_F(NamedClocks, RestartIsSilentAndReportsMeasureFromTheLastStamp) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_etime2("a", nullptr, nullptr), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(table.N_NamedClocks, 1);
  // A last_total of -1 means no report yet. That is why the first report below shows 0 s since the
  // last stamp although its total is 3 s.
  EXPECT_EQ(table.NamedClocks[0].last_total, -1.0);

  table.NamedClocks[0].start.tv_sec -= 3;  // started three seconds ago
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_etime2("a", "step", nullptr), 0);
  std::string out = testing::internal::GetCapturedStderr();
  // Finding the text at position 0 makes this a prefix test; it stops at "3." because the decimals
  // vary from run to run.
  EXPECT_EQ(
      out.rfind("Timer a, step\n      Time from last stamp 0.000000s (0.00min)\n      Total time from init. 3.", 0), 0u)
      << out;
  const double first = table.NamedClocks[0].last_total;
  EXPECT_NEAR(first, 3.0, 0.1);

  // Moving the start back 60 s more raises the total from 3 to 63, so the time since the last
  // stamp is 60 s, or 1.00 min.
  table.NamedClocks[0].start.tv_sec -= 60;  // a minute passes
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_etime2("a", "again", "stage two"), 0);
  out = testing::internal::GetCapturedStderr();
  EXPECT_EQ(out.rfind("Timer a, in stage two: again\n      Time from last stamp 60.", 0), 0u) << out;
  EXPECT_NE(out.find("(1.00min)\n      Total time from init. 63."), std::string::npos) << out;
}

TEST_F(NamedClocks, FortyNineClocksFitAndClearingStartsAgain) {
  for (int i = 0; i < 49; ++i) ASSERT_EQ(PLIV_etime2(("clock" + std::to_string(i)).c_str(), nullptr, nullptr), i);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_etime2("one more", nullptr, nullptr), -1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("--     Error PLIV_etime2 ("), std::string::npos) << err;
  EXPECT_NE(err.find("Cannot add a new timer one more\n"), std::string::npos) << err;
  EXPECT_EQ(table.N_NamedClocks, 49);
  // A full table refuses only new names; a known clock is still found and its index returned.
  EXPECT_EQ(PLIV_etime2("clock48", nullptr, nullptr), 48);

  // Clearing also returns -1, the same value as a refusal, so the count has to show that it
  // worked.
  EXPECT_EQ(PLIV_etime2(nullptr, nullptr, nullptr), -1);
  EXPECT_EQ(table.N_NamedClocks, 0);
  EXPECT_STREQ(table.NamedClocks[48].name, "");
  EXPECT_EQ(PLIV_etime2("fresh", nullptr, nullptr), 0);
}

TEST_F(NamedClocks, LongNamesStayInsideTheirEntry) {
  const std::string longer(150, 'n');
  EXPECT_EQ(PLIV_etime2(longer.c_str(), nullptr, nullptr), 0);
  EXPECT_EQ(std::strlen(table.NamedClocks[0].name), 99u);
  EXPECT_EQ(PLIV_etime2(longer.c_str(), nullptr, nullptr), 0);  // the same clock again
  // Names are matched in their stored form of 99 characters, so 150 and 99 letters n lead to the
  // same entry.
  EXPECT_EQ(PLIV_etime2(std::string(99, 'n').c_str(), nullptr, nullptr), 0);
  EXPECT_EQ(table.N_NamedClocks, 1);
}

TEST_F(NamedClocks, AReportBeforeAnyRestartMeasuresFromTheClocksEntry) {
  testing::internal::CaptureStderr();
  PLIV_etime2("early", "report", nullptr);
  testing::internal::GetCapturedStderr();
  // The unknown name is registered by the report itself, and its total is near 0 instead of the -1
  // left by a restart.
  EXPECT_GE(table.NamedClocks[0].last_total, 0.0);
  EXPECT_LT(table.NamedClocks[0].last_total, 1.0);
}

TEST(Durations, NumbersWithUnits) {
  const struct {
    const char *text;
    double ms;
  } cases[] = {
      {"250ms", 250},   {"250MS", 250},      {"2", 2000},
      {"1.5s", 1500},   {"3 seconds", 3000}, {"100 milliseconds", 100},
      {"  7 msec ", 7}, {"2e1millisec", 20}, {"0.25Sec", 250},
      {"+4.", 4000},    {"-1ms", -1},        {".5 s", 500},
      {"", -1},         {"5min", -1},        {"5 items", -1},
      {"abc", -1},      {"ms", -1},          {"5 s s", -1},
  };
  // A number without a unit counts as seconds, so "2" is 2000 ms, and the case of the unit does
  // not matter. Text that can't be parsed gives -1, which "-1ms" also gives, so the result alone
  // can't tell the two apart.
  for (const auto &c : cases) EXPECT_DOUBLE_EQ(PLIV_ParseTime(c.text), c.ms) << '"' << c.text << '"';
  EXPECT_EQ(PLIV_ParseTime(nullptr), -1.0);
  // A writable array, so that a parser that cut the text in place would be noticed.
  char text[] = "1.5s";
  PLIV_ParseTime(text);
  EXPECT_STREQ(text, "1.5s");
}

}  // namespace
