/*
 * Turns a program's help text into a reference-manual page. The text first has its underlines
 * demoted, then goes into a heap buffer that grows as the title, anchor labels and bold marks are
 * inserted, and last passes through the markup rewriter. The option list comes from a copy made
 * before the demotion. sphinxize_prog_help fetches the text and leaves the rest to
 * sphinxize_prog_shelp, which can also fetch it when given none. Text fetched here is freed here,
 * while the finished page goes to the caller.
 */
#include "runtime/help_pages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/help_markup.h"
#include "runtime/help_viewers.h"
#include "runtime/program_help.h"
#include "runtime/program_option_lists.h"
#include "runtime/program_options.h"
#include "runtime/string_edit.h"
#include "runtime/trace.h"

namespace {
const char kModule[] = "pliv_string_manip";
bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_ul(char c) { return c == '#' || c == '*' || c == '-' || c == '='; }
}  // namespace

// Besides the count, nread tells how far the line reaches from sh, without its newline. For "
// ---\n" the count is 3, ulc is '-' and nread is 5. Both outputs may be null.
int PLIV_Underline_Count(const char* sh, char* ulc, int* nread) {
  if (ulc) *ulc = 0;
  if (nread) *nread = 0;
  if (sh == nullptr) return 0;
  const char* p = sh;
  while (is_blank(*p)) ++p;
  if (is_ul(*p)) {
    char c = *p;
    const char* q = p;
    while (*q == c) ++q;
    int count = int(q - p);
    const char* r = q;
    while (is_blank(*r)) ++r;
    // the underline ends at a newline, or at the end right after its characters
    if (*r == '\n' || (*q == '\0')) {
      if (ulc) *ulc = c;
      if (nread) *nread = int(r - sh);
      return count;
    }
  }
  // not an underline: consume to the end of the line, newlines in quotes kept
  char quote = 0;
  // Starts again from sh, since a line such as "-in file" begins with an underline character but
  // is ordinary text.
  const char* r = sh;
  for (; *r; ++r) {
    if (quote) {
      if (*r == quote) quote = 0;
      continue;
    }
    if (*r == '\'' || *r == '"') {
      quote = *r;
      continue;
    }
    if (*r == '\n') break;
  }
  if (nread) *nread = int(r - sh);
  return 0;
}

int PLIV_Demote_Underlining(char* s) {
  ENTRY("PLIV_Demote_Underlining");
  if (s == nullptr || s[0] == '\0') RETURN(0);
  char* p = s;
  while (*p) {
    char c = 0;
    int nr = 0;
    if (PLIV_Underline_Count(p, &c, &nr) > 0) {
      // Blanks stay as they are, so the marks keep their columns.
      for (int i = 0; i < nr; ++i)
        if (!is_blank(p[i])) p[i] = '^';
    }
    // nr is 0 only when p is at a newline, which the next line steps over, so each pass moves
    // forward.
    p += nr;
    if (*p == '\n') ++p;
  }
  // 1 means the text was scanned, even when it held no underline.
  RETURN(1);
}

