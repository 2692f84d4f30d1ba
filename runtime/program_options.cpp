/*
 * Runs a program with its help option, ranks the output lines against a word, and uses the result
 * to list options, to suggest one for a mistyped word and to keep help files on disk. Text to be
 * ranked comes back through a pipe, while a help file is written by the child itself into a
 * temporary file that is then renamed. Children get an environment that stops them from searching
 * for suggestions in turn, and one that outlasts its time limit is killed. Ranked lines, scores
 * and difference records are handed to the caller, who frees them.
 */
#include "runtime/program_options.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "runtime/environ.h"
#include "runtime/file_system.h"
#include "runtime/messages.h"
#include "runtime/permutation_sorts.h"
#include "runtime/program_help.h"
#include "runtime/program_lookup.h"
#include "runtime/program_option_lists.h"
#include "runtime/text_helpers.h"
#include "runtime/text_match.h"
#include "runtime/trace.h"
#include "runtime/upcalls.h"

namespace {

// One weight per distance dimension, copied into w by approx_str_sort_all_popts. A dimension added
// past these seven would get 0 without a message, as the language fills the rest of the array.
const float kOptionWeights[N_APPROX_STR_DIMS] = {2.0f, 1.0f, 5.0f, 5.0f, 1000.0f, 0.1f, 0.1f};

bool line_is_option_like(const char* ranked) {
  std::string s = ranked ? ranked : "";
  // The trimming calls edit their text, so they get a copy and the ranked line stays as it was.
  std::vector<char> b(s.begin(), s.end());
  b.push_back('\0');
  char* c = b.data();
  trim_punct_str(c);
  deblank_str(c);
  size_t n = std::strlen(c);
  if (n < 2 || c[0] != '-') return false;
  if (std::isspace((unsigned char)c[1])) return false;
  if (!std::strncmp(c, "-- ", 3) || !std::strncmp(c, "--- ", 4)) return false;
  // ranked is not null here, since null became an empty text that failed the length test. A '*'
  // passes when a blank comes before it: '-input dset*' is kept and '-stat*' is not.
  const char* star = std::strchr(ranked, '*');
  if (star) {
    const char* blank = std::strchr(ranked, ' ');
    return blank && blank < star;
  }
  size_t k = 1;
  while (c[k] == '-') ++k;
  char ch = c[k];
  if (ch == '\0') return false;
  // Four or more dashes followed by a blank or such punctuation are taken for a drawn rule.
  // '--name' has k = 2 and passes.
  if (k >= 4 && (std::isspace((unsigned char)ch) || std::strchr(" ()*,:;<>?[]'", ch))) return false;
  return true;
}

// Starts prog with {prog, opt}: standard input from /dev/null, both
// output streams into out_fd, and ORNU_NO_OPTION_HINT set so that a help
// printer never starts a suggestion search of its own.  The child traces
// nothing: a trace file named in the settings would be opened anew, and so
// emptied, by it while the caller is still writing its own trace there (and
// the resource file's trace settings, which the caller may have been told to
// skip, are kept out with their warnings).  Everything the child needs is
// prepared before the fork.  Returns the pid, or -1.
pid_t spawn_help(const char* prog, const char* opt, int out_fd, int close_fd) {
  static const char* const kReplaced[] = {"ORNU_NO_OPTION_HINT=", "ORNU_TRACE=", "ORNU_TRACE_FILE=",
                                          "ORNU_ENVIRON_WARNINGS="};
  std::vector<std::string> envs;
  for (char** e = environ; e && *e; ++e) {
    // The '=' is part of the compared prefix, so a variable whose name merely starts like one of
    // these is kept. Dropping the old values leaves the child a single definition of each.
    bool keep = true;
    for (const char* r : kReplaced) keep = keep && std::strncmp(*e, r, std::strlen(r)) != 0;
    if (keep) envs.emplace_back(*e);
  }
  envs.emplace_back("ORNU_NO_OPTION_HINT=YES");
  envs.emplace_back("ORNU_TRACE=NO");
  envs.emplace_back("ORNU_TRACE_FILE=");
  envs.emplace_back("ORNU_ENVIRON_WARNINGS=NO");
  std::vector<char*> envp;
  // envp points into the strings of envs, so envs must not change after this loop.
  for (auto& e : envs) envp.push_back(e.data());
  envp.push_back(nullptr);
  char* argv[] = {const_cast<char*>(prog), const_cast<char*>(opt), nullptr};
  int nul = open("/dev/null", O_RDONLY | O_CLOEXEC);
  pid_t pid = fork();
  if (pid == 0) {
    // dup2 leaves its copies without close-on-exec, so streams 0, 1 and 2 survive the exec even
    // when out_fd itself is marked to close.
    if (nul >= 0) dup2(nul, 0);
    dup2(out_fd, 1);
    dup2(out_fd, 2);
    if (close_fd >= 0) close(close_fd);
    execvpe(prog, argv, envp.data());
    // _exit skips the stdio flush, which would write the caller's buffered output a second time.
    _exit(127);
  }
  if (nul >= 0) close(nul);
  return pid;
}

// Waits for the child, at most limit_ms; a child still running then is
// killed (a program that hangs on -help must not hang its caller).
void reap_child(pid_t pid, int limit_ms) {
  if (pid <= 0) return;
  for (int waited = 0;; waited += 10) {
    int st = 0;
    // Asks before it looks at the limit, so a child that ended during the last sleep is not
    // killed. With a limit of 1000 there are 100 sleeps of 10 ms before the kill.
    pid_t r = waitpid(pid, &st, WNOHANG);
    if (r == pid || (r < 0 && errno != EINTR)) return;
    if (waited >= limit_ms) {
      kill(pid, SIGKILL);
      // Collects the killed child, which would otherwise remain as a zombie.
      waitpid(pid, &st, 0);
      return;
    }
    usleep(10000);
  }
}

// reap_child takes this as milliseconds; help_text_named divides it by 1000 for its test in
// seconds.
const int kHelpTimeLimitMs = 10000;

}  // namespace

