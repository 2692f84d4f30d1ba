// One location of the run-resolved analysis (-run_analysis separate or
// mean): every model measured in every run (Mantel correlation, or joint
// standardised regression with -model_joint), their equal-run mean and the
// planned run contrasts, each tested with the run's one relabelling set.
// Each run is judged over its own subjects with data at the location (a
// subject whose series holds one value in a run has no data in it), the
// equal-run mean and each run contrast, which combine runs within
// subjects, over the subjects with data in every run they weigh, so that
// one relabelling moves each of them in all those runs at once (read on
// each run's own subjects, the mean's relabellings would differ between
// the runs and its null would be too narrow).  Where every subject has data
// in every run these are one group.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <numeric>
#include <vector>

#include "analysis/joint_regression.h"
#include "analysis/null_ties.h"
#include "analysis/perm_results.h"
#include "analysis/rdm_compare.h"
#include "analysis/rdm_vector.h"
#include "analysis/subject_subsets.h"
#include "programs/Quorrel/location_points.h"
#include "programs/Quorrel/location_subjects.h"
#include "programs/Quorrel/repeated_run_values.h"
#include "programs/Quorrel/repeated_runs.h"
#include "runtime/messages.h"

namespace {

// Model m's RDM in run k (a fixed model is the same in every run).
THD_rdm *run_model_rdm(const rsa_run &run, int m, int k) {
  const rsa_model &mod = run.models[m];
  return mod.run_rdms.empty() ? mod.rdm : mod.run_rdms[k];
}

// One set of subjects at a location and what its statistics need: every
// model's matrix of them in every run (the run's own where they are every
// subject, else restrictions it owns), the run's relabellings read on them,
// the neural matrix of each run it serves, and per model and served run the
// observed statistic and its value under every relabelling.
struct run_group {
  std::vector<int> kept;
  int R = 0, M = 0, D = 0;
  std::vector<unsigned char> serves;  // per run
  std::vector<THD_rdm *> rdm;         // M x R, model-major
  std::vector<THD_rdm *> owned;
  THD_perm_set *own_set = nullptr;    // owned restriction of the run's set
  const THD_perm_set *set = nullptr;  // the relabellings read on kept (null: none)
  std::vector<THD_rdm *> nrdm;        // per run (null where not served)
  bool ok = false;                    // enough subjects, and every served run's neural matrix
  // Per model x run (model-major): the effect (r or b), the partial r, the
  // joint p and the pivotal statistic; the null values (M x R) x D.
  std::vector<float> obs, second, pj, piv, null;

