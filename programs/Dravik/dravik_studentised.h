// The studentised statistics of Dravik's relabelling tests.  A group's ISC
// statistic is set beside its variance from the group's own subjects, so
// that a relabelling or a sign flip compares statistics whose spread does
// not depend on which subjects a group holds (a raw difference of two
// groups' ISC has a null spread that relabelled groups, mixing the two
// kinds of subject, do not reproduce).
//
// Group relabellings recompute both groups' statistics and variances in
// every row (a studentised permutation):
// - pairwise: the Fisher mean of the pairs' z, or the z of their median
//   correlation, with the variance of a mean over pairs from its
//   decomposition into subject parts and pair parts (Hoeffding's; for the
//   median that of the share of pairs below it, over the squared density of
//   the pairs' z there, from the spacing of the list's order statistics
//   about the median);
// - leave-one-out: the Fisher mean of the subjects' z, or their median,
//   with the jackknife over the group's subjects (for the median of the
//   share above it, over the squared density), each leave-out value taken
//   to first order from the inner products of the centred series (of their
//   ranks under Spearman); in a share a subject keeps its own side of the
//   median and its leave-out moves count through the kernel density there
//   (a share of indicators alone would not see them, a smoothed share
//   would understate the spread of a median of a few values).
// A group difference is a Welch t brought to the normal scale by its
// Satterthwaite degrees of freedom.  (The condition test's statistics are
// dravik_condition_swaps.h's.)  Local to Dravik.
#pragma once

#include <cstdint>
#include <vector>

#include "programs/Dravik/dravik_pair_summary.h"
#include "programs/Dravik/dravik_stud_terms.h"

// One unit and condition's subject values, prepared once for many member
// lists: the Fisher z of the subject correlations (pairwise; with the
// correlations themselves, n x n each) or the inner products of the centred
// series (leave-one-out, n x n).
struct isc_stud_unit {
  int n = 0, summary = 1;
  bool loo = false;
  const float *r = nullptr;  // pairwise: the n x n correlations (the caller's)
  std::vector<double> z;     // pairwise Fisher mean: n x n Fisher z, clamped to +-0.999999 as the summaries clamp
  std::vector<double> g;     // leave-one-out: n x n inner products
};

// Scratch of one caller, reused for every list.
struct isc_stud_work {
  std::vector<double> rows, rz, lin, part, flip, jk;
  std::vector<float> vals;
  std::vector<int> kept;
};

// Prepares u from the n x n correlation matrix mat (every value finite;
// kept by reference until u is prepared again) for summary kind 1 (median)
// or 2 (Fisher mean).
void isc_stud_prepare_pairs(isc_stud_unit &u, int n, const float *mat, int summary);
// Prepares u from the subject-major block of n series of T points (every
// value finite): inner products of the centred series, or of their average
// ranks when corr is 2 (Spearman).  False when a series cannot be ranked.
bool isc_stud_prepare_loo(isc_stud_unit &u, int n, int T, const float *block, int corr, int summary,
                          isc_stud_work &w);

// The statistics of two groups, the na distinct members a and the nb
// distinct members b, each with its variance and degrees of freedom (the
// group's subjects less one; leave-one-out: those whose series vary).
// Pairwise: the Fisher mean of the pairs' z, or the z of their median
// correlation.  Leave-one-out: the Fisher mean of the subjects' z, or the
// median of the z (densities by the Epanechnikov kernel of the
// rule-of-thumb bandwidth); the caller may put the exact Spearman Fisher
// mean in stat afterwards.  False when a variance
// cannot be formed or is not positive (fewer than 3 subjects, values
// without spread, a list whose series are flat).  parts: the two lists'
// median parts from a pair table at the places isc_stud_spacing gives, when
// the caller has them (pairwise median; null: formed here).
bool isc_stud_groups(const isc_stud_unit &u, int na, const int *a, int nb, const int *b, isc_stud_work &w,
                     isc_stat_var *sa, isc_stat_var *sb, const isc_pair_median_parts *parts = nullptr);

// The places (0-based, ascending) of the order statistics of P pair values
// whose spacing gives the pairs' density at their median:
// (P - 1) / 2 - k and P / 2 + k, k = 0.97 P^(2/3) rounded (at least 1),
// within 0 .. P - 1.
void isc_stud_spacing(int P, int *plo, int *phi);

// The Welch t of a.stat - b.stat over sqrt(a.var + b.var) on the normal
// scale by its Satterthwaite degrees of freedom; NaN when the variance is
// not positive.
float isc_stud_welch_z(const isc_stat_var &a, const isc_stat_var &b);
// A t with df degrees of freedom on the normal scale (Wallace's
// approximation: within 0.1 of the exact quantile for df >= 2 and |t| <= 15,
// and exact in the limit), monotone in t.
double isc_stud_t_to_z(double t, double df);
