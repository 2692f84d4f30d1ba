/*
 * Turns help text written once with small colon markers into a plain form for the screen or a form
 * for the Sphinx manual. PLIV_Sphinx_String_Edit picks the steps by target and runs them in a
 * fixed order; PLIV_Sphinx_File_Edit and sphinx_offprintf feed it text from a file or from printf
 * arguments. The text travels as the address of a malloc'ed block, because some steps edit in
 * place while others free the block and store a new one. After an edit only the updated pointer
 * may be used, and whoever holds it frees it.
 */
#include "runtime/help_markup.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/environ.h"
#include "runtime/file_system.h"
#include "runtime/messages.h"
#include "runtime/program_lookup.h"
#include "runtime/text_tools.h"
#include "runtime/trace.h"

namespace {
// The header names the source file that the line number belongs to.
void err_header(const char* rout, int line, const char* msg) {
  std::fprintf(stderr, "Error %s (%s:%d):\n%s\n", rout, THD_trailname(__FILE__, 0), line, msg);
}
void warn_header(const char* rout, const std::string& msg) {
  std::fprintf(stderr, "Warning %s:\n %s\n", rout, msg.c_str());
}

// PLIV_Sphinx_LineSpacer relies on this list to tell a colon that opens a marker from one that
// closes a spacer; a marker left out here could lose its first colon.
const char* const kDirectives[] = {":LR:", ":NOF:", ":LIT:", ":SPX:", ":DEF:", ":=OBIN:", ":=OFACE:"};

bool starts(const char* s, const char* p) { return std::strncmp(s, p, std::strlen(p)) == 0; }

// directory without its trailing slash, or ""
std::string dir_or_empty(char* d) {
  // Takes over d: the text is copied and the block freed, so the caller must not touch it again.
  // Null gives an empty string.
  if (d == nullptr) return std::string();
  std::string r(d);
  std::free(d);
  while (!r.empty() && r.back() == '/') r.pop_back();
  return r;
}
}  // namespace

int PLIV_Is_Special_Directive(const char* s) {
  if (s == nullptr) return 0;
  for (const char* d : kDirectives)
    if (starts(s, d)) return 1;
  return 0;
}

int PLIV_Is_Sphinx_Role(const char* s) {
  if (s == nullptr) return 0;
  return starts(s, ":ref:") || starts(s, ":term:") ? 1 : 0;
}

// Edits s in place and returns it. Each marker r is removed; after a role, the quoted text that
// follows is reduced to its label, and for :LIT: a colon may take the marker's place.
char* PLIV_Sphinx_DeRef(char* s, const char* r) {
  ENTRY("PLIV_Sphinx_DeRef");
  if (s == nullptr || r == nullptr || std::strstr(s, r) == nullptr) RETURN(s);
  size_t lr = std::strlen(r);
  std::string out;
  const char* p = s;
  bool lit = std::strcmp(r, ":LIT:") == 0;
  std::string orig(s);
  for (const char* hit; (hit = std::strstr(p, r)) != nullptr;) {
    out.append(p, size_t(hit - p));
    p = hit + lr;
    if (lit) {
      // "file:LIT:" becomes "file:", while "file :LIT:" becomes "file " because a colon after a
      // blank would stand alone. At the very start of the text nothing is added either.
      if (!out.empty() && out.back() != ' ' && out.back() != '\t') out += ':';
      continue;
    }
    // Without an opening backquote just the marker is dropped, and the text after it is kept as
    // ordinary text.
    if (*p != '`') {
      warn_header("PLIV_Sphinx_DeRef", "No forward quote after ref! in " + orig);
      continue;
    }
    const char* close = std::strchr(p + 1, '`');
    if (close == nullptr) {
      warn_header("PLIV_Sphinx_DeRef", "No closing forward quote after ref! in " + orig);
      ++p;  // the opening backquote goes too
      continue;
    }
    std::string content(p + 1, size_t(close - (p + 1)));
    // Guards the size() - 1 below, which would wrap around for an empty string.
    if (!content.empty()) {
      size_t gt = std::string::npos;
      // Looks for the last '>' and then back for the nearest '<'. Index 0 is left out, so content
      // that is only "<key>" has no label and adds nothing.
      for (size_t k = content.size() - 1; k >= 1; --k)
        if (content[k] == '>') {
          gt = k;
          break;
        }
      if (gt != std::string::npos) {
        size_t lt = std::string::npos;
        for (size_t k = gt; k >= 1; --k)
          if (content[k] == '<') {
            lt = k;
            break;
          }
        // In "Label <key>" the '>' is at 10 and the '<' at 6, so the first six characters, "Label
        // ", are kept with their blank. A '>' without a '<' adds nothing.
        if (lt != std::string::npos) out.append(content, 0, lt);
      } else if (content[0] != '>') {
        out += content;
      }
    }
    p = close + 1;
  }
  out += p;
  // This bound lets the result go back into the caller's buffer: a marker shrinks to one colon at
  // most, and a role to part of its own quoted text.
  std::memcpy(s, out.c_str(), out.size() + 1);  // never longer than the input
  RETURN(s);
}

