#pragma once
// The operation set of the expression evaluators: the value each operator
// and built-in function gives.  Outside a function's domain the value is a
// fixed one (often the operand, "unchanged"), never an error: 5/0 = 0,
// MOD(5, 0) = 0, LOG(0) = 0, ASIN(2) = 2.

// a / b, 0 when b is zero (a NaN divisor divides).
double parser_op_divide(double a, double b);
// a ** b by IEEE pow when a > 0, or a != 0 and b integral; otherwise a.
double parser_op_power(double a, double b);

// The value of the function at table position fn (numeric/expression_names.h)
// for its arguments: the fixed-count operands in program order, or for a
// function with any number of arguments the nargs arguments (ORSTAT, MOFN
// and CHOOSE: the index first).  args may be reordered.  The unimplemented
// AI, DAI, BI, DBI, I0, I1, K0, K1 write "*** PARSER: unimplemented
// function ***" to standard output and give 0.  Random functions draw from
// the parser's generator (numeric/expression_random.h).
double parser_apply_function(int fn, double* args, int nargs);
