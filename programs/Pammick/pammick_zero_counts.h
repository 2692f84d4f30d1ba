// Where a test's subjects hold exactly 0 while the others have data: which
// maps hold zeros that stand out from their values (a 0 that is a value,
// as in a map rounded to steps, comes about as often as the values beside
// it), how many subjects of each part of the test hold 0 at each voxel of
// the mask, and how far from 0 the values with data lie there.
#pragma once

#include <cstdint>

// Whether the map x's zeros inside the mask hold no data by the shared rule
// (THD_map_no_data, analysis/no_data.h): more exact zeros than the map's
// spread and resolution make likely (never the zeros of an integer or
// rounded map whose values reach 0, as differences of counts), or a map
// that holds nothing but 0.  A map without zeros does not.
bool pammick_zeros_stand_out(const float *x, const uint8_t *mask, int64_t nvox);

// A test's maps in parts: one-sample, the subjects (part 0); two-sample, the
// groups A (part 0) and B (part 1); paired, the subjects at 0 in the first
// condition only (part 0), in the second only (part 1) and in both (part 2).
enum { PAMMICK_ZERO_PARTS = 3 };

// The mask voxels where some but not all of a test's subjects hold 0 (in a
// map whose zeros stand out; paired: in either condition), and per part the
// voxels where it holds any and the fewest and most subjects of it holding
// 0 at one of those.  base: the baseline of the values with data there
// (two-sample and paired; 0 otherwise), the root of the mean squared mean
// less its sampling variance over the root of the mean variance (of the
// subjects with data; paired: the mean of the condition a subject lacks,
// over the variance of the differences of the subjects with both).
struct pammick_zero_count {
  int64_t voxels = 0;
  int fewest_any = 0, most_any = 0;  // the subjects holding 0 at one of those voxels, in any part
  int64_t part_voxels[PAMMICK_ZERO_PARTS] = {0, 0, 0};
  int fewest[PAMMICK_ZERO_PARTS] = {0, 0, 0}, most[PAMMICK_ZERO_PARTS] = {0, 0, 0};
  bool mixed = false;  // a voxel where more than one part holds 0
  double base = 0.0;
  int maps = 0;  // the maps whose zeros stand out
};

// The count over a test's maps: A[0..na) and B[0..nb) (two-sample: the
// groups; paired: the two conditions of n = na = nb subjects; one-sample:
// B null), at the voxels where mask is 1.  Each map's zeros are judged at
// the level 0.01 shared by the test's maps.
pammick_zero_count pammick_count_zero_subjects(const float *const *A, int na, const float *const *B, int nb,
                                               bool paired, const uint8_t *mask, int64_t nvox);
