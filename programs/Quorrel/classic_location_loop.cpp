// Stages 3 and 4 of classic RSA: the shared sign-flip and condition
// relabelling sets, then at every location each subject's condition
// vector, the noise ceiling, and each model's effect over subjects (mean
// clipped Fisher z, or the mean joint coefficient) with its group test;
// the spatial maxima of the null statistics feed the family-wise step.
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "analysis/group_tests.h"
#include "analysis/intervals.h"
#include "analysis/joint_regression.h"
#include "analysis/perm_results.h"
#include "analysis/rdm_compare.h"
#include "analysis/rdm_vector.h"
#include "programs/Quorrel/bootstrap_intervals.h"
#include "programs/Quorrel/classic_contrast_steps.h"
#include "programs/Quorrel/condition_rdms.h"
#include "programs/Quorrel/feature_steps.h"
#include "programs/Quorrel/progress.h"
#include "programs/Quorrel/run_summary.h"
#include "runtime/messages.h"

namespace {

const float kLowest = -3.4028235e38f;
const float kNaN = std::numeric_limits<float>::quiet_NaN();

THD_perm_set *build_set(int n, int kind, const rsa_opts &o, const char *scheme_msg, const char *set_msg) {
  THD_perm_scheme *scheme = THD_perm_scheme_new(n);
  if (scheme == nullptr) ERROR_exit("%s", scheme_msg);
  scheme->kind = kind;
  scheme->prefer_exact = 0;
  scheme->nperm = o.nperm;
  scheme->seed = (uint64_t)o.seed;
  THD_perm_set *set = THD_perm_set_build(scheme);
  THD_perm_scheme_free(scheme);
  if (set == nullptr) ERROR_exit("%s", set_msg);
  return set;
}

// The comparison of a subject's vector with a model's: second-moment
// cosine for corr_cov/cosine_cov, else the comparison metric.
float compare(const rsa_opts &o, int K, int P, const float *x, const float *y, const float *xm2, const float *ym2,
              THD_rdm_work *w) {
  // (A model given per subject has no precomputed second moment: the
  // comparison then forms both from the triangles.)
  if ((o.metric == RDM_CMP_CORR_COV || o.metric == RDM_CMP_COSINE_COV) && ym2 != nullptr)
    return THD_matrix_cosine(K, xm2, ym2);
  return THD_rdm_compare(P, x, y, o.metric, w->vec[2], w->vec[3]);
}

void store(rsa_family &f, int l, float effect, const THD_rdm_test &t) {
  f.effect[l] = effect;
  f.second[l] = t.stat;
  f.p[l] = t.p;
  f.z[l] = t.z;
}

}  // namespace

const float *rsa_classic_model_vector(const rsa_classic_state &cs, int m, int s) {
  if ((size_t)m < cs.subj_model_tri.size() && !cs.subj_model_tri[(size_t)m].empty())
    return cs.subj_model_tri[(size_t)m].data() + (size_t)s * cs.P;
  return cs.model_tri.data() + (size_t)m * cs.P;
}

THD_rdm_test rsa_classic_subject_test(const rsa_run &run, int n, const float *values, bool contrast,
                                      float *null_store) {
  const rsa_classic_state &cs = *run.classic;
  if (contrast && run.opts->group_signedrank)
    return THD_group_signedrank_test(n, values, cs.subj_perm, cs.subj_perm ? null_store : nullptr);
  return THD_group_signflip_ttest(n, values, cs.subj_perm, cs.subj_perm ? null_store : nullptr);
}

