#include "runtime/program_help.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/program_launch.h"
#include "runtime/program_option_lists.h"
#include "runtime/environ.h"
#include "runtime/help_markup.h"
#include "runtime/help_pages.h"
#include "runtime/messages.h"

namespace {

const int kHelpRunLimitSeconds = 30;

}  // namespace

int phelp_cmd(const char* prog, int style, char* cmd, char* tout, int verb) {
  if (!prog) return 0;
  if (cmd) cmd[0] = '\0';
  if (tout) tout[0] = '\0';
  if (!cmd || !tout) return 0;
  const char* opt = "-help";
  switch (style) {
    case 2:
      break;
    case 1:
    case 5:
    case 3:
    case 4: {
      const char* first = (style == 1 || style == 5) ? "-h_raw" : "-h_spx";
      if (program_supports(prog, first, nullptr, verb))
        opt = first;
      else if (program_supports(prog, "-HELP", nullptr, verb))
        opt = "-HELP";
      break;
    }
    default:
      ERROR_message("I hate myself for failing you with %d", style);
      return 0;
  }
  // The temporary name is "/tmp/__morvaxen.<unique>.txt" with its unique part
  // from mkstemps, so the file is made owner-only and exclusively.
  char name[128];
  std::snprintf(name, sizeof name, "/tmp/%s.%s.txt", "__morvaxen", "XXXXXX");
  int fd = mkstemps(name, 4);
  if (fd < 0) {
    ERROR_message("Cannot create a temporary file for the help of %s", prog);
    return 0;
  }
  close(fd);
  // cmd gets the help option alone, not an "echo '' | prog opt > file" shell
  // line: the help program is run with an argument vector.
  std::snprintf(cmd, 500, "%s", opt);
  std::snprintf(tout, 128, "%s", name);
  return 1;
}

char* phelp(const char* prog, int style, int verb) {
  if (!prog) return nullptr;
  char opt[500], tout[128];
  if (!phelp_cmd(prog, style, opt, tout, verb)) {
    ERROR_message("Failed to get help command");
    return nullptr;
  }
  int fd = open(tout, O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) {
    unlink(tout);
    ERROR_message("Failed to get help command");
    return nullptr;
  }
  // The program runs with an argument vector, its output into the private
  // file: no "echo '' | prog opt > file" shell command is built.
  int st = THD_run_program(prog, {opt}, fd, kHelpRunLimitSeconds);
  close(fd);
  // Whatever the program printed is its help, whatever its status or a
  // signal that ended it; a text cut off at the time limit is never handed out.
  if (st == -2) {
    unlink(tout);
    return nullptr;
  }
  char* text = ORNU_suck_file(tout);
  if (!text || !*text) {
    if (verb) ERROR_message("File %s could not be read\n", tout);
    std::free(text);
    return nullptr;
  }
  unlink(tout);
  return sphelp(prog, &text, style, verb);
}

char* sphelp(const char* prog, char** sh, int style, int verb) {
  if (!prog || !sh || !*sh) return nullptr;
  switch (style) {
    case 1:
    case 2:
    case 3:
    case 5:
      return PLIV_Sphinx_String_Edit(sh, style, 0);
    case 4: {
      char* page = sphinxize_prog_shelp(const_cast<char*>(prog), *sh, verb);
      if (page) {
        if (page != *sh) std::free(*sh);
        *sh = page;
        return page;
      }
      if (verb) ERROR_message("Failed to autosphinxize string.");
      return *sh;
    }
    default:
      ERROR_message("Sorry no formatting for you with %d", style);
      return *sh;
  }
}
