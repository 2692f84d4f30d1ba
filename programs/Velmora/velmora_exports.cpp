// The error function and its complement under the names other programs
// find them by in Velmora (Fortran-style: the argument by address).
#include "programs/Velmora/velmora_exports.h"

#include "numeric/expression_math_functions.h"

extern "C" double derf_(const double *x) { return parser_erf(*x); }
extern "C" double derfc_(const double *x) { return parser_erfc(*x); }
