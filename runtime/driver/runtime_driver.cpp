// A small program built from the runtime layer alone: it starts the way the
// analysis programs do and then performs one action named by its first
// remaining argument, so that tests can watch the runtime from outside.
//
//   ornu_runtime_driver -help
//   ornu_runtime_driver [global options] ACTION [args...]
//     args            print every remaining argument as "[arg]" on stdout
//     stdin_args ... -@   the arguments with the words of stdin in place of -@
//     env NAME...     print "NAME=value" (or "NAME unset") for each name
//     messages        one message of each printer
//     fatal           ERROR_exit
//     rand            three draws of the seeded generator
//     pickers         the outside programs the pickers choose
//     prefix          the label prefix that start-up set
//     handler3        the crash handler called for signal 3
//     trace           a few nested traced routines with a status step
//     segv | bus | abort | int | term | pipe | quit | hup | usr1 | usr2 | alrm |
//     vtalrm | prof | xcpu | fpe   nested routines, then the signal
//     nullwrite       nested routines, then a write to a protected page
//     held SIG [thread]   SIG (a name above) raised inside a section that
//                     holds the ending signals (by another thread with
//                     "thread"); prints "held" in it and "after" after it
//     burst DIR N     N temporaries registered in DIR, then interrupts and
//                     terminations from two threads at once

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "runtime/runtime.h"
#include "runtime/temporary_output.h"

namespace {

int driver_leaf(int sig) {
  ENTRY("driver_leaf");
  STATUS("about to fail");
  if (sig == -1) {
    // a real access fault: a page that may not be touched
    void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    volatile int* p = static_cast<volatile int*>(page);
    *p = 1;
  } else if (sig > 0) {
    ::raise(sig);
  }
  RETURN(sig);
}

int driver_middle(int sig) {
  ENTRY("driver_middle");
  int r = driver_leaf(sig);
  RETURN(r);
}

void driver_trace(void) {
  ENTRY("driver_trace");
  STATUS("working");
  driver_middle(0);
  EXRETURN;
}

int sig_of(const char* a) {
  if (!std::strcmp(a, "segv")) return SIGSEGV;
  if (!std::strcmp(a, "bus")) return SIGBUS;
  if (!std::strcmp(a, "abort")) return SIGABRT;
  if (!std::strcmp(a, "int")) return SIGINT;
  if (!std::strcmp(a, "term")) return SIGTERM;
  if (!std::strcmp(a, "pipe")) return SIGPIPE;
  if (!std::strcmp(a, "quit")) return SIGQUIT;
  if (!std::strcmp(a, "hup")) return SIGHUP;
  if (!std::strcmp(a, "usr1")) return SIGUSR1;
  if (!std::strcmp(a, "usr2")) return SIGUSR2;
  if (!std::strcmp(a, "alrm")) return SIGALRM;
  if (!std::strcmp(a, "vtalrm")) return SIGVTALRM;
  if (!std::strcmp(a, "prof")) return SIGPROF;
  if (!std::strcmp(a, "xcpu")) return SIGXCPU;
  if (!std::strcmp(a, "fpe")) return SIGFPE;
  if (!std::strcmp(a, "nullwrite")) return -1;
  return 0;
}

// SIG raised inside a held section, in this thread or in another one
// (started before the section, so that it does not block the signal).
void held_signal(int sig, bool other_thread) {
  static std::atomic<bool> go{false};
  std::thread t;
  if (other_thread)
    t = std::thread([sig] {
      while (!go.load()) {
      }
      ::raise(sig);
    });
  {
    THD_fatal_signals_held held;
    if (other_thread) {
      go.store(true);
      t.join();
    } else {
      ::raise(sig);
    }
    std::printf("held\n");
    std::fflush(stdout);
  }
  std::printf("after\n");
}

// n registered temporaries in dir, then an interrupt in this thread while
// a second thread sends terminations, interrupts and real-time signals to
// both threads: the first handler must remove every temporary and finish
// its message whatever comes meanwhile.
void signal_burst(const char* dir, int n) {
  for (int i = 0; i < n; ++i) {
    const std::string f = std::string(dir) + "/t" + std::to_string(i);
    const int fd = ::open(f.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) {
      ERROR_message("cannot create %s", f.c_str());
      return;
    }
    ::close(fd);
    ORNU_register_temporary_file(f.c_str());
  }
  static std::atomic<bool> go{false};
  const pthread_t main_thread = ::pthread_self();
  std::thread t([main_thread] {
    while (!go.load()) {
    }
    for (int k = 0;; ++k) {
      ::pthread_kill(main_thread, k % 2 ? SIGTERM : SIGINT);
      ::raise(SIGRTMIN + k % 4);
      ::raise(SIGTERM);
    }
  });
  t.detach();
  go.store(true);
  driver_middle(SIGINT);
}

}  // namespace

