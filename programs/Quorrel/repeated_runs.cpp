// The run-resolved analysis of Quorrel (-run_analysis separate or mean):
// per location one subject RDM per run, every model measured in every run
// (Mantel correlation, or joint standardised regression with -model_joint),
// the equal-run mean and the planned run contrasts, all tested with the one
// subject relabelling set, so a relabelling moves a subject's whole
// trajectory in every run at once.  Also their FDR/FWE reduction, report
// table and dataset bricks.
#include "programs/Quorrel/repeated_runs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "analysis/intervals.h"
#include "analysis/joint_regression.h"
#include "analysis/mantel.h"
#include "analysis/null_ties.h"
#include "analysis/perm_results.h"
#include "analysis/rdm_compare.h"
#include "analysis/rdm_vector.h"
#include "analysis/subject_subsets.h"
#include "programs/Quorrel/location_subjects.h"
#include "programs/Quorrel/models.h"
#include "runtime/messages.h"

// Benjamini-Hochberg over several p-arrays as one family (stage 5).
void rsa_fdr_pooled(int F, int L, float *const *p, float *const *q);

namespace {

const float kLowest = -3.4028235e38f;
const float kNaN = std::numeric_limits<float>::quiet_NaN();

float clamped_fisher(float r) {
  if (!std::isfinite(r)) return 0.0f;
  if (r < -0.999329f) r = -0.999329f;
  if (r > 0.999329f) r = 0.999329f;
  return (float)atanh(r);
}

void make_maps(rsa_family &f, int L) {
  f.effect.assign(L, 0.0f), f.second.assign(L, 0.0f), f.p.assign(L, 1.0f), f.z.assign(L, 0.0f);
  f.q.assign(L, -1.0f), f.pfwe.assign(L, 1.0f), f.zfwe.assign(L, 0.0f);
}

// Writes one value of a location; a value that is not finite is never
// extreme (p 1 with a set, -1 without; z 0).
void put_value(rsa_family &f, int l, float v, float v2, float p, float z, bool have_set) {
  f.effect[l] = v, f.second[l] = v2;
  if (!std::isfinite(v)) {
    f.p[l] = have_set ? 1.0f : -1.0f, f.z[l] = 0.0f;
    return;
  }
  f.p[l] = p, f.z[l] = z;
}

void raise(float &dst, float v) {
  if (v > dst) dst = v;
}

// The sign that puts model m's run values in the neural matrices' sense
// (-1 for a similarity against distances or the reverse), as the model
// contrasts take them.
float neural_sense(const rsa_run &run, int m) { return rsa_model_in_neural_sense(run, run.models[m]) ? 1.0f : -1.0f; }

// What a positive run contrast c of model m means.
std::string run_contrast_sign_text(const rsa_run &run, int c, int m) {
  const rsa_run_design &d = *run.runs.design;
  const rsa_run_contrast &rc = d.contrasts[(size_t)c];
  const rsa_run_factor &f = d.factors[(size_t)rc.factor];
  const std::string &nm = run.models[(size_t)m].name;
  std::string text = "positive means " + nm + " matches the neural geometry better in " + f.name + ":" +
                     f.levels[(size_t)rc.pos] + " runs than in " + f.name + ":" + f.levels[(size_t)rc.neg] + " runs";
  if (neural_sense(run, m) > 0) return text;
  const bool ndist = rsa_neural_dissimilar(*run.opts);
  const char *kind = ndist ? "a similarity against neural distances" : "a distance against neural similarities";
  return text + " (" + nm + ", " + kind + ", enters as " + (run.opts->model_joint ? "-b" : "-r") + ")";
}

}  // namespace

