// Clock texts, the stopwatch, named clocks and durations written as text.
#include "surface/log/time_strings.h"

#include <gtest/gtest.h>
#include <sys/time.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <regex>
#include <string>

#include "surface/log/duration_text.h"

namespace {

std::string local(const char *fmt, std::time_t t) {
  std::tm parts{};
  localtime_r(&t, &parts);
  char out[64];
  std::strftime(out, sizeof out, fmt, &parts);
  return out;
}

// The present second as the coarse calendar clock and the time of day give
// it: the two may differ by one near a second's boundary.
std::time_t earliest_second() {
  struct timeval tv {};
  gettimeofday(&tv, nullptr);
  return std::min(std::time(nullptr), static_cast<std::time_t>(tv.tv_sec));
}
// Pairs with earliest_second: one is read before the calls under test and the other after, so the
// window holds the second whichever of the two clocks a text was made from.
std::time_t latest_second() {
  struct timeval tv {};
  gettimeofday(&tv, nullptr);
  return std::max(std::time(nullptr), static_cast<std::time_t>(tv.tv_sec));
}

// Whether text is the local time of some second from first to last, written
// with fmt (however long the calls between the two readings took).
bool shows_a_second_between(const std::string &text, const char *fmt, std::time_t first, std::time_t last) {
  // Both ends count: with first 100 and last 102 the texts of 100, 101 and 102 are tried. With
  // last before first nothing is tried and the answer is false.
  for (std::time_t s = first; s <= last; ++s)
    if (text == local(fmt, s)) return true;
  return false;
}

double seconds_since(const struct timeval &t) {
  struct timeval now {};
  gettimeofday(&now, nullptr);
  // The microsecond part may be negative and then takes from the seconds: from 1.9 s to 2.1 s
  // gives 1 + (-0.8) = 0.2.
  return double(now.tv_sec - t.tv_sec) + double(now.tv_usec - t.tv_usec) / 1e6;
}

// The single-precision sum of the stopwatch loses a few microseconds.
constexpr double kFloatSlack = 1e-4;

TEST(TimeStrings, ClockTextAndStampShowTheLocalTime) {
  const std::time_t before = earliest_second();
  const char *t = PLIV_time();
  const std::string clock = t;
  const std::string stamp = PLIV_time_stamp();
  const std::time_t after = latest_second();
  EXPECT_TRUE(std::regex_match(clock, std::regex("[0-2][0-9]:[0-5][0-9]:[0-6][0-9]"))) << clock;
  EXPECT_TRUE(shows_a_second_between(clock, "%H:%M:%S", before, after)) << clock;
  EXPECT_TRUE(std::regex_match(stamp, std::regex("[0-9]{6}_[0-9]{6}\\.[0-9]{3}"))) << stamp;
  // The first 13 characters are six date digits, the underscore and six time digits; the
  // milliseconds after them are checked by shape alone.
  EXPECT_TRUE(shows_a_second_between(stamp.substr(0, 13), "%y%m%d_%H%M%S", before, after)) << stamp;
  // Compares the two pointers, not the characters they point to.
  EXPECT_EQ(PLIV_time(), t);  // one buffer, overwritten by each call
}

TEST(TimeStrings, StopwatchMeasuresFromItsStart) {
  struct timeval t {};
  EXPECT_EQ(PLIV_etime(&t, 0), 0.0f);
  EXPECT_NE(t.tv_sec, 0);
  t.tv_sec -= 2;  // as if started two seconds ago
  const struct timeval kept = t;
  // This reading and the one after the call bracket it, so elapsed must fall between them however
  // slow the machine is.
  const double at_least = seconds_since(kept);
  const double elapsed = PLIV_etime(&t, 1);
  const double at_most = seconds_since(kept);
  EXPECT_GE(elapsed, at_least - kFloatSlack);
  EXPECT_LE(elapsed, at_most + kFloatSlack);
  EXPECT_EQ(t.tv_sec, kept.tv_sec);
  EXPECT_EQ(t.tv_usec, kept.tv_usec);
}

// Gives each test a table of its own, so that clocks entered in one test are not seen by the next.
struct NamedClocks : testing::Test {
  PLIV_NamedClockTable table{};
  void SetUp() override {
    PLIV_set_named_clocks(&table);
    // Must follow the installation, since the clearing call works on whichever table is installed.
    // It also sets each last_total to -1, where the zero-filled table would have 0.
    PLIV_etime2(nullptr, nullptr, nullptr);
  }
  // The table dies with the fixture, so the library must let go of the pointer first.
  void TearDown() override { PLIV_set_named_clocks(nullptr); }
};

// The numbers of one report: seconds and minutes since the last stamp and
// since the start.
struct Report {
  bool matched = false;
  std::string since_text;
  double since = 0, since_min = 0, total = 0, total_min = 0;
};

// Splits one captured report into its numbers. The head is compared as plain text and the rest
// must match the pattern to its last character, so additional output leaves matched false.
Report read_report(const std::string &head, const std::string &out) {
  static const std::regex numbers(
      "      Time from last stamp ([0-9.]+)s \\(([0-9.]+)min\\)\n"
      "      Total time from init\\. ([0-9.]+)s \\(([0-9.]+)min\\)\n");
  Report r;
  std::smatch m;
  if (out.rfind(head, 0) != 0) return r;
  // Needs a name: m keeps iterators into this string, which must stay alive while m is read.
  const std::string rest = out.substr(head.size());
  if (!std::regex_match(rest, m, numbers)) return r;
  r.matched = true;
  r.since_text = m[1];
  r.since = std::stod(m[1]);
  r.since_min = std::stod(m[2]);
  r.total = std::stod(m[3]);
  r.total_min = std::stod(m[4]);
  return r;
}

// The minutes are the seconds over 60, shown with two decimals.
void expect_minutes(const Report &r) {
  // Two decimals round by at most 0.005; the extra 1e-6 covers the six-decimal rounding of the
  // seconds. For 63 s the minutes are 1.05.
  EXPECT_NEAR(r.since_min, r.since / 60.0, 0.005 + 1e-6);
  EXPECT_NEAR(r.total_min, r.total / 60.0, 0.005 + 1e-6);
}

TEST_F(NamedClocks, RestartIsSilentAndReportsMeasureFromTheLastStamp) {
  struct timeval began {};
  gettimeofday(&began, nullptr);  // no later than the clock's start
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_etime2("a", nullptr, nullptr), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(table.N_NamedClocks, 1);
  EXPECT_EQ(table.NamedClocks[0].last_total, -1.0);

  table.NamedClocks[0].start.tv_sec -= 3;  // started three seconds ago
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_etime2("a", "step", nullptr), 0);
  // Taken after the call, so it is at least the real time that the report can have counted on top
  // of the shifted seconds.
  double bound = seconds_since(began);
  std::string out = testing::internal::GetCapturedStderr();
  const Report first = read_report("Timer a, step\n", out);
  ASSERT_TRUE(first.matched) << out;
  EXPECT_EQ(first.since_text, "0.000000");  // never reported since the restart
  EXPECT_GE(first.total, 3.0 - kFloatSlack) << out;
  EXPECT_LE(first.total, 3.0 + bound + kFloatSlack) << out;
  expect_minutes(first);
  const double first_total = table.NamedClocks[0].last_total;
  EXPECT_NEAR(first_total, first.total, 1e-6);

