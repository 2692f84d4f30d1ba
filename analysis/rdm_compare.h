// Comparison of two triangle vectors by one of seven metrics, and the name
// tables of the neural metric, model rule and comparison metric codes.
#pragma once

// Comparison metric codes.
enum {
  RDM_CMP_SPEARMAN = 1,
  RDM_CMP_PEARSON = 2,
  RDM_CMP_KTAUB = 3,
  RDM_CMP_KTAUA = 4,
  RDM_CMP_CORR_COV = 5,
  RDM_CMP_COSINE_COV = 6,
  RDM_CMP_RHOA = 7
};

// Compares x and y (P values each; never modified) by the metric code.
// scratch1/scratch2 (P floats, caller-owned) are needed and overwritten by
// spearman, ktaub and rhoa; the others accept nulls.  Failures give NaN
// (P < 2, null vectors, unknown metric, a non-finite value, missing
// scratch, no memory); corr_cov and cosine_cov give 0 when P is not a
// triangle number.
float THD_rdm_compare(int P, const float *x, const float *y, int metric, float *scratch1,
                      float *scratch2);

// THD_rdm_compare for spearman (1) or rhoa (7) when ry already holds the
// ranks THD_rdm_rank gives for y, and rx those of x or is null: the same
// value.  Without rx, x's ranks are made and left in scratch1 (which may be
// null when rx is given).  NaN for any other metric and on THD_rdm_compare's
// failures.
float THD_rdm_compare_ranked(int P, const float *x, const float *y, const float *rx, const float *ry, int metric,
                             float *scratch1);

// Code-to-name tables; "?" for an unknown code.
const char *THD_rdm_neural_metric_name(int code);
const char *THD_rdm_model_rule_name(int code);
const char *THD_rdm_compare_metric_name(int code);