void rsa_runs_prepare(rsa_run &run, rsa_run_resolved_maps &rm, const THD_perm_set *set) {
  const rsa_opts &o = *run.opts;
  const rsa_run_design &d = *run.runs.design;
  const int L = (int)run.loc.size(), M = (int)run.models.size(), R = d.nrun, C = (int)d.contrasts.size();
  const int D = set != nullptr ? set->nperm : 0;
  rm.rfam.assign((size_t)M * R, {});
  rm.rcfam.assign((size_t)M * C, {});
  for (auto &f : rm.rfam) make_maps(f, L);
  for (auto &f : rm.rcfam) make_maps(f, L);
  if (o.model_joint)  // their nulls compare the fits' pivotal statistics
    for (auto *fams : {&rm.rfam, &rm.rcfam})
      for (auto &f : *fams) f.pivot.assign(L, kNaN);
  rm.rmax.assign(M, std::vector<float>(D, kLowest));
  if (!o.quiet) {
    const int np = set != nullptr ? D : o.nperm;
    INFO_message(
        "Quorrel: %d run-specific %d x %d matrices, %d model%s, %d permutation%s;\n"
        "       %s with synchronized whole-subject trajectories across run x space",
        R, run.nsubj, run.nsubj, M, M == 1 ? "" : "s", np, np == 1 ? "" : "s",
        o.run_analysis == RSA_RUNAN_SEPARATE ? "separate effects + equal-run mean" : "equal-run mean");
    if (o.model_joint)
      INFO_message(
          "Quorrel: run-resolved joint model uses standardized coefficients\n"
          "       (and partial r) conditional on every other model per run;\n"
          "       model-specific Freedman-Lane nulls are synchronized across runs/space");
    for (int c = 0; c < C; c++)
      for (int m = 0; m < M; m++)
        INFO_message("Quorrel: run contrast '%s' of model '%s' -> %s", d.contrasts[(size_t)c].name,
                     run.models[(size_t)m].name.c_str(), run_contrast_sign_text(run, c, m).c_str());
  }
  if (D == 0 && C > 0)
    WARNING_message(
        "Quorrel: -nperm 0 with run contrasts does NO inference -- the dyads\n"
        "       are not independent. p/q are -1; MEAN/run _FZ maps are\n"
        "       uncalibrated Fisher transforms and contrast _U maps are raw,\n"
        "       uncalibrated effect differences. Use -nperm > 0 for reporting.");
  else if (D == 0)
    WARNING_message(
        "Quorrel: -nperm 0 with IS-RSA does NO inference -- the dyads\n"
        "       are not independent, so there is no valid parametric\n"
        "       p/z.  p/q columns are -1 and the z sub-brick is an\n"
        "       uncalibrated Fisher-z effect map ('_FZ', not FIZT).\n"
        "       Use -nperm > 0 for any reportable statistic.");
}

