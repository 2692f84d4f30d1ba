// Subject-bootstrap intervals of RDM effects at one location.
// Every routine resamples the subjects of a THD_boot_set draw by draw over
// the draw's pair vectors (analysis/boot_pairs.h); the paired superiority
// test of a model contrast is rsa_boot_contrast_test
// (analysis/boot_superiority.h).
//
// The interval routines skip draws with fewer than 3 distinct subjects or
// at most 2 kept pairs, and draws whose value is not finite; they write 0
// for both bounds when no draw is usable.  Stores and buffers belong to the
// caller; flag holds one int per subject and is cleared for every draw.
// A rank_mode of 1 ranks the pair vectors of every draw before a fit, 2
// keeps them raw.  Each model may come with a rank source (ranks null, or
// its entry null: the model's entries are kept in every draw), from which
// every draw rebuilds it (analysis/boot_pairs.h).
//
// The limits are symmetric about the estimate of the whole group: est -+
// the larger of the draws' two tails from their median, median - Q(alpha/2)
// and Q(1 - alpha/2) - median (Q the "mix" percentile of
// analysis/intervals.h), then kept within the statistic's range (a
// comparison within -1..1, a contrast within -2..2, a unique part or
// partial R2 within 0..1, a shared part within -1..1; a coefficient is not
// bounded), so they always hold their own estimate and may reach beyond
// every draw.  The draws themselves are not centred on the estimate: a draw
// holds about 63% of the subjects, so a part of explained variance sits
// above the group's, and with a model that ranks them anew its statistic
// sits below the group's as a smaller group's does; their plain
// percentiles then miss the estimate.  Near a bound the draws' long tail
// lies on the bound's far side, and the estimate's spread on the near
// side: moved onto the estimate alone (each tail on its own side) the
// draws held the unique part or partial R2 of a model beside a correlated
// one in only 0.83-0.89 of simulated studies at 6-8 subjects
// (bench/coverage/isrsa_subjects.py).  Where the estimate is not finite the
// limits are the draws' percentiles.
#pragma once

#include "analysis/boot_pairs.h"
#include "analysis/mantel.h"
#include "analysis/rdm.h"
#include "analysis/resample_sets.h"

// Interval of the comparison of neural with model (draws: nboot floats).
void rsa_boot_ci_model(const THD_rdm *neural, const THD_rdm *model, int metric, const THD_boot_set *bs,
                       THD_rdm_work *work, float *draws, float alpha, int *flag, float *lo, float *hi,
                       THD_boot_ranks *model_ranks = nullptr);

// Intervals of the K model coefficients of a joint fit (joint != 0, all K
// models and J nuisances in one fit) or of K fits of one model with the J
// nuisances; bounds written at index loc of lo[l] and hi[l].  ybuf and the
// K + J column buffers (models first) hold the draw's pair vectors; coefs
// holds K x nboot values, coef_out K + J.  A draw whose fit fails is
// skipped like an unusable draw.  ranks: K sources of the models or null.
void rsa_boot_ci_fit(const THD_rdm *neural, int K, THD_rdm *const *models, int J, THD_rdm *const *nuis, int rank_mode,
                     float alpha, int joint, const THD_boot_set *bs, THD_rdm_work *work, float *ybuf,
                     float *const *cols, float *coefs, float *coef_out, int *flag, float *const *lo, float *const *hi,
                     int loc, THD_boot_ranks *const *ranks = nullptr);

// Interval of compare(neural, A) - compare(neural, B) over the same pairs.
void rsa_boot_ci_contrast(const THD_rdm *neural, const THD_rdm *A, const THD_rdm *B, int metric, const THD_boot_set *bs,
                          THD_rdm_work *work, float alpha, float *draws, int *flag, float *lo, float *hi,
                          THD_boot_ranks *ranks_a = nullptr, THD_boot_ranks *ranks_b = nullptr);

// Intervals of the S commonality components of two or three models
// (models[0..nmodel-1]); vals holds S x nboot floats, ybuf and cols[0..2]
// pair buffers.  Bounds go to lo[k], hi[k] for k < S.  ranks: nmodel
// sources of the models or null.
void THD_rdm_boot_ci_commonality(const THD_rdm *neural, int nmodel, const THD_rdm *const *models, int rank_mode,
                             const THD_boot_set *bs, THD_rdm_work *work, float alpha, float *ybuf,
                             float *const *cols, float *vals, int *flag, float *lo, float *hi,
                             THD_boot_ranks *const *ranks = nullptr);