void rsa_classic_infer(rsa_run &run, rsa_feature &fitted) {
  const rsa_opts &o = *run.opts;
  rsa_classic_state &cs = *run.classic;
  const int n = run.nsubj, K = cs.K, P = cs.P, M = (int)run.models.size(), L = (int)run.loc.size();
  const bool condnull = o.classic_conditions != 0;
  const bool cov = o.metric == RDM_CMP_CORR_COV || o.metric == RDM_CMP_COSINE_COV;
  int NCC = 0;
  for (const auto &c : run.comm) NCC += (int)c.names.size();
  const int NF = (int)o.fits.size();

  // Stage 3: sign flips of whole subjects, or condition relabellings shared
  // by every subject; row 0 is the identity in both.
  if (o.nperm > 0) {
    if (!condnull && o.null_kind == RSA_NULL_LABELS) {
      cs.subj_perm = build_set(n, PERM_KIND_SIGN, o, "Quorrel: cannot build a permutation scheme",
                               "Quorrel: cannot build the permutation set");
      if (cs.subj_perm->nperm != o.nperm && !o.quiet)
        INFO_message("Quorrel: using %d relabelings (from -nperm %d)", cs.subj_perm->nperm, o.nperm);
    }
    if (NF > 0 || NCC > 0 || condnull) {
      cs.cond_perm = build_set(K, PERM_KIND_RELABEL, o, "Quorrel: cannot build the condition-label scheme",
                               "Quorrel: cannot build condition relabelings");
      if (!o.quiet) {
        const char *what = condnull ? ((NCC > 0 || NF > 0) ? "primary/follow-on inference" : "primary inference")
                           : (NCC > 0 && NF > 0) ? "commonality/fitted models"
                           : NCC > 0             ? "commonality"
                                                 : "fitted models";
        INFO_message("Quorrel: classic %s uses %d synchronized condition relabelings", what, cs.cond_perm->nperm);
      }
    }
  }
  const THD_perm_set *set = condnull ? cs.cond_perm : cs.subj_perm;
  const int D = set != nullptr ? set->nperm : 0;
  cs.D = D;
  run.nrelabel = D;

  // Subject resamples for percentile intervals (the same draws as IS-RSA's
  // from the run seed; classic RSA has no strata).
  if (o.bootstrap > 0) {
    cs.subj_boot = THD_boot_set_build(n, o.bootstrap, (uint64_t)o.seed);
    if (cs.subj_boot == nullptr) ERROR_exit("Quorrel: cannot build %d subject-bootstrap samples", o.bootstrap);
    if (o.cond_bootstrap <= 0 && !o.quiet)
      INFO_message("Quorrel: %d %ssubject-bootstrap samples, %.3g%% percentile CI", o.bootstrap, "",
                   (double)o.boot_ci);
    run.bootstrap.mlo.assign(M, std::vector<float>(L, 0.0f)), run.bootstrap.mhi = run.bootstrap.mlo;
    run.bootstrap.clo.assign(run.contrasts.size(), std::vector<float>(L, 0.0f)), run.bootstrap.chi = run.bootstrap.clo;
    run.bootstrap.klo.assign(NCC, std::vector<float>(L, 0.0f)), run.bootstrap.khi = run.bootstrap.klo;
  }
  const bool subj_ci = cs.subj_boot != nullptr && o.cond_bootstrap <= 0;  // the dual interval is separate
  const float alpha = 1.0f - (o.boot_ci / 100.0f);
  const int B = cs.subj_boot != nullptr ? cs.subj_boot->nboot : 0;
  std::vector<float> bvals(B > 0 ? B : 1);

  // Further shared sets of classic RSA (bootstrap draws).
  rsa_loop lp;  // what the fitted models' steps read
  lp.classic = true, lp.n = n, lp.nconditions = K, lp.L = L, lp.M = M;
  for (const auto &m : run.models) lp.mrdm.push_back(m.rdm);
  fitted.draw(run, lp);

  // Further shared sets of classic RSA (condition bootstrap draws).
  rsa_classic2_prepare(run, K, cs.subj_perm, cs.cond_perm, cs.subj_boot);

  if (!o.quiet && (o.series_flag || o.mss_mode != 0))
    INFO_message("Quorrel: %d x %d matrices, %d time points, %d permutation%s;\n"
                 "       %s primary effects with joint time x space FDR/FWE",
                 K, K, M, o.nperm, o.nperm == 1 ? "" : "s",
                 o.mss_mode == 1   ? "paired subject-specific"
                 : o.mss_mode == 2 ? "leave-one-subject-out template"
                                   : "fixed-model");
  else if (!o.quiet)
    INFO_message("Quorrel: %d x %d matrices, %d model%s, %d permutation%s, %s", K, K, M, M == 1 ? "" : "s", o.nperm,
                 o.nperm == 1 ? "" : "s", o.model_joint ? "joint regression" : "models tested separately");
  rsa_print_contrast_list(run);

  auto make_family = [&](rsa_family &f) {
    f.effect.assign(L, 0.0f), f.second.assign(L, 0.0f), f.p.assign(L, 1.0f), f.z.assign(L, 0.0f), f.q.assign(L, -1.0f);
    f.pfwe.assign(L, 1.0f), f.zfwe.assign(L, 0.0f);
    f.maxnull.assign(D, kLowest);
  };
  run.families.mfam.resize(M);
  for (auto &f : run.families.mfam) make_family(f);
  if (o.noise_ceiling) cs.nc_low.assign(L, 0.0f), cs.nc_high.assign(L, 0.0f);
  // Fitted models are refitted under the condition relabellings.
  lp.cond_set = cs.cond_perm;
  fitted.prepare(run, lp);

  // Fixed model vectors, the same at every location.
  cs.model_tri.assign((size_t)M * P, 0.0f);
  if (cov) cs.model_m2.assign((size_t)M * K * K, 0.0f);
  for (int m = 0; m < M; m++) {
    if (run.models[m].rdm == nullptr) continue;
    THD_rdm_to_vector(run.models[m].rdm, cs.model_tri.data() + (size_t)m * P);
    if (cov)
      THD_rdm_to_second_moment(K, cs.model_tri.data() + (size_t)m * P, o.metric == RDM_CMP_CORR_COV,
                               cs.model_m2.data() + (size_t)m * K * K);
  }
  cs.work = THD_rdm_work_new(K, M > 3 ? M : 3);
  if (cs.work == nullptr) ERROR_exit("Quorrel: cannot allocate the RDM work space");
  cs.tri.assign((size_t)n * P, 0.0f);
  if (cov) cs.m2.assign((size_t)n * K * K, 0.0f);
  cs.zs.assign((size_t)M * n, 0.0f);
  if (o.model_joint) cs.coef.assign((size_t)n * M, 0.0f);

  rsa_cond_work cw;
  std::vector<float> nullrow(D > 0 ? D : 1), vals(n), gmean(P), loo(P), gm2(cov ? K * K : 1), lm2(cov ? K * K : 1);
  std::vector<float> sa(cov ? K * K : 1), sb(cov ? K * K : 1), wts(M > 0 ? M : 1);
  std::vector<const float *> mptr(M);
  for (int m = 0; m < M; m++) mptr[m] = cs.model_tri.data() + (size_t)m * P;
  const int rank_mode = o.metric == RDM_CMP_SPEARMAN ? 1 : 2;

  rsa_progress prog(o, 4, "Inference", run.searchlight ? "searchlights" : "ROIs", L);
  for (int l = 0; l < L; l++) {
    cs.loc = l;
    // Subject vectors.
    for (int s = 0; s < n; s++) {
      float *row = cs.tri.data() + (size_t)s * P;
      THD_rdm *r = rsa_subject_condition_rdm(run, s, l, K, o.neural_metric, cw);
      if (r != nullptr)
        THD_rdm_to_vector(r, row);
      else
        for (int q = 0; q < P; q++) row[q] = kNaN;  // propagates into this location's effects
      THD_rdm_free(r);
      if (cov) THD_rdm_to_second_moment(K, row, o.metric == RDM_CMP_CORR_COV, cs.m2.data() + (size_t)s * K * K);
    }

    // Noise ceiling: each subject against the mean of the others (lower)
    // and against the mean of all (upper); plain means of the comparisons.
    if (o.noise_ceiling) {
      for (int q = 0; q < P; q++) {
        float sum = 0.0f;
        for (int s = 0; s < n; s++) sum += cs.tri[(size_t)s * P + q];
        gmean[q] = sum * (1.0f / (float)n);
      }
      if (cov) THD_rdm_to_second_moment(K, gmean.data(), o.metric == RDM_CMP_CORR_COV, gm2.data());
      double lo = 0.0, hi = 0.0;
      for (int s = 0; s < n; s++) {
        const float *x = cs.tri.data() + (size_t)s * P;
        for (int q = 0; q < P; q++) loo[q] = (gmean[q] * (float)n - x[q]) / (float)(n - 1);
        if (cov) THD_rdm_to_second_moment(K, loo.data(), o.metric == RDM_CMP_CORR_COV, lm2.data());
        const float *xm = cov ? cs.m2.data() + (size_t)s * K * K : nullptr;
        lo += compare(o, K, P, x, loo.data(), xm, lm2.data(), cs.work);
        hi += compare(o, K, P, x, gmean.data(), xm, gm2.data(), cs.work);
      }
      cs.nc_low[l] = (float)(lo / n);
      cs.nc_high[l] = (float)(hi / n);
    }

    if (o.model_joint) {
      // Each subject's vector regressed on every model at once; the
      // coefficients are tested over subjects by sign flips or Student t.
      for (int s = 0; s < n; s++) {
        float *c = cs.coef.data() + (size_t)s * M;
        const float *x = cs.tri.data() + (size_t)s * P;
        bool finite = true;
        for (int q = 0; q < P && finite; q++) finite = std::isfinite(x[q]);
        if (!finite) {
          for (int m = 0; m < M; m++) c[m] = kNaN;
          continue;
        }
        for (int m = 0; m < M; m++) wts[m] = 0.0f, mptr[m] = rsa_classic_model_vector(cs, m, s);
        // A vector without spread (or a failed fit) leaves zero weights.
        (void)THD_rdm_joint_regress(P, x, M, mptr.data(), rank_mode, cs.work, wts.data());
        for (int m = 0; m < M; m++) c[m] = wts[m];
      }
      for (int m = 0; m < M; m++) {
        double sum = 0.0;
        for (int s = 0; s < n; s++) vals[s] = cs.coef[(size_t)s * M + m], sum += vals[s];
        const THD_rdm_test t = rsa_classic_subject_test(run, n, vals.data(), false, nullrow.data());
        store(run.families.mfam[m], l, (float)(sum / n), t);
        if (D > 0 && std::isfinite(t.stat)) THD_float_max_into(D, run.families.mfam[m].maxnull.data(), nullrow.data());
      }
    } else {
      for (int m = 0; m < M; m++) {
        float *z = cs.zs.data() + (size_t)m * n;
        const bool own = (size_t)m < cs.subj_model_tri.size() && !cs.subj_model_tri[(size_t)m].empty();
        double sum = 0.0;
        for (int s = 0; s < n; s++) {
          const float r = compare(o, K, P, cs.tri.data() + (size_t)s * P, rsa_classic_model_vector(cs, m, s),
                                  cov ? cs.m2.data() + (size_t)s * K * K : nullptr,
                                  cov && !own ? cs.model_m2.data() + (size_t)m * K * K : nullptr, cs.work);
          z[s] = rsa_cz(r);
          sum += z[s];
        }
        const float zbar = (float)(sum / n);
        THD_rdm_test t;
        if (condnull && own)
          t = rsa_cond_relabel_test_subject(n, K, cs.tri.data(), cs.subj_model_tri[(size_t)m].data(), o.metric,
                                            cs.cond_perm, cs.work, D > 0 ? nullrow.data() : nullptr);
        else if (condnull)
          t = rsa_cond_relabel_test(n, K, cs.tri.data(), cov ? cs.m2.data() : nullptr, run.models[m].rdm, nullptr,
                                    o.metric, cs.cond_perm, cs.work, sa.data(), sb.data(),
                                    D > 0 ? nullrow.data() : nullptr);
        else
          t = rsa_classic_subject_test(run, n, z, false, nullrow.data());
        store(run.families.mfam[m], l, std::tanh(zbar), t);
        if (D > 0 && std::isfinite(t.stat)) THD_float_max_into(D, run.families.mfam[m].maxnull.data(), nullrow.data());
      }
    }

    // Subject-bootstrap intervals of the model effects: per draw the mean
    // over the drawn subjects of their Fisher z (as tanh) or coefficients.
    if (subj_ci)
      for (int m = 0; m < M; m++) {
        for (int b = 0; b < B; b++) {
          const int *idx = cs.subj_boot->index + (size_t)b * n;
          double sum = 0.0;
          for (int i = 0; i < n; i++)
            sum += o.model_joint ? cs.coef[(size_t)idx[i] * M + m] : cs.zs[(size_t)m * n + idx[i]];
          bvals[b] = o.model_joint ? (float)(sum / n) : std::tanh((float)(sum / n));
        }
        THD_percentile_interval_mix(B, bvals.data(), alpha, &run.bootstrap.mlo[m][l], &run.bootstrap.mhi[m][l]);
      }

    // Further bootstrap intervals of the classic model effects at this location.
    const rsa_classic_loc c2loc{n, K, P, cs.tri.data(), cov ? cs.m2.data() : nullptr, o.metric};
    rsa_classic2_model_intervals(run, l, c2loc, cs.model_tri.data(), cs.zs.data(),
                                 o.model_joint ? cs.coef.data() : nullptr);

    // Classic contrasts, commonality and fitted models at this location.
    rsa_classic2_location(run, l, c2loc, cs.model_tri.data(), cov ? cs.model_m2.data() : nullptr, cs.work,
                          cs.subj_perm, cs.cond_perm, [&](int a, int b, float *nr) {
                            return rsa_cond_relabel_test(n, K, cs.tri.data(), cov ? cs.m2.data() : nullptr,
                                                         run.models[a].rdm, run.models[b].rdm, o.metric, cs.cond_perm,
                                                         cs.work, sa.data(), sb.data(), nr);
                          });
    {
      // A subject without a condition RDM here leaves the fits untested.
      bool finite = true;
      for (size_t q = 0; q < cs.tri.size() && finite; q++) finite = std::isfinite(cs.tri[q]);
      lp.cond_vectors = finite ? cs.tri.data() : nullptr;
      fitted.location(run, lp, l);
    }

    prog.step(l + 1);
  }
  prog.done();
}
