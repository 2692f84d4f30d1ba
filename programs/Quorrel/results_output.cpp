// Stage 5 of Quorrel: false-discovery-rate and family-wise (spatial maximum)
// reduction, the text report, the result dataset and the plotting hints.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "analysis/domain.h"
#include "analysis/intervals.h"
#include "analysis/perm_results.h"
#include "analysis/rdm_compare.h"
#include "analysis/runwise.h"
#include "dataset/dataset.h"
#include "programs/Quorrel/condition_rdm_report.h"
#include "programs/Quorrel/condition_rdms.h"
#include "programs/Quorrel/family_wise_counts.h"
#include "programs/Quorrel/feature_steps.h"
#include "programs/Quorrel/models.h"
#include "programs/Quorrel/output_set.h"
#include "programs/Quorrel/repeated_run_table.h"
#include "programs/Quorrel/run_record.h"
#include "programs/Quorrel/subject_model_series.h"
#include "runtime/environ.h"
#include "runtime/file_system.h"
#include "runtime/messages.h"
#include "runtime/prefilter.h"

namespace {

std::string report_name(const rsa_opts &o) { return std::string(o.prefix) + ".rsa.1D"; }

}  // namespace

namespace {

// The family-wise p and z of every location from the family's maximum null of R rows.
void family_wise(rsa_family &f, int L, int R, bool by_second, const std::vector<int> *counts) {
  const std::vector<float> &stat = !f.pivot.empty() ? f.pivot : by_second ? f.second : f.effect;
  // Departs from the one maximum over every location: where counts differ, the smaller groups' wider nulls set it.
  if (counts != nullptr && rsa_family_wise_counts(f, L, R, *counts, stat, f.pfwe)) {
    for (int l = 0; l < L; l++) {
      if (!std::isfinite(stat[l]) || rsa_family_outside(f, l))  // never extreme
        f.pfwe[l] = 1.0f, f.zfwe[l] = 0.0f;
      else
        f.zfwe[l] = THD_perm_p2z(0, f.pfwe[l], stat[l]);
    }
    return;
  }
  std::vector<float> row = f.maxnull;
  bool nan = false;
  for (float &v : row) {
    if (v == -3.4028235e38f) v = 0.0f;
    nan = nan || std::isnan(v);
  }
  if (!nan && (size_t)R == row.size() && L < R) {  // fewer locations than maxima: count, sort nothing large
    const std::vector<float> &s = !f.pivot.empty() ? f.pivot : by_second ? f.second : f.effect;
    std::vector<float> mag(L);
    for (int l = 0; l < L; l++) mag[l] = std::fabs(s[l]);
    THD_perm_tail_fractions(row.data(), R, L, mag.data(), f.pfwe.data());
    for (int l = 0; l < L; l++) {
      if (!std::isfinite(s[l]) || rsa_family_outside(f, l)) {  // never extreme
        f.pfwe[l] = 1.0f, f.zfwe[l] = 0.0f;
        continue;
      }
      f.zfwe[l] = THD_perm_p2z(0, f.pfwe[l], s[l]);
    }
    return;
  }
  qsort(row.data(), row.size(), sizeof(float), rsa_float_order);
  for (int l = 0; l < L; l++) {
    const float s = !f.pivot.empty() ? f.pivot[l] : by_second ? f.second[l] : f.effect[l];
    if (!std::isfinite(s) || rsa_family_outside(f, l)) {  // never extreme
      f.pfwe[l] = 1.0f, f.zfwe[l] = 0.0f;
      continue;
    }
    f.pfwe[l] = THD_perm_tail_fraction(row.data(), R, std::fabs(s));
    f.zfwe[l] = THD_perm_p2z(0, f.pfwe[l], s);
  }
}

}  // namespace

// calibrated: q-values exist without a null (classic RSA models); by_second:
// the family-wise tail uses the second map (the classic group statistic);
// a family with a pivotal statistic (the joint tests) is read at that.
void rsa_reduce_family(rsa_family &f, int L, int R, bool calibrated, bool by_second, const std::vector<int> *counts) {
  // A location without a statistic (a model without variance there, a matrix that cannot be formed) holds no
  // test: its p, q and family-wise p are NaN, and the others' q values are formed over the tested locations.
  std::vector<unsigned char> tested((size_t)L);
  bool every = true;
  for (int l = 0; l < L; l++) {
    tested[(size_t)l] = std::isfinite(f.effect[l]) ? 1 : 0;
    every = every && tested[(size_t)l] != 0;
  }
  if (R > 0 || calibrated)
    THD_fdr_qvalues_mask(L, f.p.data(), every ? nullptr : tested.data(), f.q.data());
  else
    std::fill(f.q.begin(), f.q.end(), -1.0f);
  if (R > 0) family_wise(f, L, R, by_second, counts);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (int l = 0; l < L && !every; l++) {
    if (tested[(size_t)l]) continue;
    if (f.p[l] != -1.0f) f.p[l] = nan;
    if (f.q[l] != -1.0f) f.q[l] = nan;
    if (R > 0) f.pfwe[l] = nan, f.zfwe[l] = 0.0f;
  }
}

void rsa_check_outputs(const rsa_opts &o) {
  const std::string rep = report_name(o);
  rsa_outset_add_inputs(o);
  if (THD_outset_input_named(rsa_outset(), rep.c_str())) ERROR_exit("Quorrel: no output was written");
  if (THD_name_exists(rep.c_str()) && !THD_overwrite_allowed())
    ERROR_exit("Quorrel: output file %s already exists (use -overwrite to replace it)", rep.c_str());
  (void)rsa_outset_plan(rep.c_str(), false);
  rsa_outset_check_or_exit();
}

