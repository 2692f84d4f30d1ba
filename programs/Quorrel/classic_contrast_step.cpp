// The model contrasts and commonality over subjects of classic RSA as a
// feature of its location loop: per location each contrast's mean subject
// difference of clipped Fisher z (tested over subjects, or by the shared
// condition relabelling) and each commonality request's components (one
// condition relabelling for all subjects), with their bootstrap intervals;
// in stage 5 their FWE/FDR reduction, report lines and columns, and the
// contrast and interval bricks.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "analysis/intervals.h"
#include "analysis/perm_results.h"
#include "analysis/rdm_compare.h"
#include "analysis/rdm_vector.h"
#include "programs/Quorrel/classic_location_inputs.h"
#include "programs/Quorrel/family_wise_counts.h"
#include "programs/Quorrel/feature_steps.h"
#include "programs/Quorrel/models.h"

namespace {

const float kLowest = -3.4028235e38f;

bool dual(const rsa_opts &o) { return o.bootstrap > 0 && o.cond_bootstrap > 0; }

// q-values (only with a relabelling null) and the exact max-statistic tail
// of one family: the tail is read at |stat[l]|, the z signed by sign[l].
// Over locations of unequal subject counts (counts: each location's) the
// tail is read against every count's maxima (family_wise_counts.h).
void reduce_exact(rsa_family &f, int L, int D, bool calibrated, const std::vector<float> &stat,
            const std::vector<float> &sign, const std::vector<int> &counts) {
  if (calibrated)
    THD_fdr_qvalues(L, f.p.data(), f.q.data());
  else
    std::fill(f.q.begin(), f.q.end(), -1.0f);
  if (D <= 0 || f.maxnull.empty()) return;
  // Departs from the one maximum over every location: where counts differ, the smaller groups' wider nulls set it.
  if (rsa_family_wise_counts(f, L, D, counts, stat, f.pfwe)) {
    for (int l = 0; l < L; l++) {
      if (!std::isfinite(stat[l]) || rsa_family_outside(f, l))
        f.pfwe[l] = 1.0f, f.zfwe[l] = 0.0f;
      else
        f.zfwe[l] = THD_perm_p2z(0, f.pfwe[l], sign[l]);
    }
    return;
  }
  std::vector<float> row = f.maxnull;
  for (float &v : row)
    if (v == kLowest) v = 0.0f;
  qsort(row.data(), row.size(), sizeof(float), rsa_float_order);
  for (int l = 0; l < L; l++) {
    if (!std::isfinite(stat[l]) || rsa_family_outside(f, l)) {  // never extreme
      f.pfwe[l] = 1.0f, f.zfwe[l] = 0.0f;
      continue;
    }
    f.pfwe[l] = THD_perm_tail_fraction(row.data(), (int)row.size(), std::fabs(stat[l]));
    f.zfwe[l] = THD_perm_p2z(0, f.pfwe[l], sign[l]);
  }
}

class classic_contrast_step : public rsa_feature {
 public:
  // The contrast null is the primary null of the run; commonality always
  // relabels conditions.
  void prepare(rsa_run &run, rsa_loop &lp) override {
    const rsa_opts &o = *run.opts;
    const rsa_classic_state &cs = *run.classic;
    const int L = lp.L, NC = (int)run.contrasts.size(), K = cs.K;
    const THD_perm_set *cset = o.classic_conditions ? cs.cond_perm : cs.subj_perm;
    cdraws_ = cset != nullptr ? cset->nperm : 0;
    kdraws_ = cs.cond_rows;
    run.families.cfam.resize(NC);
    for (auto &f : run.families.cfam) rsa_make_family(f, L, cdraws_);
    int NK = 0;
    for (const auto &c : run.comm) NK += (int)c.names.size();
    run.families.kfam.resize(NK);
    for (auto &f : run.families.kfam) rsa_make_family(f, L, kdraws_);
    rdiff_.assign(NC, std::vector<float>(L, 0.0f));
    if (o.bootstrap > 0) {
      clo_.assign(NC, std::vector<float>(L, 0.0f)), chi_ = clo_;
      klo_.assign(NK, std::vector<float>(L, 0.0f)), khi_ = klo_;
    }
    const bool cov = o.metric == RDM_CMP_CORR_COV || o.metric == RDM_CMP_COSINE_COV;
    sa_.assign(cov ? K * K : 1, 0.0f), sb_.assign(cov ? K * K : 1, 0.0f);
    nullrow_.assign(std::max(cdraws_, 1), 0.0f);
    knull_.assign((size_t)10 * std::max(kdraws_, 1), 0.0f);
    // The triangles of the models that enter a contrast negated.
    neg_tri_.assign((size_t)2 * NC, {});
    for (int c = 0; c < NC; c++) {
      const THD_rdm *neg[2] = {run.contrasts[c].neg_a.get(), run.contrasts[c].neg_b.get()};
      for (int side = 0; side < 2; side++)
        if (neg[side] != nullptr) {
          neg_tri_[(size_t)2 * c + side].assign((size_t)cs.P, 0.0f);
          THD_rdm_to_vector(neg[side], neg_tri_[(size_t)2 * c + side].data());
        }
    }
  }

