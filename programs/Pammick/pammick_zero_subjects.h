// Subjects who hold exactly 0 at voxels where the others have data (outside
// their own masks, beyond a cropped field of view, in a zero-filled
// lesion): the test takes those zeros as values.  The rates measured on null
// data of that kind (bench/pammick_null/zero_subjects.sh), the row a run
// quotes, and the warning that quotes it.
#pragma once

#include <cstdint>

#include "programs/Pammick/pammick_opts.h"
#include "programs/Pammick/pammick_zero_counts.h"

// The kind of test a row was measured with.
enum pammick_zero_kind {
  PAMMICK_ZEROS_SIGNFLIP = 0,  // one-sample sign flips (and paired, the subjects at 0 in both conditions)
  PAMMICK_ZEROS_POOLED = 1,    // -stat twosample, label shuffles of the pooled t
  PAMMICK_ZEROS_UNPOOLED = 2,  // -stat twosample -unpooled
  PAMMICK_ZEROS_PAIRED = 3,    // paired sign flips, the subjects at 0 in one condition only
};

// One measured design: k subjects hold 0 in half the voxels.  n2 is 0 but
// for two groups, which are written the smaller first; group is the part
// holding the zeros (two groups: 1 the first as written, 2 the other, 1 for
// equal groups; paired: the condition, 1 the first, 2 the second; sign
// flips 0).  base is the design's baseline (every value centred on it,
// alike in both groups or conditions) and seen_base the baseline the data
// showed, as pammick_count_zero_subjects measures it (the bench signs it as
// the difference the zeros put into a paired test; it is read by size).  Rates at the voxels
// with zeros and at the others: the share of voxels with p_unc <= 0.05, and
// of studies with a family-wise p <= 0.05 among them; fwe over both.
struct pammick_zero_row {
  int kind, sided;
  int n1, n2, group, k;
  double base, seen_base;
  double zero, full, fwe_zero, fwe_full, fwe;
  int studies;
};

// The rows a warning quotes for a run: the measured design nearest to the
// run's (of its kind and sidedness, 2sided for bisided; the zeros in the
// run's part: the nearest group sizes on a log scale, then the nearest
// baseline, then the nearest share of that part at 0); the row of those
// sizes without zeros; for the pooled test, -unpooled's rows of the same
// design.  own: the run's own design (its sizes, sidedness, one count of
// subjects at 0 at every such voxel and in one part, a baseline within
// reach of the row's).  Rows are null where the table holds none.
struct pammick_zero_quote {
  const pammick_zero_row *row = nullptr, *none = nullptr;
  const pammick_zero_row *unpooled = nullptr;
  bool own = false;
};
pammick_zero_quote pammick_quote_zero_rows(const pammick_opts &opts, const pammick_test &test,
                                           const pammick_zero_count &z);

// Whether a row's rates stay within the 0.06 that a test at 0.05 may reach
// at the voxels with zeros and over the study (a family-wise rate within
// two standard errors of 0.05 also holds).
bool pammick_zero_row_holds(const pammick_zero_row &row);

// One warning for a test whose mask holds voxels where some but not all of
// its subjects hold exactly 0 (in maps whose zeros stand out from their
// values): how many, the subjects holding 0 in each group or condition,
// what the zeros do to this test and the nearest measured design's rates
// (and -unpooled's where it holds and the pooled test does not).  Returns 1
// when it warned.
int pammick_warn_zero_subjects(const pammick_opts &opts, const pammick_test &test, const float *const *samples,
                               const uint8_t *mask, int64_t nvox);
