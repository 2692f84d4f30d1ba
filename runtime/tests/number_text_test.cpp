// Number, size and time text, the string tests, and the line reader.

#include "runtime/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>

#include "runtime/ni_memory.h"

#include "child_process.h"
#include "runtime/line_reader.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// The exponent forms stay 12 characters long: the minus sign of -1.5e-7 costs one decimal, five
// where the positive value has six. Rounding 1234567.5 leaves two trailing blanks, which are part
// of the expected text.
TEST(NumberText, CompactFloat) {
  struct Case {
    float v;
    const char* want;
  } cases[] = {
      {0.0f, "0"},           {3.0f, "3"},      {0.5f, "0.5"},         {12.25f, "12.25"}, {-7.0f, "-7"},
      {1234567.5f, "1234568  "}, {1.5e-7f, "1.500000e-07"}, {-1.5e-7f, "-1.50000e-07"}, {0.001f, "0.001"},
      {123.456f, "123.456"}, {1.0e9f, "1.000000e+09"},
      // No digit count for these: written as they are, never converted.
      {INFINITY, "inf"},     {-INFINITY, "-inf"}, {NAN, "nan"},
  };
  char buf[32];
  for (auto& c : cases) {
    format_float_compact(buf, c.v);
    EXPECT_STREQ(buf, c.want) << c.v;
  }
  EXPECT_STREQ(format_float_compact_width(4, 3.14159f), "3.14");
  // The width counts the point as well: 4 leaves room for "3.14", while 2 would end in a bare
  // point, which is dropped.
  EXPECT_STREQ(format_float_compact_width(2, 3.14159f), "3");
}

TEST(NumberText, CommasAndWords) {
  ::unsetenv("ORNU_DONT_COMMAIZE");
  EXPECT_STREQ(commaized_integer_string(999), "999");
  EXPECT_STREQ(commaized_integer_string(-999), "-999");
  EXPECT_STREQ(commaized_integer_string(1000), "1,000");
  EXPECT_STREQ(commaized_integer_string(-1234), "-1,234");
  EXPECT_STREQ(commaized_integer_string(1234567), "1,234,567");
  // The lowest value is written as a subtraction because its magnitude does not fit a long long
  // literal. It also covers a number that cannot simply be negated before its digits are grouped.
  EXPECT_STREQ(commaized_integer_string(-9223372036854775807LL - 1), "-9,223,372,036,854,775,808");
  ::setenv("ORNU_DONT_COMMAIZE", "YES", 1);
  // The same number came out with commas a moment ago, so the variable is looked up again for a
  // later call.
  EXPECT_STREQ(commaized_integer_string(1234567), "1234567");
  ::unsetenv("ORNU_DONT_COMMAIZE");

  // The value is scaled to a named power of a thousand: 1500000 is 1.5 times a million, and 1e40
  // is 10 times 1e39, a duodecillion.
  EXPECT_STREQ(approximate_number_string(1500000), "1.5 million");
  EXPECT_STREQ(approximate_number_string(25000), "25 thousand");
  EXPECT_STREQ(approximate_number_string(0.002), "2.0 thousand-ths");
  EXPECT_STREQ(approximate_number_string(1e40), "10 duodecillion");
  EXPECT_STREQ(approximate_number_string(0), "Zero");
  EXPECT_STREQ(approximate_number_string(-3e-13), "-300 quadrillion-ths [femto]");
  // Values too large for the named powers fall back to this word.
  EXPECT_STREQ(approximate_number_string(1e90), "1.0 GAZILLION");
  EXPECT_STREQ(approximate_number_string(HUGE_VAL), "inf");
  EXPECT_STREQ(approximate_number_string(-HUGE_VAL), "-inf");
  EXPECT_STREQ(approximate_number_string(std::nan("")), "nan");
  // below about 1e-300 the power of ten itself underflows
  EXPECT_STREQ(approximate_number_string(5e-324), "4.9 GAZILLION-ths");
  EXPECT_STREQ(approximate_number_string(-1e-310), "-100 GAZILLION-ths");
}

// Times are in milliseconds. From the largest unit needed, every smaller one is written even if it
// is zero: 90000000 is 86400000 for a day plus 3600000 for an hour, hence " 1d 1h 0m 0s 0ms".
TEST(NumberText, ElapsedTime) {
  EXPECT_STREQ(elapsed_time_string(0), "0 s");
  EXPECT_STREQ(elapsed_time_string(1500), " 1s 500ms");
  EXPECT_STREQ(elapsed_time_string(61000), " 1m 1s 0ms");
  EXPECT_STREQ(elapsed_time_string(500), " 500ms");
  // A negative time is split by its magnitude, with the sign outside the brackets.
  EXPECT_STREQ(elapsed_time_string(-1500), " -( 1s 500ms )");
  EXPECT_STREQ(elapsed_time_string(90000000), " 1d 1h 0m 0s 0ms");
}