  int n() const { return (int)kept.size(); }
  THD_rdm *at(int m, int k) const { return rdm[(size_t)m * R + k]; }
  float nul(int m, int k, int kk) const { return null[((size_t)m * R + k) * D + kk]; }
  run_group() = default;
  run_group(const run_group &) = delete;
  run_group &operator=(const run_group &) = delete;
  ~run_group() {
    for (THD_rdm *r : owned) THD_rdm_free(r);
    for (THD_rdm *r : nrdm) THD_rdm_free(r);
    THD_perm_set_free(own_set);
  }
};

// The group's models, relabellings and neural matrices (ok false when it has
// too few subjects or a neural matrix cannot be made).
void group_inputs(const rsa_run &run, int l, const THD_perm_set *set, run_group &g) {
  const rsa_opts &o = *run.opts;
  const rsa_run_design &d = *run.runs.design;
  const int n = run.nsubj, nk = g.n(), T = d.total;
  g.rdm.assign((size_t)g.M * g.R, nullptr);
  g.nrdm.assign((size_t)g.R, nullptr);
  g.ok = nk >= kRsaLocationMinSubjects;
  for (int m = 0; m < g.M && g.ok; m++)
    for (int k = 0; k < g.R; k++) {
      THD_rdm *r = run_model_rdm(run, m, k);
      if (nk < n && r != nullptr) {
        const bool same = k > 0 && r == run_model_rdm(run, m, k - 1);  // a fixed model: one restriction
        r = same ? g.rdm[(size_t)m * g.R + k - 1] : rsa_location_kept_model(run, m, r, g.kept);
        if (!same) g.owned.push_back(r);
      }
      g.rdm[(size_t)m * g.R + k] = r;
    }
  g.set = set;
  if (g.ok && nk < n && set != nullptr && set->nperm > 0) {
    g.own_set = THD_perm_set_restrict(set, nk, g.kept.data());
    if (g.own_set == nullptr) ERROR_exit("Quorrel: cannot build the permutation set");
    g.set = g.own_set;
  }
  // One neural RDM per served run from that run's stretch of every kept subject's series, at the time points of
  // the stretch every one of them holds (values without data are not a number there).
  std::vector<int> cols;
  for (int k = 0; k < g.R && g.ok; k++) {
    if (!g.serves[(size_t)k]) continue;
    const int len = d.run_len[k];
    const float *seg = run.series[l].data() + d.run_start[k];
    cols.clear();
    for (int t = 0; t < len; t++) {
      bool all = true;
      for (int a = 0; a < nk && all; a++) all = std::isfinite(seg[(size_t)g.kept[a] * T + t]);
      if (all) cols.push_back(t);
    }
    const int C = (int)cols.size();
    std::vector<float> buf((size_t)nk * C);
    for (int a = 0; a < nk; a++)
      for (int c = 0; c < C; c++) buf[(size_t)a * C + c] = seg[(size_t)g.kept[a] * T + cols[(size_t)c]];
    g.nrdm[(size_t)k] = C >= 3 ? THD_rdm_from_patterns(nk, C, buf.data(), o.neural_metric) : nullptr;
    g.ok = g.nrdm[(size_t)k] != nullptr;
  }
}

// Model by model, the Mantel statistic of each served run and its value
// under every relabelling (a fixed model relabelled once per draw).
void group_correlations(const rsa_run &run, run_group &g) {
  const rsa_opts &o = *run.opts;
  const int n = g.n(), R = g.R, D = g.D, P = n * (n - 1) / 2;
  std::vector<float> ntri((size_t)R * P), mtri(P), s1(P), s2(P);
  for (int k = 0; k < R; k++)
    if (g.serves[(size_t)k]) THD_rdm_to_vector(g.nrdm[(size_t)k], ntri.data() + (size_t)k * P);
  g.obs.assign((size_t)g.M * R, kRsaRunsNaN);
  g.null.assign((size_t)g.M * R * D, 0.0f);
  for (int m = 0; m < g.M; m++) {
    for (int k = 0; k < R; k++) {
      if (!g.serves[(size_t)k]) continue;
      THD_rdm_to_vector(g.at(m, k), mtri.data());
      g.obs[(size_t)m * R + k] =
          THD_rdm_compare(P, ntri.data() + (size_t)k * P, mtri.data(), o.metric, s1.data(), s2.data());
    }
    for (int kk = 0; kk < D; kk++) {
      const int *map = g.set->perm + (size_t)kk * n;
      const THD_rdm *made = nullptr;
      for (int k = 0; k < R; k++) {
        if (!g.serves[(size_t)k]) continue;
        if (g.at(m, k) != made) THD_rdm_to_vector_perm(made = g.at(m, k), map, mtri.data());
        g.null[((size_t)m * R + k) * D + kk] =
            THD_rdm_compare(P, ntri.data() + (size_t)k * P, mtri.data(), o.metric, s1.data(), s2.data());
      }
    }
  }
}

// Each served run's joint regression of every model, with the models'
// Freedman-Lane pivotal statistics under every relabelling.
void group_regressions(const rsa_run &run, int l, run_group &g) {
  const rsa_opts &o = *run.opts;
  const int M = g.M, R = g.R, D = g.D;
  const bool have = D > 0;
  THD_rdm_work *work = THD_rdm_work_new(g.n(), M);
  if (work == nullptr) ERROR_exit("Quorrel: cannot allocate the RDM work space");
  const int rank_mode = o.metric == RDM_CMP_SPEARMAN ? 1 : 2;
  std::vector<THD_rdm *> table(M);
  std::vector<float> coef(M), part(M), pv(M), store((size_t)M * (have ? D : 1));
  for (auto *v : {&g.obs, &g.second, &g.pj, &g.piv}) v->assign((size_t)M * R, kRsaRunsNaN);
  g.null.assign((size_t)M * R * D, 0.0f);
  for (int k = 0; k < R; k++) {
    if (!g.serves[(size_t)k]) continue;
    for (int m = 0; m < M; m++) table[m] = g.at(m, k);
    if (THD_rdm_joint_permtest_pivots(g.nrdm[(size_t)k], M, table.data(), 0, nullptr, rank_mode, have ? g.set : nullptr,
                                      work, coef.data(), part.data(), have ? pv.data() : nullptr,
                                      have ? store.data() : nullptr) != 0) {
      THD_rdm_work_free(work);
      ERROR_exit("Quorrel: singular run-resolved joint design at ROI %d", run.loc[l].label);
    }
    for (int m = 0; m < M; m++) {
      const size_t mk = (size_t)m * R + k;
      g.obs[mk] = coef[m], g.second[mk] = part[m], g.pj[mk] = have ? pv[m] : -1.0f;
      g.piv[mk] = have ? store[(size_t)m * D] : coef[m];
      std::copy_n(store.data() + (size_t)m * D, D, g.null.data() + mk * D);
    }
  }
  THD_rdm_work_free(work);
}

// The groups of location l: each run's subjects with data there, the
// mean's and each contrast's subjects with data in every run it weighs,
// one group per distinct set.  of_run[k], of_mean and of_contrast[c] name
// their groups.
struct location_groups {
  std::vector<std::unique_ptr<run_group>> groups;
  std::vector<int> of_run, of_contrast;
  int of_mean = 0;
  const run_group &run(int k) const { return *groups[(size_t)of_run[(size_t)k]]; }
  const run_group &mean() const { return *groups[(size_t)of_mean]; }
  const run_group &contrast(int c) const { return *groups[(size_t)of_contrast[(size_t)c]]; }
};

int group_of(location_groups &lg, const std::vector<int> &kept, int R, int M, int D) {
  for (size_t g = 0; g < lg.groups.size(); g++)
    if (lg.groups[g]->kept == kept) return (int)g;
  auto g = std::make_unique<run_group>();
  g->kept = kept, g->R = R, g->M = M, g->D = D;
  g->serves.assign((size_t)R, 0);
  lg.groups.push_back(std::move(g));
  return (int)lg.groups.size() - 1;
}

void find_groups(rsa_run &run, int l, const THD_perm_set *set, location_groups &lg) {
  const rsa_opts &o = *run.opts;
  const rsa_run_design &d = *run.runs.design;
  const int n = run.nsubj, R = d.nrun, C = (int)d.contrasts.size(), T = d.total, M = (int)run.models.size();
  const int D = set != nullptr ? set->nperm : 0;
  // A subject whose series holds one value in a run (not a number there once read) has no data in it; where some
  // values of a run's series hold no data, the subjects whose gaps cost the others more than they bring leave the
  // run too (rsa_choose_points).
  std::vector<std::vector<int>> with(R);
  const bool gaps = (size_t)l < run.gaps.size() && run.gaps[(size_t)l];
  const bool intact = o.nperm > 0 && o.null_kind != RSA_NULL_LABELS;
  std::vector<float> seg;
  std::vector<unsigned char> out;
  rsa_points_choice pc;
  for (int k = 0; k < R; k++) {
    const int len = d.run_len[k];
    out.assign((size_t)n, 0);
    if (gaps) {
      seg.resize((size_t)n * len);
      for (int s = 0; s < n; s++)
        std::copy_n(run.series[l].data() + (size_t)s * T + d.run_start[k], len, seg.data() + (size_t)s * len);
      rsa_choose_points(n, len, seg.data(), intact, kRsaLocationMinSubjects, out, pc);
      run.gap_series[(size_t)l] += pc.with_gaps, run.gap_values[(size_t)l] += pc.marked;
      run.gap_left[(size_t)l] += pc.left, run.gap_width[(size_t)l] += len;
      run.gap_columns[(size_t)l] = std::max(run.gap_columns[(size_t)l], 0) + (int)pc.common.size();
    }
    for (int s = 0; s < n; s++)
      if (!out[(size_t)s] &&
          (gaps || !THD_values_flat((size_t)len, run.series[l].data() + (size_t)s * T + d.run_start[k])))
        with[k].push_back(s);
  }
  lg.of_run.resize(R), lg.of_contrast.resize(C);
  for (int k = 0; k < R; k++) {
    lg.of_run[k] = group_of(lg, with[k], R, M, D);
    lg.groups[(size_t)lg.of_run[k]]->serves[(size_t)k] = 1;
  }
  // The subjects with data in every run that weights (null: all) mark, and their group serving those runs.
  const auto combined = [&](const float *weights) {
    std::vector<int> both(n);
    std::iota(both.begin(), both.end(), 0);
    for (int k = 0; k < R; k++) {
      if (weights != nullptr && weights[k] == 0.0f) continue;
      std::vector<int> keep;
      std::set_intersection(both.begin(), both.end(), with[k].begin(), with[k].end(), std::back_inserter(keep));
      both.swap(keep);
    }
    const int at = group_of(lg, both, R, M, D);
    for (int k = 0; k < R; k++)
      if (weights == nullptr || weights[k] != 0.0f) lg.groups[(size_t)at]->serves[(size_t)k] = 1;
    return at;
  };
  lg.of_mean = combined(nullptr);
  for (int c = 0; c < C; c++) lg.of_contrast[c] = combined(d.weights.data() + (size_t)c * R);
  for (auto &g : lg.groups) group_inputs(run, l, set, *g);
}

// Model by model at location l: the run correlations, their equal-run mean
// and the run contrasts, each with its relabelling null; the maxima of the
// run/contrast family and of the mean.
void location_models_separately(rsa_run &run, rsa_run_resolved_maps &rm, int l, const location_groups &lg, int D) {
  const rsa_opts &o = *run.opts;
  const rsa_run_design &d = *run.runs.design;
  const int M = (int)run.models.size(), R = d.nrun, C = (int)d.contrasts.size();
  const bool have = D > 0, separate = o.run_analysis == RSA_RUNAN_SEPARATE;
  const float *w = d.weights.data();  // C x R
  const run_group &gm = lg.mean();
  std::vector<float> cv(C);
  for (int m = 0; m < M; m++) {
    float sum = 0.0f;
    for (int k = 0; k < R && gm.ok; k++) sum += gm.obs[(size_t)m * R + k];
    const float mean = gm.ok ? sum / (float)R : kRsaRunsNaN;
    // The plain weighted sum of a model of the other sense is positive where
    // it matches worse: it is negated, as in the model contrasts.
    const float sg = rsa_runs_sense(run, m);
    for (int c = 0; c < C; c++) {
      const run_group &g = lg.contrast(c);
      cv[c] = 0.0f;
      for (int k = 0; k < R && g.ok; k++)
        if (g.serves[(size_t)k]) cv[c] += w[(size_t)c * R + k] * g.obs[(size_t)m * R + k];
      cv[c] = g.ok ? cv[c] * sg : kRsaRunsNaN;
    }
    std::vector<int> crun(R, 0), ccon(C, 0);
    int cmean = 0;
    std::vector<float> &pmax = run.families.mfam[m].maxnull, &rmax = rm.rmax[m];
    for (int kk = 0; kk < D; kk++) {
      float ssum = 0.0f, u = 0.0f;
      for (int k = 0; k < R; k++) {
        const run_group &g = lg.run(k);
        if (!g.ok) continue;
        const float rs = g.nul(m, k, kk), rv = g.obs[(size_t)m * R + k];
        if (std::fabs(rs) >= THD_null_reach_floor(std::fabs(rv))) crun[k]++;  // ties count
        if (separate) rsa_runs_raise(u, std::fabs(rs));
      }
      if (gm.ok) {
        for (int k = 0; k < R; k++) ssum += gm.nul(m, k, kk);
        const float ms = std::fabs(ssum / (float)R);
        if (ms >= THD_null_reach_floor(std::fabs(mean))) cmean++;
        rsa_runs_raise(pmax[kk], ms);
      }
      for (int c = 0; c < C; c++) {
        const run_group &g = lg.contrast(c);
        if (!g.ok) continue;
        float cs = 0.0f;
        for (int k = 0; k < R; k++)
          if (g.serves[(size_t)k]) cs += w[(size_t)c * R + k] * g.nul(m, k, kk);
        cs *= sg;
        if (std::fabs(cs) >= THD_null_reach_floor(std::fabs(cv[c]))) ccon[c]++;
        rsa_runs_raise(u, std::fabs(cs));
      }
      rsa_runs_raise(rmax[kk], u);
    }
    for (int k = 0; k < R; k++) {
      const run_group &g = lg.run(k);
      const float rv = g.ok ? g.obs[(size_t)m * R + k] : kRsaRunsNaN;
      const float p = have ? (float)crun[k] / (float)D : -1.0f;
      rsa_runs_put_value(rm.rfam[(size_t)m * R + k], l, rv, rv, p, have ? THD_perm_p2z(0, p, rv) : rsa_runs_fisher(rv),
                         have);
    }
    const float pm = have ? (float)cmean / (float)D : -1.0f;
    rsa_runs_put_value(run.families.mfam[m], l, mean, mean, pm,
                       have ? THD_perm_p2z(0, pm, mean) : rsa_runs_fisher(mean), have);
    for (int c = 0; c < C; c++) {
      const float p = have ? (float)ccon[c] / (float)D : -1.0f;
      rsa_runs_put_value(rm.rcfam[(size_t)m * C + c], l, cv[c], cv[c], p, have ? THD_perm_p2z(0, p, cv[c]) : cv[c],
                         have);
    }
  }
}

}  // namespace

