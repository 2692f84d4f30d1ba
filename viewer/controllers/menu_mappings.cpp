/*
 * Turns display codes and words into option-menu item numbers, and node-colour codes into RGBA
 * values. The public item functions supply a range or word table, a default and message texts, and
 * most leave the work to check_item, code_to_item or word_to_item. Failures pass through one
 * reporting style and still return a usable item, so callers get no separate error signal. The
 * only state kept between calls is the ring of colour buffers in PLIV_NodeCol2Col.
 */
#include "viewer/controllers/menu_mappings.h"

#include <strings.h>

#include <cstdlib>

#include "surface/log/printed_reports.h"

namespace {

const char *const kModule = "PLIV_display";

// Reports and hands back result, so a caller can refuse a value in a single return expression. The
// logged line number is that of this helper, so routine is what identifies the failing function.
int bad(const char *routine, int result, const char *text) {
  PLIV_report_printed(MLK_Error, routine, kModule, __LINE__, "%s", text);
  return result;
}

int check_item(int item, int n, int dflt, const char *routine, const char *text) {
  return item >= 1 && item <= n ? item : bad(routine, dflt, text);
}

// Items 1..n, negatives (down to -n) the hide item n, others dflt.
int code_to_item(int v, int n, int dflt, const char *routine, const char *text) {
  if (v >= 1 && v <= n) return v;
  // With n = 4, code -3 gives item 4, the hide item, whatever its magnitude says. Code -5 is out
  // of range and falls through to the default, as does 0.
  if (v < 0 && -v <= n) return n;
  return bad(routine, dflt, text);
}

// One accepted spelling and its menu item; several spellings may share an item.
struct Word {
  const char *word;
  int item;
};

// N is deduced from the array, so a table can grow without a count to update. bad_fmt must hold
// exactly one %s, because the rejected word is its only argument.
template <size_t N>
int word_to_item(const char *s, const Word (&words)[N], int dflt, const char *routine, const char *null_text,
                 const char *bad_fmt) {
  // Tested before the loop because strcasecmp needs a real string.
  if (s == nullptr) return bad(routine, dflt, null_text);
  for (const Word &w : words)
    if (strcasecmp(s, w.word) == 0) return w.item;
  PLIV_report_printed(MLK_Error, routine, kModule, __LINE__, bad_fmt, s);
  return dflt;
}

}  // namespace

int PLIV_RenderMode2RenderModeMenuItem(int item) {
  return check_item(item, 5, 2, "PLIV_RenderMode2RenderModeMenuItem", "Bad mode, returning FILL");
}
int PLIV_TransMode2TransModeMenuItem(int item) {
  return check_item(item, 18, 2, "PLIV_TransMode2TransModeMenuItem", "Bad mode, returning 0");
}
int PLIV_ATransMode2ATransModeMenuItem(int item) {
  return check_item(item, 19, 3, "PLIV_ATransMode2ATransModeMenuItem", "Bad mode, returning 0");
}

int PLIV_ShowMode2ShowModeMenuItem(int mode) {
  return code_to_item(mode, 4, 1, "PLIV_ShowMode2ShowModeMenuItem", "Bad mode, returning FULL");
}
int PLIV_Through2ThroughMenuItem(int mode) {
  return code_to_item(mode, 5, 1, "PLIV_Through2ThroughMenuItem", "Bad mode, returning Edge");
}
int PLIV_Font2FontMenuItem(int font) {
  return code_to_item(font, 8, 2, "PLIV_Font2FontMenuItem", "Bad mode, returning Font 9");
}
int PLIV_NodeRad2NodeRadMenuItem(int mode) {
  // Items 1 to 3 pass through and -1 to -3 all give the hide item 3; 0, 4 and -4 give 1 after the
  // message.
  if (mode == 0 || std::abs(mode) >= 4) return bad("PLIV_NodeRad2NodeRadMenuItem", 1, "Bad mode, returning Const");
  return mode < 0 ? 3 : mode;
}
int PLIV_NodeCol2NodeColMenuItem(int mode) {
  if (mode == 0 || std::abs(mode) >= 10) return bad("PLIV_NodeCol2NodeColMenuItem", 1, "Bad mode, returning Const");
  // Reached only for -9 to -1, so -3 gets this message while -12 gets the one above; both return
  // 1.
  if (mode < 0) return bad("PLIV_NodeCol2NodeColMenuItem", 1, "No hide mode for color, returning Const");
  return mode;
}

