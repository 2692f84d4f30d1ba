// Internal state of the unit loop: the permutation-type families, the
// per-thread workers and the shared run context, with the steps that the
// loop and the temporal nulls share.
#pragma once

#include <algorithm>
#include <limits>
#include <vector>

#include "dataset/series/fft.h"
#include "programs/Dravik/dravik_condition_swaps.h"
#include "programs/Dravik/dravik_corr_lanes.h"
#include "programs/Dravik/dravik_data_subjects.h"
#include "programs/Dravik/dravik_estimators.h"
#include "programs/Dravik/dravik_loop.h"
#include "programs/Dravik/dravik_pair_se.h"
#include "programs/Dravik/dravik_pair_summary.h"
#include "programs/Dravik/dravik_split_rows.h"
#include "programs/Dravik/dravik_studentised.h"
#include "runtime/messages.h"

namespace isc_loop {

inline const float kLowest = -3.4028235e38f;
inline const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Notes v in a least count that is -1 before its first.
inline void note_least(int &least, int v) { least = least < 0 ? v : std::min(least, v); }

// One permutation-type family: tests, rows, tail (0 two-sided, 1 one-sided,
// 2 bisided), per test the statistic, exceedances and validity, per row the
// maxima over the valid tests.  none marks the tests whose observed
// statistic could not be formed (an estimate that cannot be, too few
// subjects with data): their p, z and q are NaN, where a test whose null
// alone failed keeps p 1 and z 0.
struct family {
  int ntest = 0, nrow = 0, tail = 0;
  std::vector<float> stat;
  std::vector<int> exceed;
  std::vector<unsigned char> valid, none;
  std::vector<float> rowmax, rowmax_neg;
  void init(int nt, int nr, int t, const char *failure = "Dravik: cannot allocate inference results") {
    try {
      ntest = nt;
      nrow = nr;
      tail = t;
      stat.assign(size_t(nt), 0.0f);
      exceed.assign(size_t(nt), 0);
      valid.assign(size_t(nt), 0);
      none.assign(size_t(nt), 0);
      rowmax.assign(size_t(nr), kLowest);
      if (t == 2) rowmax_neg.assign(size_t(nr), kLowest);
    } catch (...) {
      ERROR_exit("%s", failure);
    }
  }
};

// Per-thread working state.
struct worker {
  std::vector<float> unit;    // nd x T' (condition-major)
  std::vector<float> full;    // T (one stored series)
  std::vector<float> mat;     // n x n
  std::vector<float> bigmat;  // nd x nd (pair maps)
  std::vector<float> cmat;    // 2n x 2n (contrast)
  std::vector<float> cblock;  // 2n x T' (contrast)
  std::vector<float> dmat;    // n x n (temporal draw)
  std::vector<float> surr;    // n x T' (temporal surrogates)
  std::vector<float> lag;     // npairs x T' (timeshift lag table)
  std::vector<float> lagbuf;  // n x T' + n (lag table: centred series, sums of squares)
  std::vector<complex> spec, work;
  std::vector<float> pairbuf, meanbuf, membuf, rank1, rank2, bootvals;
  std::vector<int> list, list2;
  std::vector<float> nulls, cnulls;
  std::vector<unsigned char> validt;
  std::vector<float> rowmax[3], rowmax_neg[3];
  isc_pair_se_work pse;  // the pairwise bootstrap's prepared subject matrix
  isc_pair_table ptab;   // the group relabellings' pairwise medians by rank
  isc_split_work splitw;  // the group relabellings' rows (pairwise)
  std::vector<float> cut;  // per relabelling row: the least z the unit's test can see
  // The studentised relabelling tests: the unit's prepared subject values
  // (su) and scratch; the condition test's prepared groups (swapu), its
  // scratch and the rows' values (each group's S rows in turn).
  isc_stud_unit su;
  isc_stud_work sw;
  std::vector<isc_swap_unit> swapu;
  isc_swap_work swapw;
  std::vector<isc_stat_var> rowvar;
  long long invalid = 0, short_boot = 0, invalid_temporal = 0, invalid_effects = 0, flat_boot = 0;
  // Subjects without data: the flags of the series of up to kIscLanes + 1
  // units (nd each, condition-major), each group's members with data at
  // the unit and condition (kept; then the contrast's, with cflat), and
  // the relabellings' sub-problem of the subjects with data (their
  // subjects, groups, lists, matrix and rows).
  std::vector<unsigned char> flat, cflat;
  std::vector<std::vector<int>> kept;
  std::vector<int> sub, subg, suba, subb, sublabel, subrows;
  std::vector<float> submat;
  isc_split_rows subsplit;
  long long flat_units = 0, flat_short_boot = 0;
  int flat_lo = -1, flat_hi = -1;
  // Stretches without data inside series (isc_unit_stretches), the lanes'
  // units that may hold one (kIscLanes flags) and the fewest and most time
  // points an analysed unit used (-1 before).
  isc_gap_work gaps;
  isc_gap_tally gap_tally;
  std::vector<unsigned char> known_buf;  // -roi_only: a unit's series' points known to hold no data
  unsigned char lane_stretch[kIscLanes] = {};
  int used_lo = -1, used_hi = -1;
  // -nboot over the subjects with data: each group's count with data at the
  // unit and condition (ndata), the fewest of a group with formed limits at
  // the unit (unit_least, -1 for none) and over the worker's units, with
  // the counts of isc_results.
  std::vector<int> ndata;
  int unit_least = -1, boot_least = -1;
  long long boot_units = 0, boot_below = 0;
  long long bad_pos = std::numeric_limits<long long>::max();
  // Phase null, eight draws side by side: one subject's spectra (T' x 16),
  // the surrogates (n x T' x 8) and the draws' surrogate blocks (8 x n x T').
  std::vector<float> lanes8, lanesurr, surr8;
  // Pairwise estimator: kIscLanes gathered units, their nc subject matrices
  // each and those matrices' validity, formed together.
  std::vector<float> lane_units;       // kIscLanes x nd x T'
  std::vector<float> lane_mats;        // kIscLanes x nc x n x n
  std::vector<unsigned char> lane_ok;  // kIscLanes x nc
  isc_corr_lanes_work lanes;
  // Full grid with float inputs: the series of kGridTile consecutive units
  // of every dataset (nd x kGridTile x T), filed as the compact store files
  // them, starting at unit tile_u0.
  static constexpr int kGridTile = 16;
  std::vector<float> tile;
  int tile_u0 = -1;
};

enum { FAM_PERM = 0, FAM_TEMP = 1, FAM_SWAP = 2 };

struct ctx {
  const isc_config &cfg;
  const isc_design &d;
  const isc_inputs &in;
  const isc_sets &sets;
  isc_results &res;
  family *fam[3];
  std::vector<unsigned char> lagmark;  // npairs x T'
  // Pairwise estimator: the two member lists of every group relabelling
  // row (nrow 0 when unused).
  isc_split_rows split;
  // Phase null: cosine and sine of every (draw 1.., subject, bin 1..nbin)
  // angle, formed once for all units, eight draws side by side (see
  // build_phase_table); empty when too large to keep.
  int phase_nbin = 0;
  std::vector<float> phase_cs, phase_sn;
  // Pairwise estimator asking nothing of the series but the subject
  // matrices, from an uncensored 32-bit store: matrices straight from it.
  bool direct_lanes = false;
};

// Records one valid test of family f (index which of the worker's row maxima)
// at test k with its observed statistic and the family's nrow null values.
void record_test(family &f, worker &w, int which, size_t k, float obs, const float *nulls);

// One group's ISC of the unit with the run's estimator: pairwise from the
// subject matrix mat (NaN when mat_ok is false), else leave-one-out from the
// subject block of Tv points.
float est(const ctx &x, worker &w, int nsubj, const float *mat, const float *block, int Tv, bool mat_ok, int nmem,
          const int *mem, int *N);

// The subject-bootstrap limits of unit u, condition c, for every group (the
// short-interval counter grows for a group without them); iscv: the
// groups' estimates.
// gm: each group's members taking part; reduced: gm leaves out subjects
// without data (pairwise), whose groups then draw from those with data.
// ndata: each group's count of subjects with data, noted in w.unit_least
// for a group whose limits were formed.
void boot_limits(ctx &x, worker &w, int u, int c, const float *mat, bool mat_ok, const float *block, int Tv,
                 const float *iscv, const std::vector<std::vector<int>> &gm, bool reduced, const int *ndata);

// The temporal null of unit u, condition c: ISC of every draw of the shift
// or phase set per group, recorded as tests of the temporal family.
void temporal_null(ctx &x, worker &w, int u, int c, const float *block, int Tv, bool mat_ok, const float *iscv,
                   const std::vector<std::vector<int>> &gm);

// The phase null's angle table, formed once for all units when it fits.
void build_phase_table(ctx &x, int N);

}  // namespace isc_loop
