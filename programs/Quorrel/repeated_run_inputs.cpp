// Stage 2 of a repeated-run Quorrel analysis: the input dataset of every
// subject-run row, the run lengths and starts in each subject's
// concatenated series, the within-run normalisation, the run-varying
// models of -run_model and their run-by-run correlations.
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "analysis/joint_regression.h"
#include "analysis/mantel.h"
#include "analysis/model_rdm.h"
#include "analysis/roi_series.h"
#include "analysis/subject_subsets.h"
#include "dataset/dataset.h"
#include "programs/Quorrel/analysis_domain.h"
#include "programs/Quorrel/dataset_checks.h"
#include "programs/Quorrel/location_points.h"
#include "programs/Quorrel/models.h"
#include "programs/Quorrel/progress.h"
#include "programs/Quorrel/repeated_runs.h"
#include "programs/Quorrel/subject_inputs.h"
#include "runtime/messages.h"

namespace {

// Prepares an analysis in which every subject has one dataset per run. rsa_runs_open_inputs
// records each run's length and start, and rsa_runs_load uses them to place every row in its
// subject's concatenated series, so it must come second. rsa_runs_validate belongs between the
// two, because loading deletes the datasets. The model functions turn table columns into one
// matrix per run, or a single one for a trait, and correlate them run by run. All of them share
// the design in run.runs.design, which maps rows to subjects and runs.
const char *norm_word(int mode) {
  return mode == RSA_RUNNORM_NONE ? "no" : mode == RSA_RUNNORM_DEMEAN ? "demean" : "zscore";
}

// Names a row in error messages, for example "Subj s01, run 2" when the run column is called
// "run".
std::string row_context(const rsa_run &run, int r) {
  const rsa_run_design &d = *run.runs.design;
  return "Subj " + d.subj_label[d.row_subj[r]] + ", " + run.opts->run_column + " " + d.run_label[d.row_run[r]];
}

}  // namespace

// Opens the datasets in the order of the design's rows and returns the length of one subject's
// concatenated series. Subjects must agree on the length of a given run, but different runs may
// have different lengths.
int rsa_runs_open_inputs(rsa_run &run, THD_3DIM_DATASET *mask, std::vector<THD_3DIM_DATASET *> &in) {
  const rsa_opts &o = *run.opts;
  rsa_run_design &d = *run.runs.design;
  const THD_datatable *dt = d.full;
  std::vector<rsa_input_row> rows;
  // The entries hold pointers into the strings of the design, so those strings must stay unchanged
  // while rows is in use.
  for (int r = 0; r < d.nrow; r++)
    rows.push_back({d.row_input[r].c_str(), r + 1, d.subj_label[d.row_subj[r]].c_str(),
                    std::string(", ") + o.run_column + " " + d.run_label[d.row_run[r]]});
  std::vector<int> seen(d.nrun, 0);
  in = rsa_open_subject_inputs(rows, dt->from_cmdline, mask, [&](size_t r, THD_3DIM_DATASET *ds) {
    const int k = d.row_run[r], nv = DSET_NVALS(ds);
    // The first row met for a run sets its length, and every later row of that run is held to it.
    if (!seen[k]) {
      seen[k] = 1;
      d.run_len[k] = nv;
    } else if (nv != d.run_len[k]) {
      ERROR_exit("Quorrel: run length mismatch for %s %s: Subj %s has %d TRs; expected %d", o.run_column,
                 d.run_label[k].c_str(), rows[r].subj, nv, d.run_len[k]);
    }
  });
  d.total = 0;
  // The start is stored before the length is added: lengths 100, 120 and 80 give starts 0, 100 and
  // 220 and a total of 300.
  for (int k = 0; k < d.nrun; k++) d.run_start[k] = d.total, d.total += d.run_len[k];
  // Here each run is correlated on its own, so each needs enough points by itself. In the
  // concatenated analysis a short run is only part of a longer series and passes.
  if (run.runs.resolved)
    for (int k = 0; k < d.nrun; k++)
      if (d.run_len[k] <= 2)
        ERROR_exit("Quorrel: run-resolved IS-RSA needs at least 3 TRs per run; %s has %d", d.run_label[k].c_str(),
                   d.run_len[k]);
  if (!o.quiet) {
    if (run.runs.resolved)
      INFO_message(
          "Quorrel: %d subjects x %d runs (%d input rows), %d total TRs;\n"
          "       per-run %s normalization, equal-run %s",
          d.nsubj, d.nrun, d.nrow, d.total, norm_word(o.run_normalize),
          o.run_analysis == RSA_RUNAN_SEPARATE ? "separate effects + mean" : "mean effect");
    else
      INFO_message(
          "Quorrel: %d subjects x %d runs (%d input rows), %d concatenated TRs;\n"
          "       per-run %s normalization, run-length weighted",
          d.nsubj, d.nrun, d.nrow, d.total, norm_word(o.run_normalize));
    for (const auto &c : d.contrasts) {
      const rsa_run_factor &f = d.factors[c.factor];
      INFO_message("Quorrel: fixed-run contrast '%s' = mean(%s:%s) - mean(%s:%s)", c.name, f.name.c_str(),
                   f.levels[c.pos].c_str(), f.name.c_str(), f.levels[c.neg].c_str());
    }
  }
  return d.total;
}

