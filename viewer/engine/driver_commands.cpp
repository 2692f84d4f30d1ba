#include "viewer/engine/driver_commands.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/file_system.h"
#include "runtime/upcall_defaults.h"
#include "runtime/whole_file_read.h"
#include "surface/log/message_log.h"
#include "surface/log/printed_reports.h"

namespace {

// Without the viewer's start-up no group is run.
void no_engine_command(NI_group *ngr) {
  static const char FuncName[] = "PLIV_zarlEngine2Engine";
  (void)ngr;
  PLIV_S_Err("No engine commands from a driver are run in this program");
}

constexpr PLIV_DriverCommandHooks kHeadless = {no_engine_command};
PLIV_DriverCommandHooks g_hooks = kHeadless;

}  // namespace

void PLIV_install_driver_command_hooks(const PLIV_DriverCommandHooks &hooks) {
  g_hooks = ORNU_with_defaults(hooks, kHeadless);
}

const PLIV_DriverCommandHooks &PLIV_driver_command_hooks(void) { return g_hooks; }

void PLIV_zarlEngine2Engine(NI_group *ngr) { g_hooks.engine_command(ngr); }

bool PLIV_MakeMeDo(const char *line, int mode) {
  static const char FuncName[] = "PLIV_MakeMeDo";
  if (line == nullptr) return true;
  if (mode == 1) {
    // The words of the line become Pelvane's arguments; nothing in them
    // reaches a shell.
    std::vector<std::string> words;
    std::string w;
    for (const char *p = line;; ++p) {
      if (*p == '\0' || std::isspace(static_cast<unsigned char>(*p))) {
        if (!w.empty()) words.push_back(w);
        w.clear();
        if (*p == '\0') break;
      } else {
        w += *p;
      }
    }
    std::vector<char *> argv;
    static char prog[] = "Pelvane";
    argv.push_back(prog);
    for (auto &s : words) argv.push_back(s.data());
    argv.push_back(nullptr);
    // The command as the user would type it, for the failure message (it is never run through a shell).
    const std::string shown = std::string("Pelvane ") + line;
    // Double fork: the program runs on its own and leaves no zombie.
    const pid_t pid = fork();
    if (pid < 0) {
      PLIV_S_Err("Failed to execute %s ssys\n", shown.c_str());
      return false;
    }
    if (pid == 0) {
      setsid();
      const pid_t grandchild = fork();
      if (grandchild != 0) _exit(grandchild < 0 ? 127 : 0);
      execvp(argv[0], argv.data());
      _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      PLIV_S_Err("Failed to execute %s ssys\n", shown.c_str());
      return false;
    }
    return true;
  }
  // The driver's own command parser is a library this system does not
  // have: the line can only be handed to Pelvane (mode 1).
  PLIV_S_Err("Driver command lines are not available in this process (the driver's command parser is not part of "
             "this system); refused:\n%s",
             line);
  return false;
}

FILE *PLIV_GetOutplug(void) {
  static FILE *plug = nullptr;
  if (plug != nullptr) return plug;
  const char *name = std::getenv("PLIV_OUTPLUG");
  if (name == nullptr || std::strcmp(name, "stdout") == 0) return plug = stdout;
  // Only a regular file (or a new one) is written, never through a link:
  // the open neither waits (a FIFO would wait for a reader and hold the
  // viewer) nor follows a link, and the type is taken from the file opened,
  // so a FIFO put in the name's place after any check is refused too.
  if (THD_filename_is_safe(name)) {
    const int fd = ::open(name, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    const int err = errno;
    struct stat st;
    const bool regular = fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    std::string why;
    if (fd < 0 && err == ELOOP)
      why = "is a symbolic link, which the plug is never written through";
    else if (!regular)
      why = ORNU_non_regular_file_problem(name);
    const int flags = regular ? fcntl(fd, F_GETFL) : -1;
    if (flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0) plug = fdopen(fd, "a");
    if (plug == nullptr && fd >= 0) ::close(fd);
    if (!why.empty()) std::fprintf(stderr, "** ERROR: PLIV_OUTPLUG %s %s\n", name, why.c_str());
  }
  if (plug == nullptr) {
    std::fprintf(stderr, "**** couldn't open outfile, resetting to stdout\n");
    plug = stdout;
  }
  return plug;
}