namespace {

// Model m's RDM in run k (a fixed model is the same in every run).
THD_rdm *run_model_rdm(const rsa_run &run, int m, int k) {
  const rsa_model &mod = run.models[m];
  return mod.run_rdms.empty() ? mod.rdm : mod.run_rdms[k];
}

// The subjects one location's tests are over and every model's matrix of
// them in every run: the run's own, or where some subjects have no data
// there, the kept subjects' (owned), with the run's relabellings read on
// them.
struct location_models {
  int n = 0;
  int R = 0;
  std::vector<THD_rdm *> rdm;  // M x R, model-major
  std::vector<THD_rdm *> owned;
  THD_perm_set *set = nullptr;  // owned restriction of the run's set (null: the run's)
  THD_rdm *at(int m, int k) const { return rdm[(size_t)m * R + k]; }
  location_models() = default;
  location_models(const location_models &) = delete;
  location_models &operator=(const location_models &) = delete;
  ~location_models() {
    for (THD_rdm *r : owned) THD_rdm_free(r);
    THD_perm_set_free(set);
  }
};

// Model by model at location l: the run correlations, their equal-run mean
// and the run contrasts, each with the relabelling null synchronized over
// runs and space.
void location_models_separately(rsa_run &run, rsa_run_resolved_maps &rm, int l, const THD_perm_set *set,
                                const std::vector<THD_rdm *> &nrdm, const location_models &lm) {
  const rsa_opts &o = *run.opts;
  const rsa_run_design &d = *run.runs.design;
  const int n = lm.n, M = (int)run.models.size(), R = d.nrun, C = (int)d.contrasts.size();
  const int D = set != nullptr ? set->nperm : 0;
  const bool have = D > 0, separate = o.run_analysis == RSA_RUNAN_SEPARATE;
  const float *w = d.weights.data();  // C x R
  auto model_rdm = [&](int m, int k) { return lm.at(m, k); };
  const int P = n * (n - 1) / 2;
  std::vector<float> rv(R), cv(C);
  std::vector<float> ntri((size_t)R * P), mtri(P), s1(P), s2(P), rs(R);
  for (int k = 0; k < R; k++) THD_rdm_to_vector(nrdm[k], ntri.data() + (size_t)k * P);
  for (int m = 0; m < M; m++) {
    float sum = 0.0f;
    for (int k = 0; k < R; k++) {
      THD_rdm_to_vector(model_rdm(m, k), mtri.data());
      rv[k] = THD_rdm_compare(P, ntri.data() + (size_t)k * P, mtri.data(), o.metric, s1.data(), s2.data());
      sum += rv[k];
    }
    const float mean = sum / (float)R;
    // The plain weighted sum of a model of the other sense is positive where
    // it matches worse: it is negated, as in the model contrasts.
    const float sg = neural_sense(run, m);
    for (int c = 0; c < C; c++) {
      cv[c] = 0.0f;
      for (int k = 0; k < R; k++) cv[c] += w[(size_t)c * R + k] * rv[k];
      cv[c] *= sg;
    }
    std::vector<int> crun(R, 0), ccon(C, 0);
    int cmean = 0;
    std::vector<float> &pmax = run.families.mfam[m].maxnull, &rmax = rm.rmax[m];
    for (int kk = 0; kk < D; kk++) {
      const int *map = set->perm + (size_t)kk * n;
      float ssum = 0.0f, u = 0.0f;
      const THD_rdm *made = nullptr;  // a fixed model is relabelled once per draw
      for (int k = 0; k < R; k++) {
        if (model_rdm(m, k) != made) THD_rdm_to_vector_perm(made = model_rdm(m, k), map, mtri.data());
        rs[k] = THD_rdm_compare(P, ntri.data() + (size_t)k * P, mtri.data(), o.metric, s1.data(), s2.data());
        if (std::fabs(rs[k]) >= THD_null_reach_floor(std::fabs(rv[k]))) crun[k]++;  // ties count
        if (separate) raise(u, std::fabs(rs[k]));
        ssum += rs[k];
      }
      const float ms = std::fabs(ssum / (float)R);
      if (ms >= THD_null_reach_floor(std::fabs(mean))) cmean++;
      raise(pmax[kk], ms);
      for (int c = 0; c < C; c++) {
        float cs = 0.0f;
        for (int k = 0; k < R; k++) cs += w[(size_t)c * R + k] * rs[k];
        cs *= sg;
        if (std::fabs(cs) >= THD_null_reach_floor(std::fabs(cv[c]))) ccon[c]++;
        raise(u, std::fabs(cs));
      }
      raise(rmax[kk], u);
    }
    for (int k = 0; k < R; k++) {
      const float p = have ? (float)crun[k] / (float)D : -1.0f;
      put_value(rm.rfam[(size_t)m * R + k], l, rv[k], rv[k], p,
                have ? THD_perm_p2z(0, p, rv[k]) : clamped_fisher(rv[k]), have);
    }
    const float pm = have ? (float)cmean / (float)D : -1.0f;
    put_value(run.families.mfam[m], l, mean, mean, pm, have ? THD_perm_p2z(0, pm, mean) : clamped_fisher(mean), have);
    for (int c = 0; c < C; c++) {
      const float p = have ? (float)ccon[c] / (float)D : -1.0f;
      put_value(rm.rcfam[(size_t)m * C + c], l, cv[c], cv[c], p, have ? THD_perm_p2z(0, p, cv[c]) : cv[c], have);
    }
  }
}

// Joint standardised regression of all models within each run at location
// l, with the models' Freedman-Lane nulls synchronized over runs and space.
void location_models_jointly(rsa_run &run, rsa_run_resolved_maps &rm, int l, const THD_perm_set *set,
                             const std::vector<THD_rdm *> &nrdm, const location_models &lm) {
  const rsa_opts &o = *run.opts;
  const rsa_run_design &d = *run.runs.design;
  const int n = lm.n, M = (int)run.models.size(), R = d.nrun, C = (int)d.contrasts.size();
  const int D = set != nullptr ? set->nperm : 0;
  const bool have = D > 0, separate = o.run_analysis == RSA_RUNAN_SEPARATE;
  const float *w = d.weights.data();  // C x R
  auto model_rdm = [&](int m, int k) { return lm.at(m, k); };
  THD_rdm_work *work = THD_rdm_work_new(n, M);
  if (work == nullptr) ERROR_exit("Quorrel: cannot allocate the RDM work space");
  const int rank_mode = o.metric == RDM_CMP_SPEARMAN ? 1 : 2;
  std::vector<THD_rdm *> table(M);
  std::vector<float> coef(M), part(M), pv(M), store((size_t)M * (have ? D : 1));
  std::vector<float> mean(M, 0.0f), mean2(M, 0.0f), con((size_t)M * C, 0.0f), con2((size_t)M * C, 0.0f);
  // The run means and contrasts of the pivotal statistics, which their relabellings are judged by.
  std::vector<float> tmean(M, 0.0f), tcon((size_t)M * C, 0.0f);
  std::vector<float> mnull((size_t)M * D, 0.0f), cnull((size_t)M * C * D, 0.0f), unull((size_t)M * D, 0.0f);
  for (int k = 0; k < R; k++) {
    for (int m = 0; m < M; m++) table[m] = model_rdm(m, k);
    if (THD_rdm_joint_permtest_pivots(nrdm[k], M, table.data(), 0, nullptr, rank_mode, have ? set : nullptr, work,
                                      coef.data(), part.data(), have ? pv.data() : nullptr,
                                      have ? store.data() : nullptr) != 0) {
      THD_rdm_work_free(work);
      ERROR_exit("Quorrel: singular run-resolved joint design at ROI %d", run.loc[l].label);
    }
    for (int m = 0; m < M; m++) {
      const float b = coef[m], t = have ? store[(size_t)m * D] : b;
      const float p = have ? pv[m] : -1.0f;
      const float sg = neural_sense(run, m);  // run contrasts in the neural sense
      rsa_family &rf = rm.rfam[(size_t)m * R + k];
      put_value(rf, l, b, part[m], p, have ? THD_perm_p2z(0, p, b) : b, have);
      rf.pivot[l] = std::isfinite(b) ? t : kNaN;
      mean[m] += b / (float)R, mean2[m] += part[m] / (float)R, tmean[m] += t / (float)R;
      for (int c = 0; c < C; c++) {
        const float wc = sg * w[(size_t)c * R + k];
        con[(size_t)m * C + c] += wc * b;
        con2[(size_t)m * C + c] += wc * part[m];
        tcon[(size_t)m * C + c] += wc * t;
      }
      for (int kk = 0; kk < D; kk++) {
        const float ts = store[(size_t)m * D + kk];
        if (separate) raise(unull[(size_t)m * D + kk], std::fabs(ts));
        mnull[(size_t)m * D + kk] += ts / (float)R;
        for (int c = 0; c < C; c++) cnull[((size_t)m * C + c) * D + kk] += sg * w[(size_t)c * R + k] * ts;
      }
    }
  }
  THD_rdm_work_free(work);
  for (int m = 0; m < M; m++) {
    const float mv = mean[m], amv = THD_null_reach_floor(std::fabs(tmean[m]));  // ties count
    int cm = 0;
    for (int kk = 0; kk < D; kk++) {
      const float v = std::fabs(mnull[(size_t)m * D + kk]);
      if (v >= amv) cm++;
      raise(run.families.mfam[m].maxnull[kk], v);
    }
    const float pm = have ? (float)cm / (float)D : -1.0f;
    put_value(run.families.mfam[m], l, mv, mean2[m], pm, have ? THD_perm_p2z(0, pm, mv) : mv, have);
    if (!run.families.mfam[m].pivot.empty()) run.families.mfam[m].pivot[l] = std::isfinite(mv) ? tmean[m] : kNaN;
    for (int c = 0; c < C; c++) {
      const float c0 = con[(size_t)m * C + c], ac = THD_null_reach_floor(std::fabs(tcon[(size_t)m * C + c]));
      int cc = 0;
      for (int kk = 0; kk < D; kk++) {
        const float v = std::fabs(cnull[((size_t)m * C + c) * D + kk]);
        if (v >= ac) cc++;
        raise(unull[(size_t)m * D + kk], v);
      }
      const float p = have ? (float)cc / (float)D : -1.0f;
      rsa_family &cf = rm.rcfam[(size_t)m * C + c];
      put_value(cf, l, c0, con2[(size_t)m * C + c], p, have ? THD_perm_p2z(0, p, c0) : c0, have);
      cf.pivot[l] = std::isfinite(c0) ? tcon[(size_t)m * C + c] : kNaN;
    }
    for (int kk = 0; kk < D; kk++) raise(rm.rmax[m][kk], unull[(size_t)m * D + kk]);
  }
}

}  // namespace