// Rewrites s in place with a read index i and a write index w. No branch writes more than it
// reads, so w never passes i and unread text stays intact.
char* PLIV_Sphinx_LineSpacer(char* s, TFORM targ) {
  ENTRY("PLIV_Sphinx_LineSpacer");
  if (s == nullptr) RETURN(s);
  if (targ != 2 && targ != 3 && targ != 4) {
    std::fprintf(stderr, "Warning %s:\n Not equipped for this %d!\n", "PLIV_Sphinx_LineSpacer", targ);
    RETURN(s);
  }
  size_t n = std::strlen(s), w = 0, i = 0;
  while (i < n) {
    if (s[i] == ':' && i + 1 < n) {
      size_t j = i + 1;
      while (j < n && (s[j] == ' ' || s[j] == '\t')) ++j;
      // A spacer needs at least one blank between its colons, so "::" is left alone. The second
      // colon must not open a role or directive: in "see: :ref:`x`" it belongs to :ref:.
      if (j > i + 1 && j < n && s[j] == ':' && !PLIV_Is_Sphinx_Role(s + j) && !PLIV_Is_Special_Directive(s + j)) {
        if (targ == 2) {
          // The blank before the spacer becomes the line break, and each colon becomes a blank so
          // that the width is kept: "1 :  :one" turns into "1", a new line, four blanks and "one".
          if (w >= 2 && (s[w - 1] == ' ' || s[w - 1] == '\t')) s[w - 1] = '\n';
          s[w++] = ' ';
          for (size_t k = i + 1; k < j; ++k) s[w++] = s[k];
          s[w++] = ' ';
        } else {
          // Joins the spacer's line to the one before, but leaves the break after an empty line or
          // after a colon, where it separates paragraphs or follows a literal block marker. "1 :
          // :one" becomes "1 one".
          if (w >= 2 && s[w - 1] == '\n' && s[w - 2] != '\n' && s[w - 2] != ':') s[w - 1] = ' ';
        }
        i = j + 1;
        continue;
      }
    }
    s[w++] = s[i++];
  }
  s[w] = '\0';
  RETURN(s);
}

// *sp must be a malloc'ed block. When it contains ":=" it is normally freed and replaced, so other
// pointers into the old text become invalid; without ":=" the same block is returned.
char* PLIV_Sphinx_SetVars(char** sp, TFORM targ) {
  ENTRY("PLIV_Sphinx_SetVars");
  if (sp == nullptr || *sp == nullptr) RETURN(nullptr);
  char* s = *sp;
  if (std::strstr(s, ":=") == nullptr) RETURN(s);
  std::string obin, oface;
  bool have_bin = false, have_face = false;
  std::string out;
  const char* p = s;
  for (const char* hit; (hit = std::strstr(p, ":=")) != nullptr;) {
    out.append(p, size_t(hit - p));
    if (starts(hit, ":=OBIN:")) {
      // Looked up at the first use and then kept, so repeated markers in one text cost a single
      // search.
      if (!have_bin) {
        obin = dir_or_empty(THD_find_bin_dir(1));
        have_bin = true;
      }
      out += "/" + obin;
      p = hit + 7;
    } else if (starts(hit, ":=OFACE:")) {
      if (!have_face) {
        oface = dir_or_empty(THD_funstuff_dir(1));
        have_face = true;
      }
      out += "/" + oface;
      p = hit + 8;
    } else {
      // Any other ":=" is ordinary text; it is copied and the scan moves past it, otherwise the
      // loop would find it again for ever.
      out += ":=";
      p = hit + 2;
    }
  }
  out += p;
  char* n = static_cast<char*>(std::malloc(out.size() + 1));
  // On failure the old block is still whole and still owned by the caller, markers included.
  if (n == nullptr) {
    ERROR_message("Failed to allocate for %d chars, RETURNing original sin", int(out.size() + 1));
    RETURN(s);
  }
  std::memcpy(n, out.c_str(), out.size() + 1);
  // Freed only now, since p and hit pointed into the old text until the copy was complete.
  std::free(s);
  *sp = n;
  RETURN(n);
}

