// What Pammick measures of its inputs before a test, besides the test
// itself: the shape of the values across subjects (their skewness, which
// sign flips assume to be 0) and the two groups' spreads of a two-sample
// contrast (their variance ratio, which the pooled test assumes to be 1 and
// from which -unpooled weighs the common mean its residuals are taken
// about).
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

// A mean over the mask's voxels and its standard error, with the degrees of
// freedom of a Student t for it (0: no standard error).
struct pammick_mean_se {
  double se = 0.0;
  int dof = 0;
};

// Skewness of the values across subjects, summarised over the mask: the
// sample skewness m3 / m2^1.5 (moments about the voxel's mean, or about
// each group's mean for two groups) of each voxel with a spread, their
// mean and its standard error.  The error is the jackknife's over the
// subjects (each left out in turn, the mean over the mask formed again):
// subjects are the independent units, so the error holds however smooth
// the maps are, where one from neighbouring voxels takes smooth symmetric
// data for skewed.
struct pammick_skew {
  int nvox = 0;           // voxels with a spread
  double mean = 0.0;      // mean skewness
  pammick_mean_se error;  // of the mean (dof n - 1)
};

// The sample skewness of one voxel's n values; NaN without a spread, with
// fewer than 3 values or with a non-finite value.
double pammick_voxel_skewness(const double *x, int n);

// The same from a voxel's mean m and its sums of squared and cubed
// deviations about it, m2 and m3.
double pammick_skewness_from_moments(int n, double m, double m2, double m3);

// One group's sums of squared and cubed deviations about its mean (m2, m3)
// less value x (d = x - its mean, of a group of g values): the sums of the
// g - 1 others about their own mean.
inline void pammick_moments_without(int g, double d, double m2, double m3, double *m2_out, double *m3_out) {
  const double rest = g - 1;
  const double shift = -d / rest;
  *m2_out = m2 - d * d * (g / rest);
  *m3_out = (m3 - d * d * d) - 3.0 * shift * (m2 - d * d) - 3.0 * shift * shift * d - rest * shift * shift * shift;
}

// Per run of voxels (in run order): each voxel's skewness summed, their
// count, and for each subject the sum and count of the skewness without it.
struct pammick_skew_part {
  double sum = 0.0;
  long long count = 0;
  std::vector<double> sum_without;
  std::vector<long long> count_without;
};

// The summary of the runs' parts, added up in run order.
pammick_skew pammick_skew_from_parts(int n, const std::vector<pammick_skew_part> &parts);

// Work on the masked voxels vox in fixed runs of neighbouring voxels,
// spread over the workers: fn(first, end) for each run of positions
// [first, end) of vox.  The runs do not depend on the thread count, so
// results combined run by run do not either.
void pammick_voxel_runs(size_t nvox, const std::function<void(size_t first, size_t end)> &fn);

// The number of runs pammick_voxel_runs makes of nvox voxels, and the run
// holding position q.
size_t pammick_voxel_run_count(size_t nvox);
size_t pammick_voxel_run_of(size_t q);

// The skewness summary of the masked voxels vox for which keep(v) holds,
// from the n values value(i, v): one group (nA == n) or two, the first nA
// values and the rest, whose residuals about their own group's mean are
// judged.  The values are read subject by subject, each subject's in voxel
// order, rather than voxel by voxel across the subjects' arrays.
template <class Value, class Keep>
pammick_skew pammick_measure_skew(int n, int nA, const std::vector<int64_t> &vox, Value value, Keep keep) {
  std::vector<pammick_skew_part> parts(pammick_voxel_run_count(vox.size()));
  if (n < 3) return pammick_skew_from_parts(n, parts);
  const int nB = n - nA;
  pammick_voxel_runs(vox.size(), [&](size_t first, size_t end) {
    const size_t len = end - first;
    const int64_t *vx = vox.data() + first;
    pammick_skew_part &part = parts[pammick_voxel_run_of(first)];
    part.sum_without.assign(size_t(n), 0.0);
    part.count_without.assign(size_t(n), 0);
    // each group's mean and sums of squared and cubed deviations
    std::vector<double> ma(len, 0.0), mb(len, 0.0), a2(len, 0.0), a3(len, 0.0), b2(len, 0.0), b3(len, 0.0);
    std::vector<double> mall(len), g(len);
    for (int i = 0; i < n; i++) {
      std::vector<double> &m = i < nA ? ma : mb;
      for (size_t q = 0; q < len; q++) m[q] += value(i, vx[q]);
    }
    for (size_t q = 0; q < len; q++) {
      mall[q] = (ma[q] + mb[q]) / n;
      ma[q] /= nA;
      if (nB > 0) mb[q] /= nB;
    }
    for (int i = 0; i < n; i++) {
      const bool inA = i < nA;
      const std::vector<double> &m = inA ? ma : mb;
      std::vector<double> &s2 = inA ? a2 : b2, &s3 = inA ? a3 : b3;
      for (size_t q = 0; q < len; q++) {
        const double e = value(i, vx[q]) - m[q];
        s2[q] += e * e;
        s3[q] += e * e * e;
      }
    }
    for (size_t q = 0; q < len; q++) {
      g[q] = keep(vx[q]) ? pammick_skewness_from_moments(n, mall[q], a2[q] + b2[q], a3[q] + b3[q])
                         : std::numeric_limits<double>::quiet_NaN();
      if (std::isnan(g[q])) continue;
      part.sum += g[q];
      part.count++;
    }
    // each subject left out in turn
    for (int i = 0; i < n; i++) {
      const bool inA = i < nA;
      const int size = inA ? nA : nB;
      const std::vector<double> &m = inA ? ma : mb;
      const std::vector<double> &s2 = inA ? a2 : b2, &s3 = inA ? a3 : b3, &o2 = inA ? b2 : a2, &o3 = inA ? b3 : a3;
      double sum = 0.0;
      long long count = 0;
      for (size_t q = 0; q < len; q++) {
        if (std::isnan(g[q])) continue;
        double w2, w3;
        pammick_moments_without(size, value(i, vx[q]) - m[q], s2[q], s3[q], &w2, &w3);
        const double gw = pammick_skewness_from_moments(n - 1, mall[q], w2 + o2[q], w3 + o3[q]);
        if (std::isnan(gw)) continue;
        sum += gw;
        count++;
      }
      part.sum_without[size_t(i)] = sum;
      part.count_without[size_t(i)] = count;
    }
  });
  return pammick_skew_from_parts(n, parts);
}

