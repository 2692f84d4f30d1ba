// Subjects without data at a unit.  Each subject's brain mask differs at
// its edges, a field of view is cropped, a lesion is zero-filled: there a
// subject's series holds one value throughout (zero, or a constant), or,
// under -missing common, no finite value at all.  Such a series correlates 0
// with every other one, so counted in a pairwise statistic it would stand
// for a subject without synchrony; it takes no part there instead: the
// group's estimate, its bootstrap draws, its relabellings and its nulls are
// formed over the subjects with data at the unit.  Local to Dravik.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "analysis/subject_subsets.h"

// True when every one of the T values equals the first (a NaN never does):
// THD_values_flat, with the answer of a series with data (whose second value
// differs from its first) inline, as it is asked of every series of every
// unit.
inline bool isc_series_flat(const float *x, int T) {
  if (T >= 2 && !(x[1] == x[0])) return false;
  return T >= 1 && THD_values_flat(size_t(T), x);
}

// Flags each of nser series of T points (block, series after series) that
// is flat (isc_series_flat); returns how many are.
inline int isc_flag_flat(const float *block, int nser, int T, unsigned char *flat) {
  int nflat = 0;
  for (int r = 0; r < nser; r++) {
    flat[r] = isc_series_flat(block + size_t(r) * T, T);
    nflat += flat[r];
  }
  return nflat;
}

// Values without data inside a series (THD_series_no_data: zero-filled or
// padded volumes, a dropout, exact zeros that stand out of the series) over
// a worker's units, for the run's warning: the units that held one, the
// series that held one and their values without data, those series left
// out of their unit, the units whose points without data left every series
// there and the fewest and most points so left (-1 before); judged: the
// units looked at (where the caller counts them).
struct isc_gap_tally {
  long long units = 0, series = 0, values = 0, left_out = 0, dropped_units = 0, judged = 0;
  int drop_lo = -1, drop_hi = -1;
  // Region series (the region table): the voxel series whose values without
  // data left a region's mean, and those values.
  long long voxel_series = 0, voxel_values = 0;
};

// Scratch of isc_unit_stretches, reused at every unit.
struct isc_gap_work {
  std::vector<unsigned char> none;  // nser x T flags of points without data
  std::vector<unsigned char> must;  // T: a point that some other series lacks (not finite)
  std::vector<int> cand;            // the series with stretches, in their order of leaving
  std::vector<int> empty;           // series whose every finite value holds no data (set flat)
  std::vector<size_t> lacks;        // per series: its points without data or not finite
  std::vector<int> count;           // T: the kept series with stretches that lack the point
  std::vector<unsigned char> judge;  // per series of a unit: to be looked at (isc_unit_stretches)
  // Per series of a unit (or empty): T flags of points known beforehand to
  // hold no data (a volume all zero inside the mask, a region time point
  // without a voxel with data), or null.
  std::vector<const unsigned char *> known;
};

// The no-data rule at one unit of nser series of T points (block, series
// after series, non-finite values only as -missing common leaves them).  A
// series with a stretch without data either takes no part at the unit (set
// to 0 throughout: flat, as a series without data) or keeps its other
// points, its stretch's points then leaving every series there as
// -missing common leaves the non-finite ones (set to NaN here for
// isc_common_points).  intact (a circular shift or phase draw needs the
// whole timeline): every such series takes no part.  Otherwise the series
// leave in the order of their points without data (most first, then in
// block order) for as long as that keeps more values at the unit (series
// with data times the time points they share); on a tie they stay.
// judge (nser flags, or null for all): the series to look at, the others
// finite, without an exact zero and without three equal values in a row
// (THD_values_may_lack_data false).  w.known (when it holds nser entries):
// points of a series known to hold no data, judged with the rule's own.
// Returns true when
// stretch points were set to NaN (isc_common_points is then needed); tally
// gains the unit's counts.
bool isc_unit_stretches(float *block, int nser, int T, bool intact, const unsigned char *judge, isc_gap_work &w,
                        isc_gap_tally &tally);

// -missing common over nser series of T points each (block, series after
// series): keeps the time points where every series that has any finite
// value is finite, compacting each series to them (valid: T scratch
// flags), and sets a series without any finite value to 0 at the points
// kept, so that it is flat there.  Returns the number of points kept.
int isc_common_points(float *block, int nser, int T, unsigned char *valid);

// The members of mem whose subject is not flat (flat: one flag per
// subject), in their order, into out.
void isc_members_with_data(const std::vector<int> &mem, const unsigned char *flat, std::vector<int> &out);
// The same for every group's members, lists[g] those of members[g].
void isc_groups_with_data(const std::vector<std::vector<int>> &members, const unsigned char *flat,
                          std::vector<std::vector<int>> &lists);

// Bootstrap draw b of a group g whose subjects with data at the unit are
// subj[0..m-1]: m subjects drawn with replacement from them into out, from
// a SplitMix64 stream of its own (the run's seed, b and g; the same at
// every unit, whatever thread forms it).  A group whose subjects all have
// data takes the run's shared draws instead.
void isc_data_draw(int64_t seed, int b, int g, const int *subj, int m, int *out);

// The group relabelling rows restricted to the subjects with data at a
// unit, so that each row holds as many subjects of each group as the unit's
// observed groups do.  The m subjects with data, in subject order, are the
// sub-problem's subjects 0..m-1 (subj[k] the subject of k); group code
// sub_gcode[k] (0 or 1).  For global row r (position i takes subject
// rows[r n + i], which takes position i's group), the subjects with data
// keep the groups the row gives them, and where one group then holds more
// than the observed count the excess moves to the other group, the
// subjects moved taken in descending order of a priority drawn for (row,
// subject) from the run's seed: the moved subjects are a uniform choice
// among that group's, so each row is a uniform relabelling of the subjects
// with data that keeps their counts, and one that moves as few subjects as
// possible from the row's own relabelling (the family-wise maxima compare
// rows that agree at every unit as far as the counts allow).  The identity
// row gives the observed groups.  Row r0 + k of the m-position rows goes to
// out[k m ..] (position k of the sub-problem takes sub-subject out[..]);
// rows r0 .. r0 + nr - 1.  label: n scratch values.
void isc_data_relabel(int64_t seed, int n, const int *gcode, const int *rows, int r0, int nr, int m, const int *subj,
                      const int *sub_gcode, std::vector<int> &label, std::vector<int> &out);
