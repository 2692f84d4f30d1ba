// Option suggestions and listings from a program's help text.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>
#include <algorithm>

#include "runtime/program_options.h"
#include "tests/support/oracle.h"

namespace {

// A small program whose -help prints a fixed text, in a directory whose
// name holds a blank and a quote (the program is run without a shell).
class FakeProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp_.ok());
    dir_ = root_ + "/my dir's";
    ASSERT_EQ(mkdir(dir_.c_str(), 0700), 0);
    prog_ = dir_ + "/fake prog";
    std::ofstream f(prog_);
    // The quoted 'EOF' stops the shell from expanding anything in the text. The script ignores its
    // arguments, so it prints the same help whatever option it is given.
    f << "#!/bin/sh\n"
         "cat <<'EOF'\n"
         "Usage: fakeprog [options]\n"
         "  -input DSET   : the input dataset\n"
         "  -prefix PP    : output prefix\n"
         "  -mask MSET    : restrict to the mask\n"
         "  --verbose     : talk more\n"
         "  -overwrite    : replace existing output\n"
         "EOF\n";
    // The file must be closed before it is run: the text may still sit in the stream's buffer, and
    // Linux refuses to execute a file that is open for writing.
    f.close();
    chmod(prog_.c_str(), 0700);
    // A value inherited from the caller's environment could silence the suggestions the tests
    // compare.
    unsetenv("ORNU_NO_OPTION_HINT");
  }
  // Members are initialised in the order they are declared, so tmp_ must stay ahead of root_,
  // which reads its path.
  ornu_test::TempDir tmp_{"atlas_popt"};
  const std::string root_ = tmp_.path();
  std::string dir_, prog_;
};

}  // namespace

// "-inptu" is "-input" with two letters swapped. The whole output is compared, which fixes the
// number of excerpts at three, their order with the closest first, and the removal of the leading
// blanks.
TEST_F(FakeProgram, SuggestsClosestOptions) {
  testing::internal::CaptureStderr();
  suggest_best_prog_option(prog_.c_str(), "-inptu");
  std::string err = testing::internal::GetCapturedStderr();
  std::string expect = "   Here's hoping these excerpts from '" + prog_ +
                       " -help' enlighten:\n"
                       "        '-input DSET   : the input dataset'\n"
                       "        '-prefix PP    : output prefix'\n"
                       "        '-overwrite    : replace existing output'\n";
  EXPECT_EQ(err, expect);
}

// The only help line close to "-verbose" is the one for "--verbose", so this fails as soon as the
// number of dashes stops mattering.
TEST_F(FakeProgram, SingleDashWordNeverShowsDoubleDashLines) {
  testing::internal::CaptureStderr();
  suggest_best_prog_option(prog_.c_str(), "-verbose");
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("--verbose"), std::string::npos) << err;
}

TEST_F(FakeProgram, RefusalsAndSilence) {
  testing::internal::CaptureStderr();
  suggest_best_prog_option(prog_.c_str(), "-h_foo");
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "** suggest option: will not search for any '-h_' opts\n   to recommend match for '" +
                     prog_ + " -h_foo'\n");

  // The same word gives three excerpts in SuggestsClosestOptions, where the variable is unset;
  // with the value NO nothing at all is printed.
  setenv("ORNU_NO_OPTION_HINT", "NO", 1);
  testing::internal::CaptureStderr();
  suggest_best_prog_option(prog_.c_str(), "-inptu");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  unsetenv("ORNU_NO_OPTION_HINT");
}

TEST_F(FakeProgram, GivesUpForAMissingProgram) {
  std::string missing = dir_ + "/no such prog";
  testing::internal::CaptureStderr();
  suggest_best_prog_option(missing.c_str(), "-x");
  std::string err = testing::internal::GetCapturedStderr();
  // Only the start of the output is fixed; other messages may follow it.
  EXPECT_EQ(err.rfind("   Could not suggest an option from '" + missing +
                          " -help' and sleep well at night.\n",
                      0),
            0u)
      << err;
}

TEST_F(FakeProgram, ListsOptionLines) {
  // Listings go to standard output, whereas suggestions go to standard error.
  testing::internal::CaptureStdout();
  print_prog_options(prog_.c_str());
  std::string out = testing::internal::GetCapturedStdout();
  // every option line, none of the usage line
  for (const char* o : {"-input DSET", "-prefix PP", "-mask MSET", "--verbose", "-overwrite"})
    EXPECT_NE(out.find(o), std::string::npos) << o;
  EXPECT_EQ(out.find("Usage"), std::string::npos);
}

// A kept line has one or two dashes followed directly by a name. A star inside the name drops the
// line ("-opt*x"), but one in the text after it does not ("-opt x*y").
TEST(OptionLines, KeepsAndDropsByShape) {
  const char* help =
      "-a\n--long word\n-\n- blank\n-- x\n--- y\n-opt*x\n-opt x*y\n------\n---- (x)\n";
  int nl = 0;
  char** ws = approx_str_sort_all_popts(help, 1, &nl, 1, nullptr, nullptr, nullptr, 0, 0, 0);
  ASSERT_NE(ws, nullptr);
  // Entries of the returned array can be null, so they are skipped here. The rest are sorted
  // because the order of the result is not what is being tested.
  std::vector<std::string> kept;
  for (int i = 0; i < nl; ++i)
    if (ws[i]) kept.push_back(ws[i]);
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, (std::vector<std::string>{"--long word", "-a", "-opt x*y"}));
  // The caller owns both the strings and the array. Freeing a null entry does nothing, so no check
  // is needed.
  for (int i = 0; i < nl; ++i) std::free(ws[i]);
  std::free(ws);
}

TEST_F(FakeProgram, HelpCacheIsWrittenOnceReadOnly) {
  std::string home = root_ + "/home";
  ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
  const char* old = std::getenv("HOME");
  // The old value is copied because the setenv below may invalidate the pointer that getenv
  // returned.
  std::string saved = old ? old : "";
  setenv("HOME", home.c_str(), 1);
  std::string path = get_updated_help_file(0, 0, prog_.c_str(), -1);
  ASSERT_FALSE(path.empty());
  // The name starts with the program's base name and a dot; what comes after is left open. The
  // help directory does not exist beforehand, so the call has to create it.
  EXPECT_EQ(path.rfind(home + "/.ornu/help/fake prog.", 0), 0u) << path;
  std::ifstream f(path);
  std::string first;
  std::getline(f, first);
  EXPECT_EQ(first, "Usage: fakeprog [options]");
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // The mask covers the write bits of owner, group and others.
  EXPECT_EQ(st.st_mode & 0222, 0u);  // read-only
  // a second call reuses the file
  EXPECT_EQ(std::string(get_updated_help_file(0, 0, prog_.c_str(), -1)), path);
  // recreating replaces the read-only file
  EXPECT_EQ(std::string(get_updated_help_file(1, 0, prog_.c_str(), -1)), path);
  if (old) setenv("HOME", saved.c_str(), 1);
}
