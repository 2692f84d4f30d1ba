// Deadlines for the waits of the unit tests: a test whose peer never
// answers fails on its own at the deadline instead of hanging its program
// and hiding the tests after it.  Standard C++ and POSIX only.
#pragma once

#include <sys/types.h>

#include <functional>

namespace ornu_test {

// How long a wait for something already under way may take on a loaded
// machine (a sanitized child scheduled late, loopback bytes held up); the
// waits return as soon as it is there.
inline constexpr int kWaitMs = 30000;

// Calls done() until it holds, pausing pause_ms between calls; false when
// ms passed first.  done() runs at least once.
bool wait_until(const std::function<bool()> &done, int ms = kWaitMs, int pause_ms = 5);

// A forked child that cannot outlive its test.  wait() waits for it up to
// a deadline and kills it there; a child nobody waited for (an assertion
// returned early) is killed and reaped when the record goes out of scope.
class ChildProcess {
 public:
  // pid as fork returned it in the parent (-1: fork failed).
  explicit ChildProcess(pid_t pid) : pid_(pid) {}
  ~ChildProcess();
  ChildProcess(const ChildProcess &) = delete;
  ChildProcess &operator=(const ChildProcess &) = delete;

  // The child's status as waitpid reports it, or -1 when it had not ended
  // within ms (it is then killed and reaped) or there is no child.
  int wait(int ms = kWaitMs);
  // True when wait() returned because the deadline passed.
  bool overran() const { return overran_; }

 private:
  pid_t pid_;
  bool overran_ = false;
};

// For the first line of a forked child: the child ends itself (SIGALRM)
// after the given seconds, should its parent be gone and nobody kill it.
void end_child_after(unsigned seconds);

// A watchdog for a step that must return (a pass of an event loop, a
// command): when the step in its scope has not returned after the given
// seconds, the program ends (status 1) with "FAILED: " and what_held on
// the standard error it started with (a test may be capturing fd 2).
// what_held must outlive the record.  One at a time (it uses SIGALRM).
class StepDeadline {
 public:
  StepDeadline(unsigned seconds, const char *what_held);
  ~StepDeadline();
  StepDeadline(const StepDeadline &) = delete;
  StepDeadline &operator=(const StepDeadline &) = delete;
};

}  // namespace ornu_test
