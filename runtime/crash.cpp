#include "runtime/crash.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/home.h"
#include "runtime/port_offset.h"
#include "runtime/safe_text.h"
#include "runtime/temporary_files.h"
#include "runtime/trace.h"
#include "runtime/version.h"

using ornu_safe::Out;
using ornu_safe::write_all;
using ornu_safe::write_str;

namespace {

// The thread (its kernel id) whose handler ends the run, 0 while none
// does.  A handler takes it before anything else; a handler in another
// thread then waits until the process ends instead of ending it with the
// cleanup half done.
std::atomic<pid_t> ending_thread{0};

// Sections that hold the ending signals back (a commit of a set of
// outputs), in any thread, and the signal that came meanwhile.  Both are
// lock-free, so a handler may use them.
std::atomic<int> held_sections{0};
std::atomic<int> deferred_signal{0};

// The signals whose default ends the process that come from outside the
// program: an interrupt, a termination, a hang-up, a scheduler's warning or
// limit, a timer.  They are handled as an interrupt (no crash log) and may
// be held back.
const int kOutsideSignals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT, SIGUSR1,   SIGUSR2, SIGALRM,
                               SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGPOLL, SIGPWR,  SIGSTKFLT};
// The faults of the program itself, each a crash.
const int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGABRT, SIGILL, SIGFPE, SIGTRAP, SIGSYS};

bool from_outside(int sig) {
  if (sig >= SIGRTMIN && sig <= SIGRTMAX) return true;
  for (int s : kOutsideSignals)
    if (s == sig) return true;
  return false;
}

// The signals a section holds back: those from outside, and a closed
// output pipe.
bool holdable(int sig) { return sig == SIGPIPE || from_outside(sig); }

// Leaves sig to the held sections.  An ending signal from outside takes the
// place of a closed pipe, never the other way round.
void keep_deferred(int sig) {
  int cur = deferred_signal.load();
  while (!deferred_signal.compare_exchange_weak(cur, cur == 0 || cur == SIGPIPE ? sig : cur)) {
  }
}

void pause_a_moment() {
  struct timespec ts = {0, 1000000};
  ::nanosleep(&ts, nullptr);
}

// Decides what the handler of sig does.  Returns the signal that ends the
// run, the calling thread now ending it (another signal than sig when
// one was left to sections that ended meanwhile); 0 when the signal is left
// to the held sections, whose last one raises it again.  Never returns when
// another thread is ending the run: this one waits for the process to end.
// A fault in the calling thread's own cleanup ends the process at once.
int take_ending(int sig) {
  const pid_t me = ::gettid();
  // A signal left to the sections returns into the code it cut: the
  // pauses here must not change the errno that code sees.
  const int saved_errno = errno;
  const auto left_to_sections = [saved_errno] {
    errno = saved_errno;
    return 0;
  };
  for (;;) {
    pid_t owner = 0;
    if (!ending_thread.compare_exchange_strong(owner, me)) {
      if (owner == me) ::_exit(1);
      pause_a_moment();  // a thread deciding, or ending the run
      continue;
    }
    // A section that begins from now on waits (ORNU_hold_outside_signals).
    if (!holdable(sig) || held_sections.load() == 0) return sig;
    keep_deferred(sig);
    ending_thread.store(0);
    if (held_sections.load() > 0) return left_to_sections();
    // The sections ended meanwhile: the signal is this thread's again,
    // unless the last of them took it to raise it itself.
    sig = deferred_signal.exchange(0);
    if (sig == 0) return left_to_sections();
  }
}

// Home directory recorded when the handlers are installed, because looking
// up the password entry is not safe inside a handler.
char saved_home[4096] = "";

const char* dbg_signame(int sig) {
  switch (sig) {
    case SIGINT: return "SIGINT";
    case SIGABRT: return "SIGABRT";
    case SIGBUS: return "SIGBUS";
    case SIGSEGV: return "SIGSEGV";
    case SIGPIPE: return "SIGPIPE";
    case SIGTERM: return "SIGTERM";
    default: return "unknown";
  }
}

const char* pliv_signame(int sig) {
  switch (sig) {
    case SIGINT: return "SIGINT(ctrl+c)";
    case SIGBUS: return "SIGBUS(access violation)";
    case SIGSEGV: return "SIGSEGV(access outside limits)";
    case SIGPIPE: return "SIGPIPE(broken pipe)";
    case SIGTERM: return "SIGTERM(termination requested)";
    default: return "unknown";
  }
}

