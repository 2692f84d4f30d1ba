// Executable search and support files: the search-path scan, the shared
// program list, the bin directory and its package lists, file searches.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/program_paths.h"
#include "tests/support/oracle.h"

namespace {

class PathProgs : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(tmp_.ok()); }
  std::string make(const std::string &rel, bool exec) {
    std::string path = dir_ + "/" + rel;
    std::string d = path.substr(0, path.rfind('/'));
    std::error_code ec;
    std::filesystem::create_directories(d, ec);
    EXPECT_FALSE(ec) << d;
    std::ofstream(path) << "#!/bin/sh\n";
    chmod(path.c_str(), exec ? 0755 : 0644);
    return path;
  }
  std::vector<std::string> names(THD_STRING_LIST *sl, bool tail) {
    std::vector<std::string> out;
    if (sl == nullptr) return out;
    for (int i = 0; i < sl->num; ++i) {
      std::string s = sl->ar[i];
      out.push_back(tail ? s.substr(s.rfind('/') + 1) : s);
    }
    return out;
  }
  ornu_test::TempDir tmp_{"formats_path"};
  const std::string dir_ = tmp_.path();
};

TEST_F(PathProgs, ListingsAndScan) {
  make("a/prog", true);
  make("a/data.txt", false);
  make("a/libx.so.1", true);
  make("x.so.d/tool", true);
  THD_STRING_LIST *sl = THD_get_all_files((dir_ + "/a").c_str(), 1);
  EXPECT_EQ(names(sl, true), (std::vector<std::string>{"prog"}));
  THD_destroy_string_list(sl);
  // ".so" anywhere in the name, directory included, leaves a file out
  EXPECT_EQ(THD_get_all_files((dir_ + "/x.so.d").c_str(), 1), nullptr);
  EXPECT_EQ(THD_get_all_files("", 1), nullptr);

  // the same directory given twice is scanned once; missing ones are skipped
  std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
  std::string p = dir_ + "/a::" + dir_ + "/a/:" + dir_ + "/missing";
  setenv("PATH", p.c_str(), 1);
  sl = THD_getpathprogs(nullptr, 1);
  EXPECT_EQ(names(sl, true), (std::vector<std::string>{"prog"}));
  THD_destroy_string_list(sl);
  setenv("PATH", saved.c_str(), 1);
}

TEST_F(PathProgs, RegularFileSearch) {
  std::string f = make("b/c/cmap.1D", false);
  char *hit = THD_find_regular_file("c/cmap.1D", ("/nonexistent:" + dir_ + "/b").c_str());
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(std::string(hit), f);
  std::free(hit);
  EXPECT_EQ(THD_find_regular_file("nothere", dir_.c_str()), nullptr);

  EXPECT_STREQ(find_ornu_file("/abs/missing.zarl", 0, nullptr), "");
  setenv("ORNU_PLUGIN_PATH", (dir_ + "/b/c").c_str(), 1);
  const char *r = find_ornu_file("cmap.1D", 1, nullptr);
  EXPECT_EQ(std::string(r), "file:" + f);
  unsetenv("ORNU_PLUGIN_PATH");
}

// Everything that uses the shared program list, built from the PATH set
// here on its first use.  The list is built once per process, so the checks
// run in a freshly started child (the death-test style that runs the
// program again): what other tests of this program looked up before cannot
// have built it already.
TEST_F(PathProgs, SharedListAndBinDirectory) {
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::string bin = dir_ + "/pkg/bin";
  make("pkg/bin/ornu", true);
  make("pkg/bin/tool", true);
  make("pkg/bin/run_me.py", true);
  make("pkg/bin/gui_main.py", true);
  make("pkg/bin/x.PYC", true);
  make("pkg/bin/README.install", false);
  make("pkg/bin/anat+orig.HEAD", false);
  make("pkg/bin/anat+orig.BRIK", false);
  make("pkg/bin/t.nii.gz", false);

  auto checks = [&]() -> std::string {
    std::string bad;
    auto want = [&](bool ok, const std::string &what) {
      if (!ok) bad += what + "\n";
    };
    setenv("PATH", (bin + ":/usr/bin:/bin").c_str(), 1);
    const char *sh = THD_find_executable("/some/where/sh");
    want(sh != nullptr && std::string(sh).substr(std::string(sh).rfind('/')) == "/sh", "sh found by trailing name");
    want(THD_find_executable("no_such_program_here") == nullptr, "unknown program not found");

    char *b = THD_find_bin_dir(0);
    want(b != nullptr && std::string(b) == bin, "bin directory without slash");
    std::free(b);
    b = THD_find_bin_dir(1);
    want(b != nullptr && std::string(b) == bin + "/", "bin directory with slash");
    std::free(b);

    THD_STRING_LIST *progs = THD_get_all_ornu_executables();
    want(names(progs, true) == std::vector<std::string>{"ornu", "run_me.py", "tool"}, "package executables");
    THD_destroy_string_list(progs);
    THD_STRING_LIST *readmes = THD_get_all_ornu_readmes();
    want(names(readmes, true) == std::vector<std::string>{"README.install"}, "package readmes");
    THD_destroy_string_list(readmes);

    // a later change of PATH is not seen
    setenv("PATH", "/nonexistent", 1);
    want(THD_find_executable("sh") != nullptr, "list kept after PATH changes");
    return bad;
  };
  EXPECT_EXIT(
      {
        const std::string bad = checks();
        std::fputs(bad.c_str(), stderr);
        std::exit(bad.empty() ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace
