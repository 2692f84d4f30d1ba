// The subject bootstraps of an IS-RSA run: stage-3 sets, stage-4 interval
// and superiority steps, stage-5 Monte-Carlo reduction.
#include "programs/Quorrel/bootstrap_sets.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "analysis/boot_pairs.h"
#include "analysis/boot_superiority.h"
#include "analysis/boot_valid.h"
#include "analysis/intervals.h"
#include "analysis/monte_carlo_tail.h"
#include "analysis/perm_results.h"
#include "analysis/boot_intervals.h"
#include "runtime/messages.h"

namespace {

// Floor for the running maxima: any finite statistic a location brings replaces it. An entry still
// equal to it at the reduction marks a draw for which no location had a usable value.
const float kLowest = -3.4028235e38f;

// Chooses between fitted coefficients and plain model comparisons. Preparation and the location
// step both ask it, because the coefficient scratch is allocated only when it holds.
bool regression_design(const rsa_run &run) { return run.opts->model_joint || !run.nuisance.empty(); }

// Whole-group form: a null kept list makes nk irrelevant.
THD_boot_ranks *model_ranks(const rsa_run &run, int m, bool negate) { return rsa_boot_model_ranks(run, m, negate, nullptr, 0); }

}  // namespace

THD_boot_set *rsa_boot_draw_set(int n, int nboot, const rsa_opts &o, const std::vector<int> &block_code) {
  const uint64_t seed = (uint64_t)o.seed;
  return block_code.empty() ? THD_boot_set_build(n, nboot, seed)
                            : THD_boot_set_build_strata(n, nboot, seed, block_code.data());
}

// Null is an ordinary answer here, given for a model that is not a column or lacks one rank value
// per subject. Callers store it in place so that list positions still match model numbers. With
// kept, values are gathered in kept order, so entry a of the source belongs to subject kept[a]:
// kept {0, 2, 5} gives a source of three entries.
THD_boot_ranks *rsa_boot_model_ranks(const rsa_run &run, int m, bool negate, const int *kept, int nk) {
  const rsa_model &mod = run.models[(size_t)m];
  if (mod.kind != RSA_MODEL_COLUMN || mod.rank_values.size() != (size_t)run.nsubj) return nullptr;
  std::vector<float> values;
  for (int a = 0; kept != nullptr && a < nk; a++) values.push_back(mod.rank_values[(size_t)kept[a]]);
  THD_boot_ranks *src = kept != nullptr ? THD_boot_ranks_new(nk, values.data(), mod.rule, negate ? 1 : 0)
                                        : THD_boot_ranks_new(run.nsubj, mod.rank_values.data(), mod.rule, negate ? 1 : 0);
  if (src == nullptr) ERROR_exit("Quorrel: cannot allocate the bootstrap ranks of model '%s'", mod.name.c_str());
  return src;
}

void rsa_boot_prepare_superiority(rsa_run &run, const std::vector<int> &block_code, rsa_boot_state &bs) {
  const rsa_opts &o = *run.opts;
  // Set before the test on nperm, so the flag can be true while sup_boot stays null. The later
  // steps rely on that pair to mean a contrast that is estimated but has no null draws.
  bs.superiority = o.mode == RSA_MODE_ISRSA && !run.contrasts.empty() && o.contrast_hyp == RSA_CONTRAST_SUPERIORITY;
  if (!bs.superiority || o.nperm <= 0) return;
  const int N = o.nperm;
  THD_boot_set *set = THD_boot_set_build_valid(run.nsubj, N, (uint64_t)o.seed,
                                               block_code.empty() ? nullptr : block_code.data());
  if (set == nullptr) ERROR_exit("Quorrel: cannot build %d valid paired subject-bootstrap null draws", N);
  bs.sup_boot = set;
  if (!o.quiet) INFO_message("Quorrel: %d centered paired subject-bootstrap draws for IS-RSA superiority", N);
}