void rsa_check_dataset_output(const rsa_run &run) {
  const rsa_opts &o = *run.opts;
  if (o.no_dset || run.tmpl == nullptr) return;
  THD_3DIM_DATASET *probe = EDIT_empty_copy(run.tmpl);
  if (probe == nullptr) ERROR_exit("Quorrel: cannot create the output dataset");
  // The names the result set writes and replaces ("q.BRIK.gz" and "q+orig.HEAD" name dataset q).
  const std::string stem = THD_outset_dataset_prefix(o.prefix);
  if (EDIT_dset_items(probe, EKV_prefix, stem.c_str(), EKV_none) != 0)
    ERROR_exit("Quorrel: illegal value '%s' after -prefix", o.prefix);
  const char *dc = my_getenv("ORNU_DECONFLICT");
  const bool writer_resolves = THD_overwrite_allowed() || (dc != nullptr && (dc[0] == 'Y' || dc[0] == 'y'));
  if (THD_outset_input_named(rsa_outset(), DSET_HEADNAME(probe)) ||
      THD_outset_input_named(rsa_outset(), DSET_BRIKNAME(probe)))
    ERROR_exit("Quorrel: no output was written");
  if (!writer_resolves && (THD_name_exists(DSET_HEADNAME(probe)) || THD_name_exists(DSET_BRIKNAME(probe))))
    ERROR_exit("Quorrel: output dataset %s already exists (use -overwrite to replace it)", DSET_HEADNAME(probe));
  DSET_delete(probe);
  // Under a renaming ORNU_DECONFLICT an existing dataset is left to the
  // writer, which picks a new name and replaces nothing.
  if (!(writer_resolves && !THD_overwrite_allowed())) (void)rsa_outset_plan_view(o.prefix, true, run.tmpl->view_type);
}

void rsa_check_all_outputs(const rsa_run &run) {
  const rsa_opts &o = *run.opts;
  if (o.save_rdm != nullptr && !run.searchlight)
    for (const auto &loc : run.loc) {
      char name[4096];
      snprintf(name, sizeof name, "%s_roi%04d.1D", o.save_rdm, loc.label);
      (void)rsa_outset_plan(name, false);
    }
  if (run.runwise != nullptr)
    for (int r = 0; r < run.runwise->nrow; r++) {
      THD_outset_add_input_dataset(rsa_outset(), run.runwise->input_dset[r]);
      if (run.runwise->resid_dset != nullptr) THD_outset_add_input_dataset(rsa_outset(), run.runwise->resid_dset[r]);
    }
  rsa_outset_check_or_exit();
}

// Benjamini-Hochberg over several p-arrays of length L as one family.
void rsa_fdr_pooled(int F, int L, float *const *p, float *const *q) {
  if ((int64_t)F * L < 1) return;
  std::vector<float> pb((size_t)F * L), qb((size_t)F * L);
  for (int f = 0; f < F; f++) std::copy(p[f], p[f] + L, pb.begin() + (size_t)f * L);
  THD_fdr_qvalues(F * L, pb.data(), qb.data());
  for (int f = 0; f < F; f++) std::copy(qb.begin() + (size_t)f * L, qb.begin() + (size_t)(f + 1) * L, q[f]);
}

void rsa_reduce(rsa_run &run, const rsa_features &fs) {
  const int L = (int)run.loc.size();
  const bool classic = run.opts->mode == RSA_MODE_CLASSIC;  // q and FWE from the group statistic
  if (run.opts->series_flag && !run.families.mfam.empty()) {
    // The time points of a model series form one time x space family: every
    // time point is judged against the maximum over all time points and
    // locations, and their q-values come from one pooled FDR family.
    const int R = run.nrelabel;
    if (R > 0) {
      std::vector<float> joint(run.families.mfam[0].maxnull.size(), -3.4028235e38f);
      rsa_family counts;  // the joint maxima of each subject count
      for (const auto &f : run.families.mfam) {
        for (size_t j = 0; j < joint.size() && j < f.maxnull.size(); j++) joint[j] = std::max(joint[j], f.maxnull[j]);
        rsa_family_join_counts(counts, f);
      }
      for (auto &f : run.families.mfam) {
        f.maxnull = joint;
        f.bycount = counts.bycount;
        rsa_reduce_family(f, L, R, classic, classic, &run.nused);
      }
      std::vector<float *> ps, qs;
      for (auto &f : run.families.mfam) ps.push_back(f.p.data()), qs.push_back(f.q.data());
      rsa_fdr_pooled((int)ps.size(), L, ps.data(), qs.data());
    } else {
      for (auto &f : run.families.mfam) rsa_reduce_family(f, L, R, classic, classic, &run.nused);
      if (classic) {  // calibrated without a null: still one joint q family
        std::vector<float *> ps, qs;
        for (auto &f : run.families.mfam) ps.push_back(f.p.data()), qs.push_back(f.q.data());
        rsa_fdr_pooled((int)ps.size(), L, ps.data(), qs.data());
      }
    }
  } else {
    for (auto &f : run.families.mfam) rsa_reduce_family(f, L, run.nrelabel, classic, classic, &run.nused);
  }
  // The contrast family (and classic RSA's commonality) are reduced by
  // their features.
  if (!classic)
    for (auto &f : run.families.kfam) rsa_reduce_family(f, L, run.nrelabel, false, false, &run.nused);
  for (rsa_feature *f : rsa_feature_order(fs)) f->reduce(run);
}

