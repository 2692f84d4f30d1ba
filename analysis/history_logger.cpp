/*
 * Builds one history line from the program name and arguments, then appends it to the log while
 * holding a file lock; a failure on the way releases what is held and gives -1. The path is worked
 * out from HOME on each call, so the logger and the size query share no stored state. The other
 * functions stand apart from the log: a one-shot timer that ends the process, and a pass-through
 * to the dataset writer's refusal counter.
 */
#include "analysis/history_logger.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dataset/write.h"
#include "dataset/notes.h"
#include "runtime/environ.h"
#include "runtime/file_system.h"
#include "runtime/number_text.h"
#include "runtime/trace.h"

namespace {

constexpr long kSizeWarning = 100000000L;

std::string history_path() {
  const char *home = getenv("HOME");
  if (home == nullptr || home[0] == '\0') return std::string();
  return std::string(home) + "/.ornu.log";
}

// Writes all of buf to fd, retrying short writes and interrupts.
bool write_all(int fd, const char *buf, size_t len) {
  // If 30 of 100 bytes go out, buf moves on 30 and len drops to 70; an interrupted call changes
  // neither.
  while (len > 0) {
    ssize_t w = write(fd, buf, len);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    buf += w;
    len -= size_t(w);
  }
  return true;
}

}  // namespace

int ORNU_logger(const char *pname, int argc, char **argv) {
  if (pname == nullptr || pname[0] == '\0') return -1;
  std::string path = history_path();
  if (path.empty()) return -1;
  if (ORNU_yesenv("ORNU_DONT_LOGFILE")) return -1;

  // Both branches give a heap string owned here, so every later return must free it.
  char *cmd = (argc >= 2 && argv != nullptr) ? THD_cmdline_string(pname, argc, argv) : strdup(pname);
  if (cmd == nullptr) return -1;
  DBG_set_command_line(cmd);
  char *date = THD_datetime_string();
  std::string line = "[";
  line += (date != nullptr) ? date : "";
  line += "] ";
  line += cmd;
  line += "\n";
  free(date);

  long size = long(THD_filesize(path.c_str()));
  if (size > kSizeWarning) {
    fprintf(stderr, "++ WARNING: file %s is now %lu (%s) bytes long!\n", path.c_str(), (unsigned long)size,
            approximate_number_string(double(size)));
  }

  int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    free(cmd);
    return -1;
  }
  // Non-blocking, so a lock held elsewhere cannot stall the program. The pause before the retry is
  // the name's length in milliseconds, capped at 11.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    size_t wait_ms = strlen(pname);
    if (wait_ms > 11) wait_ms = 11;
    usleep(useconds_t(wait_ms * 1000));
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      close(fd);
      free(cmd);
      return -1;
    }
  }
  bool ok = lseek(fd, 0, SEEK_END) >= 0 && write_all(fd, line.data(), line.size());
  flock(fd, LOCK_UN);
  close(fd);

  const char *echo = getenv("ORNU_ECHO_COMMANDLINE");
  if (ok && echo != nullptr && (echo[0] == 'Y' || echo[0] == 'y')) fprintf(stderr, "+++++===== %s\n", cmd);
  free(cmd);
  return ok ? 0 : -1;
}

long ORNU_logger_size(void) {
  std::string path = history_path();
  if (path.empty()) return 0;
  long size = long(THD_filesize(path.c_str()));
  // A negative size from the lookup becomes 0.
  return size > 0 ? size : 0;
}

namespace {
// _exit may be called from a signal handler, unlike exit; unflushed stdio output is lost.
extern "C" void exit_alarm_handler(int) { _exit(0); }
}  // namespace

void ORNU_exit_alarm(int msec) {
  if (msec <= 0) return;
  struct sigaction sa;
  memset(&sa, 0, sizeof(sa));
  sa.sa_handler = exit_alarm_handler;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGALRM, &sa, nullptr);
  struct itimerval tv;
  memset(&tv, 0, sizeof(tv));
  tv.it_value.tv_sec = msec / 1000;
  // 2500 ms gives 2 s and 500000 us, keeping tv_usec below one million.
  tv.it_value.tv_usec = (msec % 1000) * 1000;
  setitimer(ITIMER_REAL, &tv, nullptr);
}

void program_start_hook(const char *) {}

int THD_write_refusal_count(void) { return THD_get_write_refusal_count(); }