// Needs the superiority preparation to have run first, since it reads both sup_boot and the
// superiority flag to size the maxima and scratch. The interval scratch is built only when there
// are resamples; otherwise workers stays null and the location step returns at once.
void rsa_boot_prepare_intervals(rsa_run &run, const std::vector<int> &block_code, rsa_boot_state &bs,
                                rsa_bootstrap_maps &maps, int nworkers) {
  const rsa_opts &o = *run.opts;
  const int n = run.nsubj, L = (int)run.loc.size(), M = (int)run.models.size();
  const int K = (int)run.contrasts.size(), NK = (int)run.families.kfam.size(), Q = (int)run.nuisance.size();
  const int npair = n * (n - 1) / 2;
  if (bs.sup_boot != nullptr)
    for (auto &f : run.families.cfam) f.maxnull.assign((size_t)bs.sup_boot->nboot, kLowest);
  if (o.mode == RSA_MODE_ISRSA && o.bootstrap > 0) {
    bs.subj = rsa_boot_draw_set(n, o.bootstrap, o, block_code);
    if (bs.subj == nullptr) ERROR_exit("Quorrel: cannot build %d subject-bootstrap samples", o.bootstrap);
    // Symmetric about the estimate by the draws' larger tail from their median (the plain percentiles missed it).
    if (o.cond_bootstrap <= 0 && !o.quiet)
      INFO_message("Quorrel: %d %ssubject-bootstrap samples, %.3g%% symmetric percentile CI", o.bootstrap,
                   block_code.empty() ? "" : "within-stratum ", (double)o.boot_ci);
    // With -boot_ci 95 this gives 0.05, the total left outside both limits.
    bs.alpha = 1.0f - (o.boot_ci / 100.0f);
    maps.mlo.assign(M, std::vector<float>(L, 0.0f)), maps.mhi = maps.mlo;
    maps.clo.assign(K, std::vector<float>(L, 0.0f)), maps.chi = maps.clo;
    maps.klo.assign(NK, std::vector<float>(L, 0.0f)), maps.khi = maps.klo;
  }
  const int B = bs.subj != nullptr ? bs.subj->nboot : 0, N = bs.sup_boot != nullptr ? bs.sup_boot->nboot : 0;
  // At least one element is kept even without draws, so the buffers handed to the contrast test
  // have storage.
  if (bs.superiority) {
    bs.flag.assign((size_t)n, 0);
    bs.draws.assign((size_t)std::max(N, 1), 0.0f);
    bs.centred.assign((size_t)std::max(N, 1), 0.0f);
  }
  if (B == 0) return;
  // The columns serve two users: the regression fit needs M + Q of them, and a commonality request
  // can bring three models. Two models without nuisances therefore still get 3 columns; with 20
  // subjects each holds 190 pairs and colbuf 570 floats.
  const int ncol = std::max(M + Q, 3);
  bs.workers = std::make_shared<std::vector<rsa_boot_scratch>>((size_t)std::max(nworkers, 1));
  for (rsa_boot_scratch &w : *bs.workers) {
    w.flag.assign((size_t)n, 0);
    w.draws.assign((size_t)B, 0.0f);
    w.ybuf.assign((size_t)npair, 0.0f);
    w.colbuf.assign((size_t)ncol * npair, 0.0f);
    w.cols.resize((size_t)ncol);
    // These pointers aim into this worker's own colbuf, so that buffer must not be resized once
    // they are set.
    for (int j = 0; j < ncol; j++) w.cols[j] = w.colbuf.data() + (size_t)j * npair;
    if (regression_design(run)) w.coefs.assign((size_t)std::max(M, 1) * B, 0.0f);
    w.coef_out.assign((size_t)ncol, 0.0f);
    // Ten rows of B values, matching the ten-entry limit arrays and the cap on output names in the
    // location step.
    if (NK > 0) w.kvals.assign((size_t)10 * B, 0.0f);
    for (int m = 0; m < M; m++) w.mranks.push_back(model_ranks(run, m, false));
    // Each side of a contrast gets its own source because the same model may enter one contrast
    // negated and another as it is.
    for (const rsa_contrast &c : run.contrasts) {
      w.cranks_a.push_back(model_ranks(run, c.a, c.neg_a != nullptr));
      w.cranks_b.push_back(model_ranks(run, c.b, c.neg_b != nullptr));
    }
  }
}

// Works in the single draws, flag and centred buffers of the state and raises a maximum shared by
// all locations, so calls must not overlap. Unlike the interval step, it has no scratch per
// worker.
void rsa_boot_superiority_location(rsa_run &run, rsa_boot_state &bs, int c, int l, const THD_rdm *neural,
                                   THD_rdm *const *mrdm, const THD_rdm *const *neg, THD_rdm_work *work) {
  const rsa_contrast &ct = run.contrasts[c];
  rsa_family &f = run.families.cfam[c];
  const THD_boot_set *set = bs.sup_boot;
  const THD_rdm_test t =
      rsa_boot_contrast_test(neural, rsa_contrast_a(ct, mrdm, neg), rsa_contrast_b(ct, mrdm, neg), run.opts->metric, set, work,
                             bs.draws.data(), bs.flag.data(), set ? bs.centred.data() : nullptr);
  f.effect[l] = f.second[l] = t.stat;
  if (!std::isfinite(t.stat)) {  // no contrast here: never extreme, adds nothing to the maximum
    // A p of 1 stands for no evidence when there are draws, and -1 for no test having been run.
    // With draws, the stage-5 reduction later replaces the 1 by NaN.
    f.p[l] = set != nullptr ? 1.0f : -1.0f, f.z[l] = 0.0f;
    return;
  }
  f.p[l] = t.p, f.z[l] = t.z;
  if (set == nullptr) return;
  // A draw without a finite value is lowered to the floor so that it cannot raise the maximum for
  // that draw.
  for (int b = 0; b < set->nboot; b++)
    if (!std::isfinite(bs.centred[b])) bs.centred[b] = kLowest;
  // Element b is the same resample of subjects at every location, so taking the maximum draw by
  // draw keeps the dependence between locations in the family-wise null.
  THD_float_max_into(set->nboot, f.maxnull.data(), bs.centred.data());
}