void rsa_runs_location(rsa_run &run, rsa_run_resolved_maps &rm, int l, const THD_perm_set *set) {
  const rsa_opts &o = *run.opts;
  const rsa_run_design &d = *run.runs.design;
  const int n = run.nsubj, M = (int)run.models.size(), R = d.nrun, C = (int)d.contrasts.size();
  const int T = d.total;
  const bool have = set != nullptr && set->nperm > 0;

  // A subject whose series here holds one value in every run has no data here: the tests are over the others,
  // with the run's relabellings read on them.
  std::vector<int> kept;
  for (int s = 0; s < n; s++)
    if (!THD_values_flat((size_t)T, run.series[l].data() + (size_t)s * T)) kept.push_back(s);
  const int nk = (int)kept.size();
  location_models lm;
  lm.n = nk, lm.R = R;
  lm.rdm.assign((size_t)M * R, nullptr);
  bool ok = nk >= kRsaLocationMinSubjects;
  if (nk < n) run.nused[(size_t)l] = nk;
  for (int m = 0; m < M && ok; m++)
    for (int k = 0; k < R; k++) {
      THD_rdm *r = run_model_rdm(run, m, k);
      if (nk < n && r != nullptr) {
        const bool same = k > 0 && r == run_model_rdm(run, m, k - 1);  // a fixed model: one restriction
        r = same ? lm.rdm[(size_t)m * R + k - 1] : rsa_location_kept_model(run, m, r, kept);
        if (!same) lm.owned.push_back(r);
      }
      lm.rdm[(size_t)m * R + k] = r;
    }
  if (ok && nk < n && have) {
    lm.set = THD_perm_set_restrict(set, nk, kept.data());
    if (lm.set == nullptr) ERROR_exit("Quorrel: cannot build the permutation set");
    set = lm.set;
  }
  // One neural RDM per run from that run's stretch of every subject's series.
  std::vector<THD_rdm *> nrdm(R, nullptr);
  for (int k = 0; k < R && ok; k++) {
    const int len = d.run_len[k];
    std::vector<float> buf((size_t)nk * len);
    for (int a = 0; a < nk; a++)
      std::copy_n(run.series[l].data() + (size_t)kept[a] * T + d.run_start[k], len, buf.data() + (size_t)a * len);
    nrdm[k] = THD_rdm_from_patterns(nk, len, buf.data(), o.neural_metric);
    ok = ok && nrdm[k] != nullptr;
  }
  if (!ok) {  // no neural geometry here: nothing is tested
    for (int m = 0; m < M; m++) {
      put_value(run.families.mfam[m], l, kNaN, kNaN, 0, 0, have);
      for (int k = 0; k < R; k++) put_value(rm.rfam[(size_t)m * R + k], l, kNaN, kNaN, 0, 0, have);
      for (int c = 0; c < C; c++) put_value(rm.rcfam[(size_t)m * C + c], l, kNaN, kNaN, 0, 0, have);
    }
  } else if (!o.model_joint) {
    location_models_separately(run, rm, l, set, nrdm, lm);
  } else {
    location_models_jointly(run, rm, l, set, nrdm, lm);
  }
  for (THD_rdm *r : nrdm) THD_rdm_free(r);
}

