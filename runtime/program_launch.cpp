#include "runtime/program_launch.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "runtime/messages.h"

namespace {

std::vector<char*> argv_of(const char* prog, const std::vector<std::string>& args) {
  std::vector<char*> v;
  v.push_back(const_cast<char*>(prog));
  for (const auto& a : args) v.push_back(const_cast<char*>(a.c_str()));
  v.push_back(nullptr);
  return v;
}

// In a child: standard input from /dev/null, output to out_fd (or
// /dev/null), then exec.  On failure errno goes to err_fd and the child
// exits 127.
[[noreturn]] void exec_child(char* const* argv, int out_fd, int err_fd) {
  int nul = open("/dev/null", O_RDWR);
  if (nul >= 0) {
    dup2(nul, 0);
    if (out_fd < 0) {
      dup2(nul, 1);
      dup2(nul, 2);
    }
  }
  if (out_fd >= 0) {
    dup2(out_fd, 1);
    dup2(out_fd, 2);
  }
  execvp(argv[0], argv);
  int e = errno;
  ssize_t w = write(err_fd, &e, sizeof e);
  (void)w;
  _exit(127);
}

// Reads the exec report of a child from the close-on-exec pipe: 0 when the
// pipe closed without a report (the exec succeeded), else the errno.
int read_exec_report(int fd) {
  int e = 0;
  for (;;) {
    ssize_t r = read(fd, &e, sizeof e);
    if (r < 0 && errno == EINTR) continue;
    return r == (ssize_t)sizeof e ? e : 0;
  }
}

void report_failure(const char* prog, int e) {
  ERROR_message("Cannot run program %s: %s", prog, std::strerror(e));
}

// Makes the pipe on which a child reports a failed exec and forks: the
// parent gets the child's id and reads fds[0]; the child gets 0 and writes
// fds[1] (its read end closed); -1 after a report when either step fails.
pid_t fork_with_exec_report(const char* prog, int fds[2]) {
  if (pipe2(fds, O_CLOEXEC) != 0) {
    report_failure(prog, errno);
    return -1;
  }
  const pid_t pid = fork();
  if (pid < 0) {
    const int e = errno;
    close(fds[0]);
    close(fds[1]);
    report_failure(prog, e);
    return -1;
  }
  if (pid == 0) close(fds[0]);
  return pid;
}

}  // namespace

int THD_launch_program(const char* prog, const std::vector<std::string>& args) {
  if (!prog || !*prog) {
    ERROR_message("No program to start");
    return -1;
  }
  std::vector<char*> argv = argv_of(prog, args);
  int fds[2];
  const pid_t pid = fork_with_exec_report(prog, fds);
  if (pid < 0) return -1;
  if (pid == 0) {
    // a second fork detaches the program: the intermediate child exits at
    // once and is reaped below, the program is adopted by init
    setsid();
    pid_t g = fork();
    if (g < 0) {
      int e = errno;
      ssize_t w = write(fds[1], &e, sizeof e);
      (void)w;
      _exit(127);
    }
    if (g > 0) _exit(0);
    exec_child(argv.data(), -1, fds[1]);
  }
  close(fds[1]);
  int e = read_exec_report(fds[0]);
  close(fds[0]);
  int st = 0;
  while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
  }
  if (e) {
    report_failure(prog, e);
    return -1;
  }
  return 0;
}

int THD_run_program(const char* prog, const std::vector<std::string>& args, int out_fd, int limit_s) {
  if (!prog || !*prog) {
    ERROR_message("No program to run");
    return -1;
  }
  std::vector<char*> argv = argv_of(prog, args);
  int fds[2];
  const pid_t pid = fork_with_exec_report(prog, fds);
  if (pid < 0) return -1;
  if (pid == 0) {
    exec_child(argv.data(), out_fd, fds[1]);
  }
  close(fds[1]);
  int e = read_exec_report(fds[0]);
  close(fds[0]);
  int st = 0;
  std::time_t start = std::time(nullptr);
  for (;;) {
    pid_t r = waitpid(pid, &st, WNOHANG);
    if (r == pid) break;
    if (r < 0 && errno != EINTR) return -1;
    if (std::time(nullptr) - start > limit_s) {
      kill(pid, SIGKILL);
      waitpid(pid, &st, 0);
      ERROR_message("Program %s did not finish within %d seconds", prog, limit_s);
      return -2;
    }
    usleep(10000);
  }
  if (e) {
    report_failure(prog, e);
    return -1;
  }
  if (!WIFEXITED(st)) {
    ERROR_message("Program %s was killed by signal %d", prog, WIFSIGNALED(st) ? WTERMSIG(st) : 0);
    return -1;
  }
  return WEXITSTATUS(st);
}
