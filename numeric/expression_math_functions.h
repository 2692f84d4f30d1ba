#pragma once
// Special functions of the calculator-expression language.  Outside their
// domains they give fixed values, never an error.

// Real cube root: parser_cbrt(-8) = -2.
double parser_cbrt(double x);
double parser_erf(double x);
double parser_erfc(double x);
// Gamma(x) = exp(ln Gamma(x)) for x > 0; 0 for x <= 0 (the log-gamma
// routine then writes its own message to standard error).
double parser_gamma(double x);
double parser_j0(double x);
double parser_j1(double x);
// Bessel functions of the second kind; 0 for x <= 0.
double parser_y0(double x);
double parser_y1(double x);
// The z whose upper normal tail is p: 13 for p <= 0, -13 for p >= 1.
double parser_qginv(double p);
// 1 when x is within 0.001 of a prime, 0 when within 0.001 of a positive
// non-prime integer, -1 otherwise (also at or above 2^31).
double parser_isprime(double x);
// The Legendre polynomial of degree trunc(n) at x (1 for negative degrees).
double parser_pleg(double n, double x);