// Each path with a non-null text returns the current *s, which may differ from the block passed
// in. Targets 1 and 5 leave the text as it is, 2 gives the plain form, and 3 and 4 give the Sphinx
// form; off matters only for the last two.
char* PLIV_Sphinx_String_Edit(char** s, TFORM targ, int off) {
  ENTRY("PLIV_Sphinx_String_Edit");
  if (s == nullptr || *s == nullptr) RETURN(nullptr);
  switch (targ) {
    case 0:
      std::fprintf(stderr, "Warning %s:\n Targ not set, doing nothing.\n", "PLIV_Sphinx_String_Edit");
      RETURN(*s);
    case 1:
    case 5:
      RETURN(*s);
    case 2:
      // The paired :SPX: and :DEF: markers are settled first, while both ends are still there to
      // mark what goes.
      PLIV_Cut_Between_String(*s, ":SPX:", ":SPX:", ":DEF:");
      PLIV_Cut_String(*s, ":LR:");
      PLIV_Cut_String(*s, ":NOF:");
      PLIV_Sphinx_LineSpacer(*s, 2);
      PLIV_Swap_String(s, "\\|", "|");
      PLIV_Sphinx_DeRef(*s, ":ref:");
      PLIV_Sphinx_DeRef(*s, ":term:");
      PLIV_Sphinx_DeRef(*s, ":LIT:");
      RETURN(*s);
    case 3:
    case 4: {
      // The plain alternative is cut before the remaining :SPX: markers, because one of them marks
      // its end.
      PLIV_Cut_Between_String(*s, ":DEF:", ":SPX:", nullptr);
      PLIV_Cut_String(*s, ":SPX:");
      PLIV_Swap_String(s, ":LR:", "\n");
      PLIV_Sphinx_LineSpacer(*s, targ);
      // The replacement can be longer than what it replaces in total length of lines, so the
      // pointer's address is passed and *s must be read afresh afterwards.
      PLIV_Swap_String(s, ":LIT:", "::\n");
      PLIV_Cut_String(*s, "(more with BHelp)");
      // Must come before :NOF: is cut, since that marker is what exempts a line from the offset.
      if (off != 0) {
        char* o = PLIV_Offset_Lines(*s, off);
        if (o != nullptr) {
          std::free(*s);
          *s = o;
        }
      }
      PLIV_Cut_String(*s, ":NOF:");
      PLIV_Cut_String(*s, "(BHelp for more)");
      PLIV_Cut_String(*s, "(much more with BHelp)");
      RETURN(PLIV_Sphinx_SetVars(s, targ));
    }
    default: {
      char msg[64];
      std::snprintf(msg, sizeof msg, "What is TFORM of %d?", targ);
      err_header("PLIV_Sphinx_String_Edit", __LINE__, msg);
      RETURN(*s);
    }
  }
}

// The caller owns the returned text and frees it. Null means no name, or a file that was missing
// or empty.
char* PLIV_Sphinx_File_Edit(const char* fname, TFORM targ, int off) {
  ENTRY("PLIV_Sphinx_File_Edit");
  if (fname == nullptr) RETURN(nullptr);
  char* text = nullptr;
  if (PLIV_suck_file(fname, &text) < 1 || text == nullptr) {
    err_header("PLIV_Sphinx_File_Edit", __LINE__, "Empty file or file not found");
    std::free(text);
    RETURN(nullptr);
  }
  RETURN(PLIV_Sphinx_String_Edit(&text, targ, off));
}