void rsa_runs_reduce(rsa_run &run, rsa_run_resolved_maps &rm) {
  if (!run.runs.resolved) return;
  const rsa_opts &o = *run.opts;
  const rsa_run_design &d = *run.runs.design;
  const int L = (int)run.loc.size(), M = (int)run.models.size(), R = d.nrun, C = (int)d.contrasts.size();
  const int D = run.nrelabel;
  const bool separate = o.run_analysis == RSA_RUNAN_SEPARATE;
  for (int m = 0; m < M; m++) {
    std::vector<rsa_family *> fam;  // the run/contrast family of this model
    if (C == 0 || separate)
      for (int k = 0; k < R; k++) fam.push_back(&rm.rfam[(size_t)m * R + k]);
    for (int c = 0; c < C; c++) fam.push_back(&rm.rcfam[(size_t)m * C + c]);
    if (D <= 0) {
      for (int k = 0; k < R; k++)
        std::fill(rm.rfam[(size_t)m * R + k].q.begin(), rm.rfam[(size_t)m * R + k].q.end(), -1.0f);
      for (int c = 0; c < C; c++)
        std::fill(rm.rcfam[(size_t)m * C + c].q.begin(), rm.rcfam[(size_t)m * C + c].q.end(), -1.0f);
      continue;
    }
    std::vector<float *> ps, qs;
    for (rsa_family *f : fam) ps.push_back(f->p.data()), qs.push_back(f->q.data());
    rsa_fdr_pooled((int)ps.size(), L, ps.data(), qs.data());
    // One maximum row per model, shared by its runs and contrasts.
    std::vector<float> row = rm.rmax[m];
    for (float &v : row)
      if (v == kLowest) v = 0.0f;
    qsort(row.data(), row.size(), sizeof(float), rsa_float_order);
    std::vector<rsa_family *> fwe;
    if (separate)
      for (int k = 0; k < R; k++) fwe.push_back(&rm.rfam[(size_t)m * R + k]);
    for (int c = 0; c < C; c++) fwe.push_back(&rm.rcfam[(size_t)m * C + c]);
    for (rsa_family *f : fwe)
      for (int l = 0; l < L; l++) {
        const float s = f->pivot.empty() ? f->effect[l] : f->pivot[l];
        if (!std::isfinite(s)) {
          f->pfwe[l] = 1.0f, f->zfwe[l] = 0.0f;
          continue;
        }
        f->pfwe[l] = THD_perm_tail_fraction(row.data(), D, std::fabs(s));
        f->zfwe[l] = THD_perm_p2z(0, f->pfwe[l], s);
      }
  }
}

