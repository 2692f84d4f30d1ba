/*
 * Starts external programs directly from an argument vector and collects their exit status. One
 * path sends the program's output into a pipe that the caller reads between start and finish; the
 * other sends it to standard error and waits at once. Both spawn and wait through the same two
 * helpers.
 */
#include "image/program_runner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "runtime/messages.h"

extern char **environ;

namespace {

// argv pointers into args (which must outlive the call).
std::vector<char *> make_argv(const std::vector<std::string> &args) {
  std::vector<char *> argv;
  argv.reserve(args.size() + 1);
  for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
  // The spawn call finds the end of the vector by this null pointer.
  argv.push_back(nullptr);
  return argv;
}

// Spawns args with standard output on out_fd (closing close_fd in the child
// when it is >= 0); the pid, or -1 after a message.
pid_t spawn_with_output(const std::vector<std::string> &args, int out_fd, int close_fd) {
  if (args.empty() || args[0].empty()) return -1;
  std::vector<char *> argv = make_argv(args);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // File actions run in the order added, so out_fd may be closed only after it has been
  // duplicated. Standard error is exempt from that close because the program still needs it.
  posix_spawn_file_actions_adddup2(&fa, out_fd, STDOUT_FILENO);
  if (close_fd >= 0) posix_spawn_file_actions_addclose(&fa, close_fd);
  if (out_fd != STDOUT_FILENO && out_fd != STDERR_FILENO) posix_spawn_file_actions_addclose(&fa, out_fd);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) {
    // posix_spawnp returns its error number, so rc is used rather than errno.
    ERROR_message("can't run program %s: %s", args[0].c_str(), std::strerror(rc));
    return -1;
  }
  return pid;
}

int wait_for(pid_t pid) {
  // Passing -1 on to waitpid would wait for any child of the process.
  if (pid <= 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (!WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace

bool mri_program_start(const std::vector<std::string> &args, mri_program_pipe *pp) {
  if (pp == nullptr) return false;
  pp->pid = -1;
  pp->out = nullptr;
  int fds[2];
  if (pipe(fds) != 0) {
    ERROR_message("can't make a pipe for program %s", args.empty() ? "(none)" : args[0].c_str());
    return false;
  }
  fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  const pid_t pid = spawn_with_output(args, fds[1], fds[0]);
  // While the parent holds a write end, the reader would not see end of file.
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return false;
  }
  FILE *fp = fdopen(fds[0], "rb");
  if (fp == nullptr) {
    close(fds[0]);
    wait_for(pid);
    return false;
  }
  pp->pid = pid;
  pp->out = fp;
  return true;
}

int mri_program_finish(mri_program_pipe *pp) {
  if (pp == nullptr) return -1;
  // Closing before waiting lets a program blocked on a full pipe fail its write and exit; the
  // opposite order could wait forever.
  if (pp->out != nullptr) std::fclose(pp->out);
  pp->out = nullptr;
  const int st = wait_for(pp->pid);
  pp->pid = -1;
  return st;
}

int mri_program_run(const std::vector<std::string> &args) {
  const pid_t pid = spawn_with_output(args, STDERR_FILENO, -1);
  if (pid < 0) return 127;
  return wait_for(pid);
}
