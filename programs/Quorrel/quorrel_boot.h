// Subject-bootstrap percentile intervals of IS-RSA effects at one location,
// and the paired bootstrap test of a model contrast.  Every routine resamples
// the subjects of a THD_boot_set draw by draw: a draw's pair vectors hold,
// for every position pair l < m whose drawn subjects s, t differ, the entry
// (s, t) of each RDM (pairs of a subject with its own copy are left out).
//
// The interval routines skip draws with fewer than 3 distinct subjects or
// at most 2 kept pairs, and draws whose value is not finite; they write 0
// for both bounds when no draw is usable.  Stores and buffers belong to the
// caller; flag holds one int per subject and is cleared for every draw.
// The intervals are the percentile intervals of analysis/intervals.h
// ("mix" form).
#pragma once

#include "analysis/mantel.h"
#include "analysis/rdm.h"
#include "analysis/resample_sets.h"

// Pair vectors of draw b for k RDMs: returns the number c of kept pairs, the
// vectors written into out[0..k-1] (each at least n(n-1)/2 long).
int rsa_boot_pairs(const THD_boot_set *bs, int b, int k, const THD_rdm *const *rdm, float *const *out);

// Number of distinct subjects of draw b (flag: bs->n ints, cleared here).
int rsa_boot_distinct(const THD_boot_set *bs, int b, int *flag);

// Interval of the comparison of neural with model (draws: nboot floats).
void rsa_boot_ci_model(const THD_rdm *neural, const THD_rdm *model, int metric, const THD_boot_set *bs,
                       THD_rdm_work *work, float *draws, float alpha, int *flag, float *lo, float *hi);

// Intervals of the K model coefficients of a joint fit (joint != 0, all K
// models and J nuisances in one fit) or of K fits of one model with the J
// nuisances; bounds written at index loc of lo[l] and hi[l].  ybuf and the
// K + J column buffers (models first) hold the draw's pair vectors; coefs
// holds K x nboot values, coef_out K + J.  A draw whose fit fails is
// skipped like an unusable draw.
void rsa_boot_ci_fit(const THD_rdm *neural, int K, THD_rdm *const *models, int J, THD_rdm *const *nuis,
                     int rank_mode, float alpha, int joint, const THD_boot_set *bs, THD_rdm_work *work,
                     float *ybuf, float *const *cols, float *coefs, float *coef_out, int *flag,
                     float *const *lo, float *const *hi, int loc);

// Interval of compare(neural, A) - compare(neural, B) over the same pairs.
void rsa_boot_ci_contrast(const THD_rdm *neural, const THD_rdm *A, const THD_rdm *B, int metric,
                          const THD_boot_set *bs, THD_rdm_work *work, float alpha, float *draws, int *flag,
                          float *lo, float *hi);

// Paired bootstrap superiority test of the contrast d = compare(neural, A)
// - compare(neural, B): every draw's difference d_b goes to draws[b], its
// centred distance |d_b - d| to centred[b] (when given); a draw counts when
// that distance reaches |d|; p = (count + 1) / (nboot + 1), z the signed
// two-sided z of p.  Without draws, store or flags: stat d, p -1, z d.
THD_rdm_test rsa_boot_contrast_test(const THD_rdm *neural, const THD_rdm *A, const THD_rdm *B, int metric,
                                    const THD_boot_set *bs, THD_rdm_work *work, float *draws, int *flag,
                                    float *centred);

// Intervals of the S commonality components of two or three models
// (models[0..nmodel-1]); vals holds S x nboot floats, ybuf and cols[0..2]
// pair buffers.  Bounds go to lo[k], hi[k] for k < S.
void rsa_boot_ci_commonality(const THD_rdm *neural, int nmodel, const THD_rdm *const *models, int rank_mode,
                             const THD_boot_set *bs, THD_rdm_work *work, float alpha, float *ybuf,
                             float *const *cols, float *vals, int *flag, float *lo, float *hi);
