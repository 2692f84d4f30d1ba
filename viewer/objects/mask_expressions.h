// Boolean mask expressions over the 26 mask letters 'a'..'z': evaluation of
// a text of 0/1 operands, evaluation over a vector of elements with one
// membership vector per letter (and the blended colours of the letters that
// hold), a truth-table printer and a self-test.
//
// Evaluation form: operands (0, 1, letters), operators '&' or "&&", '|' or
// "||", "AND", "OR", '!' (toggles), parentheses and spaces; AND binds
// tighter than OR.  A single '&' or '|' is followed by a space.
//
//   unsigned char *vecs[26] = {...};  // null: the letter holds everywhere
//   PLIV_bool_mask_eval(N, 26, vecs, "a | ( b & d )", res, cols, rescol, nullptr);
#pragma once

#include <string>

#include "runtime/upcall_scope.h"

// Evaluates a text of 0/1 operands.  The value goes to *res (unchanged when
// the text holds no operand); the result points at the ')' or the end of
// text where evaluation stopped.  Never reads past the terminating zero.
const char *PLIV_bool_eval_string(const char *s, unsigned char *res);

// True when expr is a well-formed expression in evaluation form: operands
// and operators in turn, balanced parentheses, only the characters above
// (letters a-z counted as operands when letters is true).
bool PLIV_bool_expr_is_well_formed(const char *expr, bool letters);
// What keeps expr from being well formed ("" when it is), such as "an
// operator where an operand is expected at character #4" or "a '(' that is
// not closed".
std::string PLIV_bool_expr_problem(const char *expr, bool letters);

// Replaces every occurrence of letter in s by '1' (val non-zero) or '0'.
void PLIV_bool_set_var(char *s, char letter, unsigned char val);

// Evaluates expr for every element i < N_vals into res[i] (0 or 1): letter
// L holds at i when vecs[L-'a'] is null or vecs[L-'a'][i] is non-zero.
// With rescol (4 bytes per element), the colour of the holding letters'
// varcol entries blended by alpha (grey 128,128,128,0 where the result is
// 0); with resstr, each element's holding letters in order of appearance.
// False (nothing written) after an error when N_vars is not 26, res is
// null, rescol is given without varcol, resstr without rescol, or expr is
// null or malformed.
bool PLIV_bool_mask_eval(int N_vals, int N_vars, unsigned char **vecs, const char *expr, unsigned char *res,
                         unsigned char *varcol, unsigned char *rescol, char **resstr);

// The conversion from the form a user writes to the evaluation form,
// installed by the masks (writes at most 1024 bytes into out).  The
// headless routine converts nothing: only expressions already in
// evaluation form can then be tabulated.
typedef struct {
  bool (*disp_to_eval)(const char *disp, char *out);
} PLIV_MaskExpressionHooks;
// Installs a copy of hooks (a null member: the headless routine).
void PLIV_install_mask_expression_hooks(const PLIV_MaskExpressionHooks &hooks);
const PLIV_MaskExpressionHooks &PLIV_mask_expression_hooks(void);  // the record in force
using PLIV_MaskExpressionHooksScope =
    ORNU_UpcallScope<PLIV_MaskExpressionHooks, PLIV_mask_expression_hooks, PLIV_install_mask_expression_hooks>;

// Prints the truth table of expr on standard error, one row at a time.
// is_eval_form non-zero: expr is used as it is; else it is converted
// through the conversion of PLIV_mask_expression_hooks().  False for a null expression or one
// longer than 512 characters ("NULL expression or too long a string"), a
// failed conversion or a malformed expression.
bool PLIV_bool_eval_truth_table(const char *expr, unsigned char is_eval_form);

// Evaluates expr and prints "expr: '%s' result: %i  OK|FAILED" on standard
// output; with null, the built-in expressions and a small mask example.
void PLIV_bool_eval_selftest(const char *expr, unsigned char expected);
