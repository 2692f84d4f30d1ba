// Stage 3 and 4 of the fitted component models: the outer-subject bootstrap
// of fitted superiority contrasts, and at each location the nested fit under
// every relabelling, the fitted contrasts and the FWE null rows.
#pragma once

#include <vector>

#include "programs/Quorrel/fitted_mixture_fits.h"
#include "programs/Quorrel/run_record.h"

// Per-run scratch of the fitted-model step of the location loop.
struct rsa_fitted_loop {
  int mode = 1, S = 0, ncond = 0, F = 1, R = 0, nboot = 0;
  const THD_perm_set *set = nullptr;   // the run's relabelling set of the fitted null (or null)
  const THD_boot_set *boot = nullptr;  // fit_boot (or null)
  std::vector<rsa_fit_work> work;                  // per fitted model
  std::vector<std::vector<float>> acc;             // per fitted model: accuracy per relabelling
  std::vector<std::vector<float>> foldz;           // per fitted model: observed fold z (S x F)
  std::vector<std::vector<unsigned char>> foldok;  // per fitted model: observed fold flags
  std::vector<float> wmean, bmean, bdev, drow;
};

// The outer-subject bootstrap of fitted-model superiority (fit_boot) when
// fitted contrasts with -contrast_hypothesis superiority and -nperm > 0
// exist; else null.  block_code: strata of the subjects, or null.
THD_boot_set *rsa_fitted_boot(const rsa_run &run, int nsubj, const int *block_code);

// Makes the fitted families and their weight maps (in maps) and the scratch.  mode 1:
// inter-subject items; otherwise classic (ncond conditions).  set: the
// relabelling set of the fitted null (subjects in IS-RSA, conditions in
// classic RSA), or null without inference.
void rsa_fitted_setup(const rsa_run &run, rsa_fitted_maps &maps, rsa_fitted_loop &lp, int mode, int nsubj, int ncond,
                      const THD_perm_set *set, const THD_boot_set *boot);

// Fitted models and fitted contrasts at location l.  Classic: tri holds the
// subjects' condition triangles; inter-subject: neural is the location's
// subject RDM (null: no test at this location).  models[i] is the RDM of
// list model i at this location.
void rsa_fitted_location(const rsa_run &run, rsa_fitted_maps &maps, rsa_fitted_loop &lp, int l, const float *tri,
                         const THD_rdm *neural, const THD_rdm *const *models);

// Bytes the fitted models add to the searchlight memory estimate: shared
// sets and result arrays, output sub-bricks (a count) and worker scratch.
// S subjects, t dyads, P = -nperm, h the relabelled-model cache flag, Q
// fixed contrasts, L locations.
void rsa_fitted_memory(const rsa_run &run, double S, double t, double P, bool h, double Q, double L, double &shared,
                       double &bricks, double &worker);
