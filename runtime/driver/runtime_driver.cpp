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

#include <signal.h>
#include <sys/mman.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/runtime.h"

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
  } else if (sig_of(act) != 0) {
    driver_middle(sig_of(act));
  } else {
    ERROR_message("unknown action %s", act);
    RETURN(2);
  }
  std::fflush(stdout);
  RETURN(0);
}