TEST(NumberText, ValueByMode) {
  EXPECT_STREQ(format_value_by_mode(1, nullptr, 2.5), "2.500000");
  EXPECT_STREQ(format_value_by_mode(2, nullptr, 2.5), "2.5");
  // Mode 3 rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
  EXPECT_STREQ(format_value_by_mode(3, nullptr, 2.5), "3");
  EXPECT_STREQ(format_value_by_mode(3, nullptr, -2.5), "-3");
  EXPECT_STREQ(format_value_by_mode(4, nullptr, -2.5), "-3");
  // Mode 5 goes up to the next whole number.
  EXPECT_STREQ(format_value_by_mode(5, nullptr, 2.1), "3");
  // A value this close to zero is shown as 0 and not in exponent form.
  EXPECT_STREQ(format_value_by_mode(2, nullptr, 1e-12), "0");
  // mode 6 takes the caller's own (modifiable) format text
  struct Case {
    const char *fmt;
    double x;
    const char *out;
  };
  const Case cases[] = {
      {"v=%.2f", 2.5, "v=2.50"}, {"%5d%%", 42.9, "   42%"}, {"plain", 1.5, "1.500000"},
      // length modifiers the passed double or int can take
      {"%lf", 2.5, "2.500000"}, {"%.3lg", 2.5, "2.5"}, {"%hd", 42.0, "42"}, {"%hhx", 255.0, "ff"},
      {"%'d", 1234.0, "1234"},
  };
  // The format has to be writable, so each case passes its own copy. Integer conversions receive
  // the truncated value, so 42.9 prints as 42, "%%" is not counted as a conversion, and a format
  // without any conversion falls back to "1.500000".
  for (const Case &c : cases) {
    std::string f = c.fmt;
    EXPECT_STREQ(format_value_by_mode(6, f.data(), c.x), c.out) << c.fmt;
  }
  // This literal holds a backslash and the letter n as two characters, which become a blank and a
  // real newline, so the format keeps its length.
  char fmt[] = "%g\\n";
  EXPECT_STREQ(format_value_by_mode(6, fmt, 1.5), "1.5 \n");
  EXPECT_STREQ(fmt, "%g \n");  // backslash-n is replaced in the caller's format itself
  // formats that could read or write memory the value does not supply
  for (const char* bad : {"%", "%s", "%n", "%*d", "%d %d", "%ld", "%lld", "%Lf", "%hf", "%zd", "%lc", "%.*f", "%q"}) {
    std::string f = bad;
    CaptureStderr();
    // A refused format yields an empty string, not null, so the result can be printed without a
    // check.
    EXPECT_STREQ(format_value_by_mode(6, f.data(), 1.0), "") << bad;
    EXPECT_EQ(GetCapturedStderr(), "unknown format specifier.\nTry %d, %c, %f or %g instead.\n") << bad;
  }
}

TEST(NumberText, StringTests) {
  EXPECT_EQ(text_is_number("1.5e3"), 1);
  EXPECT_EQ(text_is_number("1.5x"), 0);
  EXPECT_EQ(text_is_number(""), 0);
  EXPECT_EQ(text_is_number(nullptr), 0);
  EXPECT_EQ(text_is_integer("12"), 1);
  // The value decides, not the spelling: "12.0" is whole and passes, while "1e30" is refused
  // although it has no fraction.
  EXPECT_EQ(text_is_integer("12.0"), 1);
  EXPECT_EQ(text_is_integer("12.5"), 0);
  EXPECT_EQ(text_is_integer("1e30"), 0);

  const char* hello = "Hello World";
  // The match is returned as a pointer into the caller's own text.
  EXPECT_EQ(ORNU_strcasestr(hello, "WORLD"), hello + 6);
  EXPECT_EQ(ORNU_strcasestr(hello, "planet"), nullptr);
  EXPECT_EQ(ORNU_strcasestr(hello, ""), hello);
  EXPECT_EQ(ORNU_strcasestr(nullptr, "x"), nullptr);

  // Blank, underscore and hyphen compare as equal, and a null text sorts before any other.
  EXPECT_EQ(strcmp_dash_equiv("a_b c", "a-b-c"), 0);
  EXPECT_LT(strcmp_dash_equiv(nullptr, "a"), 0);
  EXPECT_GT(strcmp_dash_equiv("a", nullptr), 0);
  EXPECT_LT(strcmp_dash_equiv("a", "b"), 0);

  char s[] = "a.b.c";
  // The replacement happens in place, and the return value is the number of characters changed.
  EXPECT_EQ(string_replace_char(s, '.', '/'), 2);
  EXPECT_STREQ(s, "a/b/c");
  char* r = string_replace_all("a.b.c", ".", "::");
  EXPECT_STREQ(r, "a::b::c");
  std::free(r);
  // Matches do not overlap: the first two letters go, the search resumes behind them and one "a"
  // remains. A null replacement deletes.
  r = string_replace_all("aaa", "aa", nullptr);
  EXPECT_STREQ(r, "a");
  std::free(r);
  // Null means that nothing was replaced, so a caller has to go on using its original text.
  EXPECT_EQ(string_replace_all("abc", "x", "y"), nullptr);
  EXPECT_EQ(string_replace_all("", "x", "y"), nullptr);
}

