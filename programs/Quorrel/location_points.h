// Values without data inside a subject's series at a location (IS-RSA).
// Where a subject's data are read, each of its location series is judged
// value by value by the shared no-data rule (analysis/subject_subsets.h):
// zero-filled or padded volumes, a dropout, a recording that ended early
// hold no data, and those values become not a number in the run's series.
// IS-RSA compares the subjects' pairs with one another, so a location's
// pairs are all formed over one set of time points: those every subject
// kept there holds.  A subject whose gaps would cost the others more values
// than it brings leaves the location instead.
#pragma once

#include <cstddef>
#include <vector>

#include "programs/Quorrel/run_record.h"

// Marks as not a number the values of one subject's features at a location
// that hold no data: a mean series of T points (nvox 1) or a pattern of T
// sub-bricks of nvox voxels (x[t * nvox + v]), each voxel's series judged
// alone; with valid (T flags, may be null: -zcensor) a time point whose
// voxels are all zero too.  A series without data throughout (every value
// the same) is left as it is: the location leaves its subject out whole.
// polort >= 0: the mean series is then detrended as the reader would have,
// over the values with data where some are marked.  Returns the number of
// values marked.
size_t rsa_mark_values_without_data(float *x, int T, int nvox, const unsigned char *valid, int polort);

// Normalises the values of a run segment with data (finite) as
// rsa_runs_normalize does a whole one; the others stay not a number.
void rsa_normalize_values_with_data(float *x, int len, int mode);

// The time points (feature columns) of one location's subjects: nf columns
// of n subject rows (x, NaN where a value holds no data).  out (n flags,
// in: subjects already without data) gains the subjects without data
// (fewer than 3 values with data) and those left out for their gaps: every
// subject with gaps when intact (a circular shift or phase draw needs the
// whole timeline), otherwise, most values without data first (then in
// subject order), as many as keep the most values (subjects times the
// columns they all hold) while at least least subjects stay; on a tie they
// stay.  common receives the columns every subject kept holds (in order).
// Returns the number of subjects left out for gaps.
struct rsa_points_choice {
  std::vector<int> common;  // the columns every kept subject holds
  int with_gaps = 0;        // subjects with data whose values hold some gaps
  int left = 0;             // of them, those left out for their gaps
  long long marked = 0;     // values without data among the subjects with data
};
void rsa_choose_points(int n, int nf, const float *x, bool intact, int least, std::vector<unsigned char> &out,
                       rsa_points_choice &choice);

// The kept rows of x (n rows of nf), each compacted to the columns given,
// into out (kept.size() x cols.size()).
void rsa_rows_at_columns(const float *x, int nf, const std::vector<int> &kept, const std::vector<int> &cols,
                         std::vector<float> &out);

// The per-location counts of the values without data, cleared (before the
// location loop).
void rsa_points_tally_start(rsa_run &run);

// One warning per run where some subjects' series hold values without data
// at some locations (run.gap_* counts): how many locations and values, how
// many subjects there were left out for it, and over how many of the time
// points the others' pairs were formed.
void rsa_warn_values_without_data(const rsa_run &run);