void rsa_runs_report_header(const rsa_run &run, FILE *fp) {
  if (run.runs.design == nullptr) return;
  const rsa_opts &o = *run.opts;
  const rsa_run_design &d = *run.runs.design;
  fprintf(fp, "# repeated runs: column %s; %d runs; %d total TRs; within-run %s; analysis=%s\n", o.run_column, d.nrun,
          d.total,
          o.run_normalize == RSA_RUNNORM_NONE     ? "none"
          : o.run_normalize == RSA_RUNNORM_DEMEAN ? "demean"
                                                  : "zscore",
          o.run_analysis == RSA_RUNAN_CONCAT     ? "concatenate (TR-weighted)"
          : o.run_analysis == RSA_RUNAN_SEPARATE ? "separate+equal-run-mean"
                                                 : "equal-run-mean");
  fprintf(fp, "# run order/length:");
  for (int k = 0; k < d.nrun; k++) fprintf(fp, " %s=%d", d.run_label[k].c_str(), d.run_len[k]);
  fprintf(fp, "\n");
  for (const char *rm : o.run_model)
    fprintf(fp, "# run model: %s; %s; whole subject trajectories relabeled together across runs/space\n", rm,
            rsa_run_model_centered(o, rm) ? "subject-centered state + trait decomposition" : "raw run-specific values");
  for (const auto &f : d.factors) {
    fprintf(fp, "# run factor: %s; fixed labeled runs:", f.name.c_str());
    for (int k = 0; k < d.nrun; k++) fprintf(fp, " %s=%s", d.run_label[k].c_str(), f.levels[f.run_level[k]].c_str());
    fprintf(fp, "\n");
  }
  for (const auto &c : d.contrasts) {
    const rsa_run_factor &f = d.factors[c.factor];
    fprintf(fp, "# run contrast: %s = mean(%s:%s) - mean(%s:%s); equal run weights; fixed-run estimand\n", c.name,
            f.name.c_str(), f.levels[c.pos].c_str(), f.name.c_str(), f.levels[c.neg].c_str());
  }
  if (run.runs.resolved)
    for (int c = 0; c < (int)d.contrasts.size(); c++)
      for (int m = 0; m < (int)run.models.size(); m++)
        fprintf(fp, "# run contrast sign: %s, %s -> %s\n", d.contrasts[(size_t)c].name,
                run.models[(size_t)m].name.c_str(), run_contrast_sign_text(run, c, m).c_str());
}

