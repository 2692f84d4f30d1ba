// Classic RSA (items are conditions, one condition RDM per subject): the
// condition bootstrap draws, the joint subject x condition bootstrap
// interval, percentile intervals, and the per-location work of model
// contrasts and of commonality over subjects.  Everything here works on
// plain arrays: subject triangles (n x P, subject-major), model triangles
// (P floats, or n x P for a model given per subject) and the shared sets.
#pragma once

#include <cstdint>
#include <vector>

#include "analysis/mantel.h"
#include "analysis/perm_sets.h"
#include "analysis/rdm.h"
#include "analysis/resample_sets.h"

// Condition resamples of classic RSA, drawn once per run.  Draw b holds the
// conditions pos[offset[b] .. offset[b] + npos[b] - 1]: the members of its
// sampled condition groups, group after group in sample order.
struct rsa_cond_boot_set {
  int ndraw = 0;     // draws (-cond_bootstrap N)
  int ncond = 0;     // conditions K
  int ngroup = 0;    // resampled condition groups G
  int maxpos = 0;    // largest npos
  int maxpairs = 0;  // maxpos (maxpos - 1) / 2
  int nusable = 0;   // draws with at least 3 distinct conditions
  std::vector<int> npos, offset, pos;
  std::vector<unsigned char> usable;
};

// Draws the condition bootstrap: G groups from the -cond_group file (one
// label per condition; null: every condition its own group), B draws of G
// groups with replacement from the seed.  Null after an error message on any
// fault (the caller stops the run).
rsa_cond_boot_set *rsa_cond_boot_build(const char *cond_group, int K, int B, uint64_t seed);

// The position pairs p < q of draw b whose two conditions differ: for each,
// the triangle position of the condition pair (smaller, larger) in tri_pos
// and the two conditions (at p, at q) in ci and cj.  Returns the count;
// each output holds at least maxpairs ints.
int rsa_cond_boot_pairs(const rsa_cond_boot_set &cb, int b, int *tri_pos, int *ci, int *cj);

// Triangle position of the condition pair (i, j), i < j, of K conditions.
inline int rsa_tri_pos(int K, int i, int j) { return i * K - i * (i + 1) / 2 + (j - i - 1); }

// Joint subject x condition bootstrap interval of one effect (the group mean
// of the n subject values z): subject-only, condition-only and simultaneous
// draw means, their variances combined with a finite-sample correction, and
// a Student-t interval around the mean.  v holds the subjects' values under
// every condition draw (subject s, draw j at s x ndraw + j).  Writes *lower
// and *upper (through tanh when transform is set) or leaves them untouched
// when the interval is not defined.  scratch: nboot + 2 ndraw floats.
void rsa_dual_boot_interval(int n, const float *z, const THD_boot_set *subj_boot, const rsa_cond_boot_set *cb,
                            const float *v, int transform, float alpha, float *scratch, float *lower,
                            float *upper);

struct rsa_classic_work;

// Interval of the mean of n subject values (Fisher z with fisher: tanh
// ends) under the subject draws: the symmetric studentised limits of
// analysis/intervals.h (THD_boot_t_mean_interval), w.means its scratch.
// Values that do not vary get NaN limits, counted in w.boot_blank; limits
// of Fisher z values (a model's r) tied at an end are counted in w.boot_tied.
void rsa_subject_boot_interval(int n, const float *vals, const THD_boot_set *subj_boot, float alpha, int fisher,
                               rsa_classic_work &w, float *lower, float *upper);

// The data one classic location hands to its contrasts and commonality.
struct rsa_classic_loc {
  int n = 0;                  // subjects
  int K = 0;                  // conditions
  int P = 0;                  // condition pairs K (K - 1) / 2
  const float *tri = nullptr; // n x P subject triangles
  const float *sm = nullptr;  // n x K x K second-moment matrices (metrics corr_cov, cosine_cov), else null
  int metric = 0;             // comparison metric code
};

// The shared sets of the run as a classic location uses them.
struct rsa_classic_sets {
  const THD_perm_set *subj_perm = nullptr;  // subject sign flips; null: Student t / normal approximation
  const THD_boot_set *subj_boot = nullptr;  // -bootstrap draws, or null
  const rsa_cond_boot_set *cond_boot_set = nullptr;  // -cond_bootstrap draws, or null
  float alpha = 0.05f;                      // 1 - boot_ci / 100
  bool signedrank = false;                  // -group_test signedrank
};