namespace {

// The report's writing context: the run, its stream and the features in
// their fixed order.
struct report_out {
  const rsa_run &run;
  FILE *fp;
  std::vector<rsa_feature *> features;
  bool perm, classic, regress;
  void lines(rsa_report_place at) const {
    for (rsa_feature *f : features) f->report_lines(run, fp, at);
  }
};

// Mask, mode, estimator, matrix size, how models are tested, and the
// contrast hypothesis.
void report_analysis_lines(const report_out &r) {
  const rsa_opts &o = *r.run.opts;
  const rsa_run &run = r.run;
  FILE *fp = r.fp;
  fprintf(fp, "# Quorrel output\n");
  fprintf(fp, "# output schema: Quorrel-rsa-v2\n");
  fprintf(fp,
          "# numerical input contract: finite values required in every used table column, mask label, and "
          "analyzed data brick; data outside the union analysis domain are ignored\n#\n");
  fprintf(fp, "# mask     : %s\n", o.mask != nullptr ? o.mask : "(none -- whole surface mesh)");
  fprintf(fp, "# mode     : %s%s\n", r.classic ? "RSA" : "IS-RSA",
          r.classic                           ? ""
          : o.featuretype == RSA_FEAT_PATTERN ? " (feature=pattern)"
          : o.featuretype == RSA_FEAT_RDM     ? " (feature=rdm)"
                                              : "");
  rsa_report_estimator_lines(fp, run);
  const int items = r.classic ? run.nitems : run.nsubj;
  fprintf(fp, "# matrices : %d x %d (rows are %s)\n", items, items, r.classic ? "conditions" : "subjects");
  fprintf(fp, "# models   : %s%s\n",
          o.model_joint ? "joint regression"
                        : (!run.nuisance.empty() ? "separate, nuisance-adjusted" : "tested separately"),
          !run.nuisance.empty() ? "  [with -ortvec nuisances projected out]" : "");
  if (run.contrasts.empty()) return;
  fprintf(fp, "# contrast hypothesis: %s\n", rsa_contrast_hyp_word(o.contrast_hyp));
  if (r.classic) return;  // classic RSA: its contrast feature's lines
  fprintf(fp, "# contrast estimand: rDiff=r(neural,A)-r(neural,B)\n");
  rsa_report_contrast_signs(run, fp);
  if (o.contrast_hyp == RSA_CONTRAST_SUPERIORITY && o.nperm > 0) {
    fprintf(fp,
            "# contrast null construction: centered paired subject bootstrap; neural/A/B resampled together; "
            "duplicate-copy diagonal dyads omitted (equal-performance null)\n");
    fprintf(fp,
            "# contrast tail calculation: Monte-Carlo (1 + exceedances)/(1 + draws); max-FWE uses synchronized "
            "centered draws over space\n");
  } else if (o.contrast_hyp == RSA_CONTRAST_SUPERIORITY)
    fprintf(fp, "# contrast null construction: none (-nperm 0; point estimate only)\n");
  else if (o.contrast_hyp == RSA_CONTRAST_ALIGNMENT)
    fprintf(fp,
            "# contrast null construction: shared subject-label/temporal relabeling (sharp alignment null; "
            "not an equal-performance null)\n");
  else
    fprintf(fp, "# contrast null construction: legacy mode-dependent relabeling/sign-flip behavior\n");
}

// The seed ROI of representational connectivity and the commonality
// requests.
void report_seed_commonality_lines(const report_out &r) {
  const rsa_opts &o = *r.run.opts;
  const rsa_run &run = r.run;
  FILE *fp = r.fp;
  if (run.have_seed) {
    fprintf(fp, "# representational connectivity: fixed seed ROI from %s\n", o.seed_mask);
    fprintf(fp, "# seed ROI: value %d; label %s; voxels/nodes %d\n", run.seed.label, run.seed.name.c_str(),
            run.seed.nvox);
    const int left = (int)run.loc.size();
    fprintf(fp,
            "# seed-target overlap: excluded %d location%s before inference; BH/max-FWE family contains %d "
            "non-overlapping target%s\n",
            run.excluded, run.excluded == 1 ? "" : "s", left, left == 1 ? "" : "s");
    if (o.mode == RSA_MODE_CLASSIC)
      fprintf(fp,
              "# seed estimand: subject-specific seed vs target condition-RDM correlation; effect=tanh(mean "
              "subject Fisher z)\n");
    else
      fprintf(fp,
              "# seed estimand: seed vs target subject-geometry Mantel correlation; seed held fixed under target "
              "relabeling\n");
  }
  r.lines(RSA_LINES_SEED);
  if (run.comm.empty()) return;
  int two = 0;
  for (const auto &c : run.comm) two += c.nmodel == 2;
  fprintf(fp,
          "# commonality requests: %d pairwise, %d three-predictor; triple output is 7 raw regions + 3 "
          "conditional partial-R2 effects\n",
          two, (int)run.comm.size() - two);
  fprintf(fp, "# commonality null: %s%s\n",
          r.classic ? "shared condition-label Freedman-Lane / complete relabeling"
                    : "subject-label Freedman-Lane / complete relabeling",
          r.perm ? "" : " (point estimates only)");
  if (r.perm) fprintf(fp, "# commonality relabelings: %d\n", r.classic ? run.classic->cond_rows : run.nrelabel);
}

// The metrics, the relabelling count and the null with its engine.
void report_metric_null_lines(const report_out &r) {
  const rsa_opts &o = *r.run.opts;
  const rsa_run &run = r.run;
  FILE *fp = r.fp;
  fprintf(fp, "# metric   : %s neural, %s comparison\n", THD_rdm_neural_metric_name(o.neural_metric),
          THD_rdm_compare_metric_name(o.metric));
  if (o.metric == RDM_CMP_CORR_COV || o.metric == RDM_CMP_COSINE_COV) {
    fprintf(fp,
            "# RDM covariance: V=(C C') o (C C'); exchangeable-condition zero-distance approximation; balanced "
            "runwise crossnobis\n");
    fprintf(fp, "# covariance-model contract: fixed model matrices are interpreted as dissimilarity RDMs%s\n",
            o.metric == RDM_CMP_COSINE_COV ? " with a meaningful zero" : "");
  }
  if (o.metric == RDM_CMP_RHOA)
    fprintf(fp, "# rho-a contract: expected Spearman under independent random tie breaking; scalar comparison only\n");
  // Every run with a null reports the rows of its relabelling set (the
  // complete group when it is smaller than -nperm), noting the request: a
  // header giving -nperm alone would state a count that was never used.
  const bool rows = r.perm;
  fprintf(fp, "# nperm    : %d   seed: %ld", rows ? run.nrelabel : o.nperm, (long)o.seed);
  if (rows && run.nrelabel != o.nperm) fprintf(fp, "   requested: %d (exact group enumerated)", o.nperm);
  fprintf(fp, "\n");
  if (o.null_kind == RSA_NULL_TIMESHIFT)
    fprintf(fp, "# null     : %s%s\n", "circular timeshift", " (see min_shift below)");
  else if (o.null_kind == RSA_NULL_PHASE)
    fprintf(fp, "# null     : %s%s\n", "Fourier phase randomization", "");
  else
    fprintf(fp, "# null     : %s%s\n", rsa_report_null_text(o), "");
  rsa_report_classic_null_lines(fp, run);
  if (o.null_kind == RSA_NULL_TIMESHIFT) {
    fprintf(fp, "# min_shift: %d TR%s\n", o.min_shift, o.min_shift == 1 ? "" : "s");
    fprintf(fp, "# time-shift engine: subject-pair relative-lag lookup; model side unshifted\n");
    if (r.regress)
      fprintf(fp, "# time-shift regression null: fixed conditional design; complete neural-series alignment null\n");
  } else if (o.null_kind == RSA_NULL_PHASE) {
    fprintf(fp,
            "# phase engine: local-spectrum real FFT cache; DC/Nyquist and model side unrandomized; power "
            "spectrum preserved\n");
    fprintf(fp, "# phase family: stateless subject x frequency draws shared over ROIs/searchlights; identity slot 0\n");
    if (r.regress)
      fprintf(fp, "# phase regression null: fixed conditional design; complete neural-series phase-alignment null\n");
  }
}

// Intervals, bootstrap strata, the noise ceiling, the model series and the
// subject count closing the header.
void report_resampling_lines(const report_out &r) {
  const rsa_opts &o = *r.run.opts;
  FILE *fp = r.fp;
  r.lines(RSA_LINES_INTERVALS);
  if (o.bootstrap > 0 && o.block != nullptr)
    fprintf(fp,
            "# bootstrap strata: %s; within-stratum subject resampling; original stratum sizes preserved; not a "
            "cluster bootstrap\n",
            o.block);
  r.lines(RSA_LINES_BOOTSTRAP);
  rsa_report_noise_ceiling_line(fp, r.run);
  if (o.series_flag) {
    if (o.mss != nullptr)
      fprintf(fp, "# model_series_subjects: %s; mode=%s\n", o.mss->name.c_str(), o.mss_mode == 2 ? "loo" : "paired");
    else
      fprintf(fp, "# model_series: %s\n", o.model_series);
    fprintf(fp, "# timepoints: %d (input order preserved; t#### maps to time_label)\n", o.ntime);
    fprintf(fp, "# multiplicity: BH FDR and max-statistic FWE use one joint time x space family\n");
  }
  r.lines(RSA_LINES_INPUTS);
  fprintf(fp, "# nsubj    : %d\n#\n", r.run.nsubj);
}

// Long form of a model series: one row per time point and location.
void report_series_table(const report_out &r) {
  const rsa_opts &o = *r.run.opts;
  const rsa_run &run = r.run;
  FILE *fp = r.fp;
  fprintf(fp, "#%-6s %-28s %7s %10s %-20s %14s %14s %14s %14s", "ROI", "label", "nvox", "time_index", "time_label",
          "effect", "stat", "p", "q");
  if (r.perm)
    fprintf(fp, " %14s %14s %14s", "pfwe", "z", "zfwe");
  else
    fprintf(fp, " %14s", "z");
  for (rsa_feature *f : r.features) f->series_columns(run, fp, 0, -1);
  rsa_report_nc_header(fp, run);
  fprintf(fp, " %7s\n", "nsubj");
  for (size_t t = 0; t < run.families.mfam.size(); t++) {
    const rsa_family &f = run.families.mfam[t];
    const char *tl = t < o.series_time.size() ? o.series_time[t].c_str() : "";
    for (size_t l = 0; l < run.loc.size(); l++) {
      const rsa_location &loc = run.loc[l];
      fprintf(fp, " %-6d %-28s %7d %10d %-20s %14.6f %14.6f %14.6g %14.6g", loc.label, loc.name.c_str(), loc.nvox,
              (int)t, tl, f.effect[l], f.second[l], f.p[l], f.q[l]);
      if (r.perm)
        fprintf(fp, " %14.6g %14.6f %14.6f", f.pfwe[l], f.z[l], f.zfwe[l]);
      else
        fprintf(fp, " %14.6f", f.z[l]);
      for (rsa_feature *g : r.features) g->series_columns(run, fp, (int)t, (int)l);
      rsa_report_nc_values(fp, run, (int)l);
      fprintf(fp, " %7d\n", rsa_location_nused(run, l));
    }
  }
}

// The commonality null of classic RSA relabels conditions.
bool commonality_perm(const report_out &r) { return r.classic ? r.run.classic->cond_rows > 0 : r.perm; }

// Column names of the wide table: models, features, contrasts and
// commonality outputs.
void report_wide_header(const report_out &r) {
  const rsa_run &run = r.run;
  FILE *fp = r.fp;
  fprintf(fp, "#%-6s %-28s %7s", "ROI", "label", "nvox");
  for (const auto &m : run.models) {
    const char *nm = m.name.c_str();
    if (r.regress)
      fprintf(fp, " %14s_b %14s_pr %15s_p %15s_q", nm, nm, nm, nm);
    else
      fprintf(fp, " %14s_r %15s_p %15s_q", nm, nm, nm);
    if (r.perm) fprintf(fp, " %12s_pfwe", nm);
    for (rsa_feature *f : r.features) f->model_columns(run, fp, (int)(&m - run.models.data()), -1);
  }
  for (rsa_feature *f : r.features) f->report_columns(run, fp);
  for (const auto &c : run.contrasts) {
    const char *nm = c.name.c_str();
    if (!r.classic) {  // classic RSA: every column is its contrast feature's
      fprintf(fp, " %13s_diff %14s_p %14s_q", nm, nm, nm);
      if (r.perm) fprintf(fp, " %11s_pfwe", nm);
    }
    for (rsa_feature *f : r.features) f->contrast_columns(run, fp, (int)(&c - run.contrasts.data()), -1);
  }
  const bool kperm = commonality_perm(r);
  int kk = 0;
  for (const auto &c : run.comm)
    for (const auto &nm : c.names) {
      fprintf(fp, " %18s %18s_p %18s_q", nm.c_str(), nm.c_str(), nm.c_str());
      if (kperm) fprintf(fp, " %15s_pfwe", nm.c_str());
      for (rsa_feature *f : r.features) f->commonality_columns(run, fp, kk, nm.c_str(), -1);
      kk++;
    }
  rsa_report_nc_header(fp, run);
  fprintf(fp, " %7s\n", "nsubj");
}

// One wide-table row per location.
void report_wide_rows(const report_out &r) {
  const rsa_run &run = r.run;
  FILE *fp = r.fp;
  const bool kperm = commonality_perm(r);
  for (size_t l = 0; l < run.loc.size(); l++) {
    const rsa_location &loc = run.loc[l];
    fprintf(fp, " %-6d %-28s %7d", loc.label, loc.name.c_str(), loc.nvox);
    for (size_t m = 0; m < run.families.mfam.size(); m++) {
      const rsa_family &f = run.families.mfam[m];
      if (r.regress)
        fprintf(fp, " %16.6f %17.6f %17.6g %17.6g", f.effect[l], f.second[l], f.p[l], f.q[l]);
      else
        fprintf(fp, " %16.6f %17.6g %17.6g", f.effect[l], f.p[l], f.q[l]);
      if (r.perm) fprintf(fp, " %17.6g", f.pfwe[l]);
      for (rsa_feature *g : r.features) g->model_columns(run, fp, (int)m, (int)l);
    }
    for (rsa_feature *f : r.features) f->report_values(run, fp, (int)l);
    for (size_t c = 0; c < run.families.cfam.size(); c++) {
      const rsa_family &f = run.families.cfam[c];
      if (!r.classic) {
        fprintf(fp, " %18.6f %16.6g %16.6g", f.effect[l], f.p[l], f.q[l]);
        if (r.perm) fprintf(fp, " %16.6g", f.pfwe[l]);
      }
      for (rsa_feature *g : r.features) g->contrast_columns(run, fp, (int)c, (int)l);
    }
    for (size_t k = 0; k < run.families.kfam.size(); k++) {
      const rsa_family &f = run.families.kfam[k];
      fprintf(fp, " %18.6f %20.6g %20.6g", f.effect[l], f.p[l], f.q[l]);
      if (kperm) fprintf(fp, " %20.6g", f.pfwe[l]);
      for (rsa_feature *g : r.features) g->commonality_columns(run, fp, (int)k, nullptr, (int)l);
    }
    rsa_report_nc_values(fp, run, (int)l);
    fprintf(fp, " %7d\n", rsa_location_nused(run, l));
  }
}

// The table of the header's first feature that has a layout of its own
// (repeated runs: location x summary x model), if any.
bool report_feature_table(const report_out &r) {
  for (rsa_feature *f : r.features)
    if (f->report_table(r.run, r.fp)) return true;
  return false;
}

// A template stored as a surface dataset gives the result its own copy of
// the node-index list (EDIT_empty_copy does not carry it).
void copy_node_list(THD_3DIM_DATASET *out, const THD_3DIM_DATASET *tmpl) {
  const THD_DATABLOCK *from = tmpl->dblk;
  const int mode = DSET_STORAGE_MODE(tmpl);
  if ((mode != STORAGE_BY_NI_SURF_DSET && mode != STORAGE_BY_GIFTI) || from->nnodes <= 0 || from->node_list == nullptr)
    return;
  int *copy = (int *)malloc(sizeof(int) * (size_t)from->nnodes);
  if (copy == nullptr) ERROR_exit("Quorrel: cannot allocate the output dataset");
  std::memcpy(copy, from->node_list, sizeof(int) * (size_t)from->nnodes);
  free(out->dblk->node_list);
  out->dblk->node_list = copy;
  out->dblk->nnodes = from->nnodes;
}

}  // namespace

