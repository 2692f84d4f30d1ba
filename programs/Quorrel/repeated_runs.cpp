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
#include "programs/Quorrel/repeated_run_values.h"
#include "runtime/messages.h"

// Benjamini-Hochberg over several p-arrays as one family (stage 5).
void rsa_fdr_pooled(int F, int L, float *const *p, float *const *q);

namespace {

// Sizes a family's maps to L locations and fills them with neutral values: p and family-wise p 1,
// both z maps 0, and q -1 for "no q formed". The pivot map is left empty, and rsa_runs_reduce
// reads that emptiness as "judge this family at its effect".
void make_maps(rsa_family &f, int L) {
  f.effect.assign(L, 0.0f), f.second.assign(L, 0.0f), f.p.assign(L, 1.0f), f.z.assign(L, 0.0f);
  f.q.assign(L, -1.0f), f.pfwe.assign(L, 1.0f), f.zfwe.assign(L, 0.0f);
}

// What a positive run contrast c of model m means.
std::string run_contrast_sign_text(const rsa_run &run, int c, int m) {
  const rsa_run_design &d = *run.runs.design;
  const rsa_run_contrast &rc = d.contrasts[(size_t)c];
  const rsa_run_factor &f = d.factors[(size_t)rc.factor];
  const std::string &nm = run.models[(size_t)m].name;
  std::string text = "positive means " + nm + " matches the neural geometry better in " + f.name + ":" +
                     f.levels[(size_t)rc.pos] + " runs than in " + f.name + ":" + f.levels[(size_t)rc.neg] + " runs";
  // When model and neural matrices share a sense, the plain reading is complete. Otherwise a
  // better match is a more negative coefficient, so the text also names the sign flip: r of -0.4
  // in the positive runs and -0.1 in the negative ones enter as 0.4 and 0.1, a contrast of +0.3.
  if (rsa_runs_sense(run, m) > 0) return text;
  const bool ndist = rsa_neural_dissimilar(*run.opts);
  const char *kind = ndist ? "a similarity against neural distances" : "a distance against neural similarities";
  return text + " (" + nm + ", " + kind + ", enters as " + (run.opts->model_joint ? "-b" : "-r") + ")";
}

}  // namespace

