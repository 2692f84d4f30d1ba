#include "viewer/masks/mask_expression.h"

#include <strings.h>

#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "viewer/common_fields.h"
#include "viewer/controllers/table_field.h"
#include "viewer/masks/mask_list.h"
#include "viewer/masks/mask_window_hooks.h"
#include "viewer/objects/mask_expressions.h"
#include "viewer/objects/object_controller.h"

namespace {

bool is_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool is_var(char c) { return c >= 'a' && c <= 'z'; }
bool is_op(char c) { return c == '&' || c == '|'; }

std::string trimmed(const std::string &s) {
  size_t b = 0, e = s.size();
  while (b < e && is_space(s[b])) ++b;
  while (e > b && is_space(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// Writes the display text through the translation used by the evaluator's
// truth-table printer, which gives 1,024 bytes.
bool translate_for_evaluator(const char *disp, char *out) {
  std::string ev;
  if (disp == nullptr || out == nullptr || !PLIV_DispExpr_To_EvalForms(disp, &ev, nullptr)) return false;
  if (ev.size() >= 1024) return false;
  std::memcpy(out, ev.c_str(), ev.size() + 1);
  return true;
}

}  // namespace

std::string PLIV_MaskExpr_Bounded(const char *text, const char *routine) {
  const char *FuncName = routine != nullptr ? routine : "PLIV_MaskExpr_Bounded";
  std::string t = text != nullptr ? text : "";
  if (t.size() <= PLIV_MASK_EXPR_MAX) return t;
  t.resize(PLIV_MASK_EXPR_MAX);
  PLIV_SL_Warn("Mask expression of %zu characters cut to its first %zu:\n%s", std::strlen(text), PLIV_MASK_EXPR_MAX,
               t.c_str());
  return t;
}

bool PLIV_DispExpr_To_EvalForms(const std::string &display, std::string *eval, std::string *compact) {
  static const char FuncName[] = {"PLIV_DispExpr_To_EvalExpr"};
  std::string ev, cp;
  const std::string t = trimmed(display);
  if (strcasecmp(t.c_str(), "AND") == 0 || strcasecmp(t.c_str(), "OR") == 0) {
    ev = cp = (t.size() == 3) ? "AND" : "OR";
    if (eval) *eval = ev;
    if (compact) *compact = cp;
    return true;
  }
  const size_t n = t.size();
  std::string tr;
  for (size_t p = 0; p < n;) {
    if (t[p] == 'A' && n >= 3 && p + 3 < n && t[p + 1] == 'N' && t[p + 2] == 'D') {
      tr += '&';
      p += 3;
    } else if (t[p] == 'O' && n >= 2 && p + 2 < n && t[p + 1] == 'R') {
      tr += '|';
      p += 2;
    } else {
      tr += t[p] == '*' ? '&' : t[p] == '+' ? '|' : t[p];
      ++p;
    }
  }
  for (char c : tr)
    if (!is_space(c)) cp += c;
  for (size_t i = 0; i < cp.size(); ++i) {
    if (i) ev += ' ';
    ev += cp[i];
  }
  if (eval) *eval = ev;
  if (compact) *compact = cp;
  for (size_t i = 0; i < ev.size(); ++i) {
    const char c = ev[i];
    if (!(is_var(c) || is_op(c) || c == '!' || c == '(' || c == ')' || is_space(c))) {
      PLIV_S_Err("Character %c (#%d) in %s from %s not allowed", c, static_cast<int>(i), ev.c_str(), cp.c_str());
      return false;
    }
  }
  for (size_t i = 0; i < ev.size(); ++i) {
    if (is_op(ev[i])) {
      PLIV_S_Err("Encountered operator %c before variable at char #%d in %s from %s", ev[i], static_cast<int>(i),
                 ev.c_str(), cp.c_str());
      return false;
    }
    if (is_var(ev[i])) break;
  }
  for (size_t i = ev.size(); i-- > 0;) {
    if (is_op(ev[i])) {
      PLIV_S_Err("Encountered operator %c after last variable at char #%d in %s from %s", ev[i], static_cast<int>(i),
                 ev.c_str(), cp.c_str());
      return false;
    }
    if (is_var(ev[i])) break;
  }
  // One test more than the operator checks: what the evaluator would refuse
  // ("a AND AND b", "a OR (b") is refused here, where it is typed, for kept
  // it would fail every later evaluation of the tract masks.  (A blank
  // expression is none at all.)
  const std::string problem = ev.empty() ? std::string() : PLIV_bool_expr_problem(ev.c_str(), true);
  if (!problem.empty()) {
    PLIV_S_Err("Expression %s from %s is not well formed: %s", ev.c_str(), cp.c_str(), problem.c_str());
    return false;
  }
  return true;
}

bool PLIV_DispExpr_To_EvalExpr(const char *display, char *eval, char *compact) {
  if (display == nullptr || eval == nullptr) return false;
  std::string ev, cp;
  const bool ok = PLIV_DispExpr_To_EvalForms(display, &ev, &cp);
  // Both forms fit the documented room: the evaluation form is at most
  // twice the display length (and "AND" fits 4), the compact form at most
  // the display length.
  std::memcpy(eval, ev.c_str(), ev.size() + 1);
  if (compact) std::memcpy(compact, cp.c_str(), cp.size() + 1);
  return ok;
}

PLIV_TABLE_FIELD *PLIV_MaskEvalTable(void) { return PLIV_MaskContTable("MaskEvalTable"); }

bool PLIV_MaskTable_SetCellText(PLIV_TABLE_FIELD *TF, int cell, const char *text) {
  if (TF == nullptr || cell < 0 || TF->N_Rows < 1 || TF->N_Cols < 1 || cell >= TF->N_Rows * TF->N_Cols) return false;
  if (TF->TextValues) {
    char *copy = ::strdup(text ? text : "");
    if (copy == nullptr) return false;
    std::free(TF->TextValues[cell]);
    TF->TextValues[cell] = copy;
  }
  PLIV_mask_window_hooks().show_cell(TF, cell, text ? text : "");
  return true;
}

const char *PLIV_GetMaskEvalExpr(void) {
  static const char FuncName[] = {"PLIV_GetMaskEvalExpr"};
  static std::array<std::string, 10> ring;
  static size_t next = 0;
  std::string &out = ring[next];
  next = (next + 1) % ring.size();
  out.clear();
  PLIV_TABLE_FIELD *TF = PLIV_MaskEvalTable();
  if (TF == nullptr || TF->N_Rows <= 0 || TF->N_Cols < 2) return out.c_str();
  if (!PLIVg_CF->X->AllMaskCont->UseMaskEval) return out.c_str();
  const int cell = TF->N_Rows;  // row 0, column 1
  if (TF->TextValues == nullptr || TF->TextValues[cell] == nullptr) return out.c_str();
  std::string ev, cp;
  // The evaluation form of the cut text is kept whole (at most 253
  // characters): cutting it again at 127 would silently drop the end of an
  // expression that was accepted as typed.
  if (!PLIV_DispExpr_To_EvalForms(PLIV_MaskExpr_Bounded(TF->TextValues[cell], FuncName), &ev, &cp)) {
    PLIV_SLP_Warn("Parsing error encountered. Check command line");
    return out.c_str();
  }
  out = ev;
  if (ev != cp && cp != TF->TextValues[cell]) PLIV_MaskTable_SetCellText(TF, cell, cp.c_str());
  return out.c_str();
}

void PLIV_install_mask_expression_translation(void) {
  const PLIV_MaskExpressionHooks hooks = {.disp_to_eval = translate_for_evaluator};
  PLIV_install_mask_expression_hooks(hooks);
}
