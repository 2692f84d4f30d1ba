// Mantel tests of a neural RDM against a model RDM (items of the model
// relabelled, rows and columns together), the same test for the difference
// of two models, a cache of every relabelled copy of fixed models for
// searchlight runs, the signed z of a permutation p, and the scratch record
// shared by the RDM tests.
//
// Counting rule of every test: row k of the relabelling set counts when the
// magnitude of its null value reaches the magnitude of the observed one
// (a NaN never counts); p = count / nperm with no +1 correction.  An
// observed statistic that is not finite is never extreme: p = 1 and z = 0.
#pragma once

#include <cstdint>

#include "analysis/rdm.h"

typedef struct THD_perm_set THD_perm_set;

// Scratch space for one test at a time (n >= 3 items, npair = n(n-1)/2).
typedef struct THD_rdm_work {
  int n;
  int npair;
  int ncap;          // design-column capacity, at least 1
  float *vec[7];     // scratch triangle vectors
  float *coef;       // ncap + 1 coefficients
  float *xcol;       // ncap x npair design scratch
  float *pcol;       // ncap x npair pseudo-inverse scratch
  float *pvec[2];    // further pair scratch
  THD_rdm *scratch_rdm;  // n x n scratch matrix
} THD_rdm_work;

// The result of every RDM test: stat; p (-1 without a set); z (signed z of p,
// or the Fisher z of stat without a set); nperm (0 without a set).
typedef struct THD_rdm_test {
  float stat;
  float p;
  float z;
  int nperm;
} THD_rdm_test;

// Relabelled, prepared triangles of fixed models under every row of a set
// (the set is referenced, not owned).  The triangles of model j fill
// vecs + j*nperm*npair onwards (rows in blocks of interleaved triangles, so
// that the tests can run several rows side by side; mantel.cpp keeps the
// layout private); ss[j*nperm + k] is the sum of squares of row k's.
typedef struct THD_rdm_mantel_cache {
  int n;
  int npair;
  int nmodel;
  int nperm;
  int metric;  // 1 spearman, 2 pearson or 7 rhoa
  const THD_perm_set *set;
  float *vecs;
  float *ss;
  float *tri;   // metrics 1 and 7: each model's own triangle (nmodel x npair),
  float *rank;  // and its ranks, so the observed statistic needs no ranking
} THD_rdm_mantel_cache;

// Work record for n items and nmodel design columns (ncap = nmodel, or 1
// when nmodel < 2); null when n < 3 or memory runs out.
THD_rdm_work *THD_rdm_work_new(int n, int nmodel);
void THD_rdm_work_free(THD_rdm_work *work);

// Two-sided normal z of p carrying the sign of stat (p <= 0 taken as 1e-8,
// 0 when p >= 1).
float THD_p2z_signed(float p, float stat);

// Mantel test of neural against model under the comparison metric; set may
// be null (Fisher z only).  null_store (nperm floats) receives |null value|
// per row.
THD_rdm_test THD_rdm_mantel(const THD_rdm *neural, const THD_rdm *model, int metric,
                            const THD_perm_set *set, THD_rdm_work *work, float *null_store);

// Builds the cache for metric 1, 2 or 7 (its rows filled on up to nthreads
// threads, the same values on any number); null (so the caller can fall
// back) on any refusal or when memory runs out.
THD_rdm_mantel_cache *THD_rdm_mantel_cache_new(int nmodel, THD_rdm *const *models, int metric,
                                               const THD_perm_set *set, int nthreads = 1);
void THD_rdm_mantel_cache_free(THD_rdm_mantel_cache *cache);
// 4 x nmodel x nperm x (npair + 1) + 48 (the relabelled triangles; the
// models' own triangles and ranks add 8 x nmodel x npair); 0 for null.
int64_t THD_rdm_mantel_cache_bytes(const THD_rdm_mantel_cache *cache);
// Mantel test of neural against the model cached in slot; an unusable slot
// or size falls back to THD_rdm_mantel; null pointers give (0, -1, 0, 0).
THD_rdm_test THD_rdm_mantel_cached(const THD_rdm *neural, const THD_rdm *model,
                                   const THD_rdm_mantel_cache *cache, int slot,
                                   THD_rdm_work *work, float *null_store);

// THD_rdm_mantel_cached of count neural RDMs against one cached model at
// once: tests[i] and null_stores[i] (nperm floats each) are the result and
// the stored nulls of THD_rdm_mantel_cached(neurals[i], ...), bit for bit,
// while the cache is read once for all of them instead of once each.
// 0 on success; -1 (nothing written) for a null pointer, a count below 1,
// an unusable slot or size.
int THD_rdm_mantel_cached_many(int count, const THD_rdm *const *neurals, const THD_rdm *model,
                               const THD_rdm_mantel_cache *cache, int slot, THD_rdm_work *work,
                               float *const *null_stores, THD_rdm_test *tests);

// The cached test over rows k0 <= k < k1 of the set only, so that blocks
// of rows can run side by side: null_store[k] = |null value| for those rows
// (the values THD_rdm_mantel_cached stores), *stat_out = the observed
// statistic; returns how many of the rows reach |stat| (summed over blocks
// covering every row and given to THD_rdm_test_from_count, the result of
// THD_rdm_mantel_cached).  k0 and k1 must be multiples of
// THD_rdm_mantel_row_block() (k1 may also be nperm).  -1 (nothing written)
// when a size, slot or range is unusable.
int THD_rdm_mantel_cached_rows(const THD_rdm *neural, const THD_rdm *model, const THD_rdm_mantel_cache *cache,
                               int slot, THD_rdm_work *work, int k0, int k1, float *null_store, float *stat_out);
int THD_rdm_mantel_row_block(void);
// A test result from the count of extreme rows under the counting rule above.
THD_rdm_test THD_rdm_test_from_count(float stat, int count, int nperm);

// rA - rB, the comparisons of neural with model A and model B; rA and rB
// are written when given.
float THD_rdm_contrast(const THD_rdm *neural, const THD_rdm *A, const THD_rdm *B, int metric,
                       THD_rdm_work *work, float *rA, float *rB);
// Relabelling test of the contrast (both models relabelled by the same row).
THD_rdm_test THD_rdm_contrast_permtest(const THD_rdm *neural, const THD_rdm *A, const THD_rdm *B,
                                       int metric, const THD_perm_set *set, THD_rdm_work *work,
                                       float *null_store);
// The contrast test from two cache slots, falling back like THD_rdm_mantel_cached.
THD_rdm_test THD_rdm_contrast_cached(const THD_rdm *neural, const THD_rdm *A, const THD_rdm *B,
                                     const THD_rdm_mantel_cache *cache, int slotA, int slotB,
                                     THD_rdm_work *work, float *null_store);
// The same where model A or B enters negated (negA, negB): A and B are the
// matrices compared (the negated copy of a cached model), the slots those
// of the models as cached, whose relabelled comparisons enter negated too.
THD_rdm_test THD_rdm_contrast_cached_negated(const THD_rdm *neural, const THD_rdm *A, const THD_rdm *B,
                                             const THD_rdm_mantel_cache *cache, int slotA, int slotB, int negA,
                                             int negB, THD_rdm_work *work, float *null_store);
