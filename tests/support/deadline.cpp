/*
 * Bounds the waits of tests in two ways. ChildProcess polls through wait_until and kills its child
 * when time runs out. StepDeadline instead arms SIGALRM, whose handler finds its message in g_held
 * and ends the program; a process has one alarm, so a second arming replaces the first.
 */
#include "tests/support/deadline.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace ornu_test {

bool wait_until(const std::function<bool()> &done, int ms, int pause_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms));
  }
}

int ChildProcess::wait(int ms) {
  if (pid_ <= 0) return -1;
  int status = 0;
  pid_t got = 0;
  const bool ended = wait_until(
      [&] {
        do {
          got = ::waitpid(pid_, &status, WNOHANG);
        } while (got < 0 && errno == EINTR);
        // Zero means the child is still running; an error from waitpid also ends the wait, and
        // wait() then returns -1.
        return got != 0;
      },
      ms, 2);
  if (!ended) {
    overran_ = true;
    ::kill(pid_, SIGKILL);
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  // The child is reaped, so its number may be reused; -1 keeps the destructor from signalling it.
  pid_ = -1;
  return ended && got > 0 ? status : -1;
}

ChildProcess::~ChildProcess() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
}

void end_child_after(unsigned seconds) {
  ::signal(SIGALRM, SIG_DFL);
  ::alarm(seconds);
}

namespace {
const int g_first_stderr = ::dup(2);  // standard error as the program started
const char *volatile g_held = nullptr;

void step_expired(int) {
  const int fd = g_first_stderr >= 0 ? g_first_stderr : 2;
  const char *what = g_held != nullptr ? g_held : "a step";
  if (::write(fd, "FAILED: ", 8) < 0 || ::write(fd, what, std::strlen(what)) < 0 || ::write(fd, "\n", 1) < 0) {
  }
  ::_exit(1);
}
}  // namespace

StepDeadline::StepDeadline(unsigned seconds, const char *what_held) {
  // Set before the alarm starts, so the handler finds the text.
  g_held = what_held;
  ::signal(SIGALRM, step_expired);
  ::alarm(seconds);
}

StepDeadline::~StepDeadline() {
  ::alarm(0);
  g_held = nullptr;
}

}  // namespace ornu_test
