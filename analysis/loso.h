// Leave-one-subject-out prediction of behavioural scores from a neural
// subject-by-subject matrix, with a relabelling p-value obtained by moving
// the scores over subjects while the matrix stays fixed.
//
// Closeness of subjects i and j is mat(i, j) for similarities and -mat(i, j)
// for distances.  Neighbour form: the held subject's score is the mean of
// the others' scores weighted by the rank of their closeness.  Typicality
// (annak) form: per fold, a line fitted to the training subjects' scores
// against their mean closeness to the other training subjects.  Profile
// form: several measures with the neighbour weights, accuracy averaged.
// The accuracy is THD_rdm_compare of predictions with true scores; without
// a set p = -1, nperm = 0 and z is the clamped Fisher z.  A NaN accuracy is
// never extreme (p = 1, z = 0).  The work record lends two scratch vectors.
#pragma once

#include "analysis/mantel.h"
#include "analysis/rdm.h"

THD_rdm_test THD_rdm_loo_neighbor(const THD_rdm *neural, const float *y, int metric,
                                  const THD_perm_set *set, THD_rdm_work *work, float *nulls,
                                  float *preds);
THD_rdm_test THD_rdm_loo_annak(const THD_rdm *neural, const float *y, int metric,
                               const THD_perm_set *set, THD_rdm_work *work, float *nulls,
                               float *preds);
// cols: M arrays of n scores; preds receives M x n floats, measure-major.
THD_rdm_test THD_rdm_loo_profile(const THD_rdm *neural, int M, const float *const *cols,
                                 int metric, const THD_perm_set *set, THD_rdm_work *work,
                                 float *nulls, float *preds);
// Neighbour predictions of every measure into preds (M x n) and the mean of
// the M comparisons; s1, s2 are n-float scratch, w1, w2 the comparison scratch.
float THD_rdm_loo_profile_score(const THD_rdm *neural, int M, const float *const *cols,
                                int metric, float *preds, float *s1, float *s2, float *w1,
                                float *w2);

THD_rdm_test THD_rdm_loo_neighbor_plain(const THD_rdm *neural, const float *y, int metric,
                                        const THD_perm_set *set, THD_rdm_work *work,
                                        float *nulls);
THD_rdm_test THD_rdm_loo_annak_plain(const THD_rdm *neural, const float *y, int metric,
                                     const THD_perm_set *set, THD_rdm_work *work, float *nulls);
THD_rdm_test THD_rdm_loo_profile_plain(const THD_rdm *neural, int M, const float *const *cols,
                                       int metric, const THD_perm_set *set, THD_rdm_work *work,
                                       float *nulls);
