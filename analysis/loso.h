// Leave-one-subject-out prediction of behavioural scores from a neural
// subject-by-subject matrix, with a relabelling p-value obtained by moving
// the scores over subjects while the matrix stays fixed.  The p is the
// upper tail (the share of relabelled accuracies r* >= r, ties included;
// the null output holds r*) and z its one-sided normal z: a prediction is
// tested for being better than chance, and a leave-one-out accuracy's null
// lies well below 0.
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

// Leave-one-out predictions for the subjects of one bootstrap draw: row
// holds the subject at each of the n = neural->n positions.  Each position
// is predicted from the positions holding other subjects (copies of its
// own subject are left out, as it is left out of its own prediction), with
// the neighbour weights (every measure) or, with annak, the typicality
// form (one measure); the identity row gives the predictions of the
// observed subjects.  ys receives the drawn scores and preds the
// predictions (M x n each, measure-major).  Returns 0, or 1 on bad
// arguments (an index outside the subjects, fewer than 3 distinct
// subjects, annak with M != 1) or no memory.
int THD_rdm_loo_draw_predictions(const THD_rdm *neural, int annak, int M, const float *const *cols, const int *row,
                                 float *preds, float *ys);
