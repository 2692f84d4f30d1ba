/*
 * Starts an external editor or browser on a program's help, a text file or a web address. Each
 * opener checks what it needs in turn (the input, the program or file, then the viewer) and stops
 * at the first thing missing, so nothing is launched with an incomplete argument. The web
 * addresses share one site prefix, which the environment can replace. Program pages get theirs
 * from web_prog_help_link, whose results live in shared static buffers.
 */
#include "runtime/help_viewers.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/program_launch.h"
#include "runtime/file_system.h"
#include "runtime/messages.h"
#include "runtime/program_lookup.h"
#include "runtime/program_options.h"
#include "runtime/startup.h"

namespace {

const char kNoEditor[] =
    "No GUI editor defined, and guessing game failed.\nSet ORNU_GUI_EDITOR in your .ornurc for this option to "
    "work.\n";
const char kNoBrowser[] = "No Web browse defined.\nSet ORNU_WEB_BROWSER in your .ornurc for this option to work.\n";

// The program's path on the search path (found by its trailing name); ""
// when not found.
std::string find_program(const char* prog) {
  const char* full = THD_find_executable(prog);
  return full ? full : "";
}

std::string site_path(const char* path) { return std::string(web_help_site()) + path; }

}  // namespace

const char* web_help_site(void) {
  // An empty value counts as unset and gives the default site.
  const char* s = std::getenv("ORNU_WEB_HELP_SITE");
  return (s && *s) ? s : "https://ornu-imaging.org";
}

void view_prog_help(const char* prog) {
  if (!prog) return;
  std::string path = find_program(prog);
  if (path.empty()) {
    ERROR_message("Could not find executable %s.\n", prog);
    return;
  }
  // The editor is looked up before the help file is asked for, so without an editor no help file
  // gets written.
  const char* ed = GetOrnuTextEditor();
  if (!ed) {
    ERROR_message("%s", kNoEditor);
    return;
  }
  const char* hf = get_updated_help_file(0, 0, path.c_str(), -1);
  if (!hf || !*hf) {
    ERROR_message("No help file for %s\n", path.c_str());
    return;
  }
  std::string help = hf;
  if (!THD_path_exists(help.c_str())) {
    ERROR_message("file %s not on disk.\n", help.c_str());
    ERROR_message("Failed to view %s\n", help.c_str());
    return;
  }
  if (THD_launch_program(ed, {help}) != 0) ERROR_message("Failed to view %s\n", help.c_str());
}

int open_text_file_in_editor(const char* fname) {
  if (!fname) {
    ERROR_message("No input!");
    return 0;
  }
  if (!THD_path_exists(fname)) {
    ERROR_message("file %s not on disk.\n", fname);
    return 0;
  }
  const char* ed = GetOrnuTextEditor();
  if (!ed) {
    ERROR_message("%s", kNoEditor);
    return 0;
  }
  // The launcher returns 0 for success, which is turned round here into 1 for started.
  return THD_launch_program(ed, {fname}) == 0 ? 1 : 0;
}

// The slot is taken and emptied before any check, so a failed call uses one up too. A result stays
// valid for the next nine calls, and the tenth overwrites it; callers that keep it longer must
// copy it. style only matters for "ALL", where 0 picks the newer table of contents and other
// values the single-page list.
char* web_prog_help_link(const char* prog, int style) {
  static char bufs[10][1024];
  static int next = 0;
  char* out = bufs[next];
  next = (next + 1) % 10;
  out[0] = '\0';
  if (!prog) return out;
  std::string addr;
  if (std::string(prog) == "ALL") {
    addr = style == 0 ? site_path("/pub/dist/doc/htmldoc/programs/alpha") + "/main_toc.html"
                      : site_path("/pub/dist/doc/program_help") + "/all-of-them.html";
  } else {
    std::string full = find_program(prog);
    if (full.empty()) {
      ERROR_message("Could not find executable %s.\n", prog);
      return out;
    }
    addr = site_path("/pub/dist/doc/htmldoc/programs/alpha") + "/" + THD_trailname(full.c_str(), 0) + "_sphx.html";
  }
  // At most 1019 characters and the terminator are written; a longer address is cut.
  std::snprintf(out, 1020, "%s", addr.c_str());
  return out;
}

void web_prog_help(const char* prog, int style) {
  if (!prog) return;
  std::string addr = web_prog_help_link(prog, style);
  // The failure was already reported while the address was being built.
  if (addr.empty()) return;
  const char* br = GetOrnuWebBrowser();
  if (!br) {
    ERROR_message("%s", kNoBrowser);
    ERROR_message("Failed to web view %s\n", addr.c_str());
    return;
  }
  THD_launch_program(br, {addr});
}

int open_link_in_browser(const char* url, const char* browser) {
  if (!url) return 0;
  // A browser passed in takes precedence, and the default is then not looked up.
  const char* br = browser ? browser : GetOrnuWebBrowser();
  if (!br) {
    ERROR_message("%s", kNoBrowser);
    return 0;
  }
  return THD_launch_program(br, {url}) == 0 ? 1 : 0;
}

void open_course_page_in_browser(const char* prog) {
  // Only the general course page is supported, so a named program is refused before anything is
  // opened.
  if (prog) {
    ERROR_message("Not ready for prog input %s.\n", prog);
    return;
  }
  std::string addr = site_path("/pub/dist/edu/latest");
  const char* br = GetOrnuWebBrowser();
  if (!br) {
    ERROR_message("%s", kNoBrowser);
    ERROR_message("Failed to web view %s\n", addr.c_str());
    return;
  }
  THD_launch_program(br, {addr});
}