  table.NamedClocks[0].start.tv_sec -= 60;  // a minute passes
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_etime2("a", "again", "stage two"), 0);
  bound = seconds_since(began);
  out = testing::internal::GetCapturedStderr();
  const Report second = read_report("Timer a, in stage two: again\n", out);
  ASSERT_TRUE(second.matched) << out;
  EXPECT_GE(second.since, 60.0 - kFloatSlack) << out;
  // The total is at most 63 s plus the real time, and the last stamp was first_total, so their
  // difference limits the time since that stamp.
  EXPECT_LE(second.since, 63.0 + bound - first_total + kFloatSlack) << out;
  EXPECT_GE(second.total, first_total + 60.0 - kFloatSlack) << out;
  EXPECT_LE(second.total, 63.0 + bound + kFloatSlack) << out;
  expect_minutes(second);
  EXPECT_NEAR(table.NamedClocks[0].last_total, second.total, 1e-6);
}

TEST_F(NamedClocks, FortyNineClocksFitAndClearingStartsAgain) {
  for (int i = 0; i < 49; ++i) ASSERT_EQ(PLIV_etime2(("clock" + std::to_string(i)).c_str(), nullptr, nullptr), i);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_etime2("one more", nullptr, nullptr), -1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("--     Error PLIV_etime2 ("), std::string::npos) << err;
  EXPECT_NE(err.find("Cannot add a new timer one more\n"), std::string::npos) << err;
  EXPECT_EQ(table.N_NamedClocks, 49);
  EXPECT_EQ(PLIV_etime2("clock48", nullptr, nullptr), 48);

  EXPECT_EQ(PLIV_etime2(nullptr, nullptr, nullptr), -1);
  EXPECT_EQ(table.N_NamedClocks, 0);
  EXPECT_STREQ(table.NamedClocks[48].name, "");
  EXPECT_EQ(PLIV_etime2("fresh", nullptr, nullptr), 0);
}

