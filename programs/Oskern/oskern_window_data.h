// Which subjects have data at each window: a subject whose observations at
// a window hold one value each (a recording that ended early and was
// padded), or whose observations of one condition do (a condition without
// trials there; with crossnobis, of one condition in one partition), takes
// no part in that window.  Its window RDM is then marked as holding no data
// (not a number off the diagonal), and every statistic, group matrix and
// count over the subjects reads the mark.
#pragma once

#include <string>
#include <vector>

#include "programs/Oskern/oskern_obs.h"

struct THD_rdm;

// What a subject's observations hold at one window.
enum { TRDM_WINDOW_DATA = 0, TRDM_WINDOW_CONDITION_FLAT = 1, TRDM_WINDOW_NO_DATA = 2 };

// The subject's state at the window of width samples from start, over the
// nsel selected features (feat, or the first nsel without): TRDM_WINDOW_NO_DATA
// when every observation in list holds one value there, TRDM_WINDOW_CONDITION_FLAT
// when every observation of some condition (by_partition: of some condition
// in some partition) does, TRDM_WINDOW_DATA otherwise.  Each observation is
// judged by THD_values_flat.
int trdm_window_data(const trdm_observations &ob, const std::vector<int> &list, bool by_partition, int start,
                     int width, int nfeat, const int *feat, int nsel);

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
// inference, 0 without one), naming the count tables under prefix.
// Nothing where every subject has data.
void trdm_warn_without_data(const trdm_observations &ob, const std::string &prefix, int nwindows, int nneighborhoods,
                            const std::vector<unsigned char> &gaps, const std::vector<unsigned char> &nb_gaps,
                            bool crossnobis, int untested, int unreached);
