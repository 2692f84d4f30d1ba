// Stages 3 and 4 of Quorrel in IS-RSA: one subject relabelling set shared by
// every location, then per location the neural RDM, the Mantel test of each
// model and of each model contrast, and the running spatial maxima of their
// null statistics (for the family-wise correction of stage 5).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "analysis/commonality.h"
#include "analysis/joint_regression.h"
#include "analysis/mantel.h"
#include "analysis/matfile.h"
#include "analysis/perm_results.h"
#include "analysis/rdm_compare.h"
#include "analysis/rdm_vector.h"
#include "analysis/perm_sets.h"
#include "analysis/runwise.h"
#include "programs/Quorrel/quorrel_output_set.h"
#include "programs/Quorrel/quorrel_classic.h"
#include "programs/Quorrel/quorrel_boot_run.h"
#include "programs/Quorrel/quorrel_loso.h"
#include "programs/Quorrel/quorrel_fitted_infer.h"
#include "programs/Quorrel/quorrel_progress.h"
#include "programs/Quorrel/quorrel_run.h"
#include "programs/Quorrel/quorrel_runs.h"
#include "programs/Quorrel/quorrel_summary.h"
#include "programs/Quorrel/quorrel_temporal.h"
#include "runtime/messages.h"

namespace {

const float kLowest = -3.4028235e38f;

// Fisher z limited to +-4, for effects without a null.
float clipped_fisher(float r) {
  if (!std::isfinite(r)) return 0.0f;
  if (r < -0.99932897f) return -4.0f;
  if (r > 0.99932897f) return 4.0f;
  return (float)atanh(r);
}

void store(rsa_family &f, int l, const THD_rdm_test &t, bool have_set) {
  f.effect[l] = t.stat;
  if (!std::isfinite(t.stat)) {  // never extreme
    f.p[l] = have_set ? 1.0f : -1.0f;
    f.z[l] = 0.0f;
    return;
  }
  f.p[l] = t.p;
  f.z[l] = have_set ? t.z : clipped_fisher(t.stat);
}

// Split-half reliability of a location's mean series: the comparison of
// the subject RDMs of the two halves (first/last or even/odd points).
float split_half(const rsa_opts &o, int n, int T, const float *x) {
  const int h = T / 2;
  const bool inter = o.nc_interleave != 0;
  const int n1 = inter ? (T + 1) / 2 : h, n2 = inter ? T / 2 : T - h;
  if (n2 < 2 || (inter ? T + 1 < 4 : T < 4)) return -2.0f;
  std::vector<float> a((size_t)n * n1), b((size_t)n * n2);
  for (int s = 0; s < n; s++) {
    const float *row = x + (size_t)s * T;
    for (int t = 0; t < n1; t++) a[(size_t)s * n1 + t] = inter ? row[2 * t] : row[t];
    for (int t = 0; t < n2; t++) b[(size_t)s * n2 + t] = inter ? row[2 * t + 1] : row[h + t];
  }
  THD_rdm *ra = THD_rdm_from_patterns(n, n1, a.data(), o.neural_metric);
  THD_rdm *rb = THD_rdm_from_patterns(n, n2, b.data(), o.neural_metric);
  float rel = std::numeric_limits<float>::quiet_NaN();
  if (ra != nullptr && rb != nullptr) {
    const int P = n * (n - 1) / 2;
    std::vector<float> va(P), vb(P), s1(P), s2(P);
    THD_rdm_to_vector(ra, va.data());
    THD_rdm_to_vector(rb, vb.data());
    rel = THD_rdm_compare(P, va.data(), vb.data(), o.metric, s1.data(), s2.data());
  }
  THD_rdm_free(ra);
  THD_rdm_free(rb);
  return rel;
}

}  // namespace

