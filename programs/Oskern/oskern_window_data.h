// Which subjects have data at each window: a subject whose observations at
// a window hold one value each (a recording that ended early and was
// padded), or whose observations of one condition do (a condition without
// trials there; with crossnobis, of one condition in one partition), takes
// no part in that window.  Its window RDM is then marked as holding no data
// (not a number off the diagonal), and every statistic, group matrix and
// count over the subjects reads the mark.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "programs/Oskern/oskern_axes.h"
#include "programs/Oskern/oskern_obs.h"

struct THD_rdm;

// What a subject's observations hold at one window: data; a condition
// without data; no data; data at some features only (its patterns are
// formed over the features that hold every condition); data at fewer than
// 3 such features (no data there).
enum {
  TRDM_WINDOW_DATA = 0,
  TRDM_WINDOW_CONDITION_FLAT = 1,
  TRDM_WINDOW_NO_DATA = 2,
  TRDM_WINDOW_FEATURES = 3,
  TRDM_WINDOW_FEW_FEATURES = 4
};

// True for a state whose subject takes part in the window.
inline bool trdm_window_used(unsigned char state) {
  return state == TRDM_WINDOW_DATA || state == TRDM_WINDOW_FEATURES;
}

// The subject's state at the window of width samples from start, over the
// nsel selected features (feat, or the first nsel without): TRDM_WINDOW_NO_DATA
// when every observation in list holds one value there, TRDM_WINDOW_CONDITION_FLAT
// when every observation of some condition (by_partition: of some condition
// in some partition) does, TRDM_WINDOW_DATA otherwise.  Each observation is
// judged by THD_values_flat.
int trdm_window_data(const trdm_observations &ob, const std::vector<int> &list, bool by_partition, int start,
                     int width, int nfeat, const int *feat, int nsel);

// Where a subject's condition holds 0 in every one of its observations: per
// subject, per condition and feature (c * F + f), the ranges of samples
// [begin, end) where it does (empty for a subject without any).  Only there
// can a window's condition mean hold an exact 0, which the shared no-data
// rule may take for no data; every other window holds data at every
// feature and needs no judging.  One pass over the observations.
struct trdm_zero_cells {
  int F = 0;
  std::vector<std::vector<std::vector<std::pair<int, int>>>> runs;  // [subject][c * F + f]
};
trdm_zero_cells trdm_find_zero_cells(const trdm_observations &ob, int nfeat);

// True when some condition of subject s holds 0 in every observation at
// every sample of the window of width from start at one of the nsel
// selected features (feat, or the first nsel): its features are then to be
// judged (trdm_window_features).
bool trdm_window_may_lack(const trdm_zero_cells &z, int s, int start, int width, const int *feat, int nsel);

// The features of a subject's window that hold every condition: the shared
// rule (THD_patterns_no_data) over the mean pattern of each condition's
// observations there (the nsel selected features, feat or the first nsel),
// an exact zero of a condition where the subject's values make one
// unlikely taking its feature out of every condition.  kept receives the
// features kept, as indices of the observations' feature axis.  Returns
// TRDM_WINDOW_DATA where every
// feature holds data (kept all of them), TRDM_WINDOW_FEATURES where some
// do not, TRDM_WINDOW_FEW_FEATURES where fewer than 3 (of 3 or more) hold
// every condition.  (A condition without data is trdm_window_data's to
// find; a condition mean of one value whose observations vary is data.)
int trdm_window_features(const trdm_observations &ob, const std::vector<int> &list, int start, int width, int nfeat,
                         const int *feat, int nsel, std::vector<int> &kept);

// Marks a record as holding no data: every entry off the diagonal becomes
// not a number, the diagonal 0.
void trdm_mark_no_data(THD_rdm *r);

// False for a record marked as holding no data.
bool trdm_rdm_has_data(const THD_rdm *r);

// The run's one warning where some subjects have no data at some windows
// (gaps: the TRDM_WINDOW_* states of the subject x window store, and of the
// subject x neighbourhood x window store with neighbourhoods, else empty),
// with the counts of subjects left out, the windows without a test and
// those that leave the family-wise maximum (untested, unreached: from the
// inference, 0 without one), naming the count tables under prefix; and one
// where some subjects' patterns were formed over the features that hold
// every condition (kept, nb_kept: the features each cell kept, beside the
// states).  Nothing where every subject has data.
void trdm_warn_without_data(const trdm_observations &ob, const std::string &prefix, int nwindows, int nneighborhoods,
                            const std::vector<unsigned char> &gaps, const std::vector<unsigned char> &nb_gaps,
                            bool crossnobis, int untested, int unreached);
void trdm_warn_feature_gaps(const trdm_observations &ob, const trdm_neighborhoods *nb, int nwindows,
                            const std::vector<unsigned char> &gaps, const std::vector<unsigned char> &nb_gaps,
                            const std::vector<int> &kept, const std::vector<int> &nb_kept, int nfeatures);
