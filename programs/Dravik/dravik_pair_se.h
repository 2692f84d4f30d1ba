// The standard error of a pairwise ISC from the subjects of its own member
// list, for the studentised bootstrap limits: the statistic on the Fisher z
// scale and its standard error, for the Fisher mean the jackknife over the
// list's positions, for the median its influence per position over the
// density of the pairs at the median.  A list that repeats subjects (a
// bootstrap draw) is taken as its distinct subjects with their copies: the
// pairs of two copies of one subject are left out, as isc_pairwise leaves
// them.  Local to Dravik.
#pragma once

#include <cstdint>
#include <vector>

// One unit's subject matrix, prepared once for many member lists, and the
// scratch of a list.
struct isc_pair_se_work {
  int nsubj = 0, kind = 0;
  std::vector<double> z;          // nsubj x nsubj Fisher z, clamped to +-0.999999 as the summaries clamp
  std::vector<uint32_t> rank;     // median: nsubj x nsubj, per pair its rank by value
  std::vector<float> sorted;      // median: the pair values ascending
  std::vector<int> copies, subj;  // per subject its copies in the list; the list's distinct subjects
  std::vector<double> rows;       // per distinct subject
  std::vector<int64_t> bins;      // median: per rank the copies of the list's pairs there
  std::vector<double> band;       // median: per count d of distinct subjects (d (d - 1) / 2)^(-1/5)
};

// Prepares w for the nsubj x nsubj matrix mat (every value finite) and
// summary kind (1 median, 2 Fisher mean).
void isc_pair_se_prepare(isc_pair_se_work &w, int nsubj, const float *mat, int kind);

// Over the pairs of distinct subjects among the nmem positions of members:
// - Fisher mean: *stat = the pairs' mean z, *se = the jackknife over the
//   positions (each left out with all its pairs);
// - median: *stat = the Fisher z of the pairs' median correlation (that of
//   isc_pairwise), *se = 2 sqrt(var(h) / nmem) / f, h per position the share
//   of its pairs below the median (a tie counting a half) less 1/2, f the
//   pairs' density at the median on the z scale with the Epanechnikov
//   kernel of bandwidth 2.34 s.d. / d^(1/5), d the number of pairs of the
//   list's distinct subjects.
// Returns 2 with both; 1 with *stat only, when the error cannot be formed
// (a position whose leave-out has no pair, pairs without spread) or is not
// positive; 0 with neither, for fewer than 2 distinct subjects or a member
// out of range.
int isc_pairwise_se(isc_pair_se_work &w, int nmem, const int *members, double *stat, double *se);

// The same for the pairs' mean z, whatever the prepared summary.
int isc_pairwise_mean_se(isc_pair_se_work &w, int nmem, const int *members, double *stat, double *se);

// The smallest and largest z of the pairs of distinct subjects among the
// members: the range of what a resample's statistic can reach.  False when
// there is no such pair.
bool isc_pairwise_range(const isc_pair_se_work &w, int nmem, const int *members, double *zmin, double *zmax);
