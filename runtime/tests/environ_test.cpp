// Resource-file parsing, the lookups and ORNU_setenv, the whole-file readers.

#include "runtime/environ.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "runtime/trace.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// Lookups must not pick up the developer's own resource file.
struct Environ : ::testing::Test {
  // Runs before each test body, so a test that needs the resource file read has to clear the mark
  // itself.
  void SetUp() override { ORNU_mark_environ_done(); }
};

// The text is read as tokens in groups of three: name, equals sign, value. Only groups inside an
// ***ENVIRONMENT section count.
TEST_F(Environ, ResourceFileSyntax) {
  TempDir d;
  d.write("rc",
          "RT1_BEFORE = 0\n"
          "***ENVIRONMENT\n"
          "RT1_A = 7\n"
          "  RT1_B   =   x  // trailing comment\n"
          "! RT1_C = 1\n"
          "// RT1_D = 1\n"
          "# RT1_E = 1\n"
          "RT1_F\n"
          "  = // a comment between the tokens\n"
          "  yes\n"
          "bad/name = 1\n"
          "RT1_G = ***SKIPPED\n"
          "RT1_H = 8\n"
          "***ENVIRONMENT\n"
          "RT1_I=9 RT1_J = 10\n"
          "***END\n"
          "***ENVIRONMENT\n"
          "RT1_K = 11\n");
  ::unsetenv("ORNU_ENVIRON_RESET");
  int n = ORNU_process_environ(d.file("rc").c_str());
  auto get = [](const char* v) { const char* s = std::getenv(v); return std::string(s ? s : "<unset>"); };
  EXPECT_EQ(get("RT1_A"), "7");
  EXPECT_EQ(get("RT1_B"), "x");
  EXPECT_EQ(get("RT1_C"), "<unset>");
  EXPECT_EQ(get("RT1_D"), "<unset>");
  EXPECT_EQ(get("RT1_E"), "<unset>");
  // Line ends do not matter inside a group: name, equals sign and value stand on three lines here,
  // with a comment in between.
  EXPECT_EQ(get("RT1_F"), "yes");
  EXPECT_EQ(get("RT1_G"), "<unset>");   // the header ends the group
  EXPECT_EQ(get("RT1_H"), "<unset>");   // and its section is skipped
  EXPECT_EQ(get("RT1_BEFORE"), "<unset>");
  EXPECT_EQ(get("RT1_J"), "<unset>");   // groups of three: "RT1_I=9" "RT1_J" "="
  // ***END stops the reading for good, so the ***ENVIRONMENT header after it opens nothing.
  EXPECT_EQ(get("RT1_K"), "<unset>");
  // The group of "bad/name" is not counted, since a slash makes the name fail the file-name test.
  EXPECT_EQ(n, 4);  // A, B, F and the odd "RT1_I=9" group
}

TEST_F(Environ, HashJoinedToNameIsNotAComment) {
  TempDir d;
  d.write("rc", "***ENVIRONMENT\n#RT2_X = 1\nRT2_Y = 2\n");
  ORNU_process_environ(d.file("rc").c_str());
  // "#RT2_X" is a token, not a comment: the group is read (and the name
  // judged by the file-name test), and the next line is still a setting
  EXPECT_STREQ(std::getenv("RT2_Y"), "2");
}

TEST_F(Environ, ExistingValueKeptWithOneMessage) {
  TempDir d;
  d.write("rc", "***ENVIRONMENT\nRT3_V = 7\nRT3_SAME = 1\n");
  ::setenv("RT3_V", "5", 1);
  ::setenv("RT3_SAME", "1", 1);
  CaptureStderr();
  // Both settings are counted, although neither changes the environment.
  EXPECT_EQ(ORNU_process_environ(d.file("rc").c_str()), 2);
  // The whole of stderr is compared, so a second message would fail here: RT3_SAME already holds
  // the value in the file and must stay silent.
  EXPECT_EQ(GetCapturedStderr(), "++ Environment variable RT3_V already set to '5'. Value of '7' from " +
                                     d.file("rc") +
                                     " is ignored. \nTo kill such warnings Set ORNU_ENVIRON_WARNINGS to NO\n");
  EXPECT_STREQ(std::getenv("RT3_V"), "5");
}

TEST_F(Environ, UnreadableFilesGiveZero) {
  EXPECT_EQ(ORNU_process_environ("/nonexistent/rc"), 0);
  TempDir d;
  d.write("empty", "");
  EXPECT_EQ(ORNU_process_environ(d.file("empty").c_str()), 0);
}

