// The mask expression: the boolean text over mask letters that the user
// types in the mask controller ("a AND (b OR !c)", '*' and '+' for AND and
// OR), its translation into the evaluation form that the mask evaluator
// reads ("a & ( b | ! c )", one blank between characters) and the compact
// form the controller shows ("a&(b|!c)"), and the expression in force.
//
//   std::string ev, cp;
//   if (PLIV_DispExpr_To_EvalForms("a AND b", &ev, &cp)) ...  // "a & b", "a&b"
//   const char *now = PLIV_GetMaskEvalExpr();                 // "" when off
#pragma once

#include <string>

struct PLIV_TABLE_FIELD;

// The longest mask expression taken: a longer text is cut there, which
// bounds the work of every evaluation (one runs per tract selection).
constexpr size_t PLIV_MASK_EXPR_MAX = 127;
// text (null: "") cut to PLIV_MASK_EXPR_MAX characters; when it is cut a
// warning from routine says so and shows what is kept.
std::string PLIV_MaskExpr_Bounded(const char *text, const char *routine);

// Translates and checks one display expression.  "AND" or "OR" alone (any
// case, blanks around) give "AND" / "OR" in both forms.  Otherwise the
// upper-case words AND and OR followed by at least one more character
// become '&' and '|', '*' and '+' do too, white space is dropped (compact
// form) and the characters are spaced by single blanks (evaluation form).
// False after an error on standard error for a character other than a-z,
// '&', '|', '!', '(' and ')', or an operator before the first or after the
// last letter; the forms then hold the partial work.  Null outputs are
// skipped.
bool PLIV_DispExpr_To_EvalForms(const std::string &display, std::string *eval, std::string *compact);

// The same into caller buffers: eval needs room for twice the length of
// display (at least 4), compact (may be null) for the length plus one (at
// least 4).  False, printing nothing, for a null display or eval.
bool PLIV_DispExpr_To_EvalExpr(const char *display, char *eval, char *compact);

// The evaluation form of the global mask controller's expression when its
// expression switch is on, else "".  A text that fails to translate gives
// "" after the warning "Parsing error encountered. Check command line"
// (also logged with a pop-up).  An accepted expression is stored back in
// the expression cell in compact form (and shown there through the mask
// window's show_cell).  The result is one of ten buffers used in turn: valid until
// ten further calls; never null.  Nothing is cut, whatever the length.
const char *PLIV_GetMaskEvalExpr(void);

// The expression cell (row 0, column 1) of the controller's evaluation
// table, or null.
PLIV_TABLE_FIELD *PLIV_MaskEvalTable(void);

// Stores text (copied) as cell's stored text and shows it through the mask
// window's show_cell (viewer/masks/mask_window_hooks.h).  False for a null table or a cell outside it.
bool PLIV_MaskTable_SetCellText(PLIV_TABLE_FIELD *TF, int cell, const char *text);

// Installs the translation into the mask evaluator's truth-table printer.
void PLIV_install_mask_expression_translation(void);