namespace {

// The help text of prog; tname gets the name of the temporary file that
// phelp_cmd made for it (the text itself is read through a pipe, so the file
// is removed at once).
char* help_text_named(const char* prog, std::string& tname) {
  if (!prog || !*prog) return nullptr;
  char opt[500], tout[128];
  if (!phelp_cmd(prog, 2, opt, tout, 0)) return nullptr;
  unlink(tout);
  tname = tout;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return nullptr;
  pid_t pid = spawn_help(prog, opt, fds[1], fds[0]);
  // The caller's copy of the write end has to go, or read would not report end of file once the
  // child exits.
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return nullptr;
  }
  std::string text;
  char buf[4096];
  std::time_t start = std::time(nullptr);
  for (;;) {
    struct pollfd pfd = {fds[0], POLLIN, 0};
    int pr = poll(&pfd, 1, 200);
    if (pr < 0 && errno == EINTR) continue;
    if (pr == 0) {
      // std::time counts whole seconds, so the difference has to reach 11. The test runs after 200
      // ms without output; steady output is bounded by the size test below.
      if (std::time(nullptr) - start > kHelpTimeLimitMs / 1000) break;
      continue;
    }
    ssize_t r = read(fds[0], buf, sizeof buf);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    text.append(buf, (size_t)r);
    if (text.size() > (64u << 20)) break;  // no help text is this long
  }
  // Closing comes before the wait so that a child still writing gets a broken pipe and does not
  // block on a full one.
  close(fds[0]);
  reap_child(pid, 1000);
  if (text.empty()) return nullptr;
  return strdup(text.c_str());
}

}  // namespace

