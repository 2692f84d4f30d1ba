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
// Satterthwaite degrees of freedom.
//
// A condition contrast is tested by sign flips of the subjects' parts of
// its pair values (and of the products of two subjects' signs for the pair
// parts), never by exchanging a subject's two series, which puts a subject
// out of step with the others' stimulus when the conditions' stimuli
// differ.  The flips keep the observed contrast's own terms, so a median's
// contrast is taken as the shares of the pairs (or subjects) above the
// median of both conditions together (the median test), which needs no
// density: with a few subjects a density at the median is too uncertain to
// divide a fixed contrast by.  Local to Dravik.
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

// A group's condition contrast, split for sign flips: the contrast d of the
// kept members' pair values iota (their mean), iota_ij = d + a_i + a_j +
// e_ij with subject parts a (centred) and pair residuals e.
struct isc_flip_parts {
  int m = 0;
  double d = 0.0;
  std::vector<int> subj;  // m: the kept members' subjects
  std::vector<double> a;  // m
  std::vector<double> e;  // m x m, zero diagonal
  double sum_e2 = 0.0;    // the residuals' squares over the pairs
  double var_floor = 0.0;  // the least variance of a flipped contrast (a median's: of half a value's share)
};

// The parts of the contrast C1 - C2 of the nmem members mem from the two
// conditions' units (both pairwise or both leave-one-out, one summary):
// pairwise, the pairs' z differences (median: each pair's share above the
// median of both conditions' pairs in C1 less in C2); leave-one-out, the
// pair values of the jackknife of the contrast of the two conditions' mean
// terms (z, or shares above the median of both conditions' z)
// from its leave-one-out and leave-two-out values (a member whose series
// is flat in either condition is left out).  False when fewer than 3
// members remain or a part cannot be formed.
bool isc_flip_parts_make(const isc_stud_unit &c1, const isc_stud_unit &c2, int nmem, const int *mem,
                         isc_stud_work &w, isc_flip_parts &p);

// Sign flips of nrow rows of a group's contrast: row r flips kept member k
// when swap[r * stride + p.subj[k]] is 1.  Each flipped set of
// pair values is s_i a_i + s_j a_j + s_i s_j e_ij plus, when centred is
// false, d; out[r] receives its mean, variance (the pair statistic's
// decomposition) and nmem - 1 degrees of freedom.  Uncentred rows test a
// contrast of 0 (the identity row gives the observed contrast); centred rows
// spread a contrast about its own value (for a difference of two groups'
// contrasts).
void isc_flip_rows(const isc_flip_parts &p, bool centred, int nrow, const unsigned char *swap, int stride,
                   isc_stud_work &w, isc_stat_var *out);