// Returns what fprintf returns, or 1 when there is nothing to format or a step before printing
// fails. A null fout means stdout.
int sphinx_offprintf(TFORM targ, int off, FILE* fout, const char* str, ...) {
  ENTRY("sphinx_offprintf");
  if (str == nullptr) RETURN(1);
  if (fout == nullptr) fout = stdout;
  va_list ap;
  va_start(ap, str);
  // Measuring uses up an argument list, so it works on a copy and ap is left for the real
  // formatting.
  va_list aq;
  va_copy(aq, ap);
  int n = std::vsnprintf(nullptr, 0, str, aq);
  va_end(aq);
  if (n < 0) {
    va_end(ap);
    err_header("sphinx_offprintf", __LINE__, "Error reported by  vsnprintf");
    RETURN(1);
  }
  char* buf = static_cast<char*>(std::malloc(size_t(n) + 1));
  if (buf == nullptr) {
    va_end(ap);
    char msg[64];
    std::snprintf(msg, sizeof msg, "Failed to allocate for %d chars", n + 1);
    err_header("sphinx_offprintf", __LINE__, msg);
    RETURN(1);
  }
  std::vsnprintf(buf, size_t(n) + 1, str, ap);
  va_end(ap);
  char* ed = PLIV_Sphinx_String_Edit(&buf, targ, off);
  if (ed == nullptr) {
    ERROR_message("Failed miserably");
    std::free(buf);
    RETURN(1);
  }
  // Printed through "%s" because the edited text may hold percent signs of its own.
  int w = std::fprintf(fout, "%s", ed);
  // ed is the block that buf now points to, possibly not the one allocated above, so this one call
  // frees the text.
  std::free(ed);
  RETURN(w);
}

namespace {
// Printed as it is or indented, without passing through PLIV_Sphinx_String_Edit, so the markers it
// explains stay visible.
const char kMarkupIntro[] =
    "Help strings are written once and shown two ways: on the terminal and in\n"
    "help windows (the plain form), and in the reference manual (the sphinx form).\n"
    "A small markup decides what each form shows:\n"
    "   :SPX: A :DEF: B :SPX:  plain form shows B, sphinx form shows A\n"
    "   :SPX: A :SPX:          only the sphinx form shows A\n"
    "   :LR:                   removed in the plain form, a line break in sphinx\n"
    "   :NOF:                  removed; in sphinx it also stops the line offset\n"
    "                          of the line it starts\n"
    "   :LIT:                  ':' (or nothing after a blank) in the plain form,\n"
    "                          '::' and a new line (a literal block) in sphinx\n"
    "   :ref:`Label <key>`     'Label ' in the plain form, a reference in sphinx\n"
    "   :term:`Term`           'Term' in the plain form, a glossary term in sphinx\n"
    "   ':' blanks ':'         a spacer: blanks in the plain form (the blank before\n"
    "                          it becomes a new line), removed in sphinx where it\n"
    "                          also joins the line to the one before\n"
    "   \\|                     '|' in the plain form, kept in sphinx\n"
    "   :=OBIN:, :=OFACE:      the program and picture directories in sphinx\n"
    "   (more with BHelp)      removed in sphinx\n";

// Input for the editor as well as text to show. Example 2 comes out as "press 'a' to record." in
// the plain form and keeps :ref:`a <LC_a>` in its place in the Sphinx form.
const char kMarkupExample[] =
    "Example 1: a figure shown only in sphinx:\n"
    ":SPX:\n\n.. figure:: media/face.jpg\n   :align: center\n\n:SPX:\n"
    "Example 2: press :SPX::ref:`a <LC_a>`:DEF:'a':SPX: to record.\n"
    "Example 3: the same key with a label, :ref:`Record key <LC_a>`.\n"
    "Example 4: values :LR:\n   1 :  :one:LR:\n   2 :  :two\n"
    "Example 5: an escaped bar \\|T\\| stays a bar.\n"
    "Example 6: a sample file:LIT:\n   a b c\n";
}  // namespace

