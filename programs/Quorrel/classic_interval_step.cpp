// The bootstrap intervals of classic RSA's model effects as a feature of
// its location loop: with -bootstrap alone the symmetric studentised
// interval of the subjects' mean (tanh of the mean Fisher z, or the mean
// joint coefficient); with -cond_bootstrap the condition-bootstrap percentile
// interval, or with both the joint subject x condition interval.  In stage
// 5 the bootstrap lines, the interval columns after each model and the
// interval bricks.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "analysis/interval_sizes.h"
#include "analysis/intervals.h"
#include "programs/Quorrel/classic_location_inputs.h"
#include "programs/Quorrel/feature_steps.h"
#include "programs/Quorrel/location_subjects.h"
#include "runtime/messages.h"

namespace {

bool dual(const rsa_opts &o) { return o.bootstrap > 0 && o.cond_bootstrap > 0; }
bool cboot_cols(const rsa_opts &o) { return o.cond_bootstrap > 0 && o.bootstrap <= 0; }

// The subject-bootstrap limits of the run that the interval table sizes.
std::vector<const char *> sized(const rsa_run &run) {
  const rsa_opts &o = *run.opts;
  std::vector<const char *> kinds;
  if (o.bootstrap <= 0 || dual(o)) return kinds;
  kinds.push_back(o.model_joint ? "classic -bootstrap limits of a -model_joint b"
                                : "classic -bootstrap limits of a model's r");
  if (!run.contrasts.empty()) kinds.push_back("classic -bootstrap limits of a contrast's zDiff");
  if (!run.comm.empty()) kinds.push_back("classic -bootstrap limits of -model_commonality parts");
  return kinds;
}

class classic_interval_step : public rsa_feature {
 public:
  void prepare(rsa_run &run, rsa_loop &lp) override {
    const rsa_opts &o = *run.opts;
    if (o.bootstrap > 0) lo_.assign(lp.M, std::vector<float>(lp.L, 0.0f)), hi_ = lo_;
    if (cboot_cols(o)) clo_.assign(lp.M, std::vector<float>(lp.L, 0.0f)), chi_ = clo_;
    // Each kind of limit held 0.90 of simulated studies only from a measured group size.
    for (const char *kind : sized(run)) THD_interval_size_warn("Quorrel", kind, run.nsubj);
  }

  void reduce(rsa_run &run) override {
    const rsa_classic_work *w = run.classic->interval_work.get();
    if (run.opts->bootstrap <= 0 || w == nullptr) return;
    // And where subjects without data left a location fewer, at that location's count.
    for (const char *kind : sized(run)) rsa_warn_interval_counts(run, rsa_classic_min_subjects(*run.opts), kind);
    if (w->boot_blank > 0)
      WARNING_message(
          "Quorrel: %lld -bootstrap intervals are left blank (NaN): the subjects'\n"
          "       values there are all equal, so no resample of them can vary",
          w->boot_blank);
    // Subjects at a model's ceiling: such limits held 0.90 of simulated studies only from a larger group.
    const char *tied = "classic -bootstrap limits of a model's r with subjects tied at their largest or smallest r";
    if (w->boot_tied > 0 && run.nsubj < THD_interval_size_from(tied)) {
      WARNING_message(
          "Quorrel: %lld -bootstrap intervals of a model's r have a quarter of the subjects\n"
          "       or more tied at their largest or smallest r (a ceiling of the model)",
          w->boot_tied);
      THD_interval_size_warn("Quorrel", tied, run.nsubj);
    }
  }

  void location(rsa_run &run, rsa_loop &, int l) override {
    const rsa_opts &o = *run.opts;
    if (o.cond_bootstrap > 0)
      condition_intervals(run, l);
    else if (run.classic->subj_boot != nullptr)
      subject_intervals(run, l);
  }