  void location(rsa_run &run, rsa_loop &lp, int l) override {
    const rsa_opts &o = *run.opts;
    const rsa_classic_state &cs = *run.classic;
    rsa_classic_work &w = *cs.interval_work;
    rsa_classic_sets sets;
    sets.subj_perm = cs.subj_perm;
    sets.subj_boot = cs.subj_boot;
    sets.cond_boot_set = cs.cond_boot_set.get();
    sets.alpha = 1.0f - o.boot_ci / 100.0f;
    sets.signedrank = o.group_signedrank != 0;
    const rsa_classic_loc loc = rsa_classic_location_block(run);
    contrasts(run, lp, l, loc, sets, w);
    commonality(run, l, loc, sets, w);
  }

  void reduce(rsa_run &run) override {
    const int L = (int)run.loc.size();
    const bool cal = run.opts->nperm > 0;
    for (auto &f : run.families.cfam) reduce_exact(f, L, cdraws_, cal, f.second, f.effect, run.nused);
    for (auto &f : run.families.kfam) reduce_exact(f, L, kdraws_, cal, f.effect, f.effect, run.nused);
  }

  void report_lines(const rsa_run &run, FILE *fp, rsa_report_place at) override {
    const rsa_opts &o = *run.opts;
    if (at != RSA_LINES_CONTRASTS || run.contrasts.empty()) return;
    fprintf(fp, "# contrast estimand: zDiff=mean subject Fisher-z difference; rDiff=mean subject raw-correlation "
                "difference\n");
    rsa_report_contrast_signs(run, fp);
    if (o.contrast_hyp == RSA_CONTRAST_SUPERIORITY)
      fprintf(fp, "# contrast null construction: paired subject %s (equal-performance null)\n",
              o.group_signedrank ? "signed-rank sign flips" : "sign flips");
    else if (o.contrast_hyp == RSA_CONTRAST_ALIGNMENT)
      fprintf(fp, "# contrast null construction: shared condition-label relabeling (sharp alignment null; not an "
                  "equal-performance null)\n");
    else
      fprintf(fp, "# contrast null construction: legacy mode-dependent relabeling/sign-flip behavior\n");
  }

  // Every column of contrast c.
  void contrast_columns(const rsa_run &run, FILE *fp, int c, int l) override {
    const rsa_opts &o = *run.opts;
    const char *nm = run.contrasts[(size_t)c].name.c_str();
    const rsa_family &f = run.families.cfam[(size_t)c];
    if (l < 0) {
      fprintf(fp, " %13s_rDiff %13s_zDiff %14s_p %14s_q", nm, nm, nm, nm);
      if (cdraws_ > 0) fprintf(fp, " %11s_pfwe", nm);
      if (o.bootstrap > 0)
        fprintf(fp, dual(o) ? " %14s_zDiff_dualLo %14s_zDiff_dualHi" : " %14s_zDiff_bootLo %14s_zDiff_bootHi", nm,
                nm);
      return;
    }
    fprintf(fp, " %18.6f %18.6f %16.6g %16.6g", rdiff_[(size_t)c][(size_t)l], f.effect[l], f.p[l], f.q[l]);
    if (cdraws_ > 0) fprintf(fp, " %16.6g", f.pfwe[l]);
    if (o.bootstrap > 0) fprintf(fp, " %20.6f %20.6f", clo_[(size_t)c][(size_t)l], chi_[(size_t)c][(size_t)l]);
  }