void record_home() {
  std::string h = ORNU_home_directory();
  if (h.size() < sizeof saved_home - 32) {
    std::memcpy(saved_home, h.c_str(), h.size() + 1);
  } else {
    saved_home[0] = '\0';
  }
}

// Builds the value of HOME followed by "/.ornu.crashlog" (read directly
// from the environment, which takes no lock), or ".ornu.crashlog" in the
// working directory when HOME is not set.
void crashlog_path(char* buf, int size) {
  Out o(buf, size - 1);
  const char* h = std::getenv("HOME");
  if (h == nullptr) {
    o.str(".ornu.crashlog");
  } else {
    // A HOME too long for the buffer would be cut by the bounded builder,
    // and the log appended to whatever file the cut name names.
    if (std::strlen(h) > size_t(size) - 32) h = saved_home;
    if (h == saved_home && h[0] == '\0') {
      o.str(".ornu.crashlog");
    } else {
      o.str(h);
      o.str("/.ornu.crashlog");
    }
  }
  o.finish();
}

void fatal_signal_line(int fd, int sig, const char* name) {
  char line[128];
  Out o(line, sizeof line - 1);
  o.str("\nFatal Signal ");
  o.num(sig);
  o.str(" (");
  o.str(name);
  o.str(") received\n");
  write_all(fd, line, size_t(o.finish()));
}

}  // namespace

void DBG_crash_handler(int sig) {
  sig = take_ending(sig);
  if (sig == 0) return;  // after the held sections, raised again
  ORNU_remove_temporary_files();  // partial outputs of writes in progress
  if (sig == SIGPIPE) {
    // A reader that closed the output pipe (a "| head") is no crash: the
    // program ends as a broken pipe ends it, without messages or a crash
    // log.
    struct sigaction dfl;
    std::memset(&dfl, 0, sizeof dfl);
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(SIGPIPE, &dfl, nullptr);
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    ::raise(SIGPIPE);
    ::pthread_sigmask(SIG_UNBLOCK, &pipe, nullptr);
    ::_exit(128 + SIGPIPE);
  }
  const char* name = dbg_signame(sig);
  fatal_signal_line(2, sig, name);
  if (last_status[0] != '\0') {
    write_str(2, "Last STATUS: ");
    write_str(2, last_status);
    write_str(2, "\n");
  }
  char line[DBG_LINE_SIZE];
  if (DBG_num < 0) {
    Out o(line, sizeof line - 1);
    o.str("[No debug tracing stack: DBG_num=");
    o.num(DBG_num);
    o.str("]\n");
    write_all(2, line, size_t(o.finish()));
  } else {
    int top = DBG_num < DBG_MAX_DEPTH ? DBG_num : DBG_MAX_DEPTH;
    for (int i = top; i >= 1; --i) {
      Out o(line, sizeof line - 1);
      o.indent(i, " ", 1);
      o.str(DBG_rout[i - 1]);
      o.ch('\n');
      write_all(2, line, size_t(o.finish()));
    }
  }
  if (DBG_command_line != nullptr) {
    write_str(2, "** Command line was:\n");
    write_str(2, DBG_command_line);
    write_str(2, "\n");
  }
  write_str(2, "** ORNU version = " ORNU_VERSION_LABEL "  Compile date = " ORNU_BUILD_DATE "\n");
  write_str(2, "** Program Death **\n");
  if (!from_outside(sig)) {
    write_str(2,
              "** If you report this crash to the ORNU message board,\n"
              "** please copy the error messages EXACTLY, and give\n"
              "** the command line you used to run the program, and\n"
              "** any other information needed to repeat the problem.\n"
              "** You may later be asked to upload data to help debug.\n");
    char path[4096];
    crashlog_path(path, sizeof path);
    int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) {
      write_str(fd, "\n*********------ CRASH LOG ------------------------------***********");
      fatal_signal_line(fd, sig, name);
      if (DBG_hist) DBG_print_history_fd(fd);
      DBG_traceback_fd(fd);
      write_str(fd, "** ORNU compile date = " ORNU_BUILD_DATE "\n");
      write_str(fd, "** Program Crash **\n");
      ::close(fd);
      write_str(2, "** Crash log is appended to file ");
      write_str(2, path);
      write_str(2, "\n");
    }
  }
  ::_exit(1);
}

