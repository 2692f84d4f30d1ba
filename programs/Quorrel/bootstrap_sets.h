// The subject bootstraps of an IS-RSA run: the paired superiority set of
// the fixed-model contrasts and the percentile-interval set, drawn once in
// stage 3 from the run seed, and their use at every location of stage 4
// and in the reduction of stage 5.
#pragma once

#include <memory>
#include <vector>

#include "analysis/boot_pairs.h"
#include "analysis/mantel.h"
#include "analysis/resample_sets.h"
#include "programs/Quorrel/bootstrap_maps.h"
#include "programs/Quorrel/run_record.h"

// One worker's scratch of the -bootstrap intervals: each worker of the
// location loop has its own, the rank sources among them (they hold the
// ranks of the draw at hand).  Sized for the whole group, it serves a
// location's kept subjects too.
struct rsa_boot_scratch {
  std::vector<int> flag;
  std::vector<float> draws, ybuf, colbuf, coefs, coef_out, kvals;
  std::vector<float *> cols;
  // Rank sources of the annak and nn models (null for the others), per
  // model and per side of each contrast (negated where the contrast
  // negates the model).
  std::vector<THD_boot_ranks *> mranks, cranks_a, cranks_b;
};

// The sets and the scratch of the bootstrap steps (owned; rsa_boot_release).
struct rsa_boot_state {
  THD_boot_set *sup_boot = nullptr; // centred paired superiority draws (no identity)
  THD_boot_set *subj = nullptr;  // -bootstrap resamples
  bool superiority = false;      // fixed contrasts tested by the paired bootstrap
  float alpha = 0.05f;           // 1 - (-boot_ci / 100)
  std::vector<int> flag;         // the superiority draws' scratch
  std::vector<float> draws, centred;
  // -bootstrap: the scratch of each worker (shared by the loop records that
  // the workers copy).
  std::shared_ptr<std::vector<rsa_boot_scratch>> workers;
  // The rank sources of a location's kept subjects (as in rsa_boot_scratch,
  // not owned); empty: each worker's own, over the whole group.
  std::vector<THD_boot_ranks *> mranks, cranks_a, cranks_b;
};

// nboot -bootstrap resamples of n subjects, within the strata of block_code
// (empty: none) when there are strata (caller frees; null without memory).
THD_boot_set *rsa_boot_draw_set(int n, int nboot, const rsa_opts &o, const std::vector<int> &block_code);

// The rank source of model m (negated or not) over the run's subjects, or
// with kept over those nk subjects alone; null for a model whose entries
// do not come from the group's ranks (caller frees).  Fatal without memory.
THD_boot_ranks *rsa_boot_model_ranks(const rsa_run &run, int m, bool negate, const int *kept, int nk);

// Stage 3, before the relabelling set: the superiority draws (IS-RSA, fixed
// contrasts, -contrast_hypothesis superiority, -nperm > 0).  block_code is
// empty without -block.  Fatal when the valid draws cannot be found.
void rsa_boot_prepare_superiority(rsa_run &run, const std::vector<int> &block_code, rsa_boot_state &bs);

// Stage 3, after the relabelling set: the -bootstrap resamples, the interval
// maps of every family (into maps) and the scratch of both kinds (of the
// intervals, for each of nworkers workers).  Also sizes the contrast
// family's maximum null to the superiority draws.  Fatal when the set
// cannot be built.
void rsa_boot_prepare_intervals(rsa_run &run, const std::vector<int> &block_code, rsa_boot_state &bs,
                                rsa_bootstrap_maps &maps, int nworkers);

// Stage 4: the paired superiority test of contrast c at location l, written
// into the contrast maps; raises the contrast family's maximum null.  neg:
// the location's negated matrices of the contrast (rsa_contrast_a), or null.
void rsa_boot_superiority_location(rsa_run &run, rsa_boot_state &bs, int c, int l, const THD_rdm *neural,
                                   THD_rdm *const *mrdm, const THD_rdm *const *neg, THD_rdm_work *work);

// Stage 4: the interval maps of the models, contrasts and commonality
// outputs at location l (neural null: every bound NaN), with the
// location's nuisance RDMs and negated contrast matrices (rsa_loop cneg),
// and the scratch of worker `worker`; workers at other locations may run
// at the same time.
void rsa_boot_intervals_location(const rsa_run &run, rsa_boot_state &bs, rsa_bootstrap_maps &maps, int l,
                                 const THD_rdm *neural, THD_rdm *const *mrdm, THD_rdm *const *nuis,
                                 const std::vector<const THD_rdm *> &cneg, THD_rdm_work *work, int worker);

// Stage 5: q, pfwe and zfwe of a contrast family tested by the superiority
// bootstrap (Monte-Carlo tail rule over its N draws).
void rsa_boot_reduce_superiority(rsa_family &f, int L, int N);

void rsa_boot_release(rsa_boot_state &bs);
