// Every group relabelling's studentised statistic of one unit under the
// pairwise estimator, row after row over the unit's prepared values: the
// rows' member lists are formed once per run, a median's parts come from
// the unit's pair table for both lists of a row at once, and a row's z is
// formed in full only where a count or a row maximum can see it.  Each
// value formed is the one isc_stud_groups and isc_stud_welch_z give the
// row's two lists.  Local to Dravik.
#pragma once

#include <cstdint>
#include <vector>

#include "programs/Dravik/dravik_pair_summary.h"
#include "programs/Dravik/dravik_studentised.h"

// The two member lists of every relabelling row of n subjects.
struct isc_split_rows {
  int n = 0, nrow = 0;
  int m[2] = {0, 0};      // the lists' sizes (the groups')
  int places[2][2] = {};  // each list's order-statistic places (isc_stud_spacing)
  std::vector<int> mem;   // nrow x n: row r's first list in the row's order, then its second
  // The rows four at a time (isc_fisher_sums_lanes; up to 256 subjects),
  // the last four padded with the last row: per four rows the first lists'
  // members lane by lane (m[0] x 4), the same times n, then the second
  // lists' two (m[1] x 4 each).
  std::vector<uint16_t> quads;  // ceil(nrow / 4) x 8 n
};

// Forms sr from the nrow relabelling rows (nrow x n: position i takes
// subject rows[r * n + i]) and the positions' groups gcode (0 or 1).
void isc_split_rows_make(int n, const int *gcode, int nrow, const int *rows, isc_split_rows &sr);

// Scratch of one caller.
struct isc_split_work {
  std::vector<double> rowsum;  // the members' pair sums (4 per member, four rows at once), from rows()
  // The sums' first value, on a 64-byte boundary of rowsum: they are
  // stored and loaded four at a time, and where one straddled a cache line
  // (as wherever the heap happened to put them) the loads waited on the
  // stores before them.
  double *rows() {
    const uintptr_t p = reinterpret_cast<uintptr_t>(rowsum.data());
    return rowsum.data() + ((64 - p % 64) % 64) / sizeof(double);
  }
};

// The Welch z of every row's two lists for the unit u (pairwise, prepared
// by isc_stud_prepare_pairs) into nulls; t: the pair table (kind 1) of u's
// matrix for the median.  A row whose z is certainly smaller in magnitude
// than cut[r] > 0 gets 0 in its place (the caller sets cut[r] at most the
// least value its counts and maxima can see; 0 or less: z in full).  False
// when a row's statistic or z cannot be formed (isc_stud_groups false or a
// z that is not finite).
bool isc_split_rows_z(const isc_split_rows &sr, const isc_stud_unit &u, isc_pair_table &t, const float *cut,
                      isc_split_work &w, float *nulls);