  void report_lines(const rsa_run &run, FILE *fp, rsa_report_place at) override {
    if (at != RSA_LINES_INTERVALS) return;
    const rsa_opts &o = *run.opts;
    const rsa_cond_boot_set *cb = run.classic->cond_boot_set.get();
    if (dual(o) && cb != nullptr) {
      fprintf(fp,
              "# dual_bootstrap: %d synchronized subject x condition draws; groups: %d; usable condition draws: %d; "
              "corrected variance t CI: %.6g%%; df: %d\n",
              o.bootstrap, cb->ngroup, cb->nusable, (double)o.boot_ci, std::min(run.nsubj, cb->ngroup) - 1);
      fprintf(fp, "# dual estimator: finite-sample corrected Vs + Vc - interaction; bounded by corrected one-axis "
                  "variances and simultaneous Vsc; scale: %s\n",
              o.model_joint ? "standardized beta" : "Fisher z (tanh endpoints)");
    } else if (o.bootstrap > 0) {
      // Not "percentile CI": the limits are symmetric studentised ones, and the word would misname them.
      fprintf(fp, "# bootstrap: %d   symmetric studentized CI: %.6g%%\n", o.bootstrap, (double)o.boot_ci);
    }
    if (cboot_cols(o) && cb != nullptr)
      fprintf(fp, "# cond_bootstrap: %d   groups: %d   usable: %d   percentile CI: %.6g%%\n", o.cond_bootstrap,
              cb->ngroup, cb->nusable, (double)o.boot_ci);
  }

  void model_columns(const rsa_run &run, FILE *fp, int m, int l) override {
    const rsa_opts &o = *run.opts;
    const char *nm = run.models[(size_t)m].name.c_str();
    if (o.bootstrap > 0) {
      if (l < 0)
        fprintf(fp, dual(o) ? " %14s_dualLo %14s_dualHi" : " %14s_bootLo %14s_bootHi", nm, nm);
      else
        fprintf(fp, " %20.6f %20.6f", lo_[(size_t)m][(size_t)l], hi_[(size_t)m][(size_t)l]);
    }
    if (cboot_cols(o)) {
      if (l < 0)
        fprintf(fp, " %14s_cbootLo %14s_cbootHi", nm, nm);
      else
        fprintf(fp, " %20.6f %20.6f", clo_[(size_t)m][(size_t)l], chi_[(size_t)m][(size_t)l]);
    }
  }

  void series_columns(const rsa_run &run, FILE *fp, int t, int l) override {
    const rsa_opts &o = *run.opts;
    if (o.bootstrap > 0) {
      if (l < 0)
        fprintf(fp, " %14s %14s", dual(o) ? "dualLo" : "bootLo", dual(o) ? "dualHi" : "bootHi");
      else
        fprintf(fp, " %14.6f %14.6f", lo_[(size_t)t][(size_t)l], hi_[(size_t)t][(size_t)l]);
    }
    if (cboot_cols(o)) {
      if (l < 0)
        fprintf(fp, " %14s %14s", "cbootLo", "cbootHi");
      else
        fprintf(fp, " %14.6f %14.6f", clo_[(size_t)t][(size_t)l], chi_[(size_t)t][(size_t)l]);
    }
  }

  int nbricks(const rsa_run &run) override {
    const rsa_opts &o = *run.opts;
    const int M = (int)run.models.size();
    return (o.bootstrap > 0 ? 2 * M : 0) + (cboot_cols(o) ? 2 * M : 0);
  }
  // The subject or dual interval ends with the other interval ends, the
  // condition-bootstrap ones after them.
  void bricks(const rsa_run &run, rsa_brick_place at, const rsa_put_brick &put) override {
    const rsa_opts &o = *run.opts;
    char lab[512];
    if (at == RSA_BRICKS_BOOTSTRAP && o.bootstrap > 0) {
      const char *lo = dual(o) ? "dualLo" : "bootLo", *hi = dual(o) ? "dualHi" : "bootHi";
      for (size_t m = 0; m < run.models.size(); m++) {
        snprintf(lab, sizeof lab, "%.137s_%s", run.models[m].name.c_str(), lo);
        put(lo_[m], lab, false);
        snprintf(lab, sizeof lab, "%.137s_%s", run.models[m].name.c_str(), hi);
        put(hi_[m], lab, false);
      }
    }
    if (at == RSA_BRICKS_INTERVALS && cboot_cols(o))
      for (size_t m = 0; m < run.models.size(); m++) {
        snprintf(lab, sizeof lab, "%.136s_cbootLo", run.models[m].name.c_str());
        put(clo_[m], lab, false);
        snprintf(lab, sizeof lab, "%.136s_cbootHi", run.models[m].name.c_str());
        put(chi_[m], lab, false);
      }
  }