void rsa_write_report(const rsa_run &run, const rsa_features &fs, const char *path) {
  const rsa_opts &o = *run.opts;
  const int slot = rsa_outset_entry(path, false);
  FILE *fp = THD_outset_open(rsa_outset(), slot);
  if (fp == nullptr) ERROR_exit("Quorrel: can't write '%s'", path);
  const bool classic = o.mode == RSA_MODE_CLASSIC;
  const report_out r{run, fp, rsa_feature_order(fs), run.nrelabel > 0, classic, o.model_joint || !run.nuisance.empty()};
  report_analysis_lines(r);
  r.lines(RSA_LINES_CONTRASTS);
  report_seed_commonality_lines(r);
  report_metric_null_lines(r);
  report_resampling_lines(r);
  if (!report_feature_table(r)) {
    if (o.series_flag) {
      report_series_table(r);
    } else {
      report_wide_header(r);
      report_wide_rows(r);
    }
  }
  if (!THD_outset_close(rsa_outset(), slot, fp)) ERROR_exit("Quorrel: can't write '%s'", path);
  if (!o.quiet) INFO_message("Quorrel: wrote table %s", path);
}

namespace {

// The number of sub-bricks of the result dataset: the models', contrasts',
// commonality parts', noise ceiling's and features' (the run-resolved layout's
// are all its feature's), and a searchlight's count of subjects.
int result_brick_count(const rsa_run &run, const std::vector<rsa_feature *> &features) {
  const rsa_opts &o = *run.opts;
  const bool perm = run.nrelabel > 0, classic = o.mode == RSA_MODE_CLASSIC;
  const bool kperm = classic ? run.classic->cond_rows > 0 : perm;  // classic commonality relabels conditions
  int feature_bricks = 0;
  for (rsa_feature *f : features) feature_bricks += f->nbricks(run);
  const int M = (int)run.models.size(), D = (int)run.contrasts.size(), NK = (int)run.families.kfam.size();
  const int nb = run.runs.resolved ? feature_bricks
                                   : 2 * M + (perm ? M : 0) + (classic ? 0 : 2 * D + (perm ? D : 0)) + 2 * NK +
                                         (kperm ? NK : 0) + (o.noise_ceiling ? (classic ? 2 : 1) : 0) + feature_bricks;
  // A searchlight map gives at every centre the subjects its statistics used.
  return nb + (run.searchlight ? 1 : 0);
}

// An empty float copy of the run's template with nb sub-bricks under the
// run's prefix; fatal when it cannot be made or exists where it may not be
// replaced.
THD_3DIM_DATASET *new_result_dataset(const rsa_run &run, int nb) {
  const rsa_opts &o = *run.opts;
  THD_3DIM_DATASET *out = EDIT_empty_copy(run.tmpl);
  if (out == nullptr) ERROR_exit("Quorrel: cannot create the output dataset");
  if (EDIT_dset_items(out, EKV_prefix, THD_outset_dataset_prefix(o.prefix).c_str(), EKV_nvals, nb, EKV_ntt, 0, EKV_type,
                      1, EKV_func_type, 11, EKV_datum_all, MRI_float, EKV_none) != 0)
    ERROR_exit("Quorrel: cannot set up the output dataset %s", o.prefix);
  if (THD_deconflict_is_no() && THD_is_file(DSET_HEADNAME(out)))
    ERROR_exit("Quorrel: output dataset %s already exists", DSET_HEADNAME(out));
  return out;
}

// The result dataset's sub-bricks in turn: each location's value painted
// over the locations kept (an atlas ROI paints all its voxels, a searchlight
// only its centre), labelled, and marked as a z where asked.
class result_bricks {
 public:
  result_bricks(const rsa_run &run, THD_3DIM_DATASET *out)
      : out_(out),
        nvox_((int64_t)DSET_NVOX(out)),
        lists_(run.loc.size()),
        centres_(run.loc.size(), -1),
        shown_(run.loc.size()) {
    for (size_t l = 0; l < lists_.size(); l++) {
      lists_[l].nvox = (int)run.vox[l].size();
      lists_[l].ijk = const_cast<int *>(run.vox[l].data());
      if (run.searchlight) centres_[l] = run.center[l];
    }
    painted_ = THD_roi_domain{(int)lists_.size(), nullptr, lists_.data(), nullptr, centres_.data()};
  }

