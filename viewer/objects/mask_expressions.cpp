/*
 * Evaluates boolean expressions over masks named a to z, giving one result per value and, on
 * request, a mixed colour and the letters that hold. Text passes through three stages:
 * PLIV_bool_expr_problem checks it, PLIV_bool_set_var puts 0 or 1 in place of letters, and
 * PLIV_bool_eval_string computes the result. The evaluator skips what it does not know, which is
 * why the mask evaluation and the truth table both run the checker first. The state shared between
 * calls is g_hooks, which converts the display form for the truth table.
 */
#include "viewer/objects/mask_expressions.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/upcall_defaults.h"
#include "surface/log/printed_reports.h"

namespace {

// With no converter installed the display form cannot be read: the truth table then returns false
// without a message, while the evaluation form still works.
bool no_conversion(const char *, char *) { return false; }
constexpr PLIV_MaskExpressionHooks kHeadless = {no_conversion};
PLIV_MaskExpressionHooks g_hooks = kHeadless;

// The two AFTER states wait for an operator, the others for an operand. The TERM states belong to
// an AND group to the right of an OR, which is kept apart from the value so far.
enum { ST_START, ST_AFTER_OPERAND, ST_AND_OPERAND, ST_OR_OPERAND, ST_AFTER_TERM, ST_TERM_AND_OPERAND };

bool is_letter(char c) { return c >= 'a' && c <= 'z'; }

// Steps over an operator of `want` characters at s, never past the end.
const char *skip(const char *s, int want) {
  // An operator cut off by the end of the text, as in "1 &", leaves s on the ending zero.
  for (int k = 0; k < want && *s != '\0'; ++k) ++s;
  return s;
}

}  // namespace

namespace {

// One parenthesis level of the evaluation: the value so far, the AND term
// after an OR, and the negations met before the next operand.
struct EvalLevel {
  // AND binds tighter than OR because what follows an OR waits in term: "1 || 0 && 0" ends with
  // value 1 and term 0, so the result is 1, where working strictly from left to right would give
  // 0.
  int state = ST_START;
  unsigned char value = 0, term = 0;
  int negations = 0;
  bool is_and = false;
  unsigned char result() const { return state == ST_AFTER_TERM ? (value || term) : value; }
  void operand(unsigned char v) {
    // Only odd or even matters, so "!!1" is 1. The operand may also be the result of a whole
    // parenthesis, which arrives through this same call.
    if (negations % 2) v = !v;
    switch (state) {
      case ST_START: value = v; state = ST_AFTER_OPERAND; break;
      case ST_AND_OPERAND: value = value && v; state = ST_AFTER_OPERAND; break;
      case ST_OR_OPERAND: term = v; state = ST_AFTER_TERM; break;
      case ST_TERM_AND_OPERAND: term = term && v; state = ST_AFTER_TERM; break;
      default: break;  // two operands in a row: the second is ignored
    }
    negations = 0;
  }
  // An operator met while an operand is still due changes no state, but it does drop the negations
  // collected so far.
  void op() {
    if (state == ST_AFTER_OPERAND) {
      state = is_and ? ST_AND_OPERAND : ST_OR_OPERAND;
    } else if (state == ST_AFTER_TERM) {
      if (is_and) {
        state = ST_TERM_AND_OPERAND;
      } else {
        // The finished term is folded in to make room for the next: in "0 || 1 || 0" the second OR
        // turns value into 1, and the last 0 becomes the new term.
        value = value || term;
        state = ST_OR_OPERAND;
      }
    }
    negations = 0;
  }
};

}  // namespace

// Levels are kept on a list rather than the call stack, so that however
// deep the parentheses go (a file's expression may hold any number) the
// evaluation cannot run out of stack.
const char *PLIV_bool_eval_string(const char *s, unsigned char *res) {
  if (s == nullptr) return s;
  std::vector<EvalLevel> levels(1);
  while (true) {
    const char c = *s;
    if (c == '\0' || c == ')') {
      // On the outermost level a ')' ends the evaluation just as the end of the text does, and the
      // returned pointer stands on it.
      if (levels.size() == 1) break;
      // an unclosed '(' runs to the end
      const unsigned char sub = levels.back().result();
      levels.pop_back();
      // Only a real ')' is stepped over. At the end of the text s stays on the zero, so each
      // further pass closes one more level until the outermost is left.
      if (c == ')') ++s;
      levels.back().operand(sub);
      continue;
    }
    // This reference holds only until the list grows: emplace_back may move the levels, so lv must
    // not be used after it.
    EvalLevel &lv = levels.back();
    if (c == ' ') {
      ++s;
    } else if (c == '!') {
      ++lv.negations;
      ++s;
    } else if (c == '0' || c == '1') {
      lv.operand(static_cast<unsigned char>(c - '0'));
      ++s;
    } else if (c == '(') {
      levels.emplace_back();
      ++s;
    } else if (c == '&' || c == '|') {
      lv.is_and = c == '&';
      // Both "&&" and "& " take two characters, so "1 & 0" reads the same as "1 && 0".
      s = skip(s, 2);
      lv.op();
    } else if (c == 'A') {
      // The first capital alone decides the word; variables are small letters, so the two cannot
      // clash.
      lv.is_and = true;
      s = skip(s, 3);
      lv.op();
    } else if (c == 'O') {
      lv.is_and = false;
      s = skip(s, 2);
      lv.op();
    } else {
      ++s;  // not expected in evaluation form: ignored
    }
  }
  const EvalLevel &top = levels.front();
  // An expression without an operand leaves *res untouched, so the callers here set it to 0
  // beforehand.
  if (top.state != ST_START && res != nullptr) *res = top.result();
  return s;
}

