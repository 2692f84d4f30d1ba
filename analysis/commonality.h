// Commonality analysis: the variance of a neural triangle vector that two
// or three model vectors explain together, split into what each explains
// alone and what they share, plus partial R2 effect sizes; and relabelling
// tests of the partition (Freedman-Lane for unique components and partial
// R2, whole-matrix relabelling for the shared regions), for one neural
// matrix or over subjects sharing one condition relabelling.
//
// Vectors are ranked under rank mode 1 (raw under 2) and standardised as in
// the joint regression.  Component order (two models): uniq_A, uniq_B,
// common_A_B, partialR2_A, partialR2_B.  Three models: uniq_A_given_B_C,
// uniq_B_given_A_C, uniq_C_given_A_B, common_A_B_not_C, common_A_C_not_B,
// common_B_C_not_A, common_A_B_C, partialR2_A_given_B_C,
// partialR2_B_given_A_C, partialR2_C_given_A_B.  Null stores and per-subject
// outputs are component-major blocks.  All routines are silent.
#pragma once

#include "analysis/mantel.h"
#include "analysis/rdm.h"

// The five components of already standardised y, a, b (double precision).
void THD_commonality2_parts(int P, const float *y, const float *a, const float *b, double *out);
// The five components of one neural vector; 1 when refused, 0 otherwise.
int THD_commonality2(int P, const float *neural, const float *A, const float *B, int rank_mode,
                     THD_rdm_work *work, float *out);
// Relabelling test of the partition for one neural matrix.
int THD_commonality2_permtest(const THD_rdm *neural, const THD_rdm *A, const THD_rdm *B,
                              int rank_mode, const THD_perm_set *set, THD_rdm_work *work,
                              float *values, float *pvals, float *zvals, float *null_store);
// The Freedman-Lane loop of one unique component (tested 0 = A, 1 = B) and
// its partial R2: counts[] and the store blocks of those two components.
void THD_commonality2_unique_null(int P, int n, int tested, const float *y, const float *a,
                                  const float *b, const double *observed,
                                  const THD_perm_set *set, THD_rdm_work *work, int *counts,
                                  float *null_store);
// The partition over S subjects' triangles (S x P floats back to back).
int THD_commonality2_multi(int S, int n, const float *neural, const THD_rdm *A, const THD_rdm *B,
                           int rank_mode, const THD_perm_set *set, THD_rdm_work *work,
                           float *values, float *pvals, float *zvals, float *null_store,
                           float *per_subject);

// The ten components of already standardised y, a, b, c (double precision).
void THD_commonality3_parts(int P, const float *y, const float *a, const float *b,
                            const float *c, double *out);
int THD_commonality3(int P, const float *neural, const float *A, const float *B, const float *C,
                     int rank_mode, THD_rdm_work *work, float *out);
int THD_commonality3_permtest(const THD_rdm *neural, const THD_rdm *A, const THD_rdm *B,
                              const THD_rdm *C, int rank_mode, const THD_perm_set *set,
                              THD_rdm_work *work, float *values, float *pvals, float *zvals,
                              float *null_store);
int THD_commonality3_multi(int S, int n, const float *neural, const THD_rdm *A, const THD_rdm *B,
                           const THD_rdm *C, int rank_mode, const THD_perm_set *set,
                           THD_rdm_work *work, float *values, float *pvals, float *zvals,
                           float *null_store, float *per_subject);