TEST(NumberText, ClockTimeLogOnlyWithALabel) {
  TempDir home;
  // The old value is copied at once, since the setenv below may invalidate the pointer from
  // getenv.
  std::string old = std::getenv("HOME") ? std::getenv("HOME") : "";
  ::setenv("HOME", home.path.c_str(), 1);
  NI_clock_time();
  // The short sleep ensures that some time has passed; a zero written as "0 s" would not match the
  // pattern below, which allows no blank before the unit.
  NI_sleep(5);
  // This call has to come before the label is set, or it would write a line.
  log_clock_time();  // no label yet: nothing
  EXPECT_EQ(home.read(".ornu.clocktime.log"), "");
  set_clock_time_label("myrun");
  log_clock_time();
  std::string log = home.read(".ornu.clocktime.log");
  EXPECT_TRUE(std::regex_match(log, std::regex("\\[[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]{2} [0-9:]{8} [0-9]{4}\\] "
                                                "myrun = ([0-9]+(d|h|m|s|ms) ?)+\n")))
      << log;
  ::setenv("HOME", old.c_str(), 1);
}

TEST(LineReader, AnyLineEnds) {
  TempDir d;
  d.write("mixed", "a\rb\r\nc\n\rd\ne");
  // Binary mode keeps the library from translating line ends before the reader sees them.
  FILE* fp = std::fopen(d.file("mixed").c_str(), "rb");
  ASSERT_NE(fp, nullptr);
  char buf[64];
  std::string got;
  while (ornu_fgets(buf, sizeof buf, fp)) got += std::string("[") + buf + "]";
  // CR, CR LF, LF and LF CR each count as one line end and arrive as a single newline. The last
  // line has none and is returned as it stands.
  EXPECT_EQ(got, "[a\n][b\n][c\n][d\n][e]");
  // The loop stopped on null, and a cleared flag tells that this was the end of the file and not
  // an over-long line.
  EXPECT_EQ(ornu_fgets_overlong(), 0);
  std::fclose(fp);
}

TEST(LineReader, OverLongLineIsAnErrorNotEndOfFile) {
  TempDir d;
  d.write("long", "1234567\n123456\n");
  FILE* fp = std::fopen(d.file("long").c_str(), "rb");
  char buf[10];
  CaptureStderr();
  // a newline-ended line may hold n-3 characters: 7 fit, the newline fills the buffer
  EXPECT_NE(ornu_fgets(buf, 10, fp), nullptr);
  EXPECT_STREQ(buf, "1234567\n");
  EXPECT_EQ(GetCapturedStderr(), "");
  std::fclose(fp);

  d.write("long2", "12345678\nnext\n");
  fp = std::fopen(d.file("long2").c_str(), "rb");
  CaptureStderr();
  // Eight characters and a newline are one too many for a buffer of 10, so the line is refused and
  // not handed over in pieces.
  EXPECT_EQ(ornu_fgets(buf, 10, fp), nullptr);
  EXPECT_EQ(GetCapturedStderr(), "**Error: Line too long for buffer of 10 chars.");
  EXPECT_EQ(ornu_fgets_overlong(), 1);
  std::fclose(fp);

  // Unusable buffers must be refused before anything is read, or the test could wait on standard
  // input.
  EXPECT_EQ(ornu_fgets(nullptr, 10, stdin), nullptr);
  EXPECT_EQ(ornu_fgets(buf, 1, stdin), nullptr);
}

}  // namespace