// in[r] must still be in the order of the design's rows, since row_context finds the subject and
// run from r alone.
void rsa_runs_validate(rsa_run &run, std::vector<THD_3DIM_DATASET *> &in) {
  rsa_progress prog;
  rsa_progress_start(&prog, run.opts->progress, run.opts->quiet, 3, "Data validation", (int)in.size(), "scans");
  for (size_t r = 0; r < in.size(); r++) {
    rsa_load_check_finite(in[r], run.vox, "neural", row_context(run, (int)r).c_str());
    rsa_progress_step(&prog);
  }
}

// Rescales one run in place, so that differences in level, and with z-scoring in spread, between
// runs do not drive the result. Any mode other than none or demean is treated as z-score.
void rsa_runs_normalize(float *x, int len, int mode) {
  if (mode == RSA_RUNNORM_NONE || len <= 0) return;
  double sum = 0.0;
  for (int t = 0; t < len; t++) sum += x[t];
  const double m = sum / len;
  if (mode == RSA_RUNNORM_DEMEAN) {
    for (int t = 0; t < len; t++) x[t] = (float)(x[t] - m);
    return;
  }
  double ss = 0.0;
  for (int t = 0; t < len; t++) ss += (x[t] - m) * (x[t] - m);
  // The sum of squares is divided by len, not len - 1: the values 1, 2, 3 have mean 2 and s =
  // 0.816, and become -1.225, 0 and 1.225.
  const double s = std::sqrt(ss / len);
  // Written as !(s > 0.0) so that a NaN is caught together with zero. A constant run becomes all
  // zeros instead of being divided by zero.
  if (!(s > 0.0) || !std::isfinite(s)) {
    for (int t = 0; t < len; t++) x[t] = 0.0f;
    return;
  }
  for (int t = 0; t < len; t++) x[t] = (float)((x[t] - m) / s);
}

// Fills run.series, which must already have room for nsubj * total values per location. Afterwards
// each entry of in is null.
void rsa_runs_load(rsa_run &run, std::vector<THD_3DIM_DATASET *> &in, rsa_progress &prog) {
  const rsa_opts &o = *run.opts;
  const rsa_run_design &d = *run.runs.design;
  const int L = (int)run.loc.size(), T = d.total;
  for (int r = 0; r < d.nrow; r++) {
    THD_3DIM_DATASET *ds = in[r];
    THD_load_datablock(ds->dblk);
    if (ISVALID_DSET(ds) && THD_count_databricks(ds->dblk) != DSET_NVALS(ds))
      ERROR_exit("Can't load dataset '%s': is it complete?", DSET_BRIKNAME(ds));
    // Rows may come in any order: the subject picks the block of T values and the run picks the
    // offset inside it. With T = 300, subject 2 and a run starting at 100 the values go to
    // position 700.
    const int s = d.row_subj[r], k = d.row_run[r];
    for (int l = 0; l < L; l++)  // as read: judged before -polort and the normalisation
      rsa_location_features(run, ds, l, false, -1, run.series[l].data() + (size_t)s * T + d.run_start[k]);
    DSET_delete(ds);
    in[r] = nullptr;
    rsa_progress_step(&prog);
  }
  // Each run's segment of every series judged value by value (location_points.h): its values without data, or the
  // whole segment where it holds one value (a run cut short, a field of view that missed the location), become not
  // a number; then the segment is detrended and normalised over its values with data.
  run.gaps.assign((size_t)L, 0);
  for (int l = 0; l < L; l++)
    for (int s = 0; s < d.nsubj; s++)
      for (int k = 0; k < d.nrun; k++) {
        float *x = run.series[l].data() + (size_t)s * T + d.run_start[k];
        const int len = d.run_len[k];
        // A flat segment is left entirely as NaN and skips the steps below. Z-scoring would have
        // nothing to divide by, and zeros would look like real data.
        if (THD_values_flat((size_t)len, x)) {
          std::fill_n(x, len, std::numeric_limits<float>::quiet_NaN());
          run.gaps[(size_t)l] = 1;
          continue;
        }
        // The marking has to precede the normalisation, or values without data would enter the
        // mean and spread of the rest.
        if (rsa_mark_values_without_data(x, len, 1, nullptr, o.polort) > 0) run.gaps[(size_t)l] = 1;
        rsa_normalize_values_with_data(x, len, o.run_normalize);
      }
}

