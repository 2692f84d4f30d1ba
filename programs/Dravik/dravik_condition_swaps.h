// Dravik's condition test: each subject's two conditions swapped, row by
// row, and the contrast ISC(C1) - ISC(C2) studentised by its variance from
// the subjects.
//
// A swap row puts a swapped subject's C2 series in the C1 list and its C1
// series in the C2 list.  Where both conditions follow one stimulus the two
// series of a subject are exchangeable under the null, and the rows give
// the null exactly.  Where each condition has a stimulus of its own, a
// swapped subject's series is out of step with the unswapped subjects' in
// its list, and a plain swap shrinks every null contrast towards 0 (10
// subjects: p <= 0.05 in 0.26 of null tests).  So the pairs of a swapped and
// an unswapped subject take back the share of the stimulus that a pair of
// one condition has: from the group's matrices, the conditions' stimulus
// similarity kappa (the mean cross-condition pair correlation over the
// geometric mean of the two conditions' mean pair correlations, within
// 0 .. 1; 1 where either condition has no shared signal) and each subject's
// loading on its condition's signal (the rank-one form of the condition's
// pair correlations), a cross-condition pair gains (1 - kappa) times the
// product of its two loadings.  With one stimulus kappa is near 1 and the
// rows are the plain swap.
//
// Each row's contrast is set beside its variance, so that rows whose
// lists mix the two conditions' subjects compare with the observed one on
// one scale:
// - pairwise Fisher mean: the pairs' z differences, their variance from
//   the subjects (the pair statistic's decomposition, isc_stud_pair_mean_var);
// - pairwise median: the difference of the two lists' median z, with the
//   variance of the pairs' differences of their shares below each list's
//   median over the density there (from the spacing of its order statistics);
// - leave-one-out: each list's subjects' z (or their median) from the inner
//   products of the centred series (of their ranks under Spearman), with
//   the jackknife over the subjects of the paired contrast, each leave-out
//   value to first order.
// A raw difference would not hold: its null spread depends on how the rows
// mix subjects whose gain differs between the conditions (a pairwise
// median, 10 subjects, one stimulus: family-wise p <= 0.05 in 0.20-0.28 of
// null studies under sign flips of its pair values' parts).  Local to Dravik.
#pragma once

#include <cstdint>
#include <vector>

#include "programs/Dravik/dravik_stud_terms.h"

// One group's condition contrast at one unit, prepared for many swap rows.
struct isc_swap_unit {
  int m = 0, summary = 1;  // the kept members; summary 1 median, 2 Fisher mean
  bool loo = false;
  double similarity = 1.0;  // the conditions' stimulus similarity kappa
  std::vector<int> subj;    // m: the kept members' subjects (their places in a swap row)
  // Pairwise: per pair p (k < l, in row order) the C1 list's correlation
  // by the pair's swap states, quad[4 p + 2 x_k + x_l] (x 1 for swapped);
  // the C2 list's is quad[4 p + 3 - (2 x_k + x_l)].
  std::vector<float> quad;
  std::vector<uint32_t> rank;  // median: each of quad's values' place among them, ascending
  std::vector<float> sorted;   // median: quad's values ascending
  // Pairwise Fisher mean: with D the pairs' z differences unswapped and E
  // those of the C1 list taking l's C2 series, a row of signs s (-1
  // swapped) has pair values (s_k + s_l) D / 2 + (s_k - s_l) F / 2 (F the
  // antisymmetric form of E): hmat = D - F and wmat = D^2 - E^2 (m x m,
  // zero diagonal), half[k] the sum of member k's (D + F) / 2, and base the
  // sum over the pairs of (D^2 + E^2) / 2.
  std::vector<double> hmat, wmat, half;
  double base = 0.0;
  // Leave-one-out: the 2m x 2m inner products, member k's C1 series at k
  // and its C2 series at m + k, the cross-condition ones restored.
  std::vector<double> g;
};

// Scratch of one caller, reused for every unit.  lanes: the processor's
// vector forms where it has them (off, the one-value forms, which give the
// same bits).
struct isc_swap_work {
  bool lanes = true;
  std::vector<double> sg, acc, vals, z, ga, gb, la, lb;
  std::vector<float> va, vb, sel;
  std::vector<uint64_t> bits;
  std::vector<int> list, list2;
  // The rows' member patterns (the last unit's), each row's first row of
  // the same or the mirrored pattern (twice its place, plus 1 where
  // mirrored), and those first rows' swaps and scores.
  std::vector<uint64_t> keys;
  std::vector<int> first;
  std::vector<unsigned char> rows;
  std::vector<isc_stat_var> scores;
  int nfirst = 0;
};

// Prepares u for the nmem distinct members mem of a group from the 2n x 2n
// correlations mat (condition C1's n series, then C2's; every value
// finite), for summary 1 (median) or 2 (Fisher mean).  False with fewer
// than 3 members.
bool isc_swap_prepare_pairs(isc_swap_unit &u, int n, const float *mat, int nmem, const int *mem, int summary);

// Prepares u from the 2n series of T points in block (C1's n, then C2's;
// every value finite): the members whose series vary in both conditions,
// their centred series (average ranks when corr is 2, Spearman).  False
// when fewer than 3 such members remain or a series cannot be ranked.
bool isc_swap_prepare_loo(isc_swap_unit &u, int n, int T, const float *block, int corr, int nmem, const int *mem,
                          int summary, isc_swap_work &w);

// The rows r = 0 .. nrow - 1 of swap (member k swapped in row r when
// swap[r * stride + u.subj[k]] is 1): out[r] receives the row's contrast,
// its variance (NaN where it cannot be formed) and m - 1 degrees of freedom.
void isc_swap_scores(const isc_swap_unit &u, int nrow, const unsigned char *swap, int stride, isc_swap_work &w,
                   isc_stat_var *out);
