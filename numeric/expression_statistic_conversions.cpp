/*
 * Converts between statistics, p-values and z-scores by choosing a distribution routine from a
 * statistic code. parser_stat_function decodes a table position into code, direction and
 * parameters, then calls one of three wrappers that narrow the value to float and go through the
 * upcall table. The NUM_rule_ functions do the choosing by code. The two cdf functions bypass all
 * this and call the NIfTI library directly.
 */
#include "numeric/expression_statistic_conversions.h"

#include <cmath>

extern "C" {
#include <nifticdf.h>
}

#include "numeric/expression_names.h"
#include "numeric/stat_convert.h"
#include "numeric/upcalls.h"

// The conversions are the dataset layer's THD_stat_to_pval, THD_pval_to_stat
// and THD_stat_to_zscore, reached through the upcalls it installs (it sits
// above this layer).  Without them the rules below, the same as theirs on
// the same distribution routines, serve: they are the upcalls' defaults.

double parser_stat_t2p(double value, int code, const float* p) {
  return NUM_upcalls().stat_to_pval(static_cast<float>(value), code, p);
}

double parser_stat_p2t(double pv, int code, const float* p) {
  return NUM_upcalls().pval_to_stat(static_cast<float>(pv), code, p);
}

double parser_stat_t2z(double value, int code, const float* p) {
  return NUM_upcalls().stat_to_zscore(static_cast<float>(value), code, p);
}

float NUM_rule_stat_to_pval(float thr, int code, const float* p) {
  if (p == nullptr && code != 5) return -1.0f;
  // Tested before the code, so a zero statistic gives p = 1 even for an unknown code.
  if (thr == 0.0f) return 1.0f;
  double v;
  switch (code) {
    case 2: v = correl_t2p(thr, p[0], p[1], p[2]); break;
    case 3: v = ttest_t2p(thr, p[0]); break;
    case 4: v = ftest_t2p(thr, p[0], p[1]); break;
    case 5: v = zscore_t2p(thr); break;
    case 6: v = chisq_t2p(thr, p[0]); break;
    case 7: v = beta_t2p(thr, p[0], p[1]); break;
    case 8: v = binom_t2p(thr, p[0], p[1]); break;
    case 9: v = gamma_t2p(thr, p[0], p[1]); break;
    case 10: v = poisson_t2p(thr, p[0]); break;
    default: return -1.0f;
  }
  return static_cast<float>(v);
}

float NUM_rule_pval_to_stat(float pval, int code, const float* p) {
  // A p-value this close to 1 means no effect and maps to statistic 0, ahead of the checks on
  // parameters and code.
  if (static_cast<double>(pval) >= 0.999999) return 0.0f;
  // Missing parameters hand the p-value back unchanged, whereas an unknown code below gives -1.
  if (p == nullptr && code != 5) return pval;
  double v;
  switch (code) {
    case 2: v = correl_p2t(pval, p[0], p[1], p[2]); break;
    case 3: v = ttest_p2t(pval, p[0]); break;
    case 4: v = ftest_p2t(pval, p[0], p[1]); break;
    case 5: v = zscore_p2t(pval); break;
    case 6: v = chisq_p2t(pval, p[0]); break;
    case 7: v = beta_p2t(pval, p[0], p[1]); break;
    case 8: v = binom_p2t(pval, p[0], p[1]); break;
    case 9: v = gamma_p2t(pval, p[0], p[1]); break;
    case 10: v = poisson_p2t(pval, p[0]); break;
    default: return -1.0f;
  }
  return static_cast<float>(v);
}

float NUM_rule_stat_to_zscore(float thr, int code, const float* p) {
  if (p == nullptr && code != 5) return thr;
  double v;
  // Code 5 has no case: it falls to the default, which returns the input, as do unknown codes.
  switch (code) {
    case 2: v = correl_t2z(thr, p[0], p[1], p[2]); break;
    case 3: v = ttest_t2z(thr, p[0]); break;
    case 4: v = ftest_t2z(thr, p[0], p[1]); break;
    case 6: v = chisq_t2z(thr, p[0]); break;
    case 7: v = beta_t2z(thr, p[0], p[1]); break;
    case 8: v = binom_t2z(thr, p[0], p[1]); break;
    case 9: v = gamma_t2z(thr, p[0], p[1]); break;
    case 10: v = poisson_t2z(thr, p[0]); break;
    default: return thr;  // z itself
  }
  return static_cast<float>(v);
}

double parser_stat_function(int fn, const double* args) {
  if (fn < PARSER_FN_FICO_T2P || fn > PARSER_FN_FIPT_T2Z || args == nullptr) return 0.0;
  static const int kCode[9] = {2, 3, 4, 5, 6, 7, 8, 9, 10};
  static const int kNpar[9] = {3, 1, 2, 0, 1, 2, 2, 2, 1};
  // Each family takes three consecutive positions in the order T2P, P2T, T2Z, so the table order
  // must match kCode and kNpar. Offset 7 gives family 2 and kind 1: code 4, p-value to statistic,
  // with two parameters from args[1] and args[2].
  int family = (fn - PARSER_FN_FICO_T2P) / 3, kind = (fn - PARSER_FN_FICO_T2P) % 3;
  int code = kCode[family];
  float par[3] = {0.0f, 0.0f, 0.0f};
  for (int i = 0; i < kNpar[family]; ++i) par[i] = static_cast<float>(args[1 + i]);
  const float* pp = code == 5 ? nullptr : par;
  switch (kind) {
    case 0: return parser_stat_t2p(args[0], code, pp);
    case 1: return parser_stat_p2t(args[0], code, pp);
    default: return parser_stat_t2z(args[0], code, pp);
  }
}

double parser_cdf2stat(double v, double code, double p1, double p2, double p3) {
  // Converting a NaN, an infinity or a value beyond int range to int is undefined, so such codes
  // give 0 first. A code of 3.9 is used as 3.
  if (!std::isfinite(code) || std::fabs(code) > 1e6) return 0.0;
  return nifti_cdf2stat(v, static_cast<int>(std::trunc(code)), p1, p2, p3);
}

double parser_stat2cdf(double v, double code, double p1, double p2, double p3) {
  if (!std::isfinite(code) || std::fabs(code) > 1e6) return 0.0;
  return nifti_stat2cdf(v, static_cast<int>(std::trunc(code)), p1, p2, p3);
}
