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

// A triangle vector made ready for many comparisons by one metric: its
// finite flag, and for spearman and rhoa its average ranks; for pearson and
// spearman the mean and the sum of squared deviations of the values it
// compares.  Comparing two prepared vectors is then one pass over them.
// val points to the caller's storage (x itself, or the rank store), which
// must outlive the form.
typedef struct THD_rdm_prepared {
  int P, metric;
  int finite;        // 0 when a value of x is not finite: every comparison is NaN
  const float *val;  // the values compared: x (pearson, ktaub, ktaua, cov) or its ranks (spearman, rhoa)
  float mean, ss;    // pearson and spearman: mean of val, sum of (val - mean)^2, both in index order
} THD_rdm_prepared;

// Prepares the P values of x for comparisons by metric.  spearman and rhoa
// write x's ranks (THD_rdm_rank) into rank_store (P floats); the other
// metrics keep x itself and accept a null rank_store.  1 on bad arguments
// (P < 2, null x, unknown metric, spearman or rhoa without rank_store): the
// form then compares as NaN; else 0.
int THD_rdm_prepare(int P, const float *x, int metric, float *rank_store, THD_rdm_prepared *out);
// The same as THD_rdm_prepare for spearman or rhoa when ranks already holds
// x's ranks (THD_rdm_rank), which are kept in place of new ones.
int THD_rdm_prepare_ranked(int P, const float *x, const float *ranks, int metric, THD_rdm_prepared *out);

// THD_rdm_compare(P, x, y, metric, ...) of the prepared x and y, to the last
// bit.  scratch1/scratch2 (P floats) are needed by ktaub only.  NaN when the
// forms differ in P or metric, or as THD_rdm_compare fails.
float THD_rdm_compare_prepared(const THD_rdm_prepared *x, const THD_rdm_prepared *y, float *scratch1,
                               float *scratch2);

// Code-to-name tables; "?" for an unknown code.
const char *THD_rdm_neural_metric_name(int code);
const char *THD_rdm_model_rule_name(int code);
const char *THD_rdm_compare_metric_name(int code);