  void put(const std::vector<float> &vals, const std::string &label, bool zmark) {
    float *arr = (float *)calloc((size_t)nvox_, sizeof(float));
    if (arr == nullptr) ERROR_exit("Quorrel: cannot allocate the output dataset");
    std::copy(vals.begin(), vals.begin() + (ptrdiff_t)shown_.size(), shown_.begin());
    THD_roi_domain_scatter(arr, &painted_, shown_.data());
    EDIT_substitute_brick(out_, b_, MRI_float, arr);
    EDIT_dset_items(out_, EKV_brick_label_one + b_, label.c_str(), EKV_none);
    if (zmark) {
      float aux[2] = {5.0f, 0.0f};
      EDIT_dset_items(out_, EKV_brick_stataux_one + b_, aux, EKV_none);
    }
    b_++;
  }

 private:
  THD_3DIM_DATASET *out_;
  int64_t nvox_;
  int b_ = 0;
  std::vector<THD_roi_vlist> lists_;
  std::vector<int> centres_;
  THD_roi_domain painted_{};
  std::vector<float> shown_;
};

// Each model's effect and z, the features' model bricks, then each model's
// family-wise z and the features' bricks after them.
void put_model_bricks(const rsa_run &run, const std::vector<rsa_feature *> &features, const rsa_put_brick &put) {
  const rsa_opts &o = *run.opts;
  const bool perm = run.nrelabel > 0;
  const int M = run.runs.resolved ? 0 : (int)run.models.size();
  const char *zword = perm || o.mode == RSA_MODE_CLASSIC ? "Z" : "FZ";  // classic RSA has a Student-t p without a null
  char lab[512];
  for (int m = 0; m < M; m++) {
    const char *nm = run.models[m].name.c_str();
    snprintf(lab, sizeof lab, "%.140s_%s", nm, (o.model_joint || !run.nuisance.empty()) ? "b" : "r");
    put(run.families.mfam[m].effect, lab, false);
    snprintf(lab, sizeof lab, "%.139s_%s", nm, zword);
    put(run.families.mfam[m].z, lab, perm || o.mode == RSA_MODE_CLASSIC);
  }
  for (rsa_feature *f : features) f->bricks(run, RSA_BRICKS_MODELS, put);
  if (perm)
    for (int m = 0; m < M; m++) {
      snprintf(lab, sizeof lab, "%.133s_ZFWE", run.models[m].name.c_str());
      put(run.families.mfam[m].zfwe, lab, true);
    }
  for (rsa_feature *f : features) f->bricks(run, RSA_BRICKS_MODEL_FWE, put);
}

// IS-RSA's model contrasts: each difference and its z, then their family-wise z.
void put_contrast_bricks(const rsa_run &run, const rsa_put_brick &put) {
  const bool perm = run.nrelabel > 0;
  const int D = run.runs.resolved ? 0 : (int)run.contrasts.size();
  char lab[512];
  for (int c = 0; c < D; c++) {
    const char *nm = run.contrasts[c].name.c_str();
    snprintf(lab, sizeof lab, "%.150s_diff", nm);
    put(run.families.cfam[c].effect, lab, false);
    snprintf(lab, sizeof lab, "%.150s_%sdiff", nm, perm ? "Z" : "FZ");
    put(run.families.cfam[c].z, lab, perm);
  }
  if (perm)
    for (int c = 0; c < D; c++) {
      snprintf(lab, sizeof lab, "%.146s_ZdiffFWE", run.contrasts[c].name.c_str());
      put(run.families.cfam[c].zfwe, lab, true);
    }
}

// Each commonality part and its z, then (with its relabelling null) their family-wise z.
void put_commonality_bricks(const rsa_run &run, const rsa_put_brick &put) {
  const bool perm = run.nrelabel > 0;
  const bool kperm = run.opts->mode == RSA_MODE_CLASSIC ? run.classic->cond_rows > 0 : perm;
  const int NK = run.runs.resolved ? 0 : (int)run.families.kfam.size();
  std::vector<const std::string *> knames;
  for (const auto &c : run.comm)
    for (const auto &nm : c.names) knames.push_back(&nm);
  char lab[512];
  for (int k = 0; k < NK; k++) {
    snprintf(lab, sizeof lab, "%.200s", knames[k]->c_str());
    put(run.families.kfam[k].effect, lab, false);
    snprintf(lab, sizeof lab, "%.196s_%s", knames[k]->c_str(), perm ? "Z" : "FZ");
    put(run.families.kfam[k].z, lab, perm);
  }
  if (kperm)
    for (int k = 0; k < NK; k++) {
      snprintf(lab, sizeof lab, "%.192s_ZFWE", knames[k]->c_str());
      put(run.families.kfam[k].zfwe, lab, true);
    }
}

// The noise ceiling, the features' interval and last bricks, and a searchlight's count of subjects.
void put_closing_bricks(const rsa_run &run, const std::vector<rsa_feature *> &features, const rsa_put_brick &put) {
  const rsa_opts &o = *run.opts;
  if (o.noise_ceiling && o.mode == RSA_MODE_CLASSIC) {
    put(run.classic->nc_low, "nc_low", false);
    put(run.classic->nc_high, "nc_high", false);
  } else if (o.noise_ceiling) {
    put(run.reliability, "reliability", false);
  }
  for (rsa_brick_place at : {RSA_BRICKS_BOOTSTRAP, RSA_BRICKS_INTERVALS, RSA_BRICKS_LAST})
    for (rsa_feature *f : features) f->bricks(run, at, put);  // interval ends, fitted models, run-resolved maps
  if (run.searchlight) {
    std::vector<float> count(run.loc.size());
    for (size_t l = 0; l < count.size(); l++) count[l] = (float)rsa_location_nused(run, l);
    put(count, "nsubj", false);
  }
}

// The template's label table, node list and history with this command line
// added; then the dataset written (a refused or failed write is a failed
// run: the user asked for it).
void write_result_dataset(const rsa_run &run, THD_3DIM_DATASET *out, int argc, char **argv) {
  const rsa_opts &o = *run.opts;
  THD_copy_labeltable_atr(out->dblk, run.tmpl->dblk);
  copy_node_list(out, run.tmpl);
  THD_copy_history_note(run.tmpl, out);
  THD_append_history_cmdline("Quorrel", argc, argv, out);
  THD_refresh_brick_stats(out);
  const std::string shown = DSET_HEADNAME(out);
  const bool direct = THD_deconflict_is_no() ? false : !THD_overwrite_allowed() && THD_is_file(shown.c_str());
  if (direct ? !THD_write_3dim_dataset(nullptr, nullptr, out, true)
             : !THD_outset_write_dataset(rsa_outset(), rsa_outset_entry(o.prefix, true), out))
    ERROR_exit("Quorrel: failed to write the result dataset %s", shown.c_str());
  if (!o.quiet) INFO_message("Quorrel: wrote dataset %s", direct ? DSET_HEADNAME(out) : shown.c_str());
}

}  // namespace