void PLIV_Sphinx_String_Edit_Help(FILE* fout, int forspx) {
  ENTRY("PLIV_Sphinx_String_Edit_Help");
  if (fout == nullptr) fout = stderr;
  // Each form needs its own malloc'ed copy: the editor changes the text in place, may replace the
  // block, and must not touch the constant.
  char* plain = ::strdup(kMarkupExample);
  char* spx = ::strdup(kMarkupExample);
  if (plain == nullptr || spx == nullptr) {
    std::free(plain);
    std::free(spx);
    EXRETURN;
  }
  PLIV_Sphinx_String_Edit(&plain, 2, 0);
  if (!forspx) {
    PLIV_Sphinx_String_Edit(&spx, 3, 0);
    std::fprintf(fout, "\n%s\n", kMarkupIntro);
    std::fprintf(fout, "%s\n    -------\n", kMarkupExample);
    std::fprintf(fout, "\nEdited for display in ORNU or PLIV::\n\n%s\n    -------\n", plain);
    std::fprintf(fout, "\nEdited  for  SPHINX::\n\n%s\n    -------\n", spx);
  } else {
    // The offset of 3 indents the text, as reStructuredText requires for the body of a literal
    // block opened by "::".
    PLIV_Sphinx_String_Edit(&spx, 3, 3);
    char* intro = PLIV_Offset_Lines(kMarkupIntro, 3);
    char* ex = PLIV_Offset_Lines(kMarkupExample, 3);
    std::fprintf(fout, "Creating strings with special markup for classic and sphinx display::\n\n");
    // An indented copy may be null, and passing null to "%s" is undefined, so an empty string
    // stands in.
    std::fprintf(fout, "\n%s\n", intro ? intro : "");
    std::fprintf(fout, "Strings as defined in the source code::\n\n");
    std::fprintf(fout, "%s\n    -------\n", ex ? ex : "");
    std::fprintf(fout, "\nEdited for display in ORNU or PLIV::\n\n%s\n    -------\n", plain);
    std::fprintf(fout, "\nEdited  for  SPHINX::\n\n%s\n    -------\n", spx);
    // The heading ends in a single colon, so Sphinx renders the same text here instead of quoting
    // it.
    std::fprintf(fout, "\nAs would be displayed by SPHINX once compiled:\n\n%s\n    -------\n", spx);
    std::free(intro);
    std::free(ex);
  }
  std::free(plain);
  std::free(spx);
  EXRETURN;
}

void PLIV_help_clip_planes(FILE* fout) {
  if (fout == nullptr) fout = stderr;
  // This text has no markers, so it is printed directly without the editor.
  const char* intro =
      "Clipping planes select the part of the active surfaces that stays visible:\n"
      "whatever lies on the far side of an active plane is not drawn.\n";
  const char* keys =
      "  Up to 6 planes, numbered 1 to 6, shown in the colours R G B C M Y.\n"
      "  Scroll and tilt increments start at 1.0 (degrees for tilting):\n"
      "     -      halves the increments\n"
      "     +      doubles them\n"
      "     =      resets them to 1.0\n"
      "  Shift-Ctrl-C  enters and leaves the mode (a 'C' in the viewer title shows it)\n"
      "  n             adds an active plane\n"
      "  1..6          toggles that plane\n"
      "  Alt+1..6      (Cmd, Opt) selects that plane, adding planes up to that number\n"
      "  7             toggles all active planes\n"
      "  0             resets all planes\n"
      "  Ctrl-f        flips the selected plane\n"
      "  Shift-C       toggles the display of the active planes as squares\n"
      "  Alt+scroll    translates the selected plane\n"
      "  s, Shift-S    scroll the plane inwards and outwards\n"
      "  Alt+up/down   rotates the plane about the x axis\n"
      "  Alt+left/right rotates it about the y axis\n";
  std::fprintf(fout, "=============\nClipping Plane Mode\n=============\n\n");
  std::fprintf(fout, "%s\n%s", intro, keys);
}