TEST_F(NamedClocks, LongNamesStayInsideTheirEntry) {
  // 150 characters are cut to 99 plus the terminator, and lookups compare those 99, so the long
  // name and a name of exactly 99 find the same entry.
  const std::string longer(150, 'n');
  EXPECT_EQ(PLIV_etime2(longer.c_str(), nullptr, nullptr), 0);
  EXPECT_EQ(std::strlen(table.NamedClocks[0].name), 99u);
  EXPECT_EQ(PLIV_etime2(longer.c_str(), nullptr, nullptr), 0);  // the same clock again
  EXPECT_EQ(PLIV_etime2(std::string(99, 'n').c_str(), nullptr, nullptr), 0);
  EXPECT_EQ(table.N_NamedClocks, 1);
}

TEST_F(NamedClocks, AReportBeforeAnyRestartMeasuresFromTheClocksEntry) {
  struct timeval began {};
  gettimeofday(&began, nullptr);
  testing::internal::CaptureStderr();
  PLIV_etime2("early", "report", nullptr);
  const double bound = seconds_since(began);
  testing::internal::GetCapturedStderr();
  EXPECT_GE(table.NamedClocks[0].last_total, 0.0);
  EXPECT_LE(table.NamedClocks[0].last_total, bound + kFloatSlack);
}

TEST(Durations, NumbersWithUnits) {
  // A bare number and one followed by text that names no millisecond unit are expected as seconds,
  // so "2" and "2 hours" both give 2000. Empty text gives -1, text without a leading number 0.
  const struct {
    const char *text;
    double ms;
  } cases[] = {
      {"250ms", 250},    {"250MS", 250},      {"2", 2000},
      {"1.5s", 1500},    {"3 seconds", 3000}, {"100 milliseconds", 100},
      {"  7 msec ", 7},  {"2e1millisec", 20}, {"0.25Sec", 250},
      {"+4.", 4000},     {"-1ms", -1},        {".5 s", 500},
      {"", -1},          {"5min", 5000},      {"5 items", 5},
      {"abc", 0},        {"ms", 0},           {"5 s s", 5000},
      {"2 hours", 2000}, {"3 MSEC", 3},
  };
  for (const auto &c : cases) EXPECT_DOUBLE_EQ(PLIV_ParseTime(c.text), c.ms) << '"' << c.text << '"';
  EXPECT_EQ(PLIV_ParseTime(nullptr), -1.0);
  // A writable array, so that a parser cutting the text in place would show.
  char text[] = "1.5s";
  PLIV_ParseTime(text);
  EXPECT_STREQ(text, "1.5s");
}

}  // namespace
