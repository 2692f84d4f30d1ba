// Oskern's output windows and the windowed dissimilarity matrices.
#pragma once

#include <string>
#include <vector>

#include "analysis/rdm.h"
#include "programs/Oskern/oskern_axes.h"
#include "programs/Oskern/oskern_obs.h"
#include "programs/Oskern/oskern_opts.h"

struct trdm_windows {
  int n = 0;
  std::vector<int> start, end;        // inclusive sample range
  std::vector<double> value;          // mean time value of the window's samples
  std::vector<std::string> label;     // start label (width 1) or "w%04d"
};

// RDM stores: subject x window, and subject x neighbourhood x window.  The
// entries belong to the store: their records sit in one array per store and
// their matrices in one large block per store (filled as the entries are
// made, so the block's pages are first touched in huge pages), so an entry
// is never passed to THD_rdm_free; trdm_free_stores releases them all.
struct trdm_stores {
  std::vector<std::vector<THD_rdm *>> sw;                  // [s][w]
  std::vector<std::vector<std::vector<THD_rdm *>>> snw;    // [s][k][w]
  std::vector<THD_rdm> sw_records, snw_records;            // the records behind sw and snw
  float *sw_mats = nullptr, *snw_mats = nullptr;           // their matrices (ORNU_large_buffer_alloc)
  // Each entry's TRDM_WINDOW_* state (oskern_window_data.h), in the order of
  // the records; an entry without data holds the no-data mark.
  std::vector<unsigned char> sw_gaps, snw_gaps;
  // Each entry's features that hold every condition (its count of them).
  std::vector<int> sw_kept, snw_kept;
};
// Releases both stores' entries and empties the store (it may be built again).
void trdm_free_stores(trdm_stores &st);

// The fewest features of a pattern (a neighbourhood, or the feature axis
// without neighbourhoods) for which the subject sign-flip model test holds
// its level with the metric code, the compare method (1 spearman, 2
// pearson) and the condition count.
int trdm_signflip_min_features(int metric, int compare, int nconditions);
// Refuses (fatal) a model test under subject sign flips over a pattern of
// fewer features than that, before any observation matrix is read.
void trdm_check_signflip_sizes(const trdm_options &opts, const trdm_feature_axis &fx, const trdm_neighborhoods *nb,
                               int nconditions);

// The checks of window width against the axes and output-feature counts,
// made before any observation matrix is read (fatal).
void trdm_check_window_axes(const trdm_options &opts, const trdm_time_axis &tx, const trdm_feature_axis &fx,
                            const trdm_neighborhoods *nb);
// Window starts, ends, time values and labels.
void trdm_make_windows(const trdm_options &opts, const trdm_time_axis &tx, trdm_windows &win);
// The checks of the requests that depend on the window and subject counts.
void trdm_check_window_requests(const trdm_options &opts, const trdm_observations &ob, const trdm_windows &win,
                                const trdm_neighborhoods *nb);

// Fills n floats of one observation's window vector (mean or concat).
void trdm_window_vector(const float *mat, int nfeat, int start, int width, int reduce, const int *feat,
                        int nsel, float *out);

// One subject's window RDM (a new record), or null on failure.
THD_rdm *trdm_window_rdm(const trdm_observations &ob, int subj, int start, int width, int reduce, int metric,
                         int centering, int nfeat, const int *feat, int nsel);

// One conditions x n pattern matrix per partition of the subject, and n.
std::vector<std::vector<float>> trdm_partition_patterns(const trdm_observations &ob, int subj, int start,
                                                        int width, int reduce, int centering, int nfeat,
                                                        const int *feat, int nsel, int *n_out);

// Builds the subject x window store (fatal on a failed RDM or when memory
// runs out), replacing what st held there.
void trdm_build_subject_store(const trdm_options &opts, const trdm_observations &ob, const trdm_feature_axis &fx,
                              const trdm_windows &win, trdm_stores &st);
// Builds the subject x neighbourhood x window store (fatal likewise).
void trdm_build_neighborhood_store(const trdm_options &opts, const trdm_observations &ob,
                                   const trdm_feature_axis &fx, const trdm_neighborhoods &nb,
                                   const trdm_windows &win, trdm_stores &st);
