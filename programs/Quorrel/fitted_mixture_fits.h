// Fitted component models of Quorrel: a nonnegative weighted mixture of two
// or more model RDMs whose weights are learned on training dyads and whose
// accuracy is scored only on held-out subjects (and, in classic RSA with
// -fit_condfold, held-out condition folds).  The whole nested fit can be
// repeated under any relabelling of the items, so a permutation null
// includes the fitting.  Two fitted models are compared on their common
// valid folds by rsa_fit_contrast_boot (analysis/boot_superiority.h), which
// has both fitted again on every bootstrap draw of subjects.
#pragma once

#include <vector>

#include "analysis/mantel.h"
#include "analysis/nn_ridge.h"
#include "analysis/perm_sets.h"
#include "analysis/rdm.h"
#include "analysis/resample_sets.h"
#include "programs/Quorrel/fitted_model_records.h"

// Scratch of one fitted model; capacities come from the largest training
// and held dyad counts of the run.
struct rsa_fit_work {
  THD_nn_ridge_work ridge;      // training dyads: K feature columns, targets, weights
  int cap_held = 0;
  std::vector<float> hy, hp;    // held targets and predictions
  std::vector<float> wmean;     // mean normalised weights of the last nested fit
  std::vector<int> pi, pj;      // classic: conditions of every triangle pair
};

// Sets the capacities; false when memory runs out.
bool rsa_fit_work_init(rsa_fit_work &work, int K, int cap_train, int cap_held);

// The nested fit at one location under one relabelling (perm_row: source
// item of each position, or null for none).  mode 1: items are subjects and
// the neural RDM is used; otherwise items are conditions and tri holds
// nsubj triangles of ncond(ncond-1)/2 pairs, subject-major.  models[i] is the
// RDM of list model i.  Returns tanh of the mean fold z over valid folds
// (0 when none).  foldz/foldok have one entry per subject, or nsubj x F with
// condition folds (subject m, fold v at v + F m).  draw_row (a bootstrap
// draw: the subject at each of nsubj positions, or null) fits the drawn
// subjects instead: a held position's fold trains on no copy of its subject,
// and in IS-RSA a pair of two copies of one subject is never a dyad.
float rsa_fit_model_cv(int mode, int nsubj, int ncond, const float *tri, const THD_rdm *neural, const rsa_fit *fit,
                       const THD_rdm *const *models, const int *perm_row, const rsa_condfold *folds,
                       rsa_fit_work *work, float *wmean, float *foldz, unsigned char *foldok,
                       const int *draw_row = nullptr);

// Fisher z limited to +-4 (0 for a non-finite value).
float rsa_fit_cz(float r);
