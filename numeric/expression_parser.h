#pragma once
// The calling interface of the calculator-expression parser: compile an
// expression over the variables A..Z, ask which variables it uses and
// evaluate it at one point or over arrays.  Compile errors are printed on
// standard output only while error printing is on (off at start).
// Random functions draw from the parser's private generator, started from
// the process seed (ORNU_RANDOM_SEEDVAL) by the first compilation.
// None of these routines may run on two threads at once.

#include "numeric/expression_compiler.h"

// Compiles the expression (white space and control characters are dropped,
// letters are case-blind).  Returns a new record the caller releases with
// free(), or null when the text is null, empty or does not compile.
PARSER_codeblock* PARSER_generate_code(const char* expression);

// Turns the printing of compile errors on (non-zero) or off.
void PARSER_set_error_printing(int flag);

// Restarts the random functions from the process seed.
void PARSER_reseed_random(void);

// 1 when the code uses the variable named by the first character of symbol
// (case-blind), else 0 (also for null input or a non-letter).
int PARSER_has_symbol(const char* symbol, const PARSER_codeblock* code);

// used[i] = 1 when the code uses the letter 'A'+i, else 0; nothing for null input.
void PARSER_flag_used_symbols(const PARSER_codeblock* code, int* used);

// The value at one point (values[0] is A); 0 for a null or empty record.
double PARSER_evaluate_one(const PARSER_codeblock* code, const double* values);

// Evaluates n points into out; arrays[i] holds the n values of 'A'+i, and a
// null entry (or a null arrays) stands for zeros.  Nothing is written for a
// null or empty record.
void PARSER_evaluate_vector(const PARSER_codeblock* code, const double* const* arrays, int n, double* out);

// out[j] = the expression with its first used variable (alphabetically) at
// start + j*step (single precision), the others 0; a constant expression is
// evaluated once.  1 on success, 0 on bad input or a compile failure.
int PARSER_evaluate_series(const char* expression, int n, float* out, float start, float step);

// Replaces values[j] by the expression with the data variable (the first
// used of A..H, J..Z, then I) at values[j] and I at j.  1 on success, 0 on
// bad input, a compile failure or an expression without variables (values
// untouched).
int PARSER_transform_array(const char* expression, int n, float* values);

// The value of the expression with all variables 0; 0 on failure.
double PARSER_evaluate_string(const char* expression);
