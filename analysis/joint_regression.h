// Joint regression of a neural triangle vector on several model triangles:
// every vector is optionally ranked (rank mode 1) or taken raw (mode 2) and
// then standardised (mean 0, population SD 1), so the coefficients are
// standardised weights.  Offers a one-shot fit, a precomputed design for
// many fits against fixed models, the full test (weights, partial
// correlations and Freedman-Lane relabelling p-values, with nuisance
// columns fitted but not reported) and the model intercorrelation table.
// Every routine is silent and rejects rank modes other than 1 and 2.
#pragma once

#include "analysis/mantel.h"
#include "analysis/rdm.h"

// A standardised design of ncol columns over npair pairs with its
// pseudo-inverse (ncol x npair, row-major).
typedef struct THD_rdm_design {
  int npair;
  int ncol;
  int rank_mode;
  float *pinv;
} THD_rdm_design;

// (v - mean) / SD with the population SD in single precision; an SD that
// is not positive zeroes the vector and gives 0; otherwise 1 (also for a
// NaN SD, whose values pass through).  P <= 0 gives 1, nothing touched.
int THD_vec_standardize(int P, float *v);

// Pseudo-inverse (k x m, row-major) of an m x k row-major matrix; 1 on
// success, 0 when the decomposition fails (out untouched).
int THD_float_psinv(int m, int k, const float *mat, float *out);

// One-shot joint fit of K model vectors; 1 with the K weights written, 0
// on refusal (nothing written) or when the neural vector has no spread or
// the pseudo-inverse fails (weights 0).
int THD_rdm_joint_regress(int P, const float *neural, int K, const float *const *models,
                          int rank_mode, THD_rdm_work *work, float *out);

// Standardised design of K column vectors and its pseudo-inverse; null on
// refusal, no memory or a failed pseudo-inverse.  Free with THD_rdm_design_free.
THD_rdm_design *THD_rdm_design_new(int P, int K, const float *const *cols, int rank_mode,
                                   THD_rdm_work *work);
void THD_rdm_design_free(THD_rdm_design *design);
// Standardised fit of one neural vector: 1 with ncol weights; 0 unwritten
// on bad pointers or too small a work; 0 with zero weights when the neural
// vector has no spread.
int THD_rdm_design_fit(const THD_rdm_design *design, const float *neural, THD_rdm_work *work,
                       float *out);

// The rdm's triangle (work->npair long), ranked when rank is true,
// standardised, written into column col of a row-major P x ncols design.
void THD_rdm_design_column(THD_rdm_work *work, float *design, int ncols, int col,
                           const THD_rdm *rdm, bool rank);

// Residual of y after least squares on every column of the P x T design
// except d (no intercept).  Scratch: s1 P x (T-1), s2 (T-1) x P, coef T-1,
// fit P.  With T = 1 or a failed pseudo-inverse the residual is y.
void THD_design_residualize(int P, int T, const float *design, int d, const float *y,
                            float *resid, float *s1, float *s2, float *coef, float *fit);
// The two halves of THD_design_residualize, for many vectors against one
// reduced design: THD_design_reduce writes the design without column d
// into s1 (P x (T-1)) and its pseudo-inverse into s2, returning 1, or 0
// with T = 1 or a failed pseudo-inverse; THD_design_reduced_residual then
// writes the residual of y on those R = T-1 columns (coef R, fit P scratch).
int THD_design_reduce(int P, int T, const float *design, int d, float *s1, float *s2);
void THD_design_reduced_residual(int P, int R, const float *s1, const float *s2, const float *y, float *resid,
                                 float *coef, float *fit);

// The full test: K model RDMs, Q nuisance RDMs (or null), relabelling set
// (or null).  Writes K weights and partial correlations, and K p-values
// when both pvals and set are given.  With other columns beside a model
// (K + Q > 1) a relabelling counts when its pivotal statistic
// (analysis/joint_pivot.h) reaches the observed one, the reduced fit's
// residual being relabelled with its row part widened for the row
// dimensions that fit took; alone, when its weight does.  The null store
// (K x nperm) gets the magnitudes of those compared statistics
// (THD_rdm_joint_permtest), the relabelled weights with their sign (the
// _signed form) or the compared statistics with their sign (the _pivots
// form), slot 0 holding the observed one.  0 when done, 1 when refused
// (K < 1, K + Q above work->ncap, failed pseudo-inverse).  is_signed: 0
// magnitudes, 1 signed weights, 2 signed statistics.
int THD_rdm_joint_permtest_core(const THD_rdm *neural, int K, THD_rdm *const *models, int Q,
                                THD_rdm *const *nuis, int rank_mode, const THD_perm_set *set,
                                THD_rdm_work *work, float *weights, float *partials, float *pvals,
                                float *null_store, int is_signed);
int THD_rdm_joint_permtest(const THD_rdm *neural, int K, THD_rdm *const *models, int Q,
                           THD_rdm *const *nuis, int rank_mode, const THD_perm_set *set,
                           THD_rdm_work *work, float *weights, float *partials, float *pvals,
                           float *null_store);
int THD_rdm_joint_permtest_signed(const THD_rdm *neural, int K, THD_rdm *const *models, int Q,
                                  THD_rdm *const *nuis, int rank_mode, const THD_perm_set *set,
                                  THD_rdm_work *work, float *weights, float *partials,
                                  float *pvals, float *null_store);
int THD_rdm_joint_permtest_pivots(const THD_rdm *neural, int K, THD_rdm *const *models, int Q,
                                  THD_rdm *const *nuis, int rank_mode, const THD_perm_set *set,
                                  THD_rdm_work *work, float *weights, float *partials,
                                  float *pvals, float *null_store);

// K x K table of THD_rdm_compare between model triangles (1 on the diagonal).
void THD_rdm_model_intercorr(int K, THD_rdm *const *models, int metric, THD_rdm_work *work,
                             float *out);
