// The message printers, capture, the error-log file and THD_zzprintf.

#include "runtime/messages.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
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

// What one printer writes while standard error is a pseudo-terminal (raw,
// so newlines arrive as written).
std::string on_terminal(void (*print)(const char*, ...), const char* text) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  // The slave side can be opened only after access has been granted and the pair unlocked.
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return "no pseudo-terminal";
  // O_NOCTTY keeps this terminal from becoming the controlling terminal of the test process.
  const int slave = ::open(ptsname(master), O_RDWR | O_NOCTTY);
  if (slave < 0) return "no pseudo-terminal";
  termios tio{};
  tcgetattr(slave, &tio);
  cfmakeraw(&tio);
  tcsetattr(slave, TCSANOW, &tio);
  // Text still buffered from earlier belongs to the real standard error, so it is flushed before
  // descriptor 2 is redirected.
  std::fflush(stderr);
  const int saved = ::dup(2);
  ::dup2(slave, 2);
  // Going through "%s" keeps a percent sign in the text from being read as a conversion.
  print("%s", text);
  // This flush must come before descriptor 2 is restored, or buffered text would miss the
  // terminal.
  std::fflush(stderr);
  ::dup2(saved, 2);
  ::close(saved);
  ::close(slave);
  std::string got;
  char buf[256];
  ::fcntl(master, F_SETFL, O_NONBLOCK);
  // The master does not block, so the loop ends once the terminal is drained. Nothing is read
  // while the printer runs, so its text has to fit into the terminal's own buffer.
  for (ssize_t n; (n = ::read(master, buf, sizeof buf)) > 0;) got.append(buf, size_t(n));
  ::close(master);
  return got;
}

// The prefix, the colour switch, the capture and the error file outlast a single test, so the
// fixture resets them to keep tests independent of their order.
struct Messages : ::testing::Test {
  void SetUp() override {
    ORNU_mark_environ_done();  // keep the developer's resource file out
    ::unsetenv("ORNU_MESSAGE_PREFIX");
    ::unsetenv("ORNU_MESSAGE_COLORIZE");
    set_message_capture(0);
  }
  // This runs even after a failed assertion, so a test may leave a setting behind without undoing
  // it.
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
      {WARNING_message, "careful", "*+ WARNING: careful\n"},
      {ERROR_message, "x", "** ERROR: x\n"},
  };
  // A newline is added only if the format lacks one: "done" and "done\n" both print a single line
  // end.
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
  EXPECT_EQ(GetCapturedStderr(), "abc::** ERROR: x\n");  // a file: no escapes
  // Reverse video covers just the label; the user's prefix comes before the escape and the message
  // follows the reset.
  EXPECT_EQ(on_terminal(ERROR_message, "x"), "abc::\x1b[7m** ERROR:\x1b[0m x\n");
  for (const char* off : {"no", "No", "NO"}) {
    ::setenv("ORNU_MESSAGE_COLORIZE", off, 1);
    EXPECT_EQ(on_terminal(WARNING_message, "w 3"), "abc::*+ WARNING: w 3\n");
  }
  ::setenv("ORNU_MESSAGE_COLORIZE", "yes", 1);
  ::unsetenv("ORNU_MESSAGE_PREFIX");
  EXPECT_EQ(on_terminal(WARNING_message, "w"), "\x1b[7m*+ WARNING:\x1b[0m w\n");
  // Information lines carry no escapes, even on a terminal with colour switched on.
  EXPECT_EQ(on_terminal(INFO_message, "i"), "++ i\n");
}

TEST_F(Messages, EmptyFormatPrintsNothingAndLeavesNoColour) {
  CaptureStderr();
  WARNING_message("%s", "");  // a non-empty format with an empty result still prints
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-zero-length"
  ERROR_message("");
#pragma GCC diagnostic pop
  INFO_message("after");
  EXPECT_EQ(GetCapturedStderr(), "*+ WARNING: \n++ after\n");
}

TEST_F(Messages, LongMessageIsNotCut) {
  // THD_zzprintf cuts a shorter text of 60000 characters, but the message printers have no such
  // limit.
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
  // An empty standard error shows that captured messages are diverted, not copied.
  EXPECT_EQ(GetCapturedStderr(), "");
  ASSERT_NE(get_captured_messages(), nullptr);
  EXPECT_STREQ(get_captured_messages(), "** ERROR: first 1\n++ second\n");
  set_message_capture(0);
  // Switching the capture off discards the collected text, so it has to be read before that.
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
  // Opening for reading never creates a file, so a failed open means the switched-off log was not
  // even started.
  EXPECT_FALSE(std::ifstream(d.file("other.log")).good());
  ::unsetenv("ORNU_USE_ERROR_FILE");
}

TEST_F(Messages, ZzprintfGrowsAndTruncates) {
  char* s = THD_zzprintf(nullptr, "%d", 7);
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s, "7");
  // Adding an empty piece hands back the same pointer with its text unchanged.
  char* same = THD_zzprintf(s, "%s", "");
  EXPECT_EQ(same, s);
  // The pointer is replaced by the result, since a text that grows may move to another block.
  s = THD_zzprintf(s, " and %s", "more");
  EXPECT_STREQ(s, "7 and more");
  std::free(s);

  std::string big(60000, 'z');
  ::setenv("ORNU_MESSAGE_COLORIZE", "no", 1);
  CaptureStderr();
  char* t = THD_zzprintf(nullptr, "%s", big.c_str());
  EXPECT_EQ(GetCapturedStderr(), "*+ WARNING: THD_zzprintf() long string truncation = the FQX syndrome\n");
  ASSERT_NE(t, nullptr);
  // Of the 60000 characters 49995 are kept, and the three dots bring the length to 49998.
  EXPECT_EQ(std::strlen(t), 49998u);
  EXPECT_EQ(std::string(t + 49995), "...");
  std::free(t);
}

}  // namespace

// The stop that names the failed check: the fatal message, then the file
// (without its directories) and line, and exit status 1.
TEST(MessagesDeathTest, FatalStopNamesFileAndLine) {
  // The statement runs in a child process, so neither its exit nor its setenv reaches this one.
  // The expected text is a regular expression, which is why the stars and the point are escaped.
  EXPECT_EXIT(
      {
        ::setenv("ORNU_MESSAGE_COLORIZE", "no", 1);
        ORNU_fatal_stop_at("/some/where/unit.cpp", 42, "bad kind %d\n", 9);
      },
      ::testing::ExitedWithCode(1), "\\*\\* FATAL ERROR: bad kind 9\nin file: unit\\.cpp at line 42\n");
}
