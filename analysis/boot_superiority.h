// Paired bootstrap superiority tests: is one model better than another?
// Both tests resample subjects, centre every draw's difference on the
// observed one d and count a draw when its distance |d_b - d| reaches |d|
// (ties count); p = (count + 1) / (draws + 1) and z is the signed two-sided
// z of p.  A draw whose difference is not finite never counts.
#pragma once

#include <functional>

#include "analysis/mantel.h"
#include "analysis/rdm.h"
#include "analysis/resample_sets.h"

// Fold scores of both fitted models after both are fitted again on one
// bootstrap draw: row holds the source subject of each of the S positions;
// za, fa, zb, fb receive S x F scores and flags of the positions, laid out as
// the observed ones.
using rsa_fit_refit = std::function<void(const int *row, float *za, unsigned char *fa, float *zb, unsigned char *fb)>;

// Superiority of two scores held per subject and fold.  za, zb hold S x F
// scores (subject s, fold v at v + F s) with validity flags fa, fb; subject
// s contributes the mean of za - zb over the folds valid in both, when that
// mean is finite.  d is the mean over the J contributing subjects.  Draw k
// of set (S subjects a row) scores both models fitted again on the drawn
// subjects (refit) and takes the mean of its positions' contributions (0
// when none contributes, which then counts); bmean[k] receives it and
// bdev[k] (when given) |bmean[k] - d|.
// Refusals: S < 2, F < 1 or a null score/flag gives (0, -1, 0, draws), as
// does J = 0; without bmean, refit, draws of S or with J = 1: (d, -1, d, draws).
THD_rdm_test rsa_fit_contrast_boot(int S, int F, const float *za, const unsigned char *fa, const float *zb,
                                   const unsigned char *fb, const THD_boot_set *set, float *bmean, float *bdev,
                                   const rsa_fit_refit &refit);

// Superiority of model A over model B for the neural RDM: d = compare(neural,
// A) - compare(neural, B) (THD_rdm_contrast).  Draw b compares over its pair
// vectors (THD_boot_pairs); with fewer than 2 kept pairs its difference is
// NaN.  draws[b] receives d_b and centred[b] (when given) |d_b - d|; both
// hold bs->nboot floats.  A non-finite d is never extreme: p = 1, z = 0.
// flag (one int per subject) is the caller's, as for the interval routines;
// no draw is skipped here, so its contents are not used.
// Refusals: a null RDM or work gives (NaN, -1, 0, nboot); without a usable
// set (nboot > 0, bs->n = neural->n, work sized for n), draws or flag:
// (d, -1, d, nboot).
THD_rdm_test rsa_boot_contrast_test(const THD_rdm *neural, const THD_rdm *A, const THD_rdm *B, int metric,
                                    const THD_boot_set *bs, THD_rdm_work *work, float *draws, int *flag,
                                    float *centred);