  void commonality_columns(const rsa_run &run, FILE *fp, int k, const char *name, int l) override {
    if (run.opts->bootstrap <= 0) return;
    if (l < 0)
      fprintf(fp, " %14s_bootLo %14s_bootHi", name, name);
    else
      fprintf(fp, " %20.6f %20.6f", klo_[(size_t)k][(size_t)l], khi_[(size_t)k][(size_t)l]);
  }

  int nbricks(const rsa_run &run) override {
    const int D = (int)run.contrasts.size(), NK = (int)run.families.kfam.size();
    return 3 * D + (cdraws_ > 0 ? D : 0) + (run.opts->bootstrap > 0 ? 2 * (D + NK) : 0);
  }

  void bricks(const rsa_run &run, rsa_brick_place at, const rsa_put_brick &put) override {
    if (at == RSA_BRICKS_CONTRASTS) contrast_bricks(run, put);
    if (at == RSA_BRICKS_BOOTSTRAP && run.opts->bootstrap > 0) interval_bricks(run, put);
  }

 private:
  int cdraws_ = 0, kdraws_ = 0;                 // rows of the contrast and commonality nulls
  std::vector<std::vector<float>> rdiff_;       // per contrast: rDiff map (its family holds zDiff)
  std::vector<std::vector<float>> clo_, chi_;   // per contrast: -bootstrap (or dual) interval of zDiff
  std::vector<std::vector<float>> klo_, khi_;   // per commonality output: -bootstrap interval
  std::vector<float> sa_, sb_, nullrow_, knull_;  // relabelling scratch, null rows
  std::vector<std::vector<float>> neg_tri_;     // per contrast A, B: the negated triangle (empty: not negated)

  // Subject differences of clipped Fisher z, tested over subjects (or by the
  // shared condition relabelling).
  void contrasts(rsa_run &run, const rsa_loop &lp, int l, const rsa_classic_loc &loc, const rsa_classic_sets &sets,
                 rsa_classic_work &w) {
    const rsa_opts &o = *run.opts;
    const rsa_classic_state &cs = *run.classic;
    const int P = loc.P, KK = loc.K * loc.K;
    const float *model_tri = cs.model_tri.data();
    const float *model_m2 = loc.sm != nullptr ? cs.model_m2.data() : nullptr;
    const bool condnull = o.classic_conditions != 0;
    for (size_t c = 0; c < run.contrasts.size(); c++) {
      const rsa_contrast &con = run.contrasts[c];
      const int a = con.a, bm = con.b;
      const float *sa = model_m2 != nullptr ? model_m2 + (size_t)a * KK : nullptr;
      const float *sb = model_m2 != nullptr ? model_m2 + (size_t)bm * KK : nullptr;
      // A model of the other sense enters negated: the plain difference reversed the sign of a better model.
      const float *ta = con.neg_a ? neg_tri_[2 * c].data() : model_tri + (size_t)a * P;
      const float *tb = con.neg_b ? neg_tri_[2 * c + 1].data() : model_tri + (size_t)bm * P;
      float *nr = cdraws_ > 0 ? nullrow_.data() : nullptr;
      THD_rdm_test ct{};
      if (condnull)
        ct = rsa_cond_relabel_test(loc.n, loc.K, loc.tri, loc.sm, rsa_contrast_a(con, lp.mrdm.data()),
                                   rsa_contrast_b(con, lp.mrdm.data()), o.metric, cs.cond_perm, cs.work, sa_.data(),
                                   sb_.data(), nr);
      rsa_contrast_result r;
      rsa_classic_contrast(loc, ta, sa, tb, sb, sets, condnull ? &ct : nullptr, condnull ? nullptr : nr, w, r);
      rsa_family &f = run.families.cfam[c];
      f.effect[l] = r.zdiff, f.second[l] = r.stat, f.p[l] = r.p, f.z[l] = r.z;
      rdiff_[c][l] = r.rdiff;
      if (o.bootstrap > 0) clo_[c][l] = r.lo, chi_[c][l] = r.hi;
      if (nr != nullptr && std::isfinite(r.stat) && !condnull && cs.below_level)
        rsa_family_leave_out(f, (int)run.loc.size(), l);  // its sign flips cannot reach the level
      else if (nr != nullptr && std::isfinite(r.stat))
        rsa_family_raise(f, cs.nloc, cdraws_, nr);
    }
  }

