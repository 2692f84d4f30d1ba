// Conditions of unequal strength in classic RSA with one estimate a
// condition.  A correlation or cosine of two condition patterns falls as
// their signal-to-noise falls, and a Euclidean distance holds their
// difference of strength: where some conditions are clearer than others,
// every subject's matrix parts the clear conditions from the faint ones,
// and a model fits that structure as far as it resembles it, under either
// null, whatever the conditions' pattern (0.24 of the tests of a model
// unrelated to the conditions rejected at 12 subjects).  Such input holds
// no noise of its own to test, but each condition's pattern variance over
// the voxels (signal and noise) does differ consistently over the subjects:
// at every location the run tests it in the two-way layout of subjects and
// conditions (each subject's level removed), as run-wise input tests the
// conditions' noise, and where any location rejects at 0.001 over the
// locations tested it warns once with the rates measured at the run's
// metric, size and the ratio it saw (bench/condition_null/classic_signal.py).
#pragma once

#include <vector>

#include "programs/Quorrel/run_record.h"

// Condition k's log pattern variance over the p voxels of a K x p
// condition-major block into out[k]: the variance about the pattern's mean
// (-neural_metric corr and scorr, which centre each pattern) or the mean
// square (cosine, euclid); NaN for a pattern without variance.  map (may be
// null or empty): per condition the row that holds it.  *share (may be
// null): the mean over the pairs of conditions of their patterns' Pearson
// correlation (corr, scorr) or cosine (cosine, euclid), NaN where a pattern
// has no variance.
void rsa_pattern_log_power(int K, int p, const float *pattern, int metric, const std::vector<int> *map, float *out,
                           float *share);

// Whether the run tests its conditions' pattern variance: classic RSA on
// one estimate a condition (no run-wise input) with at least 2 conditions.
bool rsa_classic_signal_tested(const rsa_run &run);

// Whether location l is tested: every ROI; of many searchlight centres,
// whose neighbours' spheres overlap, every k-th so that about 500 are (the
// test costs as much as the centre's matrices).
bool rsa_classic_signal_location_tested(const rsa_run &run, int l);

// At each location after the subjects' condition vectors: the test over the
// subjects with data (their rows of the classic state's cond_power).  Under
// correlations and cosines, which leave unrelated patterns unrelated
// whatever their strength, the location counts only where the conditions'
// patterns also share a component: the subjects' mean similarity above 0
// (one-sided Student t) at the same level.
void rsa_classic_signal_location(rsa_run &run);

// After the last location: one warning where the conditions' pattern
// variance differed, with the measured rates for the run's null.
void rsa_classic_signal_warn(const rsa_run &run);

// One measured design of unequal signal at equal noise (the faint half's
// true patterns scaled by amplitude; 1: equal signal): the run's metric and
// size, the median ratio the warning saw there (1 at equal signal, whose
// rare warnings saw nothing of a difference), and for the default sign
// flips and the condition null the share of tests with p <= 0.05 and of
// studies with a family-wise p <= 0.05, for a model unrelated to the
// conditions and for the larger of the models that part the two halves.
struct rsa_signal_row {
  int metric, subjects;
  float amplitude, seen;
  float flip_unrelated, flip_unrelated_fwe, flip_parting, flip_parting_fwe;
  float cond_unrelated, cond_unrelated_fwe, cond_parting, cond_parting_fwe;
  int studies;
};
const std::vector<rsa_signal_row> &rsa_signal_rows();

// The rows a warning quotes for a run of metric at subjects whose warning
// saw ratio: at the run's size where it was measured, else at the two
// measured sizes around it (the nearest one beyond them), the two measured
// amplitudes whose seen ratios bracket the run's at each size (the end row
// where it lies beyond them); the warning gives each figure's range over
// them.  No rows when the metric was not measured.
struct rsa_signal_pick {
  std::vector<int> sizes;                    // one or two measured sizes
  std::vector<const rsa_signal_row *> rows;  // one or two a size
  int min_subjects = 0, max_subjects = 0;
  bool subjects_beyond = false, ratio_beyond = false;
};
rsa_signal_pick rsa_signal_rows_for(int metric, int subjects, double ratio);