// Reads the text once, keeping the open parentheses and whether an operand is due, and returns the
// first problem found, or empty text. Positions count from 0: "1 1" is reported at character #2.
std::string PLIV_bool_expr_problem(const char *expr, bool letters) {
  if (expr == nullptr) return "no expression";
  int depth = 0;
  bool want_operand = true;  // operands and operators in turn
  auto at = [expr](const char *s, const char *what) {
    return std::string(what) + " at character #" + std::to_string(s - expr);
  };
  for (const char *s = expr; *s != '\0';) {
    const char c = *s;
    if (c == ' ') {
      ++s;
    } else if (c == '!') {
      if (!want_operand) return at(s, "'!' after an operand");
      ++s;
    } else if (c == '0' || c == '1' || (letters && is_letter(c))) {
      if (!want_operand) return at(s, "an operand where an operator is expected");
      want_operand = false;
      ++s;
    } else if (c == '(') {
      if (!want_operand) return at(s, "'(' where an operator is expected");
      // An operand is still due after '(' and none is due after ')', so a parenthesis counts as
      // one operand and "()" is refused.
      ++depth;
      ++s;
    } else if (c == ')') {
      if (want_operand) return at(s, "')' where an operand is expected");
      if (depth == 0) return at(s, "')' without its '('");
      --depth;
      ++s;
    } else if (c == '&' || c == '|') {
      if (want_operand) return at(s, "an operator where an operand is expected");
      // The evaluator steps over two characters for either sign, so "1 &0" would lose its 0. The
      // test also refuses a sign at the very end, which keeps the step of two below inside the
      // text.
      if (s[1] != c && s[1] != ' ') return at(s, "a single '&' or '|' not followed by a blank");
      want_operand = true;
      s += 2;
    } else if (c == 'A' || c == 'O') {
      const bool is_and = c == 'A';
      if (std::strncmp(s, is_and ? "AND" : "OR", is_and ? 3 : 2) != 0) return at(s, "an unknown word");
      if (want_operand) return at(s, "an operator where an operand is expected");
      want_operand = true;
      s += is_and ? 3 : 2;
    } else {
      return at(s, "a character that is not allowed");
    }
  }
  if (depth > 0) return "a '(' that is not closed";
  if (want_operand) return "no operand after the last operator";
  return "";
}

bool PLIV_bool_expr_is_well_formed(const char *expr, bool letters) {
  return expr != nullptr && PLIV_bool_expr_problem(expr, letters).empty();
}

// Replaces one character by one, so the length stays the same and the text can be changed in
// place. Given a small letter, it leaves the words AND and OR alone.
void PLIV_bool_set_var(char *s, char letter, unsigned char val) {
  if (s == nullptr) return;
  for (; *s != '\0'; ++s)
    if (*s == letter) *s = val ? '1' : '0';
}

