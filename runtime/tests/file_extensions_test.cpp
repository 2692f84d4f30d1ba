// Extension tests, additions and removals, and the search along a path.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "child_process.h"
#include "runtime/file_extensions.h"
#include "tests/support/deadline.h"

namespace {

std::string take(char* p) {
  std::string s = p ? p : "(null)";
  std::free(p);
  return s;
}

TEST(Extensions, TestsCropsAndEdits) {
  EXPECT_TRUE(PLIV_isExtension("x.nii", ".nii"));
  EXPECT_FALSE(PLIV_isExtension("x.NII", ".nii"));
  EXPECT_FALSE(PLIV_isExtension(".nii", "x.nii"));
  EXPECT_TRUE(PLIV_isExtension("x", ""));
  EXPECT_FALSE(PLIV_isExtension(nullptr, ".nii"));

  char a[] = "x.1D.dset", b[] = "x.1D";
  EXPECT_STREQ(PLIV_CropExtension(a, ".1D.dset"), "x");
  EXPECT_STREQ(PLIV_CropExtension(b, ".nii"), "x.1D");
  EXPECT_EQ(PLIV_CropExtension(nullptr, ".nii"), nullptr);

  const struct {
    const char *name, *ext;
    int remove;
    const char* want;
  } cases[] = {
      {"x.nii", ".nii", 1, "x"},       {"x.nii", ".nii", 0, "x.nii"},     {"x", ".nii", 0, "x.nii"},
      {"x", ".nii", 1, "x"},           {".nii", ".nii", 1, ".nii"},       {".nii", ".nii", 0, ".nii.nii"},
      {"x", nullptr, 0, "x"},          {"a", "longer", 1, "a"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(take(PLIV_Extension(c.name, c.ext, c.remove)), c.want) << c.name << " " << c.remove;
  EXPECT_EQ(PLIV_Extension(nullptr, ".nii", 0), nullptr);

  EXPECT_EQ(take(PLIV_append_extension("x.", ".gii")), "x.gii");
  EXPECT_EQ(take(PLIV_append_extension("x", "gii")), "x.gii");
  EXPECT_EQ(take(PLIV_append_extension("x", nullptr)), "x.");
  EXPECT_EQ(take(PLIV_append_extension(nullptr, ".gii")), ".gii");
  EXPECT_EQ(PLIV_append_extension(nullptr, nullptr), nullptr);
}

TEST(Extensions, SearchAlongPath) {
  TempDir d;
  ::mkdir(d.file("a").c_str(), 0700);
  ::mkdir(d.file("b").c_str(), 0700);
  d.write("b/f.txt", "x");
  d.write("a/g.txt.gz", "x");
  d.write("b/g.txt", "x");  // a plain hit in a later directory wins over a compressed one
  d.write("b/h.txt.gz", "x");
  std::string path = d.file("a") + ":" + d.file("b") + "/";

  char* name = ::strdup("f.txt");
  EXPECT_EQ(PLIV_search_file(&name, path.c_str()), 1);
  EXPECT_EQ(std::string(name), d.file("b") + "/f.txt");
  std::free(name);

  name = ::strdup("g.txt");
  EXPECT_EQ(PLIV_search_file(&name, path.c_str()), 1);
  EXPECT_EQ(std::string(name), d.file("b") + "/g.txt");
  std::free(name);

  name = ::strdup("h.txt");
  EXPECT_EQ(PLIV_search_file(&name, path.c_str()), 2);
  EXPECT_EQ(std::string(name), d.file("b") + "/h.txt.gz");
  std::free(name);

  name = ::strdup("none.txt");
  EXPECT_EQ(PLIV_search_file(&name, path.c_str()), 0);
  EXPECT_STREQ(name, "none.txt");
  std::free(name);

  // a name that exists as given is never looked up nor replaced
  std::string given = d.file("b/f.txt");
  name = ::strdup(given.c_str());
  char* before = name;
  EXPECT_EQ(PLIV_search_file(&name, (d.file("a") + " " + d.file("b")).c_str()), 1);
  EXPECT_EQ(name, before);
  std::free(name);

  EXPECT_TRUE(PLIV_filexists(d.file("b/f.txt").c_str()));
  EXPECT_FALSE(PLIV_filexists(d.file("b/zz").c_str()));
  EXPECT_FALSE(PLIV_filexists(nullptr));
}

// A FIFO without a writer exists and is answered at once (an existence
// test that opens it would wait for a writer forever).  The check runs in
// a child so that a failure is a stopped child, not a stuck test.
TEST(Extensions, ExistenceOfAFifoWithoutWriter) {
  TempDir d;
  const std::string fifo = d.file("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) _exit(PLIV_filexists(fifo.c_str()) == 1 ? 0 : 1);
  ornu_test::ChildProcess check(pid);
  const int status = check.wait();
  ASSERT_FALSE(check.overran()) << "the existence test of a FIFO without a writer did not return";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
