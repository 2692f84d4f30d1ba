// Oskern's RDM dynamics (window-by-window recurrence) and cross-time
// crossnobis.
#pragma once

#include <functional>
#include <vector>

#include "programs/Oskern/oskern_obs.h"
#include "programs/Oskern/oskern_windows.h"

struct THD_rdm;

// A window x window similarity matrix of one subject's window RDMs (owned
// by the caller): entry (A, B) compares the two RDM triangles with the
// method (1 spearman, 2 pearson).
THD_rdm *trdm_dynamics_matrix(THD_rdm *const *rdms, int nwin, int ncond, int method);

// With -dynamics, every subject's dynamics matrix of its window RDMs, in
// subject order (owned by the caller); empty without.  Fatal when a matrix
// cannot be allocated.
std::vector<THD_rdm *> trdm_subject_dynamics(const trdm_options &opts, const trdm_stores &st, const trdm_windows &win,
                                             int ncond);
// With -dynamics, per subject and neighbourhood its dynamics matrix
// ([s][k], owned by the caller); empty without.  Fatal as above.
std::vector<std::vector<THD_rdm *>> trdm_neighborhood_dynamics(const trdm_options &opts, const trdm_stores &st,
                                                               const trdm_windows &win, int nneighborhoods, int ncond);

// Cross-time crossnobis of one subject: calls emit(A, B, a, b, value) for
// window A <= B and condition a < b, in that nesting.  The diagonal A = B
// repeats the primary RDMs (prim[w]).
void trdm_cross_time_subject(const trdm_options &opts, const trdm_observations &ob, int subj, int nfeat,
                             const int *feat, int nsel, const trdm_windows &win, THD_rdm *const *prim,
                             const std::function<void(int, int, int, int, float)> &emit);