// Sizes everything that the location step fills and the reduction reads, so it has to come before
// both. A null set means no relabelling: D is 0, the maximum rows are empty and one of the two
// warnings at the end is printed.
void rsa_runs_prepare(rsa_run &run, rsa_run_resolved_maps &rm, const THD_perm_set *set) {
  const rsa_opts &o = *run.opts;
  const rsa_run_design &d = *run.runs.design;
  const int L = (int)run.loc.size(), M = (int)run.models.size(), R = d.nrun, C = (int)d.contrasts.size();
  const int D = set != nullptr ? set->nperm : 0;
  // Both family arrays are model-major: run k of model m sits at m * R + k and contrast c at m * C
  // + c. With 3 runs, model 1's run 2 is entry 5. The reduction, the table and the bricks index
  // the same way, so a change of layout has to reach them all.
  rm.rfam.assign((size_t)M * R, {});
  rm.rcfam.assign((size_t)M * C, {});
  for (auto &f : rm.rfam) make_maps(f, L);
  for (auto &f : rm.rcfam) make_maps(f, L);
  // Only joint models get a pivot map. It starts as NaN, so a location whose statistic is not
  // filled in reads as "not extreme" in the reduction instead of as a real value of 0.
  if (o.model_joint)  // their nulls compare the fits' pivotal statistics
    for (auto *fams : {&rm.rfam, &rm.rcfam})
      for (auto &f : *fams) f.pivot.assign(L, kRsaRunsNaN);
  // One maximum per model and relabelling, shared by that model's runs, contrasts and locations.
  // The lowest float is the start value because any finite statistic raises it; rsa_runs_reduce
  // later recognises an entry that was not raised by this exact value.
  rm.rmax.assign(M, std::vector<float>(D, kRsaRunsLowest));
  // The counts start at the full group. They are indexed run or contrast first, then location,
  // unlike the model-major families.
  rm.run_nused.assign(R, std::vector<int>(L, run.nsubj));
  rm.contrast_nused.assign(C, std::vector<int>(L, run.nsubj));
  rm.mean_nused.assign(L, run.nsubj);
  if (!o.quiet) {
    // With a set, the count shown is its real number of rows, which can differ from the -nperm
    // request; without one the request itself is shown.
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
  // These warnings stand outside the quiet test above, so -quiet does not silence them. The first
  // variant is for designs with contrasts, whose z bricks are labelled _U rather than _FZ by
  // rsa_runs_dataset.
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

// One warning where some subjects have no data in some runs only: per such
// run the locations where it lacks subjects with data in another run, how
// many, and at how many it kept too few for a test.
void warn_runs_left_out(const rsa_run &run, const rsa_run_resolved_maps &rm) {
  const rsa_run_design &d = *run.runs.design;
  const int L = (int)run.loc.size();
  std::string lines;
  for (int k = 0; k < d.nrun && (size_t)k < rm.run_nused.size(); k++) {
    int where = 0, fewest = run.nsubj, most = 0, few = 0;
    for (int l = 0; l < L; l++) {
      // The reference is the location's own subject count, not the whole group, so a subject
      // without data in all runs is not reported here. With 20 subjects used at the location and
      // 17 in this run, out is 3.
      const int used = rm.run_nused[(size_t)k][(size_t)l], out = rsa_location_nused(run, (size_t)l) - used;
      if (out <= 0) continue;
      where++, fewest = std::min(fewest, out), most = std::max(most, out);
      // Counted only after the test on out, so a small run appears here only where it lost
      // subjects that other runs kept.
      few += used < kRsaLocationMinSubjects;
    }
    if (where == 0) continue;
    // Gives for instance "run 2: at 3 of 50 ROIs, 1 to 4 subjects left out". The range shrinks to
    // a single number when the smallest and largest loss agree.
    lines += "\n       run " + d.run_label[(size_t)k] + ": at " + std::to_string(where) + " of " + std::to_string(L) +
             (run.searchlight ? " searchlight centres, " : " ROIs, ") + std::to_string(fewest) +
             (most > fewest ? " to " + std::to_string(most) : std::string()) + (most == 1 ? " subject" : " subjects") +
             " left out" + (few > 0 ? " (" + std::to_string(few) + " with fewer than 6 left: NaN)" : "");
  }
  if (lines.empty()) return;
  WARNING_message(
      "Quorrel: some subjects have no data in some runs only (their series there holds\n"
      "       one value) and are left out of those runs:%s\n"
      "       each run's estimate and p are over its own subjects with data, MEAN's and\n"
      "       each run contrast's over those with data in every run they combine (the\n"
      "       report's nsubj column gives each row's count)\n"
      "       (docs/methods.md, section 'Where each subject has data')",
      lines.c_str());
}

}  // namespace

// Relies on rsa_reduce having reduced the ordinary model families first, because the MEAN maps
// live there and are only touched up here. The run and contrast families are reduced in full, one
// model at a time, so no correction reaches across models.
void rsa_runs_reduce(rsa_run &run, rsa_run_resolved_maps &rm) {
  if (!run.runs.resolved) return;
  warn_runs_left_out(run, rm);
  const rsa_opts &o = *run.opts;
  const rsa_run_design &d = *run.runs.design;
  const int L = (int)run.loc.size(), M = (int)run.models.size(), R = d.nrun, C = (int)d.contrasts.size();
  // D also serves as the length of the maximum rows, which rsa_runs_prepare sized from the
  // relabelling set, so the two counts have to agree.
  const int D = run.nrelabel;
  const bool separate = o.run_analysis == RSA_RUNAN_SEPARATE;
  for (int m = 0; m < M; m++) {
    // MEAN, reduced with the models' family: where it has no test every value is NaN, as in the run rows.
    rsa_family &mean = run.families.mfam[(size_t)m];
    // rsa_reduce_family leaves a family-wise z of 0 at an untested location, and this replaces it.
    // Without relabellings there is no family-wise z to mend and the loop does not run.
    for (int l = 0; l < L && D > 0; l++)
      if (!std::isfinite(mean.effect[l])) mean.zfwe[l] = kRsaRunsNaN;
    std::vector<rsa_family *> fam;  // the run/contrast family of this model
    // In mean mode with contrasts the run maps stay out of the family, so they do not dilute the
    // contrasts' q, and their own q stays -1. In mean mode without contrasts they form the family
    // by themselves, though the table and bricks show run rows only in separate mode.
    if (C == 0 || separate)
      for (int k = 0; k < R; k++) fam.push_back(&rm.rfam[(size_t)m * R + k]);
    for (int c = 0; c < C; c++) fam.push_back(&rm.rcfam[(size_t)m * C + c]);
    // Without a null, q is set to -1 and the family-wise maps keep the values from make_maps; the
    // table and bricks leave those maps out in that case.
    if (D <= 0) {
      for (int k = 0; k < R; k++)
        std::fill(rm.rfam[(size_t)m * R + k].q.begin(), rm.rfam[(size_t)m * R + k].q.end(), -1.0f);
      for (int c = 0; c < C; c++)
        std::fill(rm.rcfam[(size_t)m * C + c].q.begin(), rm.rcfam[(size_t)m * C + c].q.end(), -1.0f);
      continue;
    }
    // One family over the tested rows: a row without a test (NaN) takes no part in the others' q.
    std::vector<float> pb, qb((size_t)fam.size() * L);
    // pb, tested and qb share one layout, family j at location l being entry j * L + l. Three runs
    // and one contrast over 100 locations give a single family of 400 p values.
    std::vector<unsigned char> tested;
    for (rsa_family *f : fam)
      for (int l = 0; l < L; l++) pb.push_back(f->p[l]), tested.push_back(std::isfinite(f->effect[l]) ? 1 : 0);
    THD_fdr_qvalues_mask((int)pb.size(), pb.data(), tested.data(), qb.data());
    for (size_t j = 0; j < fam.size(); j++)
      for (int l = 0; l < L; l++) fam[j]->q[l] = tested[j * L + l] ? qb[j * L + l] : kRsaRunsNaN;
    // One maximum row per model, shared by its runs and contrasts.
    std::vector<float> row = rm.rmax[m];
    // A relabelling that raised no maximum counts as a maximum of 0. This works on a copy, so
    // rm.rmax keeps its start values and its relabelling order; the copy is sorted once for all
    // lookups of this model.
    for (float &v : row)
      if (v == kRsaRunsLowest) v = 0.0f;
    qsort(row.data(), row.size(), sizeof(float), rsa_float_order);
    std::vector<rsa_family *> fwe;
    // Unlike the q family above, run maps enter here only in separate mode. In mean mode without
    // contrasts the list is empty and the run maps keep a family-wise p of 1.
    if (separate)
      for (int k = 0; k < R; k++) fwe.push_back(&rm.rfam[(size_t)m * R + k]);
    for (int c = 0; c < C; c++) fwe.push_back(&rm.rcfam[(size_t)m * C + c]);
    for (rsa_family *f : fwe)
      for (int l = 0; l < L; l++) {
        // The observed value must be on the scale of the null maxima, which is the pivotal
        // statistic for joint models and the effect otherwise.
        const float s = f->pivot.empty() ? f->effect[l] : f->pivot[l];
        // This test looks at the effect, not at s: a missing effect means no test, so both results
        // become NaN.
        if (!std::isfinite(f->effect[l])) {  // no test
          f->pfwe[l] = f->zfwe[l] = kRsaRunsNaN;
          continue;
        }
        // Reached when the effect exists but its pivotal statistic does not. The row still counts
        // as tested and is reported as not extreme, p 1 and z 0, instead of NaN.
        if (!std::isfinite(s)) {
          f->pfwe[l] = 1.0f, f->zfwe[l] = 0.0f;
          continue;
        }
        // Two-sided: the magnitude is compared with the maxima, while the signed s goes into the z
        // conversion.
        f->pfwe[l] = THD_perm_tail_fraction(row.data(), D, std::fabs(s));
        f->zfwe[l] = THD_perm_p2z(0, f->pfwe[l], s);
      }
  }
}

void rsa_runs_report_header(const rsa_run &run, FILE *fp) {
  // runs_step calls this for ordinary runs too, where there is no design and nothing to print.
  // Concatenated runs do have a design and get these lines as well.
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
  // Run lengths and the total above are filled when the inputs are opened in stage 2, so the
  // header cannot be written before that.
  for (int k = 0; k < d.nrun; k++) fprintf(fp, " %s=%d", d.run_label[k].c_str(), d.run_len[k]);
  fprintf(fp, "\n");
  for (const char *rm : o.run_model)
    fprintf(fp, "# run model: %s; %s; whole subject trajectories relabeled together across runs/space\n", rm,
            rsa_run_model_centered(o, rm) ? "subject-centered state + trait decomposition" : "raw run-specific values");
  for (const auto &f : d.factors) {
    fprintf(fp, "# run factor: %s; fixed labeled runs:", f.name.c_str());
    // Goes from run to level number to level name, giving pairs such as "run1=drug" in run order.
    for (int k = 0; k < d.nrun; k++) fprintf(fp, " %s=%s", d.run_label[k].c_str(), f.levels[f.run_level[k]].c_str());
    fprintf(fp, "\n");
  }
  for (const auto &c : d.contrasts) {
    const rsa_run_factor &f = d.factors[c.factor];
    fprintf(fp, "# run contrast: %s = mean(%s:%s) - mean(%s:%s); equal run weights; fixed-run estimand\n", c.name,
            f.name.c_str(), f.levels[c.pos].c_str(), f.name.c_str(), f.levels[c.neg].c_str());
  }
  // Sign lines belong to the run-by-run contrasts, so a concatenated analysis lists its contrasts
  // above without them.
  if (run.runs.resolved)
    for (int c = 0; c < (int)d.contrasts.size(); c++)
      for (int m = 0; m < (int)run.models.size(); m++)
        fprintf(fp, "# run contrast sign: %s, %s -> %s\n", d.contrasts[(size_t)c].name,
                run.models[(size_t)m].name.c_str(), run_contrast_sign_text(run, c, m).c_str());
}

// Writes the long table: for each model and location a MEAN row, then the run rows in separate
// mode, then the contrasts. Two models, 10 locations, 3 runs and 1 contrast in separate mode give
// 2 * 10 * 5 = 100 rows.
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
  // The column names here and the values in the row lambda are written by separate code under the
  // same conditions, so a column has to be added to both. With a null there are 12 columns, or 13
  // for joint models; without one, 10 or 11.
  fprintf(fp, "#%-6s %-28s %7s %-18s %-20s %14s", "ROI", "label", "nvox", "summary", "model",
          joint ? "beta" : "effect");
  if (joint) fprintf(fp, " %14s", "partial_r");
  fprintf(fp, " %14s %14s", "p", "q");
  if (perm)
    fprintf(fp, " %14s %14s %14s", "pfwe", "z", "zfwe");
  else
    fprintf(fp, " %14s", "uncalibrated");
  fprintf(fp, " %7s\n", "nsubj");
  // Each row's count: a run's subjects with data in it, the mean's and a contrast's those with data in every run
  // they combine.
  auto row = [&](const rsa_location &loc, const char *summary, const char *model, const rsa_family &f, int l,
                 int nsubj) {
    fprintf(fp, " %-6d %-28s %7d %-18s %-20s %14.6f", loc.label, loc.name.c_str(), loc.nvox, summary, model,
            f.effect[l]);
    if (joint) fprintf(fp, " %14.6f", f.second[l]);
    fprintf(fp, " %14.6g %14.6g", f.p[l], f.q[l]);
    if (perm)
      fprintf(fp, " %14.6g %14.6f %14.6f", f.pfwe[l], f.z[l], f.zfwe[l]);
    else
      fprintf(fp, " %14.6f", f.z[l]);
    // The subject count closes the row in both layouts, so it is the last field whether or not a
    // null was run.
    fprintf(fp, " %7d\n", nsubj);
  };
  for (int m = 0; m < M; m++) {
    const char *nm = run.models[m].name.c_str();
    for (size_t l = 0; l < run.loc.size(); l++) {
      const rsa_location &loc = run.loc[l];
      // MEAN comes from the run's ordinary model families, not from rm, which holds only its
      // subject counts.
      row(loc, "MEAN", nm, run.families.mfam[m], (int)l, rm.mean_nused[l]);
      if (separate)
        for (int k = 0; k < R; k++)
          row(loc, d.run_label[k].c_str(), nm, rm.rfam[(size_t)m * R + k], (int)l, rm.run_nused[(size_t)k][l]);
      for (int c = 0; c < C; c++)
        row(loc, d.contrasts[c].name, nm, rm.rcfam[(size_t)m * C + c], (int)l, rm.contrast_nused[(size_t)c][l]);
    }
  }
}

