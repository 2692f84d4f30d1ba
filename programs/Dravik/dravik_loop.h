// The unit loop of Dravik: per voxel the synchrony of every condition and
// group, the group difference, the pair maps, bootstrap limits, the group
// permutation, the temporal null and the condition contrast with its swap
// test, on several threads; then every inference family is finished.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "programs/Dravik/dravik_config.h"
#include "programs/Dravik/dravik_data_subjects.h"
#include "programs/Dravik/dravik_design.h"
#include "programs/Dravik/dravik_inputs.h"
#include "programs/Dravik/dravik_resample.h"

struct isc_map_layout {
  int isc = 0, diff = -1, boot = -1, perm = -1, temporal = -1, contrast = -1, condswap = -1, validtr = -1;
  int contrast_n = -1;  // each group's count of the condition contrast (after the condition tests)
  int E = 0;  // condition effects
  int M = 0;
};

// The resampling sets of the run (each may be absent).
struct isc_sets {
  const isc_perm_rows *perm = nullptr;
  const std::vector<int> *boot = nullptr;
  const isc_swap_rows *swaps = nullptr;
  const std::vector<int> *shifts = nullptr;  // N x n with timeshift
  const struct THD_phase_set *phase = nullptr;  // with the phase null
  int nnull = 0;                             // temporal-null sets, identity included
};

struct isc_results {
  isc_map_layout lay;
  std::vector<std::vector<float>> maps;  // M maps of U values
  // With -save_pairwise: nc*nc*npairs maps of U Fisher-z values.
  std::vector<std::vector<float>> pairmaps;
  long long invalid = 0;
  long long short_boot = 0;
  long long flat_boot = 0;  // bootstrap limits left blank: the group's pairs do not vary
  long long invalid_temporal = 0;
  long long invalid_effects = 0;
  // Units where some subject's series held no data (isc_series_flat), the
  // fewest and most such subjects of one condition there (-1 before), and
  // the -nboot limits left NaN for a group with fewer than 4 subjects with
  // data (pairwise) or 3 (leave-one-out).
  long long flat_units = 0;
  int flat_lo = -1, flat_hi = -1;
  long long flat_short_boot = 0;
  // Stretches without data inside series: where found, left out or dropped
  // (the unit loop's, the region table's and the edge analysis's).
  isc_gap_tally gaps, region_gaps, edge_gaps;
  // -nboot: the size from which the run's limits held the truth
  // (isc_boot_interval), the fewest subjects with data of a group whose
  // limits were formed (-1 before), the units with formed limits and those
  // where some group's rest on fewer subjects with data than that size.
  int boot_from = 0, boot_least = -1;
  long long boot_units = 0, boot_below = 0;
  // The fewest and most time points an analysed unit used (-1 before any; the closing report
  // then gives the retained count).
  int used_lo = -1, used_hi = -1;
  // The time points each unit used (the loop's own; becomes the ValidTR map
  // where the no-data rule dropped some and no other map holds them).
  std::vector<float> points;
};

isc_map_layout isc_make_layout(const isc_config &cfg, const isc_design &d);
void isc_run_units(const isc_config &cfg, const isc_design &d, const isc_inputs &in, const isc_sets &sets,
                   isc_results &res);