int PLIV_ShowModeStr2ShowModeMenuItem(const char *s) {
  static const Word words[] = {{"xxx", 4}, {"col", 1}, {"con", 2}, {"c&c", 3}};
  return word_to_item(s, words, 1, "PLIV_ShowModeStr2ShowModeMenuItem", "NULL str, returning view color",
                      "'%s' is not a valid show mode, returning view col");
}
int PLIV_NodeRadStr2NodeRadMenuItem(const char *s) {
  static const Word words[] = {{"xxx", 3}, {"cst", 1}, {"const", 1}, {"val", 2}};
  return word_to_item(s, words, 1, "PLIV_NodeRadStr2NodeRadMenuItem", "NULL str, returning Const",
                      "'%s' is not a valid show mode, returning Const");
}
int PLIV_ThroughStr2ThroughMenuItem(const char *s) {
  static const Word words[] = {{"xxx", 5}, {"edg", 1},    {"edge", 1}, {"col", 2},
                               {"color", 2}, {"rad", 3}, {"radius", 3}, {"c&r", 4}};
  return word_to_item(s, words, 1, "PLIV_ThroughStr2ThroughMenuItem", "NULL str, returning Edge",
                      "'%s' is not a valid show mode, returning Edge");
}
int PLIV_NodeColStr2NodeColMenuItem(const char *s) {
  static const Word words[] = {{"wht", 1}, {"white", 1}, {"blk", 2},    {"black", 2}, {"red", 3},
                               {"grn", 4}, {"green", 4}, {"blu", 5},    {"blue", 5},  {"yel", 6},
                               {"yellow", 6}, {"g50", 7}, {"gray50", 7}, {"val", 8},   {"grp", 9}};
  return word_to_item(s, words, 1, "PLIV_NodeColStr2NodeColMenuItem", "NULL str, returning White",
                      "'%s' is not a valid node color, returning White");
}
int PLIV_FontStr2FontMenuItem(const char *s) {
  // The numbers must match the order of the font menu, which is not sorted by size or family: T24
  // is item 7, after the H fonts. Case is ignored, so "h12" gives 5.
  static const Word words[] = {{"xxx", 8}, {"8", 1},    {"f8", 1},   {"9", 2},    {"f9", 2},
                               {"T10", 3}, {"TR10", 3}, {"T24", 7},  {"TR24", 7}, {"H10", 4},
                               {"He10", 4}, {"H12", 5}, {"He12", 5}, {"H18", 6},  {"He18", 6}};
  return word_to_item(s, words, 2, "PLIV_FontStr2FontMenuItem", "NULL str, returning Font 9",
                      "'%s' is not a valid Font, returning Font 9");
}

// With a null rgba the result lives in static storage that the caller must not free. It stays
// intact for nine further null calls; the tenth reuses its buffer, so longer-lived colours need a
// buffer of the caller's own.
float *PLIV_NodeCol2Col(int code, float *rgba) {
  static float ring[10][4];
  static int next = -1;
  if (rgba == nullptr) {
    // Starting from -1, the first call uses buffer 0, and after buffer 9 the index wraps to 0.
    next = (next + 1) % 10;
    rgba = ring[next];
  }
  static const float table[10][3] = {{1, 1, 1}, {1, 1, 1},       {0, 0, 0}, {1, 0, 0}, {0, 1, 0},
                                     {0, 0, 1}, {1, 1, 0}, {0.5f, 0.5f, 0.5f}, {1, 1, 1}, {1, 1, 1}};
  // k always lies in 1..7, so the lookup cannot leave the table, and rows 0, 8 and 9 are not read.
  // A new colour in row 8 would need this range widened too.
  const int k = code >= 2 && code <= 7 ? code : 1;
  rgba[0] = table[k][0];
  rgba[1] = table[k][1];
  rgba[2] = table[k][2];
  rgba[3] = 1.0f;
  return rgba;
}