bool PLIV_bool_mask_eval(int N_vals, int N_vars, unsigned char **vecs, const char *expr, unsigned char *res,
                         unsigned char *varcol, unsigned char *rescol, char **resstr) {
  static const char FuncName[] = "PLIV_bool_mask_eval";
  // Masks and colours are found by the letter's distance from 'a', which fixes the count: d is
  // vecs[3], and its colour starts at varcol[12].
  if (N_vars != 26) {
    PLIV_S_Err("mask must be an array of 26 byte * pointers");
    return false;
  }
  if (res == nullptr) {
    PLIV_S_Err("Need return pointer");
    return false;
  }
  if (rescol != nullptr && varcol == nullptr) {
    PLIV_S_Err("Need rescol for varcol");
    return false;
  }
  // The letter texts are written in the colour loop, which is not reached without rescol.
  if (resstr != nullptr && rescol == nullptr) {
    PLIV_S_Err("resstr not good without rescol");
    return false;
  }
  // Refused, where evaluation would go on: an unclosed "(", a stray ")" or a missing operand gives a mask nobody wrote.
  if (!PLIV_bool_expr_is_well_formed(expr, true)) {
    PLIV_S_Err("Malformed mask expression >%s<", expr ? expr : "(null)");
    return false;
  }
  if (N_vals <= 0) return true;
  auto holds = [vecs](char letter, int i) {
    const unsigned char *v = vecs ? vecs[letter - 'a'] : nullptr;
    // A letter without a mask counts as holding at each value.
    return v == nullptr || v[i] != 0;
  };

  // The value depends only on which of the n distinct letters hold: it is
  // tabulated once over the 2^n combinations (n small) and looked up.
  std::vector<char> distinct;
  for (const char *s = expr; *s; ++s)
    if (is_letter(*s) && std::find(distinct.begin(), distinct.end(), *s) == distinct.end()) distinct.push_back(*s);
  const size_t n = distinct.size();
  std::string copy(expr);
  // Sixteen letters need 65536 table entries of one byte, while 26 would need 67108864. Beyond the
  // limit each value is evaluated on its own.
  if (n <= 16) {
    std::vector<unsigned char> table(size_t{1} << n);
    for (size_t key = 0; key < table.size(); ++key) {
      copy = expr;
      // Bit k of the key stands for distinct[k], and the lookup below must use the same order. For
      // "a | (b & d)" key 6 means that b and d hold and a does not, which gives 1.
      for (size_t k = 0; k < n; ++k) PLIV_bool_set_var(copy.data(), distinct[k], (key >> k) & 1u);
      unsigned char v = 0;
      PLIV_bool_eval_string(copy.c_str(), &v);
      table[key] = v;
    }
    for (int i = 0; i < N_vals; ++i) {
      size_t key = 0;
      for (size_t k = 0; k < n; ++k)
        if (holds(distinct[k], i)) key |= size_t{1} << k;
      res[i] = table[key];
    }
  } else {
    for (int i = 0; i < N_vals; ++i) {
      copy = expr;
      for (size_t k = 0; k < n; ++k) PLIV_bool_set_var(copy.data(), distinct[k], holds(distinct[k], i));
      unsigned char v = 0;
      PLIV_bool_eval_string(copy.c_str(), &v);
      res[i] = v;
    }
  }

  if (rescol == nullptr) return true;
  for (int i = 0; i < N_vals; ++i) {
    unsigned char *col = rescol + 4 * static_cast<size_t>(i);
    char *str = resstr ? resstr[i] : nullptr;
    if (res[i] == 0) {
      col[0] = col[1] = col[2] = 128;
      col[3] = 0;
      if (str) str[0] = '\0';
      continue;
    }
    long k = 0, S = 0, r = 0, g = 0, b = 0;
    int len = 0;
    for (const char *s = expr; *s; ++s) {
      // A letter counts once for each place where it stands in the expression, so one written
      // twice weighs double and shows twice in the text. Each buffer of resstr needs room for that
      // many letters and the ending zero.
      if (!is_letter(*s) || !holds(*s, i)) continue;
      const unsigned char *vc = varcol + 4 * (*s - 'a');
      ++k;
      S += vc[3];
      r += vc[0] * vc[3];
      g += vc[1] * vc[3];
      b += vc[2] * vc[3];
      if (str) str[len++] = *s;
    }
    if (str) str[len] = '\0';
    // A result of 1 with no letter holding gets here, as "!a" does where a is 0. Leaving now also
    // keeps the mean alpha m, the divisor below, from being 0.
    if (k == 0 || S == 0) {
      col[0] = col[1] = col[2] = col[3] = 0;
      continue;
    }
    const float m = static_cast<float>(S) / static_cast<float>(k);
    // Colours add up rather than average: opaque red and opaque green give r = g = 65025 and m =
    // 255, so 255, 255, 0, which is yellow. The cap at 255 is needed where the sums go higher.
    col[0] = static_cast<unsigned char>(std::min(255.0f, static_cast<float>(r) / m));
    col[1] = static_cast<unsigned char>(std::min(255.0f, static_cast<float>(g) / m));
    col[2] = static_cast<unsigned char>(std::min(255.0f, static_cast<float>(b) / m));
    col[3] = static_cast<unsigned char>(std::min(255.0f, m));
  }
  return true;
}