namespace {

// Joint standardised regression of all models within each run at location
// l: each run's coefficients over its own subjects, their mean, the run
// contrasts over theirs, and the models' Freedman-Lane nulls.
void location_models_jointly(rsa_run &run, rsa_run_resolved_maps &rm, int l, const location_groups &lg, int D) {
  const rsa_opts &o = *run.opts;
  const rsa_run_design &d = *run.runs.design;
  const int M = (int)run.models.size(), R = d.nrun, C = (int)d.contrasts.size();
  const bool have = D > 0, separate = o.run_analysis == RSA_RUNAN_SEPARATE;
  const float *w = d.weights.data();  // C x R
  const run_group &gm = lg.mean();
  const bool all = gm.ok;
  std::vector<float> mean(M, 0.0f), mean2(M, 0.0f), con((size_t)M * C, 0.0f), con2((size_t)M * C, 0.0f);
  // The run means and contrasts of the pivotal statistics, which their relabellings are judged by.
  std::vector<float> tmean(M, 0.0f), tcon((size_t)M * C, 0.0f);
  std::vector<float> mnull((size_t)M * D, 0.0f), cnull((size_t)M * C * D, 0.0f), unull((size_t)M * D, 0.0f);
  for (int k = 0; k < R; k++) {
    const run_group &g = lg.run(k);
    for (int m = 0; m < M; m++) {
      const size_t mk = (size_t)m * R + k;
      const float b = g.ok ? g.obs[mk] : kRsaRunsNaN, t = g.ok ? g.piv[mk] : kRsaRunsNaN;
      const float p = have && g.ok ? g.pj[mk] : -1.0f;
      const float sg = rsa_runs_sense(run, m);  // run contrasts in the neural sense
      rsa_family &rf = rm.rfam[mk];
      rsa_runs_put_value(rf, l, b, g.ok ? g.second[mk] : kRsaRunsNaN, p, have ? THD_perm_p2z(0, p, b) : b, have);
      rf.pivot[l] = std::isfinite(b) ? t : kRsaRunsNaN;
      for (int kk = 0; kk < D && g.ok && separate; kk++)
        rsa_runs_raise(unull[(size_t)m * D + kk], std::fabs(g.nul(m, k, kk)));
      if (gm.ok) {
        mean[m] += gm.obs[mk] / (float)R, mean2[m] += gm.second[mk] / (float)R, tmean[m] += gm.piv[mk] / (float)R;
        for (int kk = 0; kk < D; kk++) mnull[(size_t)m * D + kk] += gm.nul(m, k, kk) / (float)R;
      }
      for (int c = 0; c < C; c++) {
        const run_group &h = lg.contrast(c);
        if (!h.ok || !h.serves[(size_t)k]) continue;
        const float wc = sg * w[(size_t)c * R + k];
        con[(size_t)m * C + c] += wc * h.obs[mk];
        con2[(size_t)m * C + c] += wc * h.second[mk];
        tcon[(size_t)m * C + c] += wc * h.piv[mk];
        for (int kk = 0; kk < D; kk++)
          cnull[((size_t)m * C + c) * D + kk] += sg * w[(size_t)c * R + k] * h.nul(m, k, kk);
      }
    }
  }
  for (int m = 0; m < M; m++) {
    const float mv = all ? mean[m] : kRsaRunsNaN, amv = THD_null_reach_floor(std::fabs(tmean[m]));  // ties count
    int cm = 0;
    for (int kk = 0; kk < D && all; kk++) {
      const float v = std::fabs(mnull[(size_t)m * D + kk]);
      if (v >= amv) cm++;
      rsa_runs_raise(run.families.mfam[m].maxnull[kk], v);
    }
    const float pm = have ? (float)cm / (float)D : -1.0f;
    rsa_runs_put_value(run.families.mfam[m], l, mv, all ? mean2[m] : kRsaRunsNaN, pm,
                       have ? THD_perm_p2z(0, pm, mv) : mv, have);
    if (!run.families.mfam[m].pivot.empty()) run.families.mfam[m].pivot[l] = std::isfinite(mv) ? tmean[m] : kRsaRunsNaN;
    for (int c = 0; c < C; c++) {
      const bool ok = lg.contrast(c).ok;
      const float c0 = ok ? con[(size_t)m * C + c] : kRsaRunsNaN;
      const float ac = THD_null_reach_floor(std::fabs(tcon[(size_t)m * C + c]));
      int cc = 0;
      for (int kk = 0; kk < D && ok; kk++) {
        const float v = std::fabs(cnull[((size_t)m * C + c) * D + kk]);
        if (v >= ac) cc++;
        rsa_runs_raise(unull[(size_t)m * D + kk], v);
      }
      const float p = have ? (float)cc / (float)D : -1.0f;
      rsa_family &cf = rm.rcfam[(size_t)m * C + c];
      rsa_runs_put_value(cf, l, c0, ok ? con2[(size_t)m * C + c] : kRsaRunsNaN, p, have ? THD_perm_p2z(0, p, c0) : c0,
                         have);
      cf.pivot[l] = std::isfinite(c0) ? tcon[(size_t)m * C + c] : kRsaRunsNaN;
    }
    for (int kk = 0; kk < D; kk++) rsa_runs_raise(rm.rmax[m][kk], unull[(size_t)m * D + kk]);
  }
}

}  // namespace