void rsa_runs_report_table(const rsa_run &run, const rsa_run_resolved_maps &rm, FILE *fp) {
  const rsa_opts &o = *run.opts;
  const rsa_run_design &d = *run.runs.design;
  const bool joint = o.model_joint != 0, perm = run.nrelabel > 0, separate = o.run_analysis == RSA_RUNAN_SEPARATE;
  const int M = (int)run.models.size(), R = d.nrun, C = (int)d.contrasts.size();
  fprintf(fp,
          "# run-resolved estimator: %s is computed within each run;\n# MEAN is the equal-run arithmetic mean of "
          "signed %s\n",
          joint ? "a standardized joint-regression coefficient and partial r" : "model association",
          joint ? "coefficients/partial correlations" : "association statistics");
  if (joint)
    fprintf(fp,
            "# joint null: model-specific Freedman-Lane reduced residuals; fixed and run-varying models held "
            "conditional\n# planned contrasts: differences of standardized coefficients (partial-r differences are "
            "descriptive)\n");
  fprintf(fp, "# run null synchronization: one subject relabeling is shared by every run and location\n");
  if (separate)
    fprintf(fp,
            "# multiplicity: per model, run effects and planned contrasts share joint run/contrast x space BH FDR and "
            "max-FWE; MEAN uses space\n");
  else
    fprintf(fp,
            "# multiplicity: per model, planned contrasts share contrast x space BH FDR/max-FWE; MEAN uses space\n");
  fprintf(fp, "#%-6s %-28s %7s %-18s %-20s %14s", "ROI", "label", "nvox", "summary", "model",
          joint ? "beta" : "effect");
  if (joint) fprintf(fp, " %14s", "partial_r");
  fprintf(fp, " %14s %14s", "p", "q");
  if (perm)
    fprintf(fp, " %14s %14s %14s", "pfwe", "z", "zfwe");
  else
    fprintf(fp, " %14s", "uncalibrated");
  fprintf(fp, " %7s\n", "nsubj");
  auto row = [&](const rsa_location &loc, const char *summary, const char *model, const rsa_family &f, int l) {
    fprintf(fp, " %-6d %-28s %7d %-18s %-20s %14.6f", loc.label, loc.name.c_str(), loc.nvox, summary, model,
            f.effect[l]);
    if (joint) fprintf(fp, " %14.6f", f.second[l]);
    fprintf(fp, " %14.6g %14.6g", f.p[l], f.q[l]);
    if (perm)
      fprintf(fp, " %14.6g %14.6f %14.6f", f.pfwe[l], f.z[l], f.zfwe[l]);
    else
      fprintf(fp, " %14.6f", f.z[l]);
    fprintf(fp, " %7d\n", rsa_location_nused(run, (size_t)l));
  };
  for (int m = 0; m < M; m++) {
    const char *nm = run.models[m].name.c_str();
    for (size_t l = 0; l < run.loc.size(); l++) {
      const rsa_location &loc = run.loc[l];
      row(loc, "MEAN", nm, run.families.mfam[m], (int)l);
      if (separate)
        for (int k = 0; k < R; k++) row(loc, d.run_label[k].c_str(), nm, rm.rfam[(size_t)m * R + k], (int)l);
      for (int c = 0; c < C; c++) row(loc, d.contrasts[c].name, nm, rm.rcfam[(size_t)m * C + c], (int)l);
    }
  }
}