TEST_F(Environ, NumbersWithSizeSuffixes) {
  // num is what ORNU_numenv gives, with k, M and G as powers of 1024: 1.5G is 1.5 * 1073741824 =
  // 1610612736. def is what ORNU_numenv_def gives: it ignores the suffix, so 2k is 2, and falls
  // back to its default of -4 when no number is found, as for "abc". An unknown suffix such as the
  // x in "  12x" is dropped by both.
  struct Case {
    const char* value;
    double num, def;
  } cases[] = {
      {"2k", 2048, 2},           {"1.5G", 1610612736.0, 1.5}, {"3M", 3145728, 3}, {"7", 7, 7},
      {"abc", 0, -4},            {"  12x", 12, 12},           {"1e3", 1000, 1000},
  };
  for (auto& c : cases) {
    ::setenv("RT4_NUM", c.value, 1);
    EXPECT_DOUBLE_EQ(ORNU_numenv("RT4_NUM"), c.num) << c.value;
    EXPECT_DOUBLE_EQ(ORNU_numenv_def("RT4_NUM", -4), c.def) << c.value;
  }
  ::unsetenv("RT4_NUM");
  EXPECT_EQ(ORNU_numenv("RT4_NUM"), 0);
  EXPECT_EQ(ORNU_numenv_def("RT4_NUM", 9), 9);
  EXPECT_EQ(ORNU_numenv(nullptr), 0);
}

TEST_F(Environ, YesAndNoTests) {
  // The two tests are not opposites: "1" and "true" answer 0 to both, so a caller cannot take a 0
  // from one as a 1 from the other.
  struct Case {
    const char* value;
    int yes, no;
  } cases[] = {{"yes", 1, 0}, {"Y", 1, 0}, {"1", 0, 0}, {"true", 0, 0}, {"No", 0, 1}, {"n", 0, 1}};
  for (auto& c : cases) {
    ::setenv("RT5_FLAG", c.value, 1);
    EXPECT_EQ(ORNU_yesenv("RT5_FLAG"), c.yes) << c.value;
    EXPECT_EQ(ORNU_noenv("RT5_FLAG"), c.no) << c.value;
  }
  ::unsetenv("RT5_FLAG");
  EXPECT_EQ(ORNU_yesenv("RT5_FLAG"), 0);
  EXPECT_EQ(ORNU_yesenv(nullptr), 0);
}

TEST_F(Environ, SetenvForms) {
  // Name and value may be parted by an equals sign or by a blank.
  EXPECT_EQ(ORNU_setenv("RT6_A=1"), 0);
  EXPECT_STREQ(std::getenv("RT6_A"), "1");
  EXPECT_EQ(ORNU_setenv("RT6_B 2"), 0);
  EXPECT_STREQ(std::getenv("RT6_B"), "2");
  // An empty value is refused and leaves the variable unset, rather than set to an empty string.
  EXPECT_EQ(ORNU_setenv("RT6_C="), -1);
  EXPECT_EQ(std::getenv("RT6_C"), nullptr);
  EXPECT_EQ(ORNU_setenv("R"), -1);
  EXPECT_EQ(ORNU_setenv("AB"), -1);
  EXPECT_EQ(ORNU_setenv(nullptr), -1);
  EXPECT_EQ(ORNU_setenv("ORNU_DEBUG Y"), 0);
  // Setting ORNU_DEBUG through this call changes the trace level at once, and case matters: Y
  // gives 2, y gives 1. The last setting, no, puts the level back to 0 for the tests that follow.
  EXPECT_EQ(DBG_trace, 2);
  EXPECT_EQ(ORNU_setenv("ORNU_DEBUG=y"), 0);
  EXPECT_EQ(DBG_trace, 1);
  EXPECT_EQ(ORNU_setenv("ORNU_DEBUG=no"), 0);
  EXPECT_EQ(DBG_trace, 0);
}