// Scratch of the classic contrasts and commonality, sized once per run.
struct rsa_classic_work {
  std::vector<float> diff, dualv, means, s1, s2, x, y, yb, scratch, comp;
  std::vector<float> jdual, jsum, jcoef, jcol, jmod;  // joint-regression condition draws
  std::vector<int> tri_pos, ci, cj;
  THD_rdm_work *cwork = nullptr;  // joint refits over a condition draw's kept pairs
  long long boot_blank = 0;       // -bootstrap limits left blank: the subjects' values do not vary
  long long boot_tied = 0;        // -bootstrap limits of a model's r with subjects tied at an end
  rsa_classic_work() = default;
  rsa_classic_work(const rsa_classic_work &) = delete;
  rsa_classic_work &operator=(const rsa_classic_work &) = delete;
  ~rsa_classic_work();
  void size(int n, int P, const THD_boot_set *subj_boot, const rsa_cond_boot_set *cb, int ncomp);
};

// Bootstrap intervals of one separately tested model at a location, from
// the subjects' clipped Fisher z values z (n) and the model's triangle
// (P floats, or n x P when per_subject is set):
// - both bootstraps: the dual interval (tanh ends) into lo, hi;
// - -bootstrap alone: the symmetric studentised interval of the mean z
//   (tanh ends);
// - -cond_bootstrap alone: the percentile interval over the usable
//   condition draws of tanh(mean subject cz over the draw's kept pairs)
//   into clo, chi (0 and 0 without a valid draw).
// Outputs of an interval that is not made are left as they are.
void rsa_classic_model_interval(const rsa_classic_loc &loc, const float *mtri, bool per_subject, const float *z,
                                const rsa_classic_sets &sets, rsa_classic_work &w, float *lo, float *hi, float *clo,
                                float *chi);

// The same three intervals for the M coefficients of a joint regression
// (coef: n x M, subject rows; no tanh), each condition draw refitted over
// its kept pairs with cwork (a work for maxpairs pairs and M models).
// lo, hi, clo, chi: M floats each.
void rsa_classic_joint_intervals(const rsa_classic_loc &loc, int M, const float *const *mtri, const float *coef,
                                 const rsa_classic_sets &sets, THD_rdm_work *cwork, rsa_classic_work &w, float *lo,
                                 float *hi, float *clo, float *chi);

struct rsa_contrast_result {
  float rdiff = 0.0f, zdiff = 0.0f;  // mean r difference; mean clipped-z difference
  float stat = 0.0f, p = 1.0f, z = 0.0f;  // group test
  float lo = 0.0f, hi = 0.0f;        // interval of zDiff (bootstrap runs only)
};

// One contrast A - B of two fixed models at a location.  A model is its
// triangle (P floats) with, for the second-moment metrics, its K x K
// second-moment matrix.  cond_test, when given, is the
// result of the shared condition-relabelling test of the contrast (made by
// the caller) and replaces the subject-level test.  null_row (rows of the
// subject set) receives the absolute null statistics when given.
void rsa_classic_contrast(const rsa_classic_loc &loc, const float *triA, const float *smA, const float *triB,
                          const float *smB, const rsa_classic_sets &sets,
                          const THD_rdm_test *cond_test, float *null_row, rsa_classic_work &w,
                          rsa_contrast_result &out);

// Commonality of two or three fixed models over the location's subjects,
// every relabelling of cond_perm applied to the conditions of all subjects
// at once.  values, p, z: S floats (5 or 10); null_store (S x rows of
// cond_perm) when given; lo and hi (S floats) get the subject-bootstrap
// intervals of each component when subj_boot is set.  Returns 0, or 1 when
// the partition was refused (the outputs are then NaN, p and z as without
// a test).
int rsa_classic_commonality(const rsa_classic_loc &loc, int nmodel, const THD_rdm *A, const THD_rdm *B,
                            const THD_rdm *C, const THD_perm_set *cond_perm, const rsa_classic_sets &sets,
                            THD_rdm_work *work, rsa_classic_work &w, float *values, float *p, float *z,
                            float *null_store, float *lo, float *hi);