// Each -run_model argument adds one model, or two when it is centered: a state part that varies
// over runs and a trait part that does not.
void rsa_runs_build_models(rsa_run &run) {
  const rsa_opts &o = *run.opts;
  const rsa_run_design &d = *run.runs.design;
  const THD_datatable *dt = d.full;
  const int n = d.nsubj, R = d.nrun;
  for (const char *arg : o.run_model) {
    const std::string colname = rsa_run_model_column(arg);
    const char *rule_text = strrchr(arg, ':') + 1;  // stage 1 checked the form
    const bool annak = strcasecmp(rule_text, "annak") == 0;
    const int rule = annak ? RDM_RULE_ANNAK : RDM_RULE_NN;
    const char *word = annak ? "annak" : "nn";
    const char *col_c = colname.c_str();
    const int col = THD_datatable_colindex(dt, col_c);
    if (col < 0) ERROR_exit("Quorrel: -run_model refers to column '%s', not in the data table", col_c);
    if (!dt->is_numeric[col] || dt->numcol[col] == nullptr)
      ERROR_exit("Quorrel: -run_model column '%s' is not numeric", col_c);
    // value[s * R + k]: subject s in run k
    std::vector<float> value((size_t)n * R);
    for (int s = 0; s < n; s++)
      for (int k = 0; k < R; k++) {
        // The grid leads from subject and run to the table row, so the table need not be sorted.
        const int row = d.grid[(size_t)s * R + k];
        const float v = dt->numcol[col][row];
        if (!std::isfinite(v))
          ERROR_exit("Quorrel: non-finite %s value '%s' in column '%s', row %d, Subj %s", "run model",
                     dt->cell[(size_t)row * dt->ncol + col], col_c, row + 1, d.subj_label[s].c_str());
        value[(size_t)s * R + k] = v;
      }
    char name[256];
    std::vector<float> x(n);
    if (rsa_run_model_centered(o, arg)) {
      std::vector<float> trait(n);
      for (int s = 0; s < n; s++) {
        float sum = 0.0f;
        for (int k = 0; k < R; k++) sum += value[(size_t)s * R + k];
        // The trait is the subject's mean over the runs: values 2, 4 and 6 give trait 4 and states
        // -2, 0 and 2. A subject's states add up to zero, apart from rounding, which keeps stable
        // differences between subjects out of the state model.
        trait[s] = sum / (float)R;
      }
      rsa_model st;
      snprintf(name, sizeof name, "%.96s_state_%s", col_c, word);
      st.name = name;
      st.kind = RSA_MODEL_RUN;
      st.rule = rule;
      for (int k = 0; k < R; k++) {
        for (int s = 0; s < n; s++) x[s] = value[(size_t)s * R + k] - trait[s];
        THD_rdm *m = THD_rdm_from_column(n, x.data(), rule);
        if (m == nullptr)
          ERROR_exit("Quorrel: centered -run_model '%s' could not form a finite state RDM for run %s", col_c,
                     d.run_label[k].c_str());
        st.run_rdms.push_back(m);
        // x is overwritten for the next run, so each run stores its own copy of the values beside
        // its matrix.
        st.run_rank_values.push_back(x);
      }
      run.models.push_back(std::move(st));
      rsa_model tr;
      snprintf(name, sizeof name, "%.96s_trait_%s", col_c, word);
      tr.name = name;
      tr.kind = RSA_MODEL_RUN;
      tr.rule = rule;
      // The trait is the same in every run, so one matrix in rdm is enough and run_rdms stays
      // empty. rsa_runs_model_correlations tells the two kinds apart by that.
      tr.rdm = THD_rdm_from_column(n, trait.data(), rule);
      if (tr.rdm == nullptr) ERROR_exit("Quorrel: centered -run_model '%s' could not form a finite trait RDM", col_c);
      tr.rank_values = trait;
      run.models.push_back(std::move(tr));
      // The centered form replaces the plain model, so the uncentered values are not added as a
      // third one.
      continue;
    }
    rsa_model m;
    snprintf(name, sizeof name, "%.102s_run_%s", col_c, word);
    m.name = name;
    m.kind = RSA_MODEL_RUN;
    m.rule = rule;
    for (int k = 0; k < R; k++) {
      for (int s = 0; s < n; s++) x[s] = value[(size_t)s * R + k];
      THD_rdm *rd = THD_rdm_from_column(n, x.data(), rule);
      if (rd == nullptr)
        ERROR_exit("Quorrel: -run_model '%s' could not form a finite RDM for run %s", arg, d.run_label[k].c_str());
      m.run_rdms.push_back(rd);
      m.run_rank_values.push_back(x);
    }
    run.models.push_back(std::move(m));
  }
}

