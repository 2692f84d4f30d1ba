// What Pammick measures of its inputs before a test, besides the test
// itself: the shape of the values across subjects (their skewness, which
// sign flips assume to be 0) and the two groups' spreads of a two-sample
// contrast (their variance ratio, which the pooled test assumes to be 1 and
// from which -unpooled weighs the common mean its residuals are taken
// about).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// The standard error of a mean over the mask's voxels from the means of up
// to 32 runs of neighbouring voxels (in voxel order), so that smooth data,
// whose neighbours agree, do not make it look smaller than it is; batches
// is the number of runs (0 for fewer than 16 voxels: no standard error).
struct pammick_batch_se {
  double se = 0.0;
  int batches = 0;
};
pammick_batch_se pammick_batch_mean_se(const std::vector<double> &values);

// Skewness of the values across subjects, summarised over the mask: the
// sample skewness m3 / m2^1.5 (moments about the voxel's mean) of each
// voxel with a spread, their mean and its standard error.
struct pammick_skew {
  int nvox = 0;            // voxels with a spread
  double mean = 0.0;       // mean skewness
  pammick_batch_se error;  // of the mean
};

// The sample skewness of one voxel's n values; NaN without a spread, with
// fewer than 3 values or with a non-finite value.
double pammick_voxel_skewness(const double *x, int n);

// The same from a voxel's mean m and its sums of squared and cubed
// deviations about it, m2 and m3.
double pammick_skewness_from_moments(int n, double m, double m2, double m3);

// The skewness of the voxels at positions [first, end) of vox into
// out[first..end), each as pammick_voxel_skewness gives it from the n
// values value(i, v), i = 0..n-1: the values are read subject by subject,
// each subject's in voxel order, rather than voxel by voxel across the
// subjects' arrays, with each voxel's sums taken in the same order.
template <class Value>
void pammick_run_skewness(int n, const std::vector<int64_t> &vox, size_t first, size_t end, Value value, double *out) {
  const size_t len = end - first;
  const int64_t *vx = vox.data() + first;
  std::vector<double> m(len, 0.0), m2(len, 0.0), m3(len, 0.0);
  for (int i = 0; i < n; i++)
    for (size_t q = 0; q < len; q++) m[q] += value(i, vx[q]);
  for (size_t q = 0; q < len; q++) m[q] /= n;
  for (int i = 0; i < n; i++)
    for (size_t q = 0; q < len; q++) {
      const double e = value(i, vx[q]) - m[q];
      m2[q] += e * e;
      m3[q] += e * e * e;
    }
  for (size_t q = 0; q < len; q++) out[first + q] = pammick_skewness_from_moments(n, m[q], m2[q], m3[q]);
}

// The summary of the voxels' skewness values in voxel order (NaN ones
// skipped).
pammick_skew pammick_skew_summary(const std::vector<double> &g);

// Work on the masked voxels vox in fixed runs of neighbouring voxels,
// spread over the workers: fn(first, end) for each run of positions
// [first, end) of vox.  The runs do not depend on the thread count, so
// results combined run by run do not either.
void pammick_voxel_runs(size_t nvox, const std::function<void(size_t first, size_t end)> &fn);

// The groups' spreads of a contrast of nA against nB samples over the mask:
// the log ratio of their variances (A over B) at each voxel with both
// spreads, corrected for the bias of a log variance of nA-1 and nB-1
// degrees of freedom, and its mask-wide mean.
struct pammick_spread {
  int nA = 0, nB = 0;
  int nvox = 0;            // voxels with both spreads
  double global = 0.0;     // mask-wide log variance ratio A/B (bias corrected)
  pammick_batch_se error;  // of the global ratio
  // Standard deviation of A over that of B, mask-wide.
  double sd_ratio() const;
};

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
