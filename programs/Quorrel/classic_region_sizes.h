// Classic RSA's default sign flips on regions of few voxels.  A condition
// matrix over a handful of voxels is formed from patterns of so few values
// that each subject's fit with a model is skewed (its correlations take few
// shapes, and two categories of four conditions over three voxels cannot
// all lie apart), so the subjects' Fisher z are not symmetric about 0 as
// the sign flips assume: on pure noise, 12 subjects and 30 regions of 3
// voxels, p <= 0.05 in 0.076 of the tests and a family-wise p <= 0.05 in
// 0.34 of the studies, while -classic_null conditions held (measured by
// bench/assumptions/run.sh BINDIR WORK small_regions).  The run counts the
// locations whose measured row (their voxels and subjects) left the level
// and warns once, with the worst of those rows, naming the condition null.
#pragma once

#include <vector>

#include "programs/Quorrel/run_record.h"

// One measured design: the neural metric, the comparison (0 spearman,
// 1 pearson), conditions, subjects and voxels of its regions; the default
// sign flips' share of tests with p <= 0.05 (the largest over the bench's
// models) and its standard error, the share of studies of 30 regions with a
// family-wise p <= 0.05 and its standard error; -classic_null conditions'
// two shares; the studies.
struct rsa_region_row {
  int neural, compare, conditions, subjects, voxels;
  float per_test, per_test_se, fwe, fwe_se, cond_per_test, cond_fwe;
  int studies;
};
const std::vector<rsa_region_row> &rsa_region_rows();

// True where the row's sign flips left the level: p <= 0.05 in more than
// 0.05 and three standard errors of the tests, or a family-wise rate above
// 0.07 by more than its standard error (500 studies measure a rate near
// 0.07 to about 0.012; the regions of 20 voxels and more, which lay at
// 0.05-0.08 without a trend, are not warned).
bool rsa_region_row_leaves(const rsa_region_row &r);

// The row of a location of the given voxels and subjects with data: among
// the rows of the run's metrics (else the default corr and spearman,
// *other set) and the measured condition count nearest to K, the nearest
// measured size (on a log scale) and at it the largest measured voxel count
// at or below voxels; null when voxels lies below every measured one or
// above the largest (whose rows are then taken to hold).
const rsa_region_row *rsa_region_row_for(int neural, int compare, int K, int subjects, int voxels, bool *other);

// After the last location of a classic run under the default sign flips:
// one warning where some locations' rows left the level.
void rsa_classic_region_size_warn(const rsa_run &run);