void PLIV_install_mask_expression_hooks(const PLIV_MaskExpressionHooks &hooks) {
  g_hooks = ORNU_with_defaults(hooks, kHeadless);
}
const PLIV_MaskExpressionHooks &PLIV_mask_expression_hooks(void) { return g_hooks; }

bool PLIV_bool_eval_truth_table(const char *expr, unsigned char is_eval_form) {
  static const char FuncName[] = "PLIV_bool_eval_truth_table";
  if (expr == nullptr || std::strlen(expr) > 512) {
    PLIV_S_Err("NULL expression or too long a string");
    return false;
  }
  std::string eval;
  if (is_eval_form) {
    eval = expr;
  } else {
    // At most 512 characters go in, which leaves the converted text about twice that room.
    char out[1024] = "";
    if (!g_hooks.disp_to_eval(expr, out)) return false;
    out[sizeof out - 1] = '\0';
    eval = out;
  }
  // Refused, as the mask evaluation refuses it: a malformed expression has no truth table the user wrote.
  if (!PLIV_bool_expr_is_well_formed(eval.c_str(), true)) {
    PLIV_S_Err("Malformed mask expression >%s<", eval.c_str());
    return false;
  }
  std::string vars, header;
  for (char c : eval)
    if (is_letter(c) && vars.find(c) == std::string::npos) {
      // Letters are listed in order of first appearance; vars fixes the bit order of the rows, and
      // header is filled in by the same replacement as the expression.
      vars += c;
      header += c;
      header += ' ';
    }
  const size_t n = vars.size();
  std::fprintf(stderr, "Truth Table for %s:\n", expr);
  std::fprintf(stderr, "%s: %s = ?\n", header.c_str(), eval.c_str());
  std::fprintf(stderr, "----------------\n");
  // One row at a time: 2^n rows are never held at once.
  const uint64_t rows = uint64_t{1} << n;
  std::string row_expr, row_header;
  for (uint64_t r = 0; r < rows; ++r) {
    row_expr = eval;
    row_header = header;
    for (size_t k = 0; k < n; ++k) {
      // The first letter takes the highest bit, so the rows count upwards in binary: with three
      // letters row 3 reads 0 1 1.
      const unsigned char v = (r >> (n - 1 - k)) & 1u;
      PLIV_bool_set_var(row_expr.data(), vars[k], v);
      PLIV_bool_set_var(row_header.data(), vars[k], v);
    }
    unsigned char v = 0;
    PLIV_bool_eval_string(row_expr.c_str(), &v);
    std::fprintf(stderr, "%s: %s = %d\n", row_header.c_str(), row_expr.c_str(), v);
  }
  return true;
}

// With an expression it evaluates and prints that one; with null it calls itself on the built-in
// expressions and then runs a mask evaluation with colours.
void PLIV_bool_eval_selftest(const char *expr, unsigned char expected) {
  if (expr != nullptr) {
    unsigned char v = 0;
    PLIV_bool_eval_string(expr, &v);
    std::printf("expr: '%s' result: %i  %s\n", expr, v, v == expected ? "OK" : "FAILED");
    return;
  }
  for (const char *e : {"((( 1 && 0 && 0) || 1) && ((0 || 1) && 1))", "!(0 || (1 && 0)) || !1 && 0", "1 || (1 && 0)"})
    PLIV_bool_eval_selftest(e, 1);
  unsigned char a[8] = {0, 0, 0, 0, 1, 1, 1, 1}, b[8] = {0, 0, 1, 1, 0, 0, 1, 1}, d[8] = {0, 1, 0, 1, 0, 1, 0, 1};
  unsigned char *vecs[26] = {};
  // The three masks run through the eight combinations of a, b and d. At index 3, b and d hold and
  // a does not, so the result is 1, the colour 0 255 255 255 and the text "bd".
  vecs[0] = a;
  vecs[1] = b;
  vecs[3] = d;
  unsigned char varcol[26 * 4] = {};
  const unsigned char cols[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {255, 255, 255, 255}, {0, 0, 255, 255}};
  std::memcpy(varcol, cols, sizeof cols);
  unsigned char res[8], rescol[32];
  char strs[8][27];
  char *resstr[8];
  for (int i = 0; i < 8; ++i) resstr[i] = strs[i];
  const char *eq = "a | (b & d)";
  if (!PLIV_bool_mask_eval(8, 26, vecs, eq, res, varcol, rescol, resstr)) return;
  std::printf("Results for eq: %s\n", eq);
  for (int i = 0; i < 8; ++i)
    std::printf("%d, col: %-3d %-3d %-3d %-3d, str: %s\n", res[i], rescol[4 * i], rescol[4 * i + 1], rescol[4 * i + 2],
                rescol[4 * i + 3], resstr[i]);
}