// The groups' spreads of a contrast of nA against nB samples over the mask:
// the log ratio of their variances (A over B) at each voxel with both
// spreads, corrected for the bias of a log variance of nA-1 and nB-1
// degrees of freedom, and its mask-wide mean (which weighs -unpooled's
// common mean).
struct pammick_spread {
  int nA = 0, nB = 0;
  int nvox = 0;         // voxels with both spreads
  double global = 0.0;  // mask-wide log variance ratio A/B (bias corrected)
  // Standard deviation of A over that of B, mask-wide.
  double sd_ratio() const;
};

// The groups' spreads judged where they may differ: in blocks of
// neighbouring voxels (cubes of 5 voxels a side on a grid; squares of 11,
// or runs of 125 voxels or nodes, on grids of two axes or one), so that a
// part of the mask where one group is the more spread and a part where it
// is the less cannot cancel.  In each block every subject's spread is the
// mean over the block's voxels of its squared residual about its group's
// mean (times g / (g - 1) for a group of g) over the voxel's pooled
// variance.  The block's t is the difference of the groups' mean log
// spreads over its standard error from the subjects' log spreads (pooled
// over both groups: a log spread varies alike at any scale), each group's
// mean of them taken as from g - 1 subjects (their residuals about a
// shared mean are correlated).  Its noise is thus the block's own, from the
// subjects, whatever the maps' smoothness.  The ratio it stands for is
// that of the groups' variances summed over the block's voxels (the log
// spreads, each over a pooled variance the subject is part of, understate
// it).  Blocks of fewer than 32 voxels are judged together, as one piece
// of the mask apart from the blocks (where it has 32 voxels with a spread);
// where no block has 32 voxels, that is the mask judged whole, as one block.
struct pammick_spread_block {
  int nvox = 0;            // voxels with a spread
  double log_ratio = 0.0;  // log variance ratio A/B (of the summed variances)
  double t = 0.0;          // the t of the groups' log spreads, of nA + nB - 2 degrees of freedom
};
struct pammick_spread_blocks {
  int nA = 0, nB = 0;
  int mask_voxels = 0;                       // every masked voxel
  bool whole_mask = false;                   // the mask judged whole (too few voxels for blocks)
  std::vector<pammick_spread_block> blocks;  // the judged blocks, in block order
  int piece_voxels = 0;                      // masked voxels in blocks too small, beside full blocks
  pammick_spread_block pieces;               // their judgement together (nvox 0: too few to judge)
};

// The voxels with a spread that a block (or a mask judged whole) needs.
int pammick_spread_min_voxels(void);
pammick_spread_blocks pammick_measure_spread_blocks(const float *const *A, int nA, const float *const *B, int nB,
                                                    const std::vector<int64_t> &vox, const int dims[3]);

// Subjects of a two-sample contrast whose values vary far more than the
// others' at every voxel: each subject's mean over the mask of its squared
// residual about its group's mean over the voxel's pooled variance, against
// the median of all subjects'.  A subject above 4 times the median is
// outlying; when those make up half of their group or more, the group's
// spread differs (pammick_spread's case), not a few subjects'.
struct pammick_outliers {
  int group = 0;       // 0 none, 1 in A, 2 in B
  int count = 0;       // outlying subjects in that group
  int first = -1;      // 0-based index of the most outlying in its group
  double ratio = 0.0;  // its mean squared residual over the median subject's
};
pammick_outliers pammick_find_outliers(const float *const *A, int nA, const float *const *B, int nB,
                                       const std::vector<int64_t> &vox);

// The raw log variance ratio of one voxel (NaN when a group has no spread
// or a value is not finite), from the nA values of A and the nB of B; also
// gives the two group means.
double pammick_log_var_ratio(const float *const *A, int nA, const float *const *B, int nB, int64_t v, double *meanA,
                             double *meanB);

// The spread summary over the masked voxels vox.
pammick_spread pammick_measure_spread(const float *const *A, int nA, const float *const *B, int nB,
                                      const std::vector<int64_t> &vox);

// The common mean about which -unpooled takes each voxel's residuals: the
// two group means weighted by their precisions nA/varA and nB/varB, with
// the mask-wide variance ratio (a voxel's own ratio is too noisy: its
// error would weigh each group's mean by that group's own noise).
double pammick_common_mean(const pammick_spread &s, double meanA, double meanB);

// The digamma function (x > 0).
double pammick_digamma(double x);