void rsa_write_dataset(const rsa_run &run, const rsa_features &fs, int argc, char **argv) {
  const rsa_opts &o = *run.opts;
  if (o.no_dset || run.tmpl == nullptr) return;
  const std::vector<rsa_feature *> features = rsa_feature_order(fs);
  THD_3DIM_DATASET *out = new_result_dataset(run, result_brick_count(run, features));
  result_bricks bricks(run, out);
  const rsa_put_brick put = [&](const std::vector<float> &vals, const std::string &label, bool zmark) {
    bricks.put(vals, label, zmark);
  };
  put_model_bricks(run, features, put);
  for (rsa_feature *f : features) f->bricks(run, RSA_BRICKS_CONTRASTS, put);  // classic RSA's contrast block
  if (o.mode != RSA_MODE_CLASSIC) put_contrast_bricks(run, put);
  put_commonality_bricks(run, put);
  put_closing_bricks(run, features, put);
  write_result_dataset(run, out, argc, argv);
  DSET_delete(out);
}

void rsa_write_results(rsa_run &run, const rsa_features &fs, int argc, char **argv) {
  rsa_reduce(run, fs);
  rsa_write_report(run, fs, report_name(*run.opts).c_str());
  rsa_write_dataset(run, fs, argc, argv);
  rsa_outset_commit_or_exit();
  rsa_print_hints(run);
}

