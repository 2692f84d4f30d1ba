#pragma once
// Conversions between a test statistic, its p-value and the equivalent
// standard-normal z-score for the statistic codes 2 to 10 (correlation, t,
// F, z, chi-square, beta, binomial, gamma, Poisson).
//
// Tails: F, chi-square, beta, binomial, gamma and Poisson p-values are the
// upper tail P(X > x); t, correlation and z p-values are two-sided (the
// statistic -> p forms of t and correlation take the magnitude).  The z of a
// statistic is normal_upper_p2z(p/2), signed for t and correlation.
// Out-of-range input gives the fixed values documented per routine (p = 1,
// a large sentinel statistic, or z of p2 = 0.5); nothing is printed.
// A p -> statistic inversion that fails (the iteration or the distribution
// routine reports a failure) returns NaN, never a number that looks valid.
//
// The distributions other than t and correlation come from nifticlib's
// cumulative-distribution library.

// Upper-tail normal probability 0.5*erfc(z/sqrt 2).
double normal_upper_p(double z);
// log10 of normal_upper_p(z), or -99.99 when that is 0.
double normal_upper_log10p(double z);
// The z with upper-tail probability p (|z| <= 13).
double normal_upper_p2z(double p);

// Regularised incomplete beta I_x(p, q) given lbeta = ln B(p, q) (AS 63);
// -1 on bad parameters.
double incomplete_beta_ratio(double x, double p, double q, double lbeta);
// The x with I_x(p, q) = alpha (AS 109); -1 on bad parameters or failure.
double incomplete_beta_ratio_inverse(double alpha, double p, double q, double lbeta);
// ln Gamma(a) + ln Gamma(b) - ln Gamma(a + b).
double log_beta(double a, double b);

double correl_t2p(double r, double N, double fit, double ort);
// The r whose two-sided p is p: solved on the log of the incomplete beta
// tail (at most 300 bracketed Newton steps), so the answer's p agrees with
// the exact tail to about 1e-7 down to the smallest p; 1 once r is 1 to
// double precision; 0.999 for p <= 0, 0 for p >= 0.999999 or a bad model.
double correl_p2t(double p, double N, double fit, double ort);
double correl_t2z(double r, double N, double fit, double ort);

double ttest_t2p(double t, double dof);
// The t whose two-sided p is p, solved as correl_p2t is; NaN when t would
// exceed the largest double (dof 1 below p = 3.5e-309); 99.99 for p <= 0,
// 0 for p >= 0.999999 or dof < 1.
double ttest_p2t(double p, double dof);
double ttest_t2z(double t, double dof);

double ftest_t2p(double F, double dfn, double dfd);
double ftest_p2t(double p, double dfn, double dfd);
double ftest_t2z(double F, double dfn, double dfd);

double zscore_t2p(double z);
double zscore_p2t(double p);

double chisq_t2p(double x, double dof);
double chisq_p2t(double p, double dof);
double chisq_t2z(double x, double dof);

double beta_t2p(double x, double a, double b);
double beta_p2t(double p, double a, double b);
double beta_t2z(double x, double a, double b);

double binom_t2p(double s, double ntrial, double pr);
double binom_p2t(double p, double ntrial, double pr);
double binom_t2z(double s, double ntrial, double pr);

double gamma_t2p(double x, double shape, double rate);
double gamma_p2t(double p, double shape, double rate);
double gamma_t2z(double x, double shape, double rate);

double poisson_t2p(double s, double lambda);
double poisson_p2t(double p, double lambda);
double poisson_t2z(double s, double lambda);

// The mean of n independent t statistics with equal dof: only p -> t is
// available; the other two print "NOT IMPLEMENTED YET" a few times and give 0.
double studave_p2t(double p, double dof, double n);
double studave_t2p(double t, double dof, double n);
double studave_t2z(double t, double dof, double n);