  // One condition relabelling for all subjects.
  void commonality(rsa_run &run, int l, const rsa_classic_loc &loc, const rsa_classic_sets &sets,
                   rsa_classic_work &w) {
    const rsa_classic_state &cs = *run.classic;
    float val[10], pv[10], zv[10], lo[10], hi[10];
    for (const auto &c : run.comm) {
      const int S = (int)c.names.size();
      const THD_rdm *A = run.models[c.m[0]].rdm, *B = run.models[c.m[1]].rdm;
      const THD_rdm *C = c.nmodel == 3 ? run.models[c.m[2]].rdm : nullptr;
      const THD_perm_set *set = kdraws_ > 0 ? cs.cond_perm : nullptr;
      const int bad = rsa_classic_commonality(loc, c.nmodel, A, B, C, set, sets, cs.work, w, val, pv, zv,
                                              set != nullptr ? knull_.data() : nullptr, lo, hi);
      for (int k = 0; k < S; k++) {
        rsa_family &f = run.families.kfam[c.first + k];
        f.effect[l] = val[k];
        f.second[l] = val[k];
        if (bad || !std::isfinite(val[k])) {
          f.p[l] = set != nullptr ? 1.0f : -1.0f, f.z[l] = 0.0f;
        } else {
          f.p[l] = pv[k], f.z[l] = zv[k];
          if (set != nullptr) rsa_family_raise(f, cs.nloc, kdraws_, knull_.data() + (size_t)k * kdraws_);
        }
        if (run.opts->bootstrap > 0) klo_[c.first + k][l] = lo[k], khi_[c.first + k][l] = hi[k];
      }
    }
  }

  void contrast_bricks(const rsa_run &run, const rsa_put_brick &put) {
    char lab[512];
    for (size_t c = 0; c < run.contrasts.size(); c++) {
      const char *nm = run.contrasts[c].name.c_str();
      snprintf(lab, sizeof lab, "%.148s_rDiff", nm);
      put(rdiff_[c], lab, false);
      snprintf(lab, sizeof lab, "%.148s_zDiff", nm);
      put(run.families.cfam[c].effect, lab, false);
      snprintf(lab, sizeof lab, "%.147s_Zstat", nm);
      put(run.families.cfam[c].z, lab, true);
    }
    if (cdraws_ > 0)
      for (size_t c = 0; c < run.contrasts.size(); c++) {
        snprintf(lab, sizeof lab, "%.146s_ZdiffFWE", run.contrasts[c].name.c_str());
        put(run.families.cfam[c].zfwe, lab, true);
      }
  }

  // Commonality outputs, then contrasts (after the models' interval ends).
  void interval_bricks(const rsa_run &run, const rsa_put_brick &put) {
    char lab[512];
    const char *lo = dual(*run.opts) ? "dualLo" : "bootLo", *hi = dual(*run.opts) ? "dualHi" : "bootHi";
    size_t k = 0;
    for (const auto &c : run.comm)
      for (const auto &nm : c.names) {
        snprintf(lab, sizeof lab, "%.216s_bootLo", nm.c_str());
        put(klo_[k], lab, false);
        snprintf(lab, sizeof lab, "%.216s_bootHi", nm.c_str());
        put(khi_[k], lab, false);
        k++;
      }
    for (size_t c = 0; c < run.contrasts.size(); c++) {
      snprintf(lab, sizeof lab, "%.151s_zDiff_%s", run.contrasts[c].name.c_str(), lo);
      put(clo_[c], lab, false);
      snprintf(lab, sizeof lab, "%.151s_zDiff_%s", run.contrasts[c].name.c_str(), hi);
      put(chi_[c], lab, false);
    }
  }
};

}  // namespace

std::unique_ptr<rsa_feature> rsa_classic_contrast_feature() { return std::make_unique<classic_contrast_step>(); }
