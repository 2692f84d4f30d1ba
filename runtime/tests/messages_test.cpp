// The message printers, capture, the error-log file and THD_zzprintf.

#include "runtime/messages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "child_process.h"
#include "runtime/environ.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

struct Messages : ::testing::Test {
  void SetUp() override {
    ORNU_mark_environ_done();  // keep the developer's resource file out
    ::unsetenv("ORNU_MESSAGE_PREFIX");
    ::unsetenv("ORNU_MESSAGE_COLORIZE");
    set_message_capture(0);
  }
  void TearDown() override {
    ::unsetenv("ORNU_MESSAGE_PREFIX");
    ::unsetenv("ORNU_MESSAGE_COLORIZE");
    set_message_capture(0);
    set_message_error_file(nullptr);
  }
};

TEST_F(Messages, PrefixesAndNewlines) {
  struct Case {
    void (*print)(const char*, ...);
    const char* fmt;
    const char* want;
  } cases[] = {
      {INFO_message, "done", "++ done\n"},
      {INFO_message, "done\n", "++ done\n"},
      {ININFO_message, "more", " + more\n"},
      {WARNING_message, "careful", "\x1b[7m*+ WARNING:\x1b[0m careful\n"},
      {ERROR_message, "x", "\x1b[7m** ERROR:\x1b[0m x\n"},
  };
  for (auto& c : cases) {
    CaptureStderr();
    c.print(c.fmt);
    EXPECT_EQ(GetCapturedStderr(), c.want) << c.fmt;
  }
}

TEST_F(Messages, UserPrefixAndColourSwitch) {
  ::setenv("ORNU_MESSAGE_PREFIX", "abc", 1);
  CaptureStderr();
  ERROR_message("x");
  EXPECT_EQ(GetCapturedStderr(), "abc::\x1b[7m** ERROR:\x1b[0m x\n");
  for (const char* off : {"no", "No", "NO"}) {
    ::setenv("ORNU_MESSAGE_COLORIZE", off, 1);
    CaptureStderr();
    WARNING_message("w %d", 3);
    EXPECT_EQ(GetCapturedStderr(), "abc::*+ WARNING: w 3\n");
  }
  ::setenv("ORNU_MESSAGE_COLORIZE", "yes", 1);
  ::unsetenv("ORNU_MESSAGE_PREFIX");
  CaptureStderr();
  WARNING_message("w");
  EXPECT_EQ(GetCapturedStderr(), "\x1b[7m*+ WARNING:\x1b[0m w\n");
}

TEST_F(Messages, EmptyFormatPrintsNothingAndLeavesNoColour) {
  CaptureStderr();
  WARNING_message("%s", "");  // a non-empty format with an empty result still prints
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-zero-length"
  ERROR_message("");
#pragma GCC diagnostic pop
  INFO_message("after");
  EXPECT_EQ(GetCapturedStderr(), "\x1b[7m*+ WARNING:\x1b[0m \n++ after\n");
}

TEST_F(Messages, LongMessageIsNotCut) {
  std::string big(70000, 'q');
  CaptureStderr();
  INFO_message("%s", big.c_str());
  EXPECT_EQ(GetCapturedStderr(), "++ " + big + "\n");
}

TEST_F(Messages, CaptureCollectsPlainText) {
  set_message_capture(1);
  CaptureStderr();
  ERROR_message("first %d", 1);
  INFO_message("second");
  EXPECT_EQ(GetCapturedStderr(), "");
  ASSERT_NE(get_captured_messages(), nullptr);
  EXPECT_STREQ(get_captured_messages(), "** ERROR: first 1\n++ second\n");
  set_message_capture(0);
  EXPECT_EQ(get_captured_messages(), nullptr);
}

TEST_F(Messages, ErrorFileGetsWarningsAndErrorsOnly) {
  TempDir d;
  std::string f = d.file("errors.log");
  set_message_error_file(f.c_str());
  CaptureStderr();
  INFO_message("not copied");
  WARNING_message("w1");
  ERROR_message("e1");
  GetCapturedStderr();
  EXPECT_EQ(d.read("errors.log"), "*+ WARNING: w1\n** ERROR: e1\n");
  set_message_error_file(nullptr);
  ::setenv("ORNU_USE_ERROR_FILE", "NO", 1);
  set_message_error_file(d.file("other.log").c_str());
  CaptureStderr();
  ERROR_message("e2");
  GetCapturedStderr();
  EXPECT_FALSE(std::ifstream(d.file("other.log")).good());
  ::unsetenv("ORNU_USE_ERROR_FILE");
}

TEST_F(Messages, ZzprintfGrowsAndTruncates) {
  char* s = THD_zzprintf(nullptr, "%d", 7);
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s, "7");
  char* same = THD_zzprintf(s, "%s", "");
  EXPECT_EQ(same, s);
  s = THD_zzprintf(s, " and %s", "more");
  EXPECT_STREQ(s, "7 and more");
  std::free(s);

  std::string big(60000, 'z');
  ::setenv("ORNU_MESSAGE_COLORIZE", "no", 1);
  CaptureStderr();
  char* t = THD_zzprintf(nullptr, "%s", big.c_str());
  EXPECT_EQ(GetCapturedStderr(), "*+ WARNING: THD_zzprintf() long string truncation = the FQX syndrome\n");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(std::strlen(t), 49998u);
  EXPECT_EQ(std::string(t + 49995), "...");
  std::free(t);
}

}  // namespace

// The stop that names the failed check: the fatal message, then the file
// (without its directories) and line, and exit status 1.
TEST(MessagesDeathTest, FatalStopNamesFileAndLine) {
  EXPECT_EXIT(
      {
        ::setenv("ORNU_MESSAGE_COLORIZE", "no", 1);
        ORNU_fatal_stop_at("/some/where/unit.cpp", 42, "bad kind %d\n", 9);
      },
      ::testing::ExitedWithCode(1), "\\*\\* FATAL ERROR: bad kind 9\nin file: unit\\.cpp at line 42\n");
}