 private:
  std::vector<std::vector<float>> lo_, hi_;    // per model: -bootstrap (or dual) interval maps
  std::vector<std::vector<float>> clo_, chi_;  // per model: -cond_bootstrap interval maps (without -bootstrap)
  std::vector<float> vals_;                    // per subject its Fisher z or coefficient

  // Symmetric studentised limits of the subjects' mean Fisher z (as tanh)
  // or coefficient.
  void subject_intervals(const rsa_run &run, int l) {
    const rsa_opts &o = *run.opts;
    const rsa_classic_state &cs = *run.classic;
    const int n = cs.nloc, M = (int)run.models.size();
    const float alpha = 1.0f - (o.boot_ci / 100.0f);
    vals_.resize((size_t)n);
    for (int m = 0; m < M; m++) {
      for (int i = 0; i < n; i++) vals_[i] = o.model_joint ? cs.coef[(size_t)i * M + m] : cs.zs[(size_t)m * n + i];
      // Not the draws' percentiles: below 16-30 subjects those held the truth in only 0.83-0.90 of simulated studies.
      rsa_subject_boot_interval(n, vals_.data(), cs.subj_boot, alpha, !o.model_joint, *cs.interval_work, &lo_[m][l],
                                &hi_[m][l]);
    }
  }

  // The condition-bootstrap or dual intervals.
  void condition_intervals(const rsa_run &run, int l) {
    const rsa_opts &o = *run.opts;
    const rsa_classic_state &cs = *run.classic;
    rsa_classic_work &w = *cs.interval_work;
    rsa_classic_sets sets;
    sets.subj_boot = cs.subj_boot;
    sets.cond_boot_set = cs.cond_boot_set.get();
    sets.alpha = 1.0f - o.boot_ci / 100.0f;
    sets.signedrank = o.group_signedrank != 0;
    const rsa_classic_loc loc = rsa_classic_location_block(run);
    const int M = (int)run.models.size(), P = loc.P;
    const bool b = o.bootstrap > 0;
    if (o.model_joint) {
      std::vector<const float *> mt(M);
      for (int m = 0; m < M; m++) mt[m] = cs.model_tri.data() + (size_t)m * P;
      std::vector<float> lo(M, 0.0f), hi(M, 0.0f), clo(M, 0.0f), chi(M, 0.0f);
      rsa_classic_joint_intervals(loc, M, mt.data(), cs.coef.data(), sets, w.cwork, w, lo.data(), hi.data(),
                                  clo.data(), chi.data());
      for (int m = 0; m < M; m++) {
        if (b) lo_[m][l] = lo[m], hi_[m][l] = hi[m];
        if (cboot_cols(o)) clo_[m][l] = clo[m], chi_[m][l] = chi[m];
      }
      return;
    }
    for (int m = 0; m < M; m++) {
      const bool per_subject = rsa_classic_model_per_subject(cs, m);
      const float *mt = per_subject ? cs.subj_model_tri[m].data() : cs.model_tri.data() + (size_t)m * P;
      float lo = 0.0f, hi = 0.0f, clo = 0.0f, chi = 0.0f;
      rsa_classic_model_interval(loc, mt, per_subject, cs.zs.data() + (size_t)m * loc.n, sets, w, &lo, &hi, &clo,
                                 &chi);
      if (b) lo_[m][l] = lo, hi_[m][l] = hi;
      if (cboot_cols(o)) clo_[m][l] = clo, chi_[m][l] = chi;
    }
  }
};

}  // namespace

std::unique_ptr<rsa_feature> rsa_classic_interval_feature() { return std::make_unique<classic_interval_step>(); }
