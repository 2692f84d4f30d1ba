// Least forms of neighbouring subsystems' routines (see stand_ins.h).  Weak,
// so the real ones win once their subsystem is linked in.
#include "runtime/stand_ins.h"

#include <sys/wait.h>
#include <spawn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/environ.h"
#include "runtime/messages.h"
#include "runtime/string_edit.h"

// A strong definition of the same name elsewhere replaces a weak one without a duplicate-symbol
// error, and calls made from the functions below go to it too.
#define ORNU_WEAK __attribute__((weak))

extern char** environ;

namespace {
constexpr int kNumPorts = 24;
// -1 means not chosen yet, which makes get_port_offset consult the environment; 0 means no offset.
int port_offset = -1;
std::string pif_text;

// Runs prog with one argument, its stdout collected through a pipe.
std::string run_for_output(const char* prog, const char* arg) {
  std::string out;
  int fds[2];
  // A failed pipe, a failed spawn and a program that printed nothing all give an empty text, so
  // callers can only test for emptiness.
  if (::pipe(fds) != 0) return out;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // The child's write end must become stdout before both pipe descriptors are closed; in the other
  // order there would be nothing left to duplicate.
  posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
  posix_spawn_file_actions_addclose(&fa, fds[0]);
  posix_spawn_file_actions_addclose(&fa, fds[1]);
  // With /dev/null as input, a program that reads stdin gets end of file instead of waiting on the
  // terminal.
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", 0, 0);
  char* argv[] = {const_cast<char*>(prog), const_cast<char*>(arg), nullptr};
  pid_t pid = -1;
  int rc = ::posix_spawnp(&pid, prog, &fa, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&fa);
  ::close(fds[1]);
  // The parent's copy of the write end is closed by now; were it still open, read would never
  // report end of file.
  if (rc == 0) {
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0) out.append(buf, size_t(n));
    // The pipe is drained before waiting, because a child blocked on a full pipe would never exit.
    // The exit status is not looked at.
    int st = 0;
    ::waitpid(pid, &st, 0);
  }
  ::close(fds[0]);
  return out;
}
}  // namespace

ORNU_WEAK int set_port_offset(int off) {
  if (off == 0) {
    port_offset = 0;
    return 0;
  }
  // -1 asks for the environment's choice, where ORNU_PORT_BLOC wins over ORNU_PORT_OFFSET; with
  // neither set the offset is 0.
  if (off == -1) {
    const char* b = std::getenv("ORNU_PORT_BLOC");
    const char* o = std::getenv("ORNU_PORT_OFFSET");
    if (b != nullptr) return set_port_bloc(std::atoi(b));
    if (o != nullptr) return set_port_offset(std::atoi(o));
    port_offset = 0;
    return 0;
  }
  if (off >= 1024 && off <= 65500) {
    port_offset = off;
    return off;
  }
  ERROR_message("Port offset %d is not between 1024 and 65500", off);
  port_offset = 0;
  return 0;
}

ORNU_WEAK int get_port_offset(void) {
  if (port_offset == -1) set_port_offset(-1);
  return port_offset;
}

ORNU_WEAK int get_num_ports(void) { return kNumPorts; }
// 64511 / 24 is 2687, so the highest bloc is 2686. It starts at 1024 + 2686 * 24 = 65488, still
// within the 65500 limit of set_port_offset.
ORNU_WEAK int max_port_bloc(void) { return 64511 / kNumPorts - 1; }

ORNU_WEAK int set_port_bloc(int bloc) {
  // Blocs lie side by side: bloc 10 starts at 1264 and bloc 11 at 1288.
  if (bloc >= 0 && bloc < 64511 / kNumPorts) return set_port_offset(1024 + bloc * kNumPorts);
  ERROR_message("** Port bloc %d is not an integer between 0 and %d\n", bloc, max_port_bloc());
  return 0;
}

ORNU_WEAK int set_pif_string(const char* str) {
  pif_text = str ? str : "";
  return 1;
}

ORNU_WEAK const char* port_options_help(void) {
  return "   -np PORT_OFFSET: Provide a port offset to allow multiple instances of\n"
         "                    ORNU <--> PLIV, ORNU <--> MATLAB, etc. to run at the\n"
         "                    same time (1024 <= PORT_OFFSET <= 65500).\n"
         "   -npq PORT_OFFSET: Like -np, but more quiet in the face of adversity.\n"
         "   -npb PORT_OFFSET_BLOC: Like -np, but specify an offset bloc number.\n"
         "   -max_port_bloc: Print the current value of the maximum bloc number.\n"
         "   -max_port_bloc_quiet: Spit the number only, without a message.\n"
         "   -num_assigned_ports: Print the number of assigned ports.\n"
         "   -num_assigned_ports_quiet: Print the number only.\n";
}