char** approx_str_sort_phelp(const char* prog, int textgiven, int* N_ws, const char* str,
                             unsigned char ci, float** sorted_score, STR_DIFF_WEIGHTS* Dw,
                             STR_DIFF** Dout, int verb, char join_breaks) {
  ENTRY("approx_str_sort_phelp");
  if (N_ws) *N_ws = 0;
  if (!prog || !str) RETURN((char**)nullptr);
  if (sorted_score && *sorted_score) {
    ERROR_message("If sorted_score then *sorted_score should be NULL\n");
    RETURN((char**)nullptr);
  }
  // Here prog is the help text itself, and no program is run.
  if (textgiven)
    RETURN(approx_str_sort_tfile(prog, 1, N_ws, str, ci, sorted_score, Dw, Dout, verb, join_breaks));
  std::string tname;
  char* help = help_text_named(prog, tname);
  if (!help) RETURN((char**)nullptr);
  char** out = approx_str_sort_tfile(help, 1, N_ws, str, ci, sorted_score, Dw, Dout, verb, join_breaks);
  std::free(help);
  if (out && Dout && *Dout && N_ws) {  // each record's source: the temporary file's trailing name
    const char* tn = THD_trailname(tname.c_str(), 0);
    for (int i = 0; i < *N_ws; ++i)
      std::snprintf((*Dout)[i].source, sizeof((*Dout)[i].source), "%.31s", tn ? tn : tname.c_str());
  }
  RETURN(out);
}

char** approx_str_sort_all_popts(const char* prog, int textgiven, int* N_ws, unsigned char ci,
                                 float** sorted_score, STR_DIFF_WEIGHTS* Dw, STR_DIFF** Dout,
                                 int uniq, int verb, char join_breaks) {
  ENTRY("approx_str_sort_all_popts");
  STR_DIFF_WEIGHTS w;
  for (int k = 0; k < N_APPROX_STR_DIMS; ++k) w.w[k] = kOptionWeights[k];
  int nl = 0;
  char** ws = approx_str_sort_phelp(prog, textgiven, &nl, "-", ci, sorted_score, &w, Dout, verb, join_breaks);
  // The count stays that of the ranked lines even after filtering: 10 lines with 4 kept give 10,
  // with slots 4 to 9 null.
  if (N_ws) *N_ws = nl;
  if (!ws) {
    if (verb && !textgiven) {
      if (THD_filesize(prog) > 0)
        ERROR_message("Failed to get phelp for '%s', word '%s'", prog, "-");
      else
        INFO_message("Empty help for '%s'", prog);
    }
    RETURN((char**)nullptr);
  }
  float* sc = sorted_score ? *sorted_score : nullptr;
  STR_DIFF* D = Dout ? *Dout : nullptr;
  int nk = 0;
  for (int i = 0; i < nl; ++i) {
    if (!line_is_option_like(ws[i])) {
      std::free(ws[i]);
      ws[i] = nullptr;
      continue;
    }
    // Closes the gaps in order of rank, moving score and record along with the line. Clearing the
    // old slot keeps a single owner for the string.
    if (nk != i) {
      ws[nk] = ws[i];
      ws[i] = nullptr;
      if (sc) sc[nk] = sc[i];
      if (D) D[nk] = D[i];
    }
    ++nk;
  }
  if (uniq && nk > 0) {
    for (int i = 0; i < nk; ++i) {
      char* s = ws[i];
      // Cuts the line to its first word, so '-mask MSET' becomes '-mask'.
      for (char* p = s; *p; ++p)
        if (std::strchr("\t\n\v\f\r ", *p)) {
          *p = '\0';
          break;
        }
      trim_punct_str(s);
    }
    int* perm = z_istrqsort(ws, nk);
    std::free(perm);
    int nu = 0;
    for (int i = 0; i < nk; ++i) {
      // This relies on the sort having made equal words neighbours, so a look at the last kept
      // word is enough: '-a', '-a', '-b' end as '-a', '-b', null.
      if (nu > 0 && std::strcmp(ws[i], ws[nu - 1]) == 0) {
        std::free(ws[i]);
        ws[i] = nullptr;
      } else {
        // While nothing has been dropped nu equals i, so the slot must be cleared before the
        // store; the other order would wipe the word just stored.
        char* t = ws[i];
        ws[i] = nullptr;
        ws[nu++] = t;
      }
    }
  }
  RETURN(ws);
}

