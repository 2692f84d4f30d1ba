/*
 * Loads a whole resource file into memory, cuts it into blank-separated tokens and adds what the
 * colour and palette sections define to the caller's database. A single token variable passes
 * control between sections: each section loop stops with the next header in it, and the outer loop
 * then dispatches on that header. Palette panes are looked up among the colours already in the
 * database, so a colour has to be defined before the palette that uses it. The token reader points
 * into the loaded text, which is therefore freed only on the way out.
 */
#include "surface/colour/resource_file_colours.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/environ.h"
#include "runtime/file_system.h"
#include "surface/colour/colour_map_builders.h"
#include "surface/colour/colour_text.h"
#include "surface/log/report.h"

namespace {

// Token reader over the whole text; comments run to the end of the line.
struct Tokens {
  // Cursor into text the reader does not own; the text must end in a null character and outlive
  // the reader.
  const char *p;
  // The next token, or false at the end of the text.
  bool next(std::string &tok) {
    for (;;) {
      while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v') ++p;
      if (*p == '\0') return false;
      const char *s = p;
      while (*p && !(*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v')) ++p;
      // A token keeps at most 127 characters. The cursor has already passed the whole word, so the
      // surplus is dropped and not read as another token.
      tok.assign(s, static_cast<size_t>(p - s < 127 ? p - s : 127));
      // A comment mark counts only at the start of a token: "red!x" stays one token, while "red
      // !x" is red and a comment.
      if (tok[0] == '!' || tok.compare(0, 2, "//") == 0) {
        while (*p && *p != '\n') ++p;
        continue;
      }
      return true;
    }
  }
  // True when the token just read ends exactly at the end of the text.
  bool token_ends_text() const { return *p == '\0'; }
};

// An empty string is no header, which the palette code relies on when the text ends early.
bool is_header(const std::string &t) { return t.compare(0, 3, "***") == 0; }

}  // namespace

int PLIV_ORNU_Extract_Colors(const char *fname, PLIV_ORNU_COLORS *db) {
  static const char FuncName[] = "PLIV_ORNU_Extract_Colors";
  if (fname == nullptr || db == nullptr) return -1;
  char *text = ORNU_suck_file(fname);
  // Both warnings name the file after their text, so the user knows which one.
  if (text == nullptr || ORNU_suck_file_len() <= 0) {
    std::free(text);
    PLIV_SL_Warn("File could not be read: %s", fname);
    return -1;
  }
  if (text[0] == '\0') {
    std::free(text);
    PLIV_SL_Warn("Empty  file: %s", fname);
    return -1;
  }
  Tokens tk{text};
  int added = 0, result = 0;
  // The label outlives each palette, so an item that starts directly with "[n]" takes the label of
  // the palette before it.
  std::string tok, label = "NoThing";
  bool have = tk.next(tok);
  while (have && !is_header(tok)) have = tk.next(tok);  // before the first header
  while (have) {
    // tok is a section header here.
    const std::string section = tok;
    have = tk.next(tok);
    if (section == "***COLORS") {
      while (have && !is_header(tok)) {
        // Colours come in threes. An incomplete one is dropped, and a header found inside it is
        // moved to tok so that the outer loop still handles that section.
        std::string lab = tok, sep, def;
        if (!tk.next(sep)) {
          have = false;
          break;
        }
        if (is_header(sep)) {
          tok = sep;
          break;
        }
        if (!tk.next(def)) {
          have = false;
          break;
        }
        if (is_header(def)) {
          tok = def;
          break;
        }
        // A label that fails this test is passed over without a message, but its three tokens are
        // consumed, so the reading stays in step.
        if (THD_filename_pure(lab.c_str())) {
          float rgb[3] = {-1, -1, -1};
          // With "none" on either side the entry is stored under the label "none" and keeps the -1
          // components.
          if (lab == "none" || def == "none")
            lab = "none";
          else
            (void)PLIV_Interpret_ORNUColor(def.c_str(), rgb);
          db->Cv = PLIV_Add_Color(lab.c_str(), rgb[0], rgb[1], rgb[2], 1.0f, db->Cv, &db->N_cols);
        }
        tok.clear();
        have = tk.next(tok);
      }
    } else if (section == "***PALETTES") {
      while (have && !is_header(tok)) {
        std::string count = tok;
        // The first token of an item ending the text exactly gives -1; a label
        // followed by blanks only ends the reading normally.
        if (tk.token_ends_text()) {
          result = -1;
          have = false;
          break;
        }
        if (tok[0] != '[') {
          label = tok;
          if (!THD_filename_is_safe(label.c_str())) {
            std::fprintf(stderr, "Error %s: In setup file %s, bad palette label: %s.\n Ignoring palette.\n", FuncName,
                         fname, label.c_str());
            std::free(text);
            return -1;
          }
          if (!tk.next(count)) {
            have = false;
            break;
          }
          if (count[0] != '[') {
            std::fprintf(stderr, "Error %s: In setup file %s, expected palette '[n]' here: %s.\n", FuncName, fname,
                         count.c_str());
            std::free(text);
            return -1;
          }
        }
        int n = 0;
        char kind = 0;
        // Both conversions must succeed: "[3]" gives 3 and ']', "[3+]" gives 3 and '+', while "[3"
        // gives only the number and is refused.
        if (std::sscanf(count.c_str(), "[%d%c", &n, &kind) < 2) {
          std::fprintf(stderr, "%s: In setup file %s, can't interpret palette %s\n", FuncName, fname, count.c_str());
          std::free(text);
          return -1;
        }
        if (n < 2 || n > 20) {
          std::fprintf(stderr, "%s: In setup file %s, illegal palette count %s.\n", FuncName, fname, count.c_str());
          std::free(text);
          return -1;
        }
        const bool positive = kind == '+';
        char name[160];
        // The longest label, 127 characters, plus "_n20" fits the buffer. "mypal [3]" becomes
        // mypal_n3 and "mypal [3+]" becomes mypal_p3.
        std::snprintf(name, sizeof name, positive ? "%s_p%d" : "%s_n%d", label.c_str(), n);
        PLIV_COLOR_MAP *cm = PLIV_NewColorMap(n, 4, name);
        if (cm != nullptr) cm->frac = static_cast<float *>(std::calloc(static_cast<size_t>(n), sizeof(float)));
        if (cm == nullptr || cm->frac == nullptr) {
          PLIV_SL_Crit(cm == nullptr ? "Failed to allocate for CM" : "Failed to allocate for fields of CM.");
          PLIV_Free_ColorMap(cm);
          std::free(text);
          return -1;
        }
        cm->Sgn = positive ? 1 : -1;
        bool complete = true;
        for (int k = 0; k < n && complete; ++k) {
          std::string num, sep, col;
          if (!tk.next(num) || is_header(num) || !tk.next(sep) || is_header(sep) || !tk.next(col) || is_header(col)) {
            complete = false;
            // Keeps the header that cut the palette short. If the text ended instead, none of the
            // three is a header and the reading stops below.
            tok = is_header(num) ? num : is_header(sep) ? sep : col;
            break;
          }
          // The file lists the top pane first but row 0 is the bottom one: with n = 3, the first
          // pane read goes to row 2 and the last to row 0.
          float *row = cm->M[n - 1 - k];
          const int at = PLIV_Find_Color(col.c_str(), db->Cv, db->N_cols);
          if (at < 0) {
            std::fprintf(stderr, "Error %s: Color %s not found in dbase.\nUsing no-color in its place\n", FuncName,
                         col.c_str());
            row[0] = row[1] = row[2] = -1.0f;
            row[3] = 0.0f;
          } else {
            for (int c = 0; c < 3; ++c) row[c] = db->Cv[at].rgba[c];
            row[3] = 1.0f;
          }
          // Text that does not start with a number gives a fraction of 0.
          cm->frac[n - 1 - k] = static_cast<float>(std::strtod(num.c_str(), nullptr));
        }
        if (!complete) {  // a header or the end of the text inside a palette drops it
          PLIV_Free_ColorMap(cm);
          have = is_header(tok);
          break;
        }
        if (cm->frac[n - 1] != 1.0f) cm->top_frac = cm->frac[n - 1];
        for (int c = 0; c < 4; ++c) cm->M0[c] = cm->M[0][c];
        db->CMv = PLIV_Add_ColorMap(cm, db->CMv, &db->N_maps);
        if (db->CMv != nullptr) ++added;
        tok.clear();
        have = tk.next(tok);
      }
    } else {
      while (have && !is_header(tok)) have = tk.next(tok);
    }
  }
  std::free(text);
  // A result of -1 hides the count, yet palettes added earlier in the file remain in the database.
  return result < 0 ? -1 : added;
}
