#pragma once
// The evaluation machine of compiled expressions (numeric/expression_compiler.h).
// Both evaluators run the postfix code on a value stack; they give the same
// results except that vector evaluation multiplies by the reciprocal of a
// constant divisor (last-bit differences) and takes random draws word by
// word over a block of 64 points.  A word that names no operation is
// skipped.  The working storage is fixed and shared: one call at a time.
// No memory is allocated.

// The value of the code for the 26 variable values (A first).  0 when
// num_code < 1 or the code is malformed (see parser_code_stack_depth).
double PARSER_exec_scalar(int num_code, const char (*code)[8], const double* values);

// Evaluates n points: arrays[0..25] hold the n values of A..Z (none may be
// null; PARSER_evaluate_vector substitutes zeros).  Writes out[0..n-1];
// nothing when num_code < 1 or n < 1, zeros for malformed code.
void PARSER_exec_vector(int num_code, const char (*code)[8], const double* const* arrays, int n,
                        double* out);
