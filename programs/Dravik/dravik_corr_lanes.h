// Subject x subject correlation matrices of up to eight units at once.
//
// The units ride in the eight lanes of a vector: every sum of one unit is
// formed in its own lane with the same single-precision operations in the
// same time order as isc_corr_fill (THD_pearson_corr_allpairs), so each
// matrix is bit-identical to the one-unit routine; the speed comes from
// doing eight units' sums per instruction and from standardising each
// series once (AVX2 when the processor has it, chosen at run time).
#pragma once

#include <vector>

inline constexpr int kIscLanes = 8;

// Reusable scratch of one worker.
struct isc_corr_lanes_work {
  std::vector<float> dev;     // nsubj x T x 8 deviations from the means
  std::vector<float> ss;      // nsubj x 8 sums of squares
  std::vector<float> ranked;  // T average ranks of one series (Spearman)
  std::vector<float> pairs;   // 8 pair sums being normalised
};

// For each lane l < nlanes (at most kIscLanes): fills the nsubj x nsubj
// matrix mats[l] (unit diagonal) of the series rows[l * nsubj + s] (subject
// s, T points each), Pearson (corr 1) or Spearman (corr 2), and sets ok[l]
// to 1 exactly when isc_corr_fill on those series (as one subject-major
// block) would return 0: every value and every correlation finite.  A lane
// with ok[l] == 0 has an unspecified matrix.  pairs (may be null): per
// lane, whether some series holds equal values at positions 2i and 2i + 1
// or an exact zero, found in the same pass (every stretch of three equal
// values holds such a pair; a lane without either holds no value that the
// no-data rule can find).  The caller
// owns every array.
void isc_corr_fill_lanes(int nsubj, int T, int corr, int nlanes, const float *const *rows, float *const *mats,
                         unsigned char *ok, isc_corr_lanes_work &w, unsigned char *pairs = nullptr);
