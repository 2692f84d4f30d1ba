// Subjects who hold exactly 0 at voxels where the others have data (outside
// their own masks, beyond a cropped field of view, in a zero-filled lesion):
// the test takes those zeros as values.  The count of such voxels, the
// rates measured on null data of that kind (bench/pammick_null/
// zero_subjects.sh) and the warning that quotes them.
#pragma once

#include <cstdint>

#include "programs/Pammick/pammick_opts.h"

// Mask voxels where some but not all of a test's subjects hold exactly 0
// (for a paired test, 0 in either condition), and the fewest and most
// subjects holding 0 at one of them.
struct pammick_zero_count {
  int64_t voxels = 0;
  int fewest = 0, most = 0;
};

// The count over the n subjects of A (paired with B when B is given), at
// the voxels where mask is 1.
pammick_zero_count pammick_count_zero_subjects(const float *const *A, const float *const *B, int n, const uint8_t *mask,
                                               int64_t nvox);

// One measured design: kind 0 one-sample sign flips of n1 subjects, 1 the
// pooled two-sample test, 2 -unpooled (groups of n1 and n2, the zeros in
// the first); k subjects hold 0 in half the voxels.  Rates at the voxels
// with zeros and at the others: the share of voxels with p_unc <= 0.05,
// and of studies with a family-wise p <= 0.05 among them; fwe over both.
struct pammick_zero_row {
  int kind;
  int n1, n2, k;
  double zero, full, fwe_zero, fwe_full, fwe;
  int studies;
};

// The row nearest to a test of that kind (0, 1, 2 as above) with groups n1
// and n2 (n2 0 for sign flips) and at most `most` subjects holding 0: the
// nearest sizes (log scale), then the nearest share of subjects holding 0.
// The row of the same sizes without zeros goes to *none.  Null when the
// table holds no row of the kind.
const pammick_zero_row *pammick_nearest_zero_row(int kind, int n1, int n2, int most, const pammick_zero_row **none);

// One warning for a test whose mask holds voxels where some but not all of
// its subjects hold exactly 0: how many, the range of subjects holding 0,
// what the zeros do to this test and the nearest measured design's rates.
// Returns 1 when it warned.
int pammick_warn_zero_subjects(const pammick_opts &opts, const pammick_test &test, const float *const *samples,
                               const uint8_t *mask, int64_t nvox);
