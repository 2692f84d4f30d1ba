#pragma once
// The system's own natural logarithm of the gamma function (a polynomial on
// [1, 2], the Stirling series for x >= 6 and a downward recurrence between),
// and the scolding word of the image viewer.  The log-gamma routine has its
// own name so that it never replaces the C library's lgamma.

// ln Gamma(x) for x > 0.  For x <= 0 it writes
// "Internal gamma: argument %g <= 0\a\n" to standard error and returns 0.
double ornu_lgamma(double x);
// ln Gamma(x) by the polynomial branch (meant for 1 <= x <= 2, unchecked).
double lgamma_1to2(double x);
// ln Gamma(x) by the Stirling series (meant for large x, unchecked).
double lgamma_stirling(double x);

// One of 18 fixed adjectives, picked with the process-wide lrand48.
const char* random_insult_word(void);