int rsa_runs_nbricks(const rsa_run &run) {
  const rsa_opts &o = *run.opts;
  const rsa_run_design &d = *run.runs.design;
  const int S = 1 + (o.run_analysis == RSA_RUNAN_SEPARATE ? d.nrun : 0) + (int)d.contrasts.size();
  return (int)run.models.size() * S * (run.nrelabel > 0 ? 3 : 2);
}

void rsa_runs_dataset(const rsa_run &run, const rsa_run_resolved_maps &rm,
                      const std::function<void(const std::vector<float> &, const std::string &, bool)> &put) {
  const rsa_opts &o = *run.opts;
  const rsa_run_design &d = *run.runs.design;
  const bool joint = o.model_joint != 0, perm = run.nrelabel > 0, separate = o.run_analysis == RSA_RUNAN_SEPARATE;
  const int M = (int)run.models.size(), R = d.nrun, C = (int)d.contrasts.size();
  char lab[220];
  auto summary = [&](const char *nm, const char *sl, const rsa_family &f, bool contrast) {
    snprintf(lab, sizeof lab, "%.90s_%.76s_%s", nm, sl, contrast ? (joint ? "bDiff" : "diff") : (joint ? "b" : "r"));
    put(f.effect, lab, false);
    snprintf(lab, sizeof lab, "%.90s_%.78s_%s", nm, sl, perm ? "Z" : (contrast || joint) ? "U" : "FZ");
    put(f.z, lab, perm);
    if (perm) {
      snprintf(lab, sizeof lab, "%.90s_%.74s_ZFWE", nm, sl);
      put(f.zfwe, lab, true);
    }
  };
  for (int m = 0; m < M; m++) {
    const char *nm = run.models[m].name.c_str();
    summary(nm, "MEAN", run.families.mfam[m], false);
    if (separate)
      for (int k = 0; k < R; k++) summary(nm, d.run_label[k].c_str(), rm.rfam[(size_t)m * R + k], false);
    for (int c = 0; c < C; c++) summary(nm, d.contrasts[c].name, rm.rcfam[(size_t)m * C + c], true);
  }
}