TEST_F(Environ, SuckFileAndFifo) {
  TempDir d;
  d.write("a.txt", "hello\nworld");
  char* t = ORNU_suck_file(d.file("a.txt").c_str());
  ASSERT_NE(t, nullptr);
  EXPECT_STREQ(t, "hello\nworld");
  // The length belongs to the latest read: 5 + 1 + 5 = 11 characters, without the closing null.
  EXPECT_EQ(ORNU_suck_file_len(), 11);
  std::free(t);

  d.write("zero", "");
  // An empty file gives null just as an unusable name does.
  EXPECT_EQ(ORNU_suck_file(d.file("zero").c_str()), nullptr);
  EXPECT_EQ(ORNU_suck_file_len(), 0);
  EXPECT_EQ(ORNU_suck_file(""), nullptr);
  EXPECT_EQ(ORNU_suck_file(nullptr), nullptr);

  // A FIFO reports no size in advance, so its content has to be gathered until the writer closes.
  std::string fifo = d.file("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string big(20000, 'f');
  // Opening a FIFO waits for the other end, so the writer must be a process of its own.
  pid_t pid = ::fork();
  if (pid == 0) {
    FILE* fp = std::fopen(fifo.c_str(), "w");
    std::fputs(big.c_str(), fp);
    // The close flushes the buffered text; _exit would drop it.
    std::fclose(fp);
    ::_exit(0);
  }
  // Read before waiting for the child: it cannot finish until someone reads.
  char* f = ORNU_suck_file(fifo.c_str());
  int st = 0;
  ::waitpid(pid, &st, 0);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(std::string(f), big);
  EXPECT_EQ(ORNU_suck_file_len(), 20000);
  std::free(f);
}

// The first lookups of a run may come from several threads at once (the
// programs read their subjects on workers): every one of them sees the
// values of the resource file, which is read once.
TEST_F(Environ, FirstLookupsOnSeveralThreadsAllSeeTheResourceFile) {
  TempDir d;
  d.write(".ornurc", "***ENVIRONMENT\nRT9_SHARED = 4\n");
  const char* h = std::getenv("HOME");
  // Copied, because the pointer from getenv may not survive the setenv below.
  const std::string old_home = h != nullptr ? h : "";
  ::setenv("HOME", d.path.c_str(), 1);
  ::unsetenv("RT9_SHARED");
  ::unsetenv("ORNU_SYSTEM_ORNURC");
  // Cleared only after HOME points at the temporary directory, so the first lookup reads the file
  // written above.
  ORNU_unmark_environ_done();
  std::vector<std::string> seen(8);
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; i++)
    threads.emplace_back([&, i] {
      ready++;
      // Spinning until all eight have started makes their first lookups overlap as closely as
      // possible.
      while (ready.load() < 8) {
      }
      const char* v = my_getenv("RT9_SHARED");
      // Each thread writes its own element of a vector sized beforehand, so no lock is needed.
      seen[(size_t)i] = v != nullptr ? v : "<unset>";
    });
  for (auto& t : threads) t.join();
  for (const std::string& v : seen) EXPECT_EQ(v, "4");
  EXPECT_EQ(ORNU_environ_done(), 1);
  if (old_home.empty())
    ::unsetenv("HOME");
  else
    ::setenv("HOME", old_home.c_str(), 1);
  ::unsetenv("RT9_SHARED");
  ORNU_mark_environ_done();
}

TEST_F(Environ, FirstLookupAfterTheResourceFileAppearsFindsIt) {
  TempDir d;
  const char* h = std::getenv("HOME");
  const std::string old_home = h != nullptr ? h : "";
  ::setenv("HOME", d.path.c_str(), 1);
  ::unsetenv("RT10_LATE");
  ::unsetenv("RT10_SYS");
  d.write("system.rc", "***ENVIRONMENT\nRT10_SYS = 1\n");
  const std::string sys = d.path + "/system.rc";
  ::setenv("ORNU_SYSTEM_ORNURC", sys.c_str(), 1);
  ORNU_unmark_environ_done();
  EXPECT_EQ(my_getenv("RT10_LATE"), nullptr);  // no user file yet
  // Reading the system file alone does not complete the job; the mark waits for a user file.
  EXPECT_EQ(ORNU_environ_done(), 0);
  // While no user file has been read, each lookup reads the system file again.
  d.write("system.rc", "***ENVIRONMENT\nRT10_SYS = 1\nRT10_LATE = 2\n");
  const char* v = my_getenv("RT10_LATE");
  EXPECT_STREQ(v != nullptr ? v : "<unset>", "2");
  ::unsetenv("RT10_LATE");
  // RT10_LATE was unset just before, since a value already in the environment wins and 2 would
  // hide the 3.
  d.write(".ornurc", "***ENVIRONMENT\nRT10_LATE = 3\n");
  // Without RT10_LATE in the system file, the 3 can only come from the user file.
  d.write("system.rc", "***ENVIRONMENT\nRT10_SYS = 1\n");
  v = my_getenv("RT10_LATE");  // the very next lookup finds the user file
  EXPECT_STREQ(v != nullptr ? v : "<unset>", "3");
  EXPECT_EQ(ORNU_environ_done(), 1);
  if (old_home.empty())
    ::unsetenv("HOME");
  else
    ::setenv("HOME", old_home.c_str(), 1);
  ::unsetenv("RT10_LATE");
  ::unsetenv("RT10_SYS");
  ::unsetenv("ORNU_SYSTEM_ORNURC");
  // Marked again so that later lookups in this process leave the real HOME alone.
  ORNU_mark_environ_done();
}

}  // namespace
