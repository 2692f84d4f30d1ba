// The shared runner passes arguments untouched, reports the exit status and
// keeps the streams apart; the temporary directory goes away whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/deadline.h"
#include "tests/support/oracle.h"

using namespace ornu_test;

TEST(TestSupport, ArgumentsReachThePythonScriptUntouched) {
  const std::vector<std::string> args = {"a b", "it's", "$HOME", "\"q\"", "", "; rm -rf x"};
  RunResult r = run_python("import sys\nfor a in sys.argv[1:]: print(repr(a))\n", args);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "'a b'\n\"it's\"\n'$HOME'\n'\"q\"'\n''\n'; rm -rf x'\n");
}

TEST(TestSupport, ExitStatusAndStreams) {
  const std::string code = "import sys\nprint('out'); sys.stdout.flush()\nprint('err', file=sys.stderr)\nsys.exit(3)\n";
  RunResult kept = run_python(code, {}, error_to(ErrorStream::capture));
  EXPECT_EQ(kept.status, 3);
  EXPECT_FALSE(kept.ok());
  EXPECT_EQ(kept.out, "out\n");
  EXPECT_EQ(kept.err, "err\n");
  RunResult merged = run_python(code, {}, error_to(ErrorStream::merge));
  EXPECT_EQ(merged.out, "out\nerr\n");
  // killed by a signal, and a program that does not exist
  EXPECT_EQ(run_python("import os, signal\nos.kill(os.getpid(), signal.SIGKILL)\n").status, 128 + 9);
  EXPECT_EQ(run_program("/no/such/program", {}).status, -1);
}

TEST(TestSupport, NumpyIsThere) {
  RunResult r = run_python("import numpy as np, scipy, nibabel\nprint(np.arange(4).sum())\n");
  ASSERT_EQ(r.status, 0) << python_path();
  EXPECT_EQ(parse_numbers(r.out), std::vector<double>{6.0});
}

TEST(TestSupport, ParseNumbersStopsAtTheFirstWord) {
  const std::vector<double> v = parse_numbers(" 1 -2.5e3\n nan 7 x 9");
  ASSERT_EQ(v.size(), 4u);
  EXPECT_EQ(v[0], 1.0);
  EXPECT_EQ(v[1], -2500.0);
  EXPECT_TRUE(v[2] != v[2]);
  EXPECT_EQ(v[3], 7.0);
  EXPECT_TRUE(parse_numbers("").empty());
}

TEST(TestSupport, TempDirIsRemovedWithReadOnlyContents) {
  std::string path;
  {
    TempDir d("ornu_support");
    ASSERT_TRUE(d.ok());
    path = d.path();
    EXPECT_EQ(path.rfind("/tmp/ornu_support_", 0), 0u);
    ASSERT_EQ(mkdir(d.file("sub").c_str(), 0700), 0);
    d.write("sub/f.txt", "text");
    EXPECT_EQ(d.read("sub/f.txt"), "text");
    ASSERT_EQ(chmod(d.file("sub").c_str(), 0500), 0);
    // a second directory is a different one
    TempDir e("ornu_support");
    EXPECT_NE(e.path(), path);
  }
  struct stat st;
  EXPECT_NE(stat(path.c_str(), &st), 0);
}

// A child that ends gives its status; one that would run on is killed at
// the deadline, and one nobody waited for is gone with its record.
TEST(TestSupport, ChildrenEndByTheirDeadline) {
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) _exit(5);
  ChildProcess quick(pid);
  const int st = quick.wait();
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 5) << st;
  EXPECT_FALSE(quick.overran());

  pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    pause();
    _exit(0);
  }
  ChildProcess stuck(pid);
  EXPECT_EQ(stuck.wait(100), -1);
  EXPECT_TRUE(stuck.overran());
  EXPECT_EQ(kill(pid, 0), -1);  // killed and reaped

  pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    pause();
    _exit(0);
  }
  { ChildProcess forgotten(pid); }
  EXPECT_EQ(kill(pid, 0), -1);

  EXPECT_TRUE(wait_until([] { return true; }, 0));
  int calls = 0;
  EXPECT_FALSE(wait_until([&] { return ++calls < 0; }, 50));
  EXPECT_GE(calls, 2);
}