// Must equal the number of put calls made by rsa_runs_dataset, since the result dataset is created
// with this many bricks before they are written. Two models, 3 runs and 1 contrast in separate
// mode with a null give 2 * 5 * 3 = 30. It reads the design without a null check, so callers ask
// only for resolved runs.
int rsa_runs_nbricks(const rsa_run &run) {
  const rsa_opts &o = *run.opts;
  const rsa_run_design &d = *run.runs.design;
  const int S = 1 + (o.run_analysis == RSA_RUNAN_SEPARATE ? d.nrun : 0) + (int)d.contrasts.size();
  return (int)run.models.size() * S * (run.nrelabel > 0 ? 3 : 2);
}

// Each call of put fills the next brick, so the order of calls is the order in the dataset: by
// model, MEAN first, then runs, then contrasts. The joint models' partial r is not among them and
// appears only in the text table.
void rsa_runs_dataset(const rsa_run &run, const rsa_run_resolved_maps &rm,
                      const std::function<void(const std::vector<float> &, const std::string &, bool)> &put) {
  const rsa_opts &o = *run.opts;
  const rsa_run_design &d = *run.runs.design;
  const bool joint = o.model_joint != 0, perm = run.nrelabel > 0, separate = o.run_analysis == RSA_RUNAN_SEPARATE;
  const int M = (int)run.models.size(), R = d.nrun, C = (int)d.contrasts.size();
  char lab[220];
  auto summary = [&](const char *nm, const char *sl, const rsa_family &f, bool contrast) {
    // The precision limits cut long model and run names so that the suffix survives. The longest
    // label here is 90 + 1 + 76 + 1 + 5 = 173 characters, which fits lab.
    snprintf(lab, sizeof lab, "%.90s_%.76s_%s", nm, sl, contrast ? (joint ? "bDiff" : "diff") : (joint ? "b" : "r"));
    put(f.effect, lab, false);
    // The suffix tells how far the map can be trusted as a z: Z with a null, FZ for a plain Fisher
    // transform, U for an uncalibrated contrast or joint coefficient. The perm flag passed along
    // marks the brick as a z only in the first case.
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
    // The contrast flag changes the effect suffix to diff or bDiff, and without a null the second
    // brick's to U.
    for (int c = 0; c < C; c++) summary(nm, d.contrasts[c].name, rm.rcfam[(size_t)m * C + c], true);
  }
}