const char kUsage[] =
    "Usage: ornu_runtime_driver [options] ACTION [args...]\n"
    "A test program of the runtime layer.\n"
    "Options\n"
    "-------\n"
    "  -verbose     : say more about each action\n"
    "  -repeat N    : do the action N times\n";

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "-help") == 0) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  ORNU_MAIN_ENTRY("RtDriver main");
  ORNU_main_startup("RtDriver", &argc, &argv);
  if (std::getenv("RTDRIVER_PLIV_HANDLER") != nullptr) PLIV_install_crash_handlers();
  if (std::getenv("RTDRIVER_COMMAND_LINE") != nullptr) DBG_set_command_line(std::getenv("RTDRIVER_COMMAND_LINE"));
  if (argc < 2) RETURN(0);
  const char* act = argv[1];
  if (!std::strcmp(act, "args")) {
    for (int i = 2; i < argc; ++i) std::printf("[%s]\n", argv[i]);
  } else if (!std::strcmp(act, "stdin_args")) {
    int nargc = 0;
    char** nargv = nullptr;
    args_from_stdin(argc, argv, &nargc, &nargv);
    if (nargv == nullptr) {
      std::printf("no list\n");
    } else {
      for (int i = 2; i < nargc; ++i) std::printf("[%s]\n", nargv[i]);
      free_arg_list(nargc, nargv);
    }
  } else if (!std::strcmp(act, "env")) {
    for (int i = 2; i < argc; ++i) {
      const char* v = my_getenv(argv[i]);
      if (v)
        std::printf("%s=%s\n", argv[i], v);
      else
        std::printf("%s unset\n", argv[i]);
    }
  } else if (!std::strcmp(act, "messages")) {
    INFO_message("info %d", 1);
    ININFO_message("more info");
    WARNING_message("careful");
    ERROR_message("broken %s", "thing");
  } else if (!std::strcmp(act, "rand")) {
    for (int i = 0; i < 3; ++i) std::printf("%.12f\n", drand48());
  } else if (!std::strcmp(act, "pickers")) {
    auto show = [](const char* name, const char* v) { std::printf("%s=%s\n", name, v ? v : "(null)"); };
    show("browser", GetOrnuWebBrowser());
    show("editor", GetOrnuTextEditor());
    show("downloader", GetOrnuWebDownloader());
    show("pdf", GetOrnuPDFViewer());
    show("sheet", GetOrnuSpreadsheetViewer());
    show("image", GetOrnuImageViewer());
  } else if (!std::strcmp(act, "prefix")) {
    std::printf("prefix=%c\n", EDIT_get_index_prefix());
  } else if (!std::strcmp(act, "handler3")) {
    DBG_crash_handler(3);
  } else if (!std::strcmp(act, "fatal")) {
    ERROR_exit("cannot go on: %d", 7);
  } else if (!std::strcmp(act, "trace")) {
    driver_trace();
  } else if (!std::strcmp(act, "held") && argc > 2 && sig_of(argv[2]) > 0) {
    held_signal(sig_of(argv[2]), argc > 3 && !std::strcmp(argv[3], "thread"));
  } else if (!std::strcmp(act, "burst") && argc > 3) {
    signal_burst(argv[2], std::atoi(argv[3]));
  } else if (sig_of(act) != 0) {
    driver_middle(sig_of(act));
  } else {
    ERROR_message("unknown action %s", act);
    RETURN(2);
  }
  std::fflush(stdout);
  RETURN(0);
}
