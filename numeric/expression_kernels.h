#pragma once
// Kernels and response shapes of the calculator-expression language.

// A 3-D piecewise-polynomial kernel: 1 at the origin, 0 when any |coordinate|
// is 2 or more.
double parser_rhddc2(double x, double y, double z);
// Response at time t to a block of duration L, built on (t/4)^4 e^(4-t)
// (parser_hrfbk4) or (t/5)^5 e^(5-t) (parser_hrfbk5), normalised to a peak
// of 1; 0 for t <= 0 and t >= L + 15.  Each keeps the normaliser of the
// last duration it needed.
double parser_hrfbk4(double t, double L);
double parser_hrfbk5(double t, double L);
// Full width at fraction x of the maximum of the autocorrelation model
// a exp(-r^2 / (2 b^2)) + (1 - a) exp(-r / c); 0 unless 0 <= a <= 1,
// b > 0, c > 0 and 0 < x < 1.
double parser_acfwxm(double a, double b, double c, double x);
// Shape parameters p and q = peak / p of the gamma variate with the given
// peak time and FWHM; -1 when either is not positive.
double parser_gamp(double peak, double fwhm);
double parser_gamq(double peak, double fwhm);