void PLIV_crash_handler(int sig) {
  sig = take_ending(sig);
  if (sig == 0) return;
  ORNU_remove_temporary_files();  // partial outputs of writes in progress
  const char* name = pliv_signame(sig);
  fatal_signal_line(2, sig, name);
  DBG_traceback_fd(2);
  write_str(2, "*** PLIV Abort ***\nCompile Date: " ORNU_BUILD_DATE "\n");
  exit_cleanup_hook();
  if (!from_outside(sig)) {
    char path[4096];
    {
      // the home directory without a trailing slash, then the log name
      Out o(path, sizeof path - 1);
      const char* h = std::getenv("HOME");
      if (h == nullptr || h[0] == '\0' || std::strlen(h) > sizeof path - 32) h = saved_home;
      size_t n = std::strlen(h);
      while (n > 1 && h[n - 1] == '/') --n;
      if (!(n == 1 && h[0] == '/')) o.str(h, int(n));
      o.str("/.ornu.crashlog");
      o.finish();
    }
    write_str(2,
              "** If you report this crash to the ORNU message\n"
              "** board, please copy the error messages EXACTLY.\n"
              "** Crash log recorded in: ");
    write_str(2, path);
    write_str(2, "\n");
    int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) {
      write_str(fd, "\n*********-----------------------------------------------*********");
      fatal_signal_line(fd, sig, name);
      DBG_traceback_fd(fd);
      write_str(fd, "*** PLIV Abort ***\nCompile Date: " ORNU_BUILD_DATE "\n");
      write_str(fd, "** PLIV Program Tragically Lost **\n");
      ::close(fd);
    }
  }
  ::_exit(sig);
}

namespace {
void install_one(void (*h)(int), int sig, bool keep_ignored = false) {
  struct sigaction sa;
  // A signal the caller of the program ignores (nohup ignores SIGHUP, a
  // script may ignore SIGXFSZ so that a write fails with an error) stays
  // ignored.
  if (keep_ignored && ::sigaction(sig, nullptr, &sa) == 0 && sa.sa_handler == SIG_IGN) return;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = h;
  // While a handler removes the temporaries and reports, the signals that
  // may be held are blocked in its thread, so that a second interrupt, a
  // termination after it or a burst of real-time signals waits for the
  // cleanup and its report.  A fault is not blocked: one in the handler
  // itself re-enters it and ends the run at once.
  sa.sa_flags = SA_NODEFER;
  ORNU_held_signal_set(&sa.sa_mask);
  ::sigaction(sig, &sa, nullptr);
}
void install(void (*h)(int), const int* sigs, int n) {
  record_home();
  for (int i = 0; i < n; ++i) install_one(h, sigs[i]);
  // Every other signal whose default ends the process ends it the same way,
  // its partial outputs removed.
  auto other = [&](int s) {
    for (int i = 0; i < n; ++i)
      if (sigs[i] == s) return;
    install_one(h, s, true);
  };
  for (int s : kOutsideSignals) other(s);
  for (int s : kFaultSignals) other(s);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) other(s);
}
}  // namespace

void ORNU_install_crash_handlers(void) {
  static const int sigs[] = {SIGPIPE, SIGSEGV, SIGINT, SIGBUS, SIGTERM, SIGABRT};
  install(DBG_crash_handler, sigs, 6);
}

void PLIV_install_crash_handlers(void) {
  static const int sigs[] = {SIGINT, SIGBUS, SIGSEGV, SIGTERM};
  install(PLIV_crash_handler, sigs, 4);
}

void ORNU_held_signal_set(sigset_t* set) {
  sigemptyset(set);
  for (int s : kOutsideSignals) sigaddset(set, s);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) sigaddset(set, s);
  sigaddset(set, SIGPIPE);
}

void ORNU_hold_outside_signals(void) {
  held_sections.fetch_add(1);
  // A handler that began ending the run before this section did goes on
  // (and the process ends); one that is only deciding leaves its signal to
  // the section.
  while (ending_thread.load() != 0) pause_a_moment();
}

void ORNU_release_outside_signals(void) {
  if (held_sections.fetch_sub(1) != 1) return;
  const int sig = deferred_signal.exchange(0);
  if (sig != 0) ::raise(sig);
}