void rsa_runs_location(rsa_run &run, rsa_run_resolved_maps &rm, int l, const THD_perm_set *set) {
  const rsa_run_design &d = *run.runs.design;
  const int n = run.nsubj, R = d.nrun, C = (int)d.contrasts.size();
  const int D = set != nullptr ? set->nperm : 0;
  location_groups lg;
  find_groups(run, l, set, lg);
  // The counts: each run's and contrast's own, and the location's the subjects with data in some run.
  std::vector<unsigned char> some((size_t)n, 0);
  for (int k = 0; k < R; k++) {
    rm.run_nused[(size_t)k][(size_t)l] = lg.run(k).n();
    for (int s : lg.run(k).kept) some[(size_t)s] = 1;
  }
  for (int c = 0; c < C; c++) rm.contrast_nused[(size_t)c][(size_t)l] = lg.contrast(c).n();
  rm.mean_nused[(size_t)l] = lg.mean().n();
  const int nk = (int)std::count(some.begin(), some.end(), (unsigned char)1);
  if (nk < n) run.nused[(size_t)l] = nk;
  for (auto &g : lg.groups)
    if (g->ok) {
      if (!run.opts->model_joint)
        group_correlations(run, *g);
      else
        group_regressions(run, l, *g);
    }
  if (!run.opts->model_joint)
    location_models_separately(run, rm, l, lg, D);
  else
    location_models_jointly(run, rm, l, lg, D);
}