void rsa_print_hints(const rsa_run &run) {
  const rsa_opts &o = *run.opts;
  if (o.quiet) return;
  if (run.runs.resolved) {
    const bool run_contrasts = !run.models.empty() && !run.runs.design->contrasts.empty();
    printf(
        "\n++ Quorrel: run-resolved output is in long ROI x summary x model form in\n   %s.rsa.1D; MEAN is an "
        "equal-run "
        "mean of signed %s%s.\n\n",
        o.prefix, o.model_joint ? "conditional standardized coefficients" : "association statistics",
        run_contrasts ? ", and named rows are fixed-run planned contrasts" : "");
    fflush(stdout);
    return;
  }
  if (o.series_flag) {  // the long-form table has no per-model columns to plot
    printf(
        "\n++ Quorrel: -model_series output is in long time x ROI form in\n   %s.rsa.1D; dataset bricks use t#### "
        "labels mapped to the\n   verbatim time labels in that table.\n\n",
        o.prefix);
    return;
  }
  const int L = (int)run.loc.size();
  const bool perm = run.nrelabel > 0;
  const bool regress = o.model_joint || !run.nuisance.empty();
  const char *ew = regress ? "b" : "r";
  char T[4096];
  snprintf(T, sizeof T, "%s.rsa.1D", o.prefix);
  printf("\n++ Quorrel: some skerrow.py commands to visualize the output --\n");
  std::vector<std::string> X;
  for (size_t m = 0; m < run.models.size(); m++) {
    const char *nm = run.models[m].name.c_str();
    const int S = 3 + (regress ? 1 : 0) + (perm ? 1 : 0) + (o.bootstrap > 0 ? 2 : 0) +
                  (o.cond_bootstrap > 0 && o.bootstrap <= 0 ? 2 : 0);
    const int col = 4 + (int)m * S;
    float sum = 0.0f;
    for (int l = 0; l < L; l++) sum += run.families.mfam[m].effect[l];
    const float mean = sum / (L < 2 ? 1 : L);
    char x[4200];
    snprintf(x, sizeof x, "%s_%s_%s.1D", o.prefix, nm, ew);
    X.emplace_back(x);
    printf(
        "\n   # %s across ROIs\n   grep -v '^#' %s | awk '{print $%d}' > %s\n"
        "   skerrow.py -histogram -vline 0 -vline_hl %.4g 'mean %.3f' \\\n"
        "             -xlabel %s_%s -title '%s: %s across ROIs' \\\n"
        "             -prefix %s_hist_%s.png -infiles %s\n",
        nm, T, col, x, mean, mean, nm, ew, nm, ew, o.prefix, nm, x);
  }
  if (run.models.size() >= 2) {
    const char *a = run.models[0].name.c_str(), *bname = run.models[1].name.c_str();
    printf(
        "\n   # %s vs %s effect, across ROIs (extracted above)\n"
        "   skerrow.py -scatter -diagonal -xfile %s -xlabel %s_%s \\\n"
        "             -ylabels %s_%s -prefix %s_compare_%s_vs_%s.png \\\n"
        "             -infiles %s\n",
        a, bname, X[0].c_str(), a, ew, bname, ew, o.prefix, a, bname, X[1].c_str());
  }
  if (o.save_rdm == nullptr) {
    printf("\n   (add '-save_rdm QQQ' to also get commands for the RDM heatmaps)\n");
  } else {
    for (const auto &m : run.models) {
      const char *nm = m.name.c_str();
      if (m.rdm != nullptr)
        printf(
            "\n   # model RDM: %s\n   skerrow.py -heat -title 'model: %s' -prefix %s_model_%s.png \\\n"
            "             -infiles %s_model_%s.1D\n",
            nm, nm, o.prefix, nm, o.save_rdm, nm);
      else
        printf("\n   # model RDM: %s varies by ROI; no single model RDM file was written\n", nm);
    }
    if (L > 0) {
      const int lab = run.loc[0].label;
      printf(
          "\n   # neural RDM, ROI %d (repeat for other ROIs' %s_roi####.1D files)\n"
          "   skerrow.py -heat -zerocenter -cbar Reds_and_Blues_Inv \\\n"
          "             -title 'neural RDM, ROI %d' -prefix %s_neural_roi%04d.png \\\n"
          "             -infiles %s_roi%04d.1D\n",
          lab, o.save_rdm, lab, o.prefix, lab, o.save_rdm, lab);
    }
  }
  printf("\n");
  fflush(stdout);
}