// Writes only entry l of each map and the scratch of the given worker, which must be below the
// worker count used at preparation. Models come first, then contrasts, then commonality outputs,
// each blanked on its own when a matrix it needs is absent.
void rsa_boot_intervals_location(const rsa_run &run, rsa_boot_state &bs, rsa_bootstrap_maps &maps, int l,
                                 const THD_rdm *neural, THD_rdm *const *mrdm, THD_rdm *const *nuis,
                                 const std::vector<const THD_rdm *> &cneg, THD_rdm_work *work, int worker) {
  const THD_boot_set *set = bs.subj;
  if (set == nullptr || bs.workers == nullptr) return;
  rsa_boot_scratch &ws = (*bs.workers)[(size_t)worker];
  // A location's kept subjects bring rank sources of their own.
  const bool own = !bs.mranks.empty();
  // The model list alone decides for all three, so a caller that supplies kept-subject sources
  // must fill the contrast lists as well.
  THD_boot_ranks *const *mranks = own ? bs.mranks.data() : ws.mranks.data();
  THD_boot_ranks *const *cranks_a = own ? bs.cranks_a.data() : ws.cranks_a.data();
  THD_boot_ranks *const *cranks_b = own ? bs.cranks_b.data() : ws.cranks_b.data();
  const rsa_opts &o = *run.opts;
  const int M = (int)run.models.size(), Q = (int)run.nuisance.size();
  const int rank_mode = o.metric == RDM_CMP_SPEARMAN ? 1 : 2;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Where there is no test (no neural matrix, or a model without variance: null) the limits are NaN; limits of 0
  // read as an interval around no effect.
  auto blank = [nan, l](std::vector<float> &lo, std::vector<float> &hi) { lo[l] = hi[l] = nan; };
  bool all = neural != nullptr;
  for (int m = 0; m < M; m++) all = all && mrdm[m] != nullptr;
  if (regression_design(run) && M > 0) {
    // The fit takes whole maps plus the index l, hence pointers to the start of each map rather
    // than to the entry.
    std::vector<float *> lo(M), hi(M);
    for (int m = 0; m < M; m++) lo[m] = maps.mlo[m].data(), hi[m] = maps.mhi[m].data();
    if (all) {
      rsa_boot_ci_fit(neural, M, mrdm, Q, Q ? nuis : nullptr, rank_mode, bs.alpha,
                      o.model_joint ? 1 : 0, set, work, ws.ybuf.data(), ws.cols.data(), ws.coefs.data(),
                      ws.coef_out.data(), ws.flag.data(), lo.data(), hi.data(), l, mranks);
    } else {
      // The joint fit needs every model; each model beside the nuisances alone is fitted by itself.
      for (int m = 0; m < M; m++) {
        // Example with three models of which the second is null: beside nuisances alone, the first
        // and third still get limits and the second NaN; under -model_joint all three get NaN.
        if (neural == nullptr || mrdm[m] == nullptr || o.model_joint) {
          blank(maps.mlo[m], maps.mhi[m]);
          continue;
        }
        // Shifting every per-model array by m makes model m the first and only model of this fit.
        rsa_boot_ci_fit(neural, 1, mrdm + m, Q, Q ? nuis : nullptr, rank_mode, bs.alpha, 0, set, work,
                        ws.ybuf.data(), ws.cols.data(), ws.coefs.data(), ws.coef_out.data(), ws.flag.data(),
                        lo.data() + m, hi.data() + m, l, mranks + m);
      }
    }
  } else {
    for (int m = 0; m < M; m++) {
      if (neural == nullptr || mrdm[m] == nullptr) {
        blank(maps.mlo[m], maps.mhi[m]);
        continue;
      }
      rsa_boot_ci_model(neural, mrdm[m], o.metric, set, work, ws.draws.data(), bs.alpha, ws.flag.data(),
                        &maps.mlo[m][l], &maps.mhi[m][l], mranks[m]);
    }
  }
  for (size_t c = 0; c < run.contrasts.size(); c++) {
    const rsa_contrast &ct = run.contrasts[c];
    if (neural == nullptr || mrdm[ct.a] == nullptr || mrdm[ct.b] == nullptr) {
      blank(maps.clo[c], maps.chi[c]);
      continue;
    }
    const THD_rdm *const *neg = rsa_contrast_neg(cneg, c);
    rsa_boot_ci_contrast(neural, rsa_contrast_a(ct, mrdm, neg), rsa_contrast_b(ct, mrdm, neg), o.metric, set, work, bs.alpha,
                         ws.draws.data(), ws.flag.data(), &maps.clo[c][l], &maps.chi[c][l], cranks_a[c],
                         cranks_b[c]);
  }
  for (const auto &req : run.comm) {
    // The third slot is filled only for three-model requests, and the check below stops at nmodel,
    // so a null there does not blank a two-model request.
    const THD_rdm *mods[3] = {mrdm[req.m[0]], mrdm[req.m[1]], req.nmodel == 3 ? mrdm[req.m[2]] : nullptr};
    bool have = neural != nullptr;
    for (int k = 0; k < req.nmodel; k++) have = have && mods[k] != nullptr;
    if (!have) {
      // first is the request's offset in the flat list of commonality outputs: a request with
      // first 3 writes its output k to map 3 + k.
      for (size_t k = 0; k < req.names.size() && k < 10; k++) blank(maps.klo[req.first + k], maps.khi[req.first + k]);
      continue;
    }
    THD_boot_ranks *ranks[3] = {mranks[req.m[0]], mranks[req.m[1]],
                                req.nmodel == 3 ? mranks[req.m[2]] : nullptr};
    float lo[10], hi[10];
    THD_rdm_boot_ci_commonality(neural, req.nmodel, mods, rank_mode, set, work, bs.alpha, ws.ybuf.data(), ws.cols.data(),
                            ws.kvals.data(), ws.flag.data(), lo, hi, ranks);
    for (size_t k = 0; k < req.names.size() && k < 10; k++) {
      // Limits that miss their own estimate are a wrong result: a part with no effect drew above it in 2-4% of regions.
      THD_interval_hold(run.families.kfam[req.first + k].effect[l], &lo[k], &hi[k]);
      maps.klo[req.first + k][l] = lo[k];
      maps.khi[req.first + k][l] = hi[k];
    }
  }
}