// Correlates the models separately in each run, because two models can be distinct in one run and
// nearly identical in another. It runs under quiet as well, since the check for joint fits can end
// the program.
void rsa_runs_model_correlations(const rsa_run &run) {
  const rsa_opts &o = *run.opts;
  const rsa_run_design &d = *run.runs.design;
  const int M = (int)run.models.size();
  if (M < 2) return;
  THD_rdm_work *work = THD_rdm_work_new(run.nsubj, M);
  if (work == nullptr) ERROR_exit("Quorrel: cannot allocate the RDM work space");
  std::vector<THD_rdm *> rdms(M);
  std::vector<float> r((size_t)M * M);
  for (int k = 0; k < d.nrun; k++) {
    for (int m = 0; m < M; m++) {
      const rsa_model &mod = run.models[m];
      // A model without matrices per run enters every run with its single matrix.
      rdms[m] = mod.run_rdms.empty() ? mod.rdm : mod.run_rdms[k];
    }
    THD_rdm_model_intercorr(M, rdms.data(), o.metric, work, r.data());
    const char *lab = d.run_label[k].c_str();
    if (!o.quiet) {
      INFO_message("Quorrel: correlations among models in run %s --", lab);
      print_corr_rows(run, r);
    }
    for (int i = 0; i < M; i++)
      for (int j = i + 1; j < M; j++) {
        const float v = r[(size_t)i * M + j];
        // Two columns this close carry the same information, and a joint fit could not divide the
        // effect between them. The absolute value also catches a model that mirrors another (r
        // near -1). Separate fits are unaffected.
        if (o.model_joint && std::fabs(v) > 0.99999f) {
          THD_rdm_work_free(work);
          ERROR_exit("Quorrel: run %s has indistinguishable joint model columns '%s' and '%s' (r=%.6f)", lab,
                     run.models[i].name.c_str(), run.models[j].name.c_str(), v);
        }
        if (!o.quiet && std::fabs(v) > 0.7f)
          WARNING_message("Quorrel: in run %s, '%s' and '%s' correlate at %.3f", lab, run.models[i].name.c_str(),
                          run.models[j].name.c_str(), v);
      }
  }
  THD_rdm_work_free(work);
}

// Estimates in bytes the extra memory that repeated runs need, with part selecting which share.
// Without a run design it returns 0. The counts are doubles so that large products cannot overflow
// an integer.
double rsa_runs_memory(const rsa_run &run, int part) {
  if (run.runs.design == nullptr) return 0.0;
  const rsa_opts &o = *run.opts;
  const rsa_run_design &d = *run.runs.design;
  // t is the number of subject pairs: 20 subjects give 190.
  const double n = run.nsubj, t = n * (n - 1) / 2, U = d.nrun, G = (double)d.contrasts.size();
  const double M = (double)run.models.size(), L = (double)run.loc.size(), P = o.nperm > 0 ? o.nperm : 0;
  const double V = run.tmpl != nullptr ? (double)DSET_NVOX(run.tmpl) : 0.0;
  if (part == 0) {
    double b = 0.0;
    for (const auto &m : run.models)
      if (!m.run_rdms.empty()) b += (U - 1) * n * n * 4;
    if (run.runs.resolved) b += (5 + (P > 0 ? 2 : 0)) * M * 4 * G * L;
    return b;
  }
  if (!run.runs.resolved) return 0.0;
  if (part == 1) {
    // S counts the effects per model: the contrasts plus the mean, and with separate effects one
    // more for each run. One contrast and 4 runs give 6, or 2 when only the mean effect is wanted.
    const double S = G + (o.run_analysis == RSA_RUNAN_SEPARATE ? U + 1 : 1);
    return (2 + (P > 0 ? 1 : 0)) * M * S * V * 4;
  }
  int tmax = 0;
  for (int len : d.run_len) tmax = std::max(tmax, len);
  // The permutation term grows with the number of models only in a joint fit and vanishes without
  // permutations. With one contrast, 4 runs, 1000 permutations and no joint fit it is 8 * 1000
  // values, or 32000 bytes.
  const double w = P > 0 ? (G + U + 3) * (o.model_joint ? M : 1) * P : 0;
  return (5 * G + U * t + tmax * n + w) * 4;
}
