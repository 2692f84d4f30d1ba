#pragma once
// List statistics of the calculator-expression language.  Each takes the
// argument count c (>= 1) and the c arguments in program order, and may
// reorder the argument array while it works.  ORSTAT and MOFN take the
// truncated first argument k, then m and the m remaining values.
// NaN arguments never break a sort: they order after every number.

double parser_mean(int c, double* x);
double parser_stdev(int c, double* x);
double parser_sem(int c, double* x);
double parser_median(int c, double* x);
// Median absolute deviation from the median, without a scale factor.
double parser_mad(int c, double* x);
// The k-th smallest of m values, k clamped to 1..m; 0 when m < 1.
double parser_orstat(int k, int m, double* x);
// The value of the longest run of equal values; ties go to the highest
// (hmode) or lowest (lmode) value.
double parser_hmode(int c, double* x);
double parser_lmode(int c, double* x);
// 1 when at least k of the m values are not zero (NaN counts), else 0.
double parser_mofn(int k, int m, double* x);
// 1-based position of the first largest value; 0 when all are zero.
double parser_argmax(int c, double* x);
// The partner x(h+i) of the first largest (pairmax) or smallest (pairmin)
// x(i) of the first h = c/2 values; x1 when c = 1.
double parser_pairmax(int c, double* x);
double parser_pairmin(int c, double* x);
// Smallest of x2..xc above x1 (never a value >= 1e38), x1 when none;
// largest below x1 (never <= -1e38), x1 when none.
double parser_minabove(int c, double* x);
double parser_maxbelow(int c, double* x);
// The argument of largest magnitude with its sign (extreme) or that
// magnitude (absextreme); x1 when c = 1 or when every argument is zero.
double parser_extreme(int c, double* x);
double parser_absextreme(int c, double* x);