// Runs once every location has raised the maxima. Without draws only q is marked, with -1, and p
// and the family-wise values stay as they were.
void rsa_boot_reduce_superiority(rsa_family &f, int L, int N) {
  if (N <= 0) {
    std::fill(f.q.begin(), f.q.end(), -1.0f);
    return;
  }
  // A location without a contrast (a model without variance there) holds no test: NaN p, q and family-wise p, and
  // the others' q values formed over the tested locations.
  std::vector<unsigned char> tested((size_t)L);
  for (int l = 0; l < L; l++) tested[(size_t)l] = std::isfinite(f.effect[l]) ? 1 : 0;
  THD_fdr_qvalues_mask(L, f.p.data(), tested.data(), f.q.data());
  // Sorted as a copy, which leaves the family's maxima in draw order; one sort serves all
  // locations.
  std::vector<float> row = f.maxnull;
  for (float &v : row)
    if (v == kLowest) v = 0.0f;
  qsort(row.data(), row.size(), sizeof(float), rsa_float_order);
  for (int l = 0; l < L; l++) {
    // The tail is read at the magnitude, while the signed value goes to the z conversion.
    const float s = f.effect[l];
    if (!std::isfinite(s)) {  // no test: never extreme
      const float nan = std::numeric_limits<float>::quiet_NaN();
      f.p[l] = f.q[l] = f.pfwe[l] = nan, f.zfwe[l] = 0.0f;
      continue;
    }
    // Ties with the observed magnitude count as exceedances.
    f.pfwe[l] = THD_monte_carlo_tail_fraction(row.data(), N, std::fabs(s));
    f.zfwe[l] = THD_perm_p2z(0, f.pfwe[l], s);
  }
}

// Call only when no worker is still running: the scratch is shared with copies of this state,
// whose set pointers are not reset here. The state's own mranks, cranks_a and cranks_b are left
// alone because it does not own them.
void rsa_boot_release(rsa_boot_state &bs) {
  THD_boot_set_free(bs.sup_boot);
  THD_boot_set_free(bs.subj);
  bs.sup_boot = bs.subj = nullptr;
  if (bs.workers != nullptr)
    for (rsa_boot_scratch &w : *bs.workers)
      for (auto *v : {&w.mranks, &w.cranks_a, &w.cranks_b}) {
        // Lists are emptied after freeing so that another holder of the shared scratch finds no
        // stale rank sources.
        for (THD_boot_ranks *r : *v) THD_boot_ranks_free(r);
        v->clear();
      }
  bs.workers.reset();
}