void rsa_infer(rsa_run &run) {
  const rsa_opts &o = *run.opts;
  if (o.mode == RSA_MODE_CLASSIC) {  // within-subject condition RDMs
    rsa_classic_infer(run);
    return;
  }
  const int n = run.nsubj, L = (int)run.loc.size(), M = (int)run.models.size();
  const int K = (int)run.contrasts.size();

  // The relabelling set: row 0 is the identity; the complete group is used
  // when -nperm reaches its size.
  // Exchangeability blocks: subjects with equal cells of the -block column
  // are relabelled among themselves only.
  std::vector<int> block_code;
  if (o.block != nullptr) {
    const THD_datatable *dt = o.table;
    const int col = THD_datatable_colindex(dt, o.block);
    if (col < 0) ERROR_exit("Quorrel: -block column '%s' is not in the data table", o.block);
    block_code.assign(n, 0);
    int ncode = 0;
    for (int r = 0; r < n; r++) {
      int code = -1;
      for (int q = 0; q < r && code < 0; q++)
        if (strcmp(dt->cell[r * dt->ncol + col], dt->cell[q * dt->ncol + col]) == 0) code = block_code[q];
      block_code[r] = code >= 0 ? code : ncode++;
    }
    if (!o.quiet) INFO_message("Quorrel: exchangeability/bootstrap strata from '%s' (%d blocks)", o.block, ncode);
  }

  rsa_boot_state boot;
  rsa_boot_prepare_superiority(run, block_code, boot);
  // Fitted-model superiority draws, before the location null.
  THD_boot_set *fit_boot = rsa_fitted_boot(run, n, block_code.empty() ? nullptr : block_code.data());

  THD_perm_set *set = nullptr;
  if (o.nperm > 0 && o.null_kind != RSA_NULL_LABELS) (void)rsa_temporal_prepare(run);  // shift or phase draws
  if (o.nperm > 0 && o.null_kind == RSA_NULL_LABELS) {
    THD_perm_scheme *scheme = THD_perm_scheme_new(n);
    if (scheme == nullptr) ERROR_exit("Quorrel: cannot build a permutation scheme");
    scheme->kind = PERM_KIND_RELABEL;
    scheme->prefer_exact = 0;
    scheme->nperm = o.nperm;
    scheme->seed = (uint64_t)o.seed;
    if (!block_code.empty() && THD_perm_scheme_set_blocks(scheme, block_code.data()) < 1)
      ERROR_exit("Quorrel: cannot build a permutation scheme");
    set = THD_perm_set_build(scheme);
    THD_perm_scheme_free(scheme);
    if (set == nullptr) ERROR_exit("Quorrel: cannot build the permutation set");
    if (set->nperm != o.nperm && !o.quiet)
      INFO_message("Quorrel: using %d relabelings (from -nperm %d)", set->nperm, o.nperm);
  }
  const int R = set != nullptr ? set->nperm : run.ndraw;
  run.nrelabel = R;

  // Further shared sets of the run (temporal draws, bootstrap draws).
  rsa_loo_prepare(run, R);


  auto make_family = [&](rsa_family &f) {
    f.effect.assign(L, 0.0f), f.second.assign(L, 0.0f), f.p.assign(L, 1.0f), f.z.assign(L, 0.0f), f.q.assign(L, -1.0f);
    f.pfwe.assign(L, 1.0f), f.zfwe.assign(L, 0.0f);
    f.maxnull.assign(R, kLowest);
  };
  run.mfam.resize(M);
  run.cfam.resize(K);
  int NK = 0;
  for (const auto &c : run.comm) NK += (int)c.names.size();
  run.kfam.resize(NK);
  for (auto &f : run.kfam) make_family(f);
  for (auto &f : run.mfam) make_family(f);
  for (auto &f : run.cfam) make_family(f);
  if (o.noise_ceiling) run.reliability.assign(L, -2.0f);
  rsa_fitted_loop floop;  // fitted models share the subject relabelling set
  rsa_fitted_setup(run, floop, 1, n, 0, set, fit_boot);

  const int Q = (int)run.nuisance.size();
  const bool regress = o.model_joint || Q > 0;
  const int rank_mode = o.metric == RDM_CMP_SPEARMAN ? 1 : 2;
  std::vector<THD_rdm *> mrdm;
  for (const auto &m : run.models) mrdm.push_back(m.rdm);
  // Searchlight fast path: the fixed models' relabelled triangles are made
  // once and shared by every centre (same draws everywhere).
  THD_rdm_mantel_cache *cache = nullptr;
  std::vector<int> slot(M, -1);
  if (run.searchlight && set != nullptr && o.mode == RSA_MODE_ISRSA && !run.run_resolved &&
      (o.metric == RDM_CMP_SPEARMAN || o.metric == RDM_CMP_PEARSON || o.metric == RDM_CMP_RHOA) &&
      (K > 0 || !regress)) {
    std::vector<THD_rdm *> fixed;
    for (int m = 0; m < M; m++)
      if (run.models[m].kind != RSA_MODEL_DSET && mrdm[m] != nullptr) slot[m] = (int)fixed.size(), fixed.push_back(mrdm[m]);
    if (!fixed.empty()) {
      cache = THD_rdm_mantel_cache_new((int)fixed.size(), fixed.data(), o.metric, set);
      if (cache != nullptr) {
        if (!o.quiet)
          INFO_message("Quorrel: cached %d fixed model%s x %d relabelings (%.3f GiB)\n"
                       "       for Pearson/Spearman/rho-a searchlight Mantel tests",
                       (int)fixed.size(), fixed.size() == 1 ? "" : "s", set->nperm,
                       (double)THD_rdm_mantel_cache_bytes(cache) / 1073741824.0);
      } else {
        if (!o.quiet)
          WARNING_message("Quorrel: could not allocate the fixed-model Mantel cache;\n"
                          "       continuing with the exact uncached path");
      }
    }
  }
  if (cache == nullptr) std::fill(slot.begin(), slot.end(), -1);
  rsa_boot_prepare_intervals(run, block_code, boot);
  int W = o.model_joint ? M + Q : (Q > 0 ? Q + 1 : 1);
  if (!run.comm.empty() && W < 3) W = 3;
  THD_rdm_work *work = THD_rdm_work_new(n, W);
  std::vector<float> kval(10), kp(10), kz(10), knull((size_t)10 * (R > 0 ? R : 1));
  if (work == nullptr) ERROR_exit("Quorrel: cannot allocate the RDM work space");
  rsa_temporal_scratch tscratch(run);  // nothing unless a temporal null is active
  const bool temporal = run.ndraw > 0;
  std::vector<float> nullrow(R > 0 ? R : 1);
  std::vector<float> nulltab((size_t)(R > 0 ? R : 1) * (M > 0 ? M : 1));
  std::vector<float> wts(M > 0 ? M : 1), prs(M > 0 ? M : 1), pvs(M > 0 ? M : 1);

  std::vector<int> min_kept(L, 0);
  if (run.run_resolved) rsa_runs_prepare(run, set);
  rsa_print_isrsa_summary(run);  // run summary, -nperm 0 warning, contrast list
  std::vector<float> tri2;  // second-order IS-RSA: subjects' condition triangles
  rsa_cond_work cond_work;  // second-order IS-RSA on run-wise input: crossnobis buffers
  rsa_progress prog(o, 4, "Inference", run.searchlight ? "searchlights" : "ROIs", L);
  for (int l = 0; l < L; l++) {
    // Repeated runs analysed run by run replace the tests below.
    if (run.run_resolved) {
      rsa_runs_location(run, l, set);
      prog.step(l + 1);
      continue;
    }
    const int nfeat = (int)(run.series[l].size() / (size_t)n);
    THD_rdm *neural = nullptr;
    if (o.zcensor) {
      neural = THD_rdm_pairs_censored(n, nfeat, run.series[l].data(), run.valid[l].data(), o.neural_metric,
                                      &min_kept[l]);
      if (neural == nullptr)
        ERROR_exit("Quorrel: -zcensor retained fewer than 3 jointly\n"
                   "       valid TRs for a subject pair in ROI/searchlight %d",
                   run.loc[l].label);
    } else if (o.featuretype == RSA_FEAT_RDM && run.runwise != nullptr) {  // second order over crossnobis RDMs
      neural = rsa_second_order_rdm(run, l, run.runwise->ncond, o.condition_metric, o.neural_metric, tri2, cond_work);
    } else if (o.featuretype == RSA_FEAT_RDM) {  // second order: subjects' condition-RDM triangles
      const int p = run.loc[l].nvox;
      neural = rsa_second_order_from_patterns(n, p > 0 ? nfeat / p : 0, p, run.series[l].data(), o.condition_metric,
                                              o.neural_metric, o.center_subject, tri2);
    } else {
      neural = THD_rdm_from_patterns(n, nfeat, run.series[l].data(), o.neural_metric);
    }
    // The neural matrix and the reliability belong to the location whatever
    // becomes of its dataset models.
    if (o.noise_ceiling) run.reliability[l] = split_half(o, n, nfeat, run.series[l].data());
    if (o.save_rdm != nullptr && neural != nullptr) {
      char name[4096];
      snprintf(name, sizeof name, "%s_roi%04d.1D", o.save_rdm, run.loc[l].label);
      rsa_save_matrix(name, neural);
    }
    // Leave-one-subject-out prediction at this location (from the neural
    // matrix alone, so before a dataset model can void the location's tests).
    rsa_loo_location(run, l, neural, set, boot.subj, work);
    // Dataset models are rebuilt from their own data at every location; a
    // model that cannot be built leaves no test at this location.
    bool all_models = true;
    for (int m = 0; m < M; m++)
      if (run.models[m].kind == RSA_MODEL_DSET) {
        const auto &ms = run.models[m].loc_series[l];
        const int p = run.loc[l].nvox, nf = (int)(ms.size() / (size_t)n);
        mrdm[m] = o.featuretype == RSA_FEAT_RDM
                      ? rsa_second_order_from_patterns(n, p > 0 ? nf / p : 0, p, ms.data(), o.condition_metric,
                                                       o.neural_metric, o.center_subject, tri2)
                      : THD_rdm_from_patterns(n, nf, ms.data(), o.neural_metric);
        if (mrdm[m] == nullptr) all_models = false;
      }
    if (!all_models) {
      THD_rdm_free(neural);
      neural = nullptr;
    }
    // Temporal nulls: the primary effects and the contrasts of this location.
    if (temporal) rsa_temporal_location(run, l, neural, mrdm.data(), work, tscratch);
    if (regress && !temporal) {
      // Joint regression of every model (or of each model with the
      // nuisances alone); Freedman-Lane relabelling p-values.
      auto fill = [&](int m0, int k, bool ok) {
        for (int j = 0; j < k; j++) {
          rsa_family &f = run.mfam[m0 + j];
          const float b = ok ? wts[j] : std::numeric_limits<float>::quiet_NaN();
          f.effect[l] = b, f.second[l] = ok ? prs[j] : b;
          if (!std::isfinite(b)) {
            f.p[l] = set != nullptr ? 1.0f : -1.0f, f.z[l] = 0.0f;
            continue;
          }
          if (set != nullptr) {
            f.p[l] = pvs[j], f.z[l] = THD_p2z_signed(pvs[j], b);
            THD_float_max_into(R, f.maxnull.data(), nulltab.data() + (size_t)j * R);
          } else {
            f.p[l] = -1.0f, f.z[l] = clipped_fisher(b);
          }
        }
      };
      if (o.model_joint) {
        const bool ok = neural != nullptr &&
                        THD_rdm_joint_permtest(neural, M, mrdm.data(), Q, Q ? run.nuisance.data() : nullptr, rank_mode,
                                               set, work, wts.data(), prs.data(), set ? pvs.data() : nullptr,
                                               set ? nulltab.data() : nullptr) == 0;
        fill(0, M, ok);
      } else {
        for (int m = 0; m < M; m++) {
          const bool ok = neural != nullptr &&
                          THD_rdm_joint_permtest(neural, 1, mrdm.data() + m, Q, run.nuisance.data(), rank_mode, set,
                                                 work, wts.data(), prs.data(), set ? pvs.data() : nullptr,
                                                 set ? nulltab.data() : nullptr) == 0;
          fill(m, 1, ok);
        }
      }
    }
    for (int m = 0; m < M && !regress && !temporal; m++) {
      THD_rdm_test t{std::numeric_limits<float>::quiet_NaN(), 1.0f, 0.0f, 0};
      bool tested = false;
      if (neural != nullptr) {
        t = slot[m] >= 0 ? THD_rdm_mantel_cached(neural, mrdm[m], cache, slot[m], work, nullrow.data())
                         : THD_rdm_mantel(neural, mrdm[m], o.metric, set, work, R > 0 ? nullrow.data() : nullptr);
        tested = true;
      }
      store(run.mfam[m], l, t, set != nullptr);
      run.mfam[m].second[l] = run.mfam[m].effect[l];
      if (tested && R > 0 && std::isfinite(t.stat)) THD_float_max_into(R, run.mfam[m].maxnull.data(), nullrow.data());
    }
    for (int c = 0; c < K && (!temporal || boot.superiority); c++) {  // temporal contrasts: the worker
      if (boot.superiority) {  // paired subject-bootstrap test of equal performance
        rsa_boot_superiority_location(run, boot, c, l, neural, mrdm.data(), work);
        continue;
      }
      THD_rdm_test t{std::numeric_limits<float>::quiet_NaN(), 1.0f, 0.0f, 0};
      bool tested = false;
      if (neural != nullptr) {
        const THD_rdm *A = mrdm[run.contrasts[c].a], *B = mrdm[run.contrasts[c].b];
        const int sa = slot[run.contrasts[c].a], sb = slot[run.contrasts[c].b];
        t = sa >= 0 && sb >= 0 ? THD_rdm_contrast_cached(neural, A, B, cache, sa, sb, work, nullrow.data())
                               : THD_rdm_contrast_permtest(neural, A, B, o.metric, set, work,
                                                           set ? nullrow.data() : nullptr);
        tested = true;
      }
      rsa_family &f = run.cfam[c];
      f.effect[l] = t.stat;
      if (!std::isfinite(t.stat)) {
        f.p[l] = set != nullptr ? 1.0f : -1.0f, f.z[l] = 0.0f;
      } else if (set != nullptr) {
        f.p[l] = t.p, f.z[l] = t.z;
      } else {
        f.p[l] = -1.0f, f.z[l] = t.z;
      }
      if (tested && R > 0 && std::isfinite(t.stat)) THD_float_max_into(R, f.maxnull.data(), nullrow.data());
    }
    for (const auto &c : run.comm) {
      const int S = (int)c.names.size();
      int bad = 1;
      if (neural != nullptr) {
        THD_rdm *A = mrdm[c.m[0]], *B = mrdm[c.m[1]];
        bad = c.nmodel == 2
                  ? THD_commonality2_permtest(neural, A, B, rank_mode, set, work, kval.data(), kp.data(), kz.data(),
                                              set ? knull.data() : nullptr)
                  : THD_commonality3_permtest(neural, A, B, mrdm[c.m[2]], rank_mode, set, work, kval.data(),
                                              kp.data(), kz.data(), set ? knull.data() : nullptr);
      }
      for (int k = 0; k < S; k++) {
        rsa_family &f = run.kfam[c.first + k];
        const float v = bad ? std::numeric_limits<float>::quiet_NaN() : kval[k];
        f.effect[l] = v;
        if (!std::isfinite(v)) {
          f.p[l] = set != nullptr ? 1.0f : -1.0f, f.z[l] = 0.0f;
          continue;
        }
        f.p[l] = set != nullptr ? kp[k] : -1.0f;
        f.z[l] = kz[k];
        if (set != nullptr) THD_float_max_into(R, f.maxnull.data(), knull.data() + (size_t)k * R);
      }
    }
    // Bootstrap intervals at this location (while its own models exist).
    rsa_boot_intervals_location(run, boot, l, neural, mrdm.data(), work);
    // Fitted component models (before the location's dataset-model RDMs go).
    rsa_fitted_location(run, floop, l, nullptr, neural, mrdm.data());
    for (int m = 0; m < M; m++)
      if (run.models[m].kind == RSA_MODEL_DSET) {
        THD_rdm_free(mrdm[m]);
        mrdm[m] = nullptr;
      }

    // Bootstrap intervals at this location.

    // Fitted component models at this location.

    THD_rdm_free(neural);  // nothing later reads a location's neural RDM
    prog.step(l + 1);
  }
  prog.done();
  if (o.zcensor && !o.quiet)
    for (int l = 0; l < L; l++)
      INFO_message("Quorrel: -zcensor ROI/searchlight %d retained at least %d of %d TRs\n       for every subject pair",
                   run.loc[l].label, min_kept[l], run.T);
  THD_rdm_work_free(work);
  THD_rdm_mantel_cache_free(cache);
  THD_boot_set_free(fit_boot);
  THD_perm_set_free(set);
  rsa_temporal_release(run);
  rsa_boot_release(boot);
}