void suggest_best_prog_option(const char* prog, const char* str) {
  if (std::getenv("ORNU_NO_OPTION_HINT")) return;
  if (!prog || !str) return;
  bool logit = ORNU_yesenv("ORNU_LOG_BEST_PROG_OPTION") != 0;
  if (!std::strcmp(str, "-help") || !std::strcmp(str, "-HELP")) {
    std::fprintf(stderr, "** program %s does not seem to have a -help option...\n", prog);
    return;
  }
  if (!std::strncmp(str, "-h_", 3)) {
    std::fprintf(stderr,
                 "** suggest option: will not search for any '-h_' opts\n"
                 "   to recommend match for '%s %s'\n",
                 prog, str);
    return;
  }
  int nl = 0;
  float* sc = nullptr;
  STR_DIFF* D = nullptr;
  char** ws = approx_str_sort_phelp(prog, 0, &nl, str, 1, &sc, nullptr, &D, 0, '\\');
  int shown = 0;
  if (ws) {
    FILE* logfp = nullptr;
    // Starts at its full value so that without a log the loop ends after three shown lines.
    // Opening the log sets it to 0, and the loop then goes on until six lines are logged as well.
    int logged = 6;
    size_t slen = std::strlen(str);
    for (int i = 0; i < nl; ++i) {
      if (shown >= 3 && logged >= 6) break;
      if (!ws[i]) continue;
      // A typed word with a dash is matched with option lines alone, and a single dash does not
      // bring up double-dash options: for '-mask' the line '--mask' is passed over.
      if (str[0] == '-') {
        std::vector<char> b(ws[i], ws[i] + std::strlen(ws[i]) + 1);
        char* c = trim_punct_str(b.data());
        if (c[0] != '-' || c[1] == ' ' || !std::strncmp(c, "---", 3)) continue;
        if (slen >= 2 && str[1] != '-' && !std::strncmp(c, "--", 2)) continue;
      }
      if (logit && !(logfp && logged >= 6)) {
        if (!logfp) {
          const char* lp = THD_helplog_path(1);
          logfp = lp ? std::fopen(lp, "a") : nullptr;
          // When the log cannot be opened, logged stays 6, so the stop after three shown lines
          // still holds.
          if (!logfp) {
            logit = false;
          } else {
            char* dt = ORNU_upcalls().datetime_string();
            std::fprintf(logfp, "popt(%s,%s); %s\n", prog, str, dt ? dt : "");
            std::free(dt);
            logged = 0;
          }
        }
        if (logfp) {
          std::fprintf(logfp, "   %s: %s\n", describe_str_diff(D + i, nullptr), ws[i]);
          ++logged;
        }
      }
      if (shown < 3) {
        // A line is held back when the three distances all reach 6: 7, 6 and 9 is poor, while 7, 2
        // and 9 is shown.
        bool poor = D[i].dist[SD_LEV] >= 6 && D[i].dist[SD_PMD] >= 6 && D[i].dist[SD_FCD] >= 6;
        if (!poor) {
          if (shown == 0)
            std::fprintf(stderr, "   Here's hoping these excerpts from '%s -help' enlighten:\n", prog);
          std::fprintf(stderr, "        '%s'\n", ws[i]);
          ++shown;
        }
      }
    }
    for (int i = 0; i < nl; ++i) std::free(ws[i]);
    std::free(ws);
    if (logfp) std::fclose(logfp);
  }
  std::free(sc);
  std::free(D);
  if (shown == 0)
    std::fprintf(stderr,
                 "   Could not suggest an option from '%s -help' and sleep well at night.\n"
                 "   Try finding your option with '%s -all_opts',\n"
                 "                                '%s -h_view',\n"
                 "                or the good old '%s -help'\n",
                 prog, prog, prog, prog);
}

