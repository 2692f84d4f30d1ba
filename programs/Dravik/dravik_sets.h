// The resampling sets of a Dravik run, drawn once and shared by every
// unit: group relabellings, condition swaps and bootstrap draws of the
// subjects (before the inputs are read), and the circular shifts or phase
// randomisations of the temporal null (once the retained time points are
// known).
#pragma once

#include <vector>

#include "programs/Dravik/dravik_config.h"
#include "programs/Dravik/dravik_design.h"
#include "programs/Dravik/dravik_loop.h"
#include "programs/Dravik/dravik_resample.h"

struct THD_phase_set;

// Owns every set the options ask for; sets() views them for the unit loop.
struct isc_draws {
  isc_perm_rows perm;
  isc_swap_rows swaps;
  std::vector<int> boot;
  std::vector<int> shifts;
  THD_phase_set *phase = nullptr;
  isc_draws() = default;
  isc_draws(const isc_draws &) = delete;
  isc_draws &operator=(const isc_draws &) = delete;
  ~isc_draws();
  isc_sets sets(const isc_config &cfg) const;
  // Frees the phase randomisations once the unit loop is done with them.
  void free_phase();
};

// Draws the subject sets the options ask for (group relabellings,
// within-subject condition swaps, bootstrap draws) and names the first two
// unless -quiet.  Fatal when a set cannot be built.
void isc_draw_subject_sets(const isc_config &cfg, const isc_design &d, isc_draws &out);

// With the condition swaps: the warning of their null rates where the two
// conditions have stimuli of their own, measured at the nearest number of
// retained time points to T, for the run's estimator and summary.
void isc_warn_condition_swaps(const isc_config &cfg, int T);

// Draws the temporal-null sets over T retained time points: circular
// shifts or phase randomisations.  Fatal when a set cannot be built.
void isc_draw_temporal_sets(const isc_config &cfg, const isc_design &d, int T, isc_draws &out);