char* sphinxize_prog_shelp(char* prog, char* oh, int verb) {
  ENTRY("sphinxize_prog_shelp");
  if (prog == nullptr) RETURN(nullptr);
  if (verb) std::fprintf(stderr, "Notice %s:\n%s\n", "sphinxize_prog_shelp",
                         oh ? "Using passed help string" : "Generating help string");
  char* fetched = nullptr;
  char* sh = oh;
  if (sh == nullptr) {
    fetched = phelp(prog, 3, verb);
    if (fetched == nullptr) {
      std::fprintf(stderr, "Error %s (%s:%d):\n%s\n", "sphinxize_prog_shelp", kModule, __LINE__, "Weird, dude");
      RETURN(nullptr);
    }
    sh = fetched;
  }
  std::string copy(sh);
  PLIV_Demote_Underlining(sh);
  int nws = 0;
  char** ws = approx_str_sort_all_popts(copy.c_str(), 1, &nws, 1, nullptr, nullptr, nullptr, 1, 0, '\\');
  if (ws == nullptr) {
    std::fprintf(stderr, "Error %s (%s:%d):\n%s\n", "sphinxize_prog_shelp", kModule, __LINE__,
                 "Failed to sort all options");
    std::free(fetched);
    RETURN(nullptr);
  }

  // the page: a growing heap text with twice the help's length allocated
  int len = int(std::strlen(sh));
  int nalloc = 2 * len + 1;
  char* page = static_cast<char*>(std::calloc(size_t(nalloc) + 1, 1));
  if (page == nullptr) {
    for (int i = 0; i < nws; ++i) std::free(ws[i]);
    std::free(ws);
    std::free(fetched);
    RETURN(nullptr);
  }
  std::memcpy(page, sh, size_t(len) + 1);
  // Built after the demotion, so the title's dashes stay distinct from the "^" underlines of the
  // help's own sections and rank above them.
  std::string head = ":tocdepth: 2\n\n.. _" + std::string(prog) + ":\n\n" + prog + "\n" +
                     std::string(std::strlen(prog), '-') + "\n\n`Link to classic view <" + web_prog_help_link(prog, 0) +
                     ">`_\n\n";
  if (head.size() > 1020) head.resize(1020);
  page = PLIV_Insert_String(&page, page, head.c_str(), &nalloc);

  for (int i = 0; i < nws && ws[i] != nullptr; ++i) {
    const char* opt = ws[i];
    int nb = -1;
    char* loc = find_popt(page, opt, &nb);
    if (loc == nullptr) {
      std::fprintf(stderr, "Option %s not found\n\n", opt);
      continue;
    }
    long at = loc - page;  // offsets: the text may move as it grows
    long line0 = at - nb;
    if (verb) {
      std::fprintf(stderr, "Found option %s (nalloc=%d, len=%d) at::\n", opt, nalloc, int(std::strlen(page)));
      PLIV_print_string_head(page + line0, nullptr, "\n", 50, 0, stderr);
    }
    std::string label = "\n.. _" + std::string(prog) + "-" + opt + ":\n\n";
    // The label goes in above the option's line and pushes the option down by its length. With
    // prog abc, option -in and at 120, the label has 15 characters: at becomes 135, the opening
    // marks go there, and 135 + 2 + 3 = 140 is just past the option, where the closing marks go.
    page = PLIV_Insert_String(&page, page + line0, label.c_str(), &nalloc);
    at += long(label.size());
    page = PLIV_Insert_String(&page, page + at, "**", &nalloc);
    at += 2 + long(std::strlen(opt));
    // The escaped blank ends the bold text without showing a space.
    page = PLIV_Insert_String(&page, page + at, "**\\ ", &nalloc);
    if (verb) {
      std::fprintf(stderr, "    Now have\n");
      PLIV_print_string_head(page + line0 + long(label.size()), nullptr, "\n\n", 50, 0, stderr);
    }
  }
  for (int i = 0; i < nws; ++i) std::free(ws[i]);
  std::free(ws);
  // Null when the caller passed the text, so only fetched text is freed.
  std::free(fetched);
  RETURN(PLIV_Sphinx_String_Edit(&page, 3, 0));
}

char* sphinxize_prog_help(char* prog, int verb) {
  ENTRY("sphinxize_prog_help");
  if (prog == nullptr) RETURN(nullptr);
  char* oh = phelp(prog, 3, verb);
  if (oh == nullptr) {
    std::fprintf(stderr, "Error %s (%s:%d):\n%s\n", "sphinxize_prog_help", kModule, __LINE__, "Weird, dude");
    RETURN(nullptr);
  }
  char* page = sphinxize_prog_shelp(prog, oh, verb);
  std::free(oh);
  RETURN(page);
}