void print_prog_options(const char* prog) {
  int nl = 0;
  float* sc = nullptr;
  // uniq is 0, so whole lines come back in ranked order. The count includes the null slots, hence
  // the test before printing.
  char** ws = approx_str_sort_all_popts(prog, 0, &nl, 1, &sc, nullptr, nullptr, 0, 1, '\\');
  if (ws) {
    for (int i = 0; i < nl; ++i) {
      if (ws[i]) std::printf("   %s\n", ws[i]);
      std::free(ws[i]);
    }
    std::free(ws);
  }
  std::free(sc);
}

// Returns a static buffer that the next call overwrites, holding an empty text on failure. The
// program's time stamp is part of the file name, so a program with a new stamp gets a new file and
// its older help is not reused.
char* get_updated_help_file(int recreate, unsigned char verb, const char* progname, int shtp) {
  static char hout[500];
  hout[0] = '\0';
  const char* hdir = THD_helpdir(0);
  if (!hdir || !*hdir) {
    ERROR_message("Have no help directory\n");
    return hout;
  }
  const char* etr = progname ? THD_trailname(progname, 0) : nullptr;
  if (!etr || std::strlen(etr) < 2) {
    WARNING_message("Fishy executable named %s\n", progname ? progname : "NULL");
    return hout;
  }
  const char* ts = THD_filetime_string(progname);
  if (!ts || !*ts) {
    // a bare program name: its time stamp is that of the file on the path
    const char* full = THD_find_executable(progname);
    if (full) ts = THD_filetime_string(full);
  }
  std::snprintf(hout, sizeof hout, "%s/%s.%s.help", hdir, etr, (ts && *ts) ? ts : "NoTimeStamp");
  std::string cfile = std::string(hdir) + "/" + etr + ".complete";
  // Passes the trailing name, so the program is looked up on the search path even when progname is
  // a path.
  auto write_completion = [&] { prog_complete_to_file(etr, cfile.c_str(), shtp); };
  if (!recreate && THD_is_file(hout)) {
    if (verb) std::fprintf(stderr, "Reusing %s \n", hout);
    // A completion file of no length counts as missing and is written again. With a negative shtp
    // this looks at the name without a suffix alone.
    if (THD_filesize(cfile.c_str()) <= 0) write_completion();
    return hout;
  }
  if (verb) std::fprintf(stderr, "Creating %s \n", hout);
  // Write into an exclusively created private file in the same directory,
  // then move it into place and make it read-only: no shell, no chmod
  // commands, no window in which a half-written file is visible.
  std::string tmpl = std::string(hdir) + "/.help.XXXXXX";
  // mkstemp writes the final name over the X's, so it needs writable storage, and tb then holds
  // the name for rename and unlink. Staying in hdir keeps the rename within one directory.
  std::vector<char> tb(tmpl.begin(), tmpl.end());
  tb.push_back('\0');
  int fd = mkstemp(tb.data());
  if (fd < 0) {
    ERROR_message("Cannot create help file %s\n", hout);
    hout[0] = '\0';
    return hout;
  }
  pid_t pid = spawn_help(progname, "-help", fd, -1);
  // The child writes to a file and not to a pipe, so nothing has to be read meanwhile and the
  // whole limit is spent in this wait.
  reap_child(pid, kHelpTimeLimitMs);
  close(fd);
  if (THD_is_file(hout)) chmod(hout, 0644);
  if (rename(tb.data(), hout) != 0) {
    unlink(tb.data());
    ERROR_message("Cannot create help file %s\n", hout);
    hout[0] = '\0';
    return hout;
  }
  chmod(hout, 0444);
  write_completion();
  return hout;
}
