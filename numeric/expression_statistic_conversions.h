#pragma once
// Statistic conversions of the calculator-expression language: a statistic
// value to its p-value (T2P), a p-value to the statistic (P2T), and a
// statistic to the equivalent z-score (T2Z), by statistic code
// (2 correlation, 3 t, 4 F, 5 z, 6 chi-squared, 7 beta, 8 binomial,
// 9 gamma, 10 Poisson).  Value and parameters are taken in single
// precision, as the dataset statistics do; the result is widened.

// par holds the code's parameters (null only for code 5).
double parser_stat_t2p(double value, int code, const float* par);
double parser_stat_p2t(double p, int code, const float* par);
double parser_stat_t2z(double value, int code, const float* par);

// The same conversions in single precision: the rules that the dataset
// statistics use too (its THD_ conversions call them) and the defaults of
// the numeric upcalls.
float NUM_rule_stat_to_pval(float thr, int code, const float* par);
float NUM_rule_pval_to_stat(float pval, int code, const float* par);
float NUM_rule_stat_to_zscore(float thr, int code, const float* par);

// The statistic conversion of a function word's table position
// (PARSER_FN_FICO_T2P..PARSER_FN_FIPT_T2Z) applied to its operands
// (value first, then the family's parameters).
double parser_stat_function(int fn, const double* args);

// NIfTI-1 intent-code conversions: cumulative probability to statistic and
// back, with code = trunc(code) and three parameters.
double parser_cdf2stat(double v, double code, double p1, double p2, double p3);
double parser_stat2cdf(double v, double code, double p1, double p2, double p3);
