// Number strings in every accepted form, the rejects, side letters and units.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/number_strings.h"

namespace {

// The text is cleaned in place and then its numbers are counted against n. In "[1, 2, 3]" the
// opening bracket and the commas become blanks and the tail is trimmed, giving " 1  2  3".
TEST(NumberStrings, CountCheck) {
  const struct {
    const char* text;
    int n;
    int ok;
    const char* cleaned;
  } cases[] = {
      {"[1, 2, 3]", 3, 1, " 1  2  3"},
      {"(4;5)", 2, 1, " 4 5"},
      {"1e5", 1, 0, "1 5"},  // the count check does not keep exponents
      {"1e5", 2, 1, "1 5"},
      {"-", 1, 0, "-"},
      {"+", 1, 0, "+"},
      {" . ]", 1, 0, " ."},  // a point that is not alone in the text: the stall guard
      {"abc", 0, 1, ""},
      {"abc", 1, 0, ""},
      {"-2.5,+3", 2, 1, "-2.5 +3"},
      {"7 apples", 1, 1, "7"},
  };
  testing::internal::CaptureStderr();
  for (const auto& c : cases) {
    // The cleaner writes into its argument, so each case gets a writable copy with its own
    // terminating null.
    std::string t = c.text;
    std::vector<char> buf(t.begin(), t.end());
    buf.push_back('\0');
    EXPECT_EQ(PLIV_CleanNumString(buf.data(), c.n), c.ok) << c.text << " " << c.n;
    // The cleaned text is compared for refused counts too, because a mismatch does not restore the
    // original.
    EXPECT_STREQ(buf.data(), c.cleaned) << c.text;
  }
  testing::internal::GetCapturedStderr();
  // A null text passes whatever count is asked for.
  EXPECT_EQ(PLIV_CleanNumString(nullptr, 3), 1);

  // a lone sign inside the text makes the reader stall: reported, refused
  char stall[] = "1 - 2";
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_CleanNumString(stall, 3), 0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Fishy fish\n"), std::string::npos);
  EXPECT_NE(err.find("PLIV_CleanNumString: >>>1 - 2<<<"), std::string::npos);

  const char keep[] = "[1,2]";
  EXPECT_EQ(PLIV_isNumString(keep, 2), 1);
  // Unlike the cleaning call, this check leaves the caller's text as it was.
  EXPECT_STREQ(keep, "[1,2]");
  EXPECT_EQ(PLIV_isNumString(nullptr, 5), 1);
}

TEST(NumberStrings, SideCountCheck) {
  char a[] = "1,2,3R";
  EXPECT_EQ(PLIV_CleanNumStringSide(a, 3), 1);
  // The side letter moves to the front in upper case, wherever it stood and however it was
  // written.
  EXPECT_STREQ(a, "R1 2 3");
  char b[] = "  l 4 5 ";
  EXPECT_EQ(PLIV_CleanNumStringSide(b, 2), 1);
  EXPECT_STREQ(b, "L 4 5");
  char c[] = "4 5 L";
  // The letter does not count as a number, so three are wanted and two found. The text is
  // rewritten all the same.
  EXPECT_EQ(PLIV_CleanNumStringSide(c, 3), 0);
  EXPECT_STREQ(c, "L4 5");
  char d[] = " 6 7 ";
  EXPECT_EQ(PLIV_CleanNumStringSide(d, 2), 1);
  EXPECT_EQ(PLIV_CleanNumStringSide(nullptr, 2), 1);
}

TEST(NumberStrings, Readers) {
  char e[] = "1e5";
  double dv[4] = {0, 0, 0, 0};
  // The third argument is the room in the array and the fourth its element type: 1 for float, 2
  // for double. Exponents are honoured here, so "1e5" is one number.
  EXPECT_EQ(PLIV_StringToNum(e, dv, 4, 2), 1);
  EXPECT_EQ(dv[0], 100000.0);

  char f[] = "[1.5, -2e-3; 4E+2] mm";
  float fv[3] = {0, 0, 0};
  // Brackets, commas and semicolons separate numbers, and the trailing unit is ignored.
  EXPECT_EQ(PLIV_StringToNum(f, fv, 3, 1), 3);
  EXPECT_EQ(fv[0], 1.5f);
  EXPECT_EQ(fv[1], -0.002f);
  EXPECT_EQ(fv[2], 400.0f);

  char g[] = "1 2 3 4 5";
  double two[2] = {0, 0};
  // The return value can exceed the array size, so it must be limited before it serves as a count
  // of filled entries.
  EXPECT_EQ(PLIV_StringToNum(g, two, 2, 2), 5);  // found 5, stored 2
  EXPECT_EQ(two[1], 2.0);

  char h[] = "1e39";
  EXPECT_EQ(PLIV_StringToNum(h, fv, 1, 1), 1);
  // 1e39 is beyond the float range, and it is stored as infinity and still counted as found.
  EXPECT_TRUE(std::isinf(fv[0]) && fv[0] > 0);

  char none[] = "abc";
  EXPECT_EQ(PLIV_StringToNum(none, dv, 2, 2), 0);
  EXPECT_EQ(PLIV_StringToNum(nullptr, dv, 2, 2), 0);
  char p0[] = "1";
  // A type code of 0 stores nothing and finds nothing.
  EXPECT_EQ(PLIV_StringToNum(p0, dv, 2, 0), 0);

  char stall[] = "1 . 2";
  testing::internal::CaptureStderr();
  // -1 marks a stalled reader, as distinct from 0 for a text without numbers.
  EXPECT_EQ(PLIV_StringToNum(stall, dv, 2, 2), -1);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Something's fishy\n"), std::string::npos);
  EXPECT_NE(err.find("s = >>>1 . 2<<<\nnd = 1001\n"), std::string::npos);
}

TEST(NumberStrings, SideReaders) {
  const struct {
    const char* text;
    // n is the room offered, found the count in the text, and side the code for the letter: 2 for
    // L, 3 for R, 0 for none.
    int n, found, side;
    std::vector<double> want;
  } cases[] = {
      {"R 10 20 30", 3, 3, 3, {10, 20, 30}},
      {"R 10 20 30", 2, 3, 3, {10, 20}},
      {"10 20r", 2, 2, 3, {10, 20}},
      {"l5", 1, 1, 2, {5}},
      {"5 L", 1, 1, 2, {5}},
      {"v'1 2 3'", 3, 3, 0, {1, 2, 3}},
      {"  7  ", 1, 1, 0, {7}},
  };
  for (const auto& c : cases) {
    std::string t = c.text;
    std::vector<char> buf(t.begin(), t.end());
    buf.push_back('\0');
    double v[4] = {-1, -1, -1, -1};
    int side = -1;
    EXPECT_EQ(PLIV_StringToNumSide(buf.data(), v, c.n, 2, &side), c.found) << c.text;
    EXPECT_EQ(side, c.side) << c.text;
    for (size_t i = 0; i < c.want.size(); ++i) EXPECT_EQ(v[i], c.want[i]) << c.text << " " << i;
    // The test on n keeps the index inside the four-entry array.
    if (c.n < 4) {
      EXPECT_EQ(v[c.n], -1) << c.text;  // nothing beyond N is written
    }
  }
  int side = 9;
  EXPECT_EQ(PLIV_StringToNumSide(nullptr, nullptr, 0, 2, &side), 0);
  // A null text still resets the side, so no stale value is left behind.
  EXPECT_EQ(side, 0);
}

// What typed-value handlers test before using a number: overflowing
// texts read as infinities, and whole numbers beyond the int range.
TEST(NumberStrings, FiniteAndIntegerChecks) {
  char big[] = "1e39 2 100000000000000000000000000000000000000000";
  float v[3] = {0, 0, 0};
  ASSERT_EQ(PLIV_StringToNum(big, v, 3, 1), 3);
  // One infinite entry is enough to fail the whole array, though the 2 in the middle passes by
  // itself.
  EXPECT_FALSE(PLIV_finite_numbers(v, 3));
  EXPECT_FALSE(PLIV_finite_numbers(v + 2, 1));
  EXPECT_TRUE(PLIV_finite_numbers(v + 1, 1));
  const float nan[1] = {NAN};
  EXPECT_FALSE(PLIV_finite_numbers(nan, 1));
  // No elements means nothing to reject, and the null pointer is not read.
  EXPECT_TRUE(PLIV_finite_numbers(nullptr, 0));

  struct Case {
    double v;
    bool ok;
    int as_int;
  } const cases[] = {{12.9, true, 12},         {-0.5, true, 0},        {2147483647.0, true, 2147483647},
                     {-2147483648.0, true, INT_MIN}, {2147483648.0, false, 7}, {3e9, false, 7},
                     {-3e9, false, 7},          {1e30, false, 7},       {INFINITY, false, 7},
                     {NAN, false, 7}};
  // Accepted values lose their fraction toward zero, so 12.9 gives 12 and -0.5 gives 0. A refused
  // value leaves out at 7; 2147483647 still fits and 2147483648 does not.
  for (const Case &c : cases) {
    int out = 7;
    EXPECT_EQ(PLIV_typed_int(c.v, &out), c.ok) << c.v;
    EXPECT_EQ(out, c.as_int) << c.v;
  }
}

TEST(NumberStrings, UnitsAndStrtod) {
  const struct {
    const char* text;
    int code;
    const char* after_cut;
  } cases[] = {
      {"0.01p", 2, "0.01"}, {"5 mm", 1, "5 "}, {"30%", 4, "30"}, {"2q", 3, "2"},
      {"7", 0, "7"},        {"5 m", 0, "5 "},  {"3 (mm", 1, "3 ("}, {"abc", 0, "abc"},
  };
  for (const auto& c : cases) {
    std::string t = c.text;
    std::vector<char> buf(t.begin(), t.end());
    buf.push_back('\0');
    // The call with 0 must come first: it only reports the unit, whereas the call with 1 also
    // shortens the text.
    EXPECT_EQ(PLIV_NumStringUnits(buf.data(), 0), c.code) << c.text;
    EXPECT_STREQ(buf.data(), c.text);
    EXPECT_EQ(PLIV_NumStringUnits(buf.data(), 1), c.code) << c.text;
    // The tail is cut even when it is no known unit, so "5 m" reports 0 and becomes "5 ". A text
    // without a number, such as "abc", stays whole.
    EXPECT_STREQ(buf.data(), c.after_cut);
  }
  EXPECT_EQ(PLIV_NumStringUnits(nullptr, 1), 0);

  double v = -1;
  // Letters after the number are allowed; it is enough that the text starts with one.
  EXPECT_EQ(PLIV_strtod("12abc", &v), 1);
  EXPECT_EQ(v, 12.0);
  EXPECT_EQ(PLIV_strtod("abc", &v), 0);
  EXPECT_EQ(PLIV_strtod("1e-400", &v), 0);  // underflow to zero
  EXPECT_EQ(PLIV_strtod(nullptr, &v), 0);
  // A missing destination counts as failure even though the text is a valid number.
  EXPECT_EQ(PLIV_strtod("1", nullptr), 0);
}

}  // namespace
