// Statistics of the values gathered from one voxel's neighbourhood, chosen
// by code, and two multi-valued summaries.  The values arrive in
// neighbourhood-list order (voxels outside the grid or mask left out).
//
//   float med = localstat_code_value(4, n, vals, nbhd, centre);   // median
#pragma once

#include "dataset/editing/clusters.h"

// Statistic `code` of the n values x (which codes 5 and 21-24 leave sorted
// ascending); v is the centre voxel's value, nbhd the neighbourhood list
// (its point count is what codes 44 and 45 compare n with).  0 for n <= 0
// or null x; unknown codes give the mean.
float localstat_code_value(int code, int n, float *x, const KDX_CLUSTER *nbhd, float v);
// Mean, median, standard deviation, MAD and Pearson skewness of x into
// out[0..4]; a single value reports v as mean and median.  0 for n <= 0 or
// null x (out zeroed), else 1.
int float_stats_skew(int n, const float *x, float *out, float v);
// Mean, minimum and maximum of x[j] - x[0] (mode 0), of |x[j] - x[0]|
// (mode 1), or both into out[0..5] (any other mode).  0 for n <= 0 or null
// x (out zeroed), else 1.
int localstat_diff_stats(int n, const float *x, float *out, int mode);

// Values the indicator codes return or look for (defaults 1, 1, -1, -2).
void localstat_set_full_value(float v);   // code 44
void localstat_set_flag_value(float v);   // codes 45-47
void localstat_set_probe1(float v);       // code 46
void localstat_set_probe2(float v);       // code 47