static void stand_in_view_prog_help(const char* prog) {
  ERROR_message("Viewing the help of %s in an editor is not available in this build", prog ? prog : "(null)");
}

static void stand_in_web_prog_help(const char* prog, int kind) {
  ERROR_message("Opening the help page of %s in a browser is not available in this build",
                prog ? prog : "(null)");
}

static char* stand_in_web_prog_help_link(const char* prog, int kind) {
  // The result lives in this one buffer, so the next call overwrites it and the caller must not
  // free it; names beyond 511 characters are cut.
  static char buf[512];
  std::snprintf(buf, sizeof buf, "%s", prog ? prog : "");
  return buf;
}

ORNU_WEAK int exit_cleanup_hook(void) { return 0; }

ORNU_WEAK char* bounded_strstr(const char* text, const char* pattern, int n) {
  if (text == nullptr || pattern == nullptr || n < 0) return nullptr;
  // strnlen lets either text lack a terminator within its first n characters. A pattern longer
  // than n is matched by its first n characters only.
  size_t tl = ::strnlen(text, size_t(n));
  size_t pl = ::strnlen(pattern, size_t(n));
  if (pl == 0) return const_cast<char*>(text);
  // Written as a sum because tl - pl would wrap round to a huge unsigned value when the pattern is
  // longer than the text.
  for (size_t i = 0; i + pl <= tl; ++i)
    if (std::memcmp(text + i, pattern, pl) == 0) return const_cast<char*>(text + i);
  return nullptr;
}


ORNU_WEAK int PLIV_suck_file(const char* fname, char** text) {
  if (fname == nullptr || fname[0] == '\0' || text == nullptr) return 0;
  char* t = ORNU_suck_file(fname);
  if (t == nullptr) return 0;
  *text = t;
  return ORNU_suck_file_len();
}

static char* stand_in_phelp(const char* prog, int targ, int verb) {
  if (prog == nullptr || prog[0] == '\0') return nullptr;
  std::string help = run_for_output(prog, "-help");
  // The second run happens only when the plain help mentions -h_spx, so other programs are not
  // started with an option they do not know. An empty answer keeps the plain help.
  if (targ == 3 && help.find("-h_spx") != std::string::npos) {
    std::string spx = run_for_output(prog, "-h_spx");
    if (!spx.empty()) help = spx;
  }
  if (help.empty()) return nullptr;
  return ::strdup(help.c_str());
}

static char* stand_in_find_popt(char* sh, const char* opt, int* nb) {
  if (sh == nullptr || opt == nullptr) {
    ERROR_message("NULL option or null string");
    return nullptr;
  }
  // The option must be followed by a tab, blank, colon or closing bracket, or end the text, and at
  // least 5 characters must follow it on its line.
  char* loc = line_begins_with(sh, opt, nb, "\t :]", "[]<>()", 5);
  if (loc == nullptr) return nullptr;
  int nb2 = 0;
  // A second search from one character further on only detects ambiguity; its own nb2 keeps the
  // caller's *nb describing the first hit.
  char* again = line_begins_with(loc + 1, opt, &nb2, "\t :]", "[]<>()", 5);
  if (again != nullptr) {
    // Up to 30 characters before the second hit are shown, but none before the first. With the
    // hits 12 apart, printing starts at loc and covers 42 characters.
    char* from = again - 30 > loc ? again - 30 : loc;
    std::fprintf(stderr, "*+ WARNING: More than one match for 'opt' %s in \n>>", opt);
    PLIV_print_string_head(from, nullptr, "<<  Returning first hit\n", int(again - from) + 30, 1, stderr);
  }
  return loc;
}

// The program-help routines belong to the network layer; they are reached
// through weak references, and the least forms above serve while that
// layer is not linked.
void ORNU_view_prog_help(const char* prog) {
  // An undefined weak function has a null address, so the test must come before the call; the
  // wrappers below choose in the same way.
  if (view_prog_help) return view_prog_help(prog);
  stand_in_view_prog_help(prog);
}

void ORNU_web_prog_help(const char* prog, int kind) {
  if (web_prog_help) return web_prog_help(prog, kind);
  stand_in_web_prog_help(prog, kind);
}

char* ORNU_web_prog_help_link(const char* prog, int kind) {
  return web_prog_help_link ? web_prog_help_link(prog, kind) : stand_in_web_prog_help_link(prog, kind);
}

char* ORNU_phelp(const char* prog, int targ, int verb) {
  return phelp ? phelp(prog, targ, verb) : stand_in_phelp(prog, targ, verb);
}

char* ORNU_find_popt(char* sh, const char* opt, int* nb) {
  return find_popt ? find_popt(sh, opt, nb) : stand_in_find_popt(sh, opt, nb);
}
