// Stage 2 of Quorrel (atlas IS-RSA): the mask and its ROIs, the models from
// table columns and matrix files, the model contrasts, and the subject
// inputs with their checks and their ROI-mean series.
#include "programs/Quorrel/run_inputs.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "analysis/model_rdm.h"
#include "analysis/rdm_compare.h"
#include "analysis/roi_series.h"
#include "dataset/dataset.h"
#include "dataset/grid_match.h"
#include "programs/Quorrel/analysis_domain.h"
#include "programs/Quorrel/condition_long_table.h"
#include "programs/Quorrel/condition_rdms.h"
#include "programs/Quorrel/crossnobis_rdm.h"
#include "programs/Quorrel/dataset_checks.h"
#include "programs/Quorrel/leave_one_subject_out.h"
#include "programs/Quorrel/location_inputs.h"
#include "programs/Quorrel/location_points.h"
#include "programs/Quorrel/location_subjects.h"
#include "programs/Quorrel/memory_check.h"
#include "programs/Quorrel/models.h"
#include "programs/Quorrel/progress.h"
#include "programs/Quorrel/repeated_runs.h"
#include "programs/Quorrel/seed_subjects.h"
#include "programs/Quorrel/series_conditions.h"
#include "programs/Quorrel/subject_inputs.h"
#include "programs/Quorrel/subject_workers.h"
#include "runtime/messages.h"
#include "runtime/startup.h"

namespace {

// The subject inputs of an IS-RSA run and how their features are read.
struct subject_inputs {
  std::vector<THD_3DIM_DATASET *> in;  // one per table row, deleted once read
  int nvals = 0;                       // sub-bricks of every input (total TRs of repeated runs)
  bool rdmfeat = false;                // second-order IS-RSA (condition-pattern RDMs)
  bool pattern = false;                // voxel patterns rather than ROI means
  bool one_pass = false;               // ROI means formed while the data are checked
  bool judged = false;                 // each location series judged value by value once read (location_points.h)
  int read_polort = -1;                // the detrending the readers apply (-1 where the marking detrends)
  std::vector<int> feat;               // per location the features per subject
  std::vector<THD_roi_vlist> lists;    // per location its voxel list (read only by the workers)
  int seed_nf = 0;                     // features per subject at the seed ROI
  std::vector<float> seed_feat;
  std::vector<unsigned char> seed_valid;
};

// The bytes of a dataset's sub-bricks in memory (0 when unknown).
int64_t dataset_bytes(THD_3DIM_DATASET *d) {
  if (!ISVALID_DSET(d)) return 0;
  return (int64_t)DSET_NVOX(d) * DSET_NVALS(d) * mri_kind_bytes(DSET_BRICK_TYPE(d, 0));
}

// Only a surface searchlight may go without a mask, and this build has none:
// the first input lends its grid, is loaded and checked, and the searchlight
// checks end the run.
[[noreturn]] void refuse_without_mask(rsa_opts &o) {
  const THD_datatable *dt = o.table;
  const char *first = dt->nrow > 0 ? dt->inputfile[0] : "";
  THD_3DIM_DATASET *geom = THD_open_dataset(first);
  if (geom == nullptr)
    ERROR_exit("Quorrel: no -mask, and can't open '%s' to borrow its surface\n       geometry", first);
  if (!o.quiet)
    INFO_message("Quorrel: no -mask -- searching the WHOLE surface mesh (domain\n       taken from '%s')", first);
  THD_load_datablock(geom->dblk);
  if (ISVALID_DSET(geom) && THD_count_databricks(geom->dblk) != DSET_NVALS(geom))
    ERROR_exit("Can't load dataset '%s': is it complete?", DSET_BRIKNAME(geom));
  rsa_searchlight_checks(o);
  rsa_refuse_surface_searchlight();
}

// The domain line; it names the long-table layout when there is one.
void domain_summary(const rsa_run &run) {
  const rsa_opts &o = *run.opts;
  if (o.quiet) return;
  const char *what = run.searchlight ? "searchlight spheres" : "ROIs";
  const char *mask = o.mask != nullptr ? o.mask : "(whole surface mesh)";
  const rsa_condition_layout *cl = rsa_condition_layout_get();
  if (run.runs.design != nullptr) {
    // A -model_mat is taken in the subjects' order, as the condition long table says its conditions'.
    std::string subjects;
    for (const std::string &s : run.runs.design->subj_label) subjects.append(subjects.empty() ? "" : " ").append(s);
    INFO_message(
        "Quorrel: %d %s in '%s', %d subjects x %d runs (%d table rows);\n"
        "       subject order for -model_mat: %s",
        (int)run.loc.size(), what, mask, run.runs.design->nsubj, run.runs.design->nrun, run.runs.design->nrow,
        subjects.c_str());
  } else if (cl != nullptr) {
    INFO_message(
        "Quorrel: %d %s in '%s', %d subjects x %d conditions (%d table rows);\n"
        "       condition order for -model_mat: %s",
        (int)run.loc.size(), what, mask, cl->nsubj, cl->ncond, cl->full ? cl->full->nrow : 0,
        o.condition_order ? o.condition_order : "");
  } else {
    INFO_message("Quorrel: %d %s in '%s', %d rows in the data table", (int)run.loc.size(), what, mask,
                 run.opts->table->nrow);
  }
}

// One input per table row, every one with the sub-brick count of the first.
int open_plain_inputs(const rsa_run &run, THD_3DIM_DATASET *mask, std::vector<THD_3DIM_DATASET *> &in) {
  const THD_datatable *dt = run.opts->table;
  std::vector<rsa_input_row> rows;
  for (int r = 0; r < dt->nrow; r++) rows.push_back({dt->inputfile[r], r + 1, dt->rowlabel[r], ""});
  int nvals0 = 0;
  THD_3DIM_DATASET *first = nullptr;
  const bool series = run.opts->featuretype != RSA_FEAT_PATTERN && run.opts->featuretype != RSA_FEAT_RDM;
  bool told = false;
  in = rsa_open_subject_inputs(rows, dt->from_cmdline, mask, [&](size_t q, THD_3DIM_DATASET *d) {
    if (q == 0)
      nvals0 = DSET_NVALS(d), first = d;
    else if (DSET_NVALS(d) != nvals0)
      ERROR_exit("Quorrel: '%s' has %d sub-bricks but '%s' has %d.\n       All inputs must have the same number.",
                 rows[q].file, DSET_NVALS(d), dt->inputfile[0], nvals0);
    // Time series of different time steps are paired point by point: said once, for the first that differs.
    const std::string steps = series && q > 0 && !told ? THD_time_step_difference(first, d) : std::string();
    if (!steps.empty())
      WARNING_message("Quorrel: '%s' and '%s' differ in time step (%s): their series are paired time point by\n"
                      "       time point, so their time points do not lie at the same times",
                      dt->inputfile[0], rows[q].file, steps.c_str());
    told = told || !steps.empty();
  });
  return nvals0;
}

// Second-order IS-RSA compares the subjects' condition triangles by
// position: subjects whose sub-brick labels put the conditions in another
// order are refused, naming the first.
void check_condition_labels(const rsa_run &run, const subject_inputs &si) {
  if (!si.rdmfeat) return;
  const THD_datatable *dt = run.opts->table;
  std::vector<std::string> who, file;
  std::vector<std::vector<std::string>> lab(si.in.size());
  for (size_t s = 0; s < si.in.size(); s++) {
    who.push_back(std::string("Subj ").append(dt->rowlabel[s]));
    file.emplace_back(dt->inputfile[s]);
    for (int k = 0; k < DSET_NVALS(si.in[s]); k++) {
      const char *l = DSET_BRICK_LAB(si.in[s], k);
      lab[s].emplace_back(l != nullptr ? l : "");
    }
  }
  (void)rsa_input_condition_orders(*run.opts, who, file, lab, false);
}

// The subjects' series, the locations and the options must fit the
// features and the null asked for; one row per subject.
void check_inputs(const rsa_run &run, const subject_inputs &si) {
  const rsa_opts &o = *run.opts;
  const THD_datatable *dt = o.table;
  const int nvals0 = si.nvals;
  if (o.featuretype != RSA_FEAT_PATTERN && !si.rdmfeat && nvals0 <= 2)
    ERROR_exit("Quorrel: IS-RSA mean features need a time series, but the inputs\n       have only %d sub-brick%s",
               nvals0, nvals0 == 1 ? "" : "s");
  if (si.rdmfeat && nvals0 <= 2)
    ERROR_exit(
        "Quorrel: second-order IS-RSA needs at least 3 conditions to form\n"
        "       an RDM triangle, but the inputs have %d",
        nvals0);
  if (si.rdmfeat)
    for (const auto &loc : run.loc)
      if (loc.nvox < 2)
        ERROR_exit(
            "Quorrel: second-order IS-RSA condition-pattern RDMs need at\n"
            "       least 2 voxels per ROI/neighborhood; location %d has %d.",
            loc.label, loc.nvox);
  rsa_check_item_count(run.nsubj);
  rsa_refuse_covariance_metric(o);
  if (o.null_kind == RSA_NULL_TIMESHIFT && 2LL * o.min_shift >= nvals0)
    ERROR_exit(
        "Quorrel: -min_shift %d leaves fewer than two permitted circular\n"
        "       offsets for a %d-TR series.  Need 2*K < %d.",
        o.min_shift, nvals0, nvals0);
  // A repeated subject would be counted twice in every matrix (tables of
  // subjects x runs or x conditions repeat Subj by design).
  if (run.runs.design == nullptr && rsa_condition_layout_get() == nullptr && dt->subj_col >= 0)
    for (int i = 0; i < dt->nrow; i++)
      for (int j = i + 1; j < dt->nrow; j++)
        if (strcmp(dt->rowlabel[i], dt->rowlabel[j]) == 0)
          ERROR_exit("Quorrel: duplicate Subj '%s' in rows %d and %d of the data table '%s'", dt->rowlabel[i], i + 1,
                     j + 1, dt->source != nullptr ? dt->source : "");
}

// Dataset models: another modality's datasets, one per subject.
void build_dataset_models(rsa_run &run, int64_t nvox, bool rdmfeat) {
  const rsa_opts &o = *run.opts;
  const THD_datatable *dt = o.table;
  const int n = run.nsubj;
  for (size_t k = 0; k < o.dset_label.size(); k++) {
    const char *colname = o.dset_column[k];
    const int col = THD_datatable_colindex(dt, colname);
    if (col < 0) ERROR_exit("Quorrel: -model_dset refers to column '%s', not in the data table", colname);
    if (col == dt->inputfile_col)
      ERROR_exit(
          "Quorrel: -model_dset '%s' is the InputFile column -- that would\n"
          "       just correlate the data with itself",
          colname);
    rsa_model m;
    m.name = std::string(o.dset_label[k]).substr(0, 127);
    m.kind = RSA_MODEL_DSET;
    for (int r = 0; r < n; r++) {
      const char *file = dt->cell[r * dt->ncol + col];
      THD_3DIM_DATASET *d = THD_open_dataset(file);
      if (d == nullptr)
        ERROR_exit("Quorrel: -model_dset '%s': can't open '%s' (row %d, Subj %s)", colname, file, r + 1,
                   dt->rowlabel[r]);
      if (DSET_NVOX(d) != nvox)
        ERROR_exit("Quorrel: -model_dset '%s': '%s' has %d voxels but the -mask has %d", colname, file,
                   (int)DSET_NVOX(d), (int)nvox);
      // A model on another grid with the mask's voxel count (a flipped or
      // shifted copy) would be read by index at the wrong places.
      if (!THD_same_grid(d, run.tmpl))
        ERROR_exit("Quorrel: -model_dset '%s': '%s' is not on the -mask grid\n       differs in: %s", colname, file,
                   THD_grid_difference(d, run.tmpl).c_str());
      if (r > 0 && DSET_NVALS(d) != DSET_NVALS(m.dsets[0]))
        ERROR_exit("Quorrel: -model_dset '%s': '%s' has a different number of\n       sub-bricks than the first one",
                   colname, file);
      m.dsets.push_back(d);
    }
    const int km = DSET_NVALS(m.dsets[0]);
    if (rdmfeat && km <= 2)
      ERROR_exit(
          "Quorrel: -model_dset '%s' needs at least 3 conditions under\n"
          "       '-featuretype rdm', but has only %d sub-brick(s)",
          colname, km);
    // Named by the option that asks for a time series and the one that
    // takes fewer sub-bricks (there is no "-mode continuous").
    if (o.featuretype != RSA_FEAT_PATTERN && !rdmfeat && km <= 2)
      ERROR_exit(
          "Quorrel: -model_dset '%s' needs a time series of 3 sub-bricks or more\n"
          "       under -featuretype mean, but has only %d sub-brick(s); maps of\n"
          "       fewer sub-bricks per subject are taken with -featuretype pattern",
          colname, km);
    run.models.push_back(std::move(m));
  }
}

// Nuisance RDMs of -ortvec: each column removed as |diff| and as sum.
void build_nuisance(rsa_run &run) {
  const rsa_opts &o = *run.opts;
  const THD_datatable *dt = o.table;
  const int n = run.nsubj;
  for (const char *colname : o.ortvec) {
    const int col = THD_datatable_colindex(dt, colname);
    if (col < 0) ERROR_exit("Quorrel: -ortvec refers to column '%s', not in the data table", colname);
    if (!dt->is_numeric[col] || dt->numcol[col] == nullptr)
      ERROR_exit("Quorrel: -ortvec column '%s' is not numeric", colname);
    const float *x = dt->numcol[col];
    for (int r = 0; r < n; r++)
      if (!std::isfinite(x[r])) rsa_refuse_table_value(dt, r, col, "nuisance");
    // A constant column makes both nuisance matrices constant: nothing can be projected out of them, and the
    // run would go on as if the column had not been given.  Refused as a constant model is.
    bool constant = true;
    for (int r = 1; r < n; r++) constant = constant && x[r] == x[0];
    if (constant && n > 0)
      ERROR_exit("Quorrel: -ortvec column '%s' is constant: every value is %g,\n"
                 "       so it cannot be projected out of the neural matrices",
                 colname, (double)x[0]);
    THD_rdm *d = THD_rdm_from_column(n, x, RDM_RULE_ABSDIFF);
    if (d == nullptr) ERROR_exit("Quorrel: -ortvec '%s' could not form a finite RDM", colname);
    THD_rdm *sum = THD_rdm_new(n);
    if (sum == nullptr) ERROR_exit("Quorrel: -ortvec '%s' could not form a finite RDM", colname);
    for (int i = 0; i < n; i++)
      for (int j = 0; j < n; j++) {
        sum->mat[i * n + j] = x[i] + x[j];
        // Two finite values can sum past single precision: refused, naming them, not projected out as infinity.
        if (!std::isfinite(sum->mat[i * n + j]))
          ERROR_exit(
              "Quorrel: -ortvec column '%s': the sum of the values '%s' (Subj %s) and '%s' (Subj %s)\n"
              "       is too large for single precision (the largest magnitude is 3.4e38)",
              colname, dt->cell[i * dt->ncol + col], dt->rowlabel[i], dt->cell[j * dt->ncol + col], dt->rowlabel[j]);
      }
    char name[128];
    run.nuisance.push_back(d);
    snprintf(name, sizeof name, "%.100s_diff", colname);
    run.nuisance_name.emplace_back(name);
    run.nuisance.push_back(sum);
    snprintf(name, sizeof name, "%.100s_sum", colname);
    run.nuisance_name.emplace_back(name);
  }
  if (!o.ortvec.empty() && !o.quiet)
    INFO_message("Quorrel: %d -ortvec nuisance%s -> %d columns projected out (each removed as |diff| and sum)",
                 (int)o.ortvec.size(), o.ortvec.size() == 1 ? "" : "s", 2 * (int)o.ortvec.size());
}

// The joint tests' null rejection rates at 0.05 that bench/joint_null measured through this program, by
// subjects and -ortvec columns (0 to 3), where the columns hold what the nuisances do to the neural data: of
// single tests the largest over the model kinds, of the family-wise p the largest at 30 or 300 regions.
struct joint_level {
  int nsubj;
  float test[4], fwe[4];
};
const joint_level kJointLevel[] = {
    {8, {0.051f, 0.053f, 0.053f, 0.057f}, {0.059f, 0.067f, 0.073f, 0.100f}},
    {12, {0.049f, 0.053f, 0.051f, 0.052f}, {0.045f, 0.059f, 0.062f, 0.055f}},
    {16, {0.050f, 0.053f, 0.053f, 0.051f}, {0.049f, 0.047f, 0.051f, 0.055f}},
    {24, {0.050f, 0.051f, 0.051f, 0.052f}, {0.044f, 0.048f, 0.055f, 0.054f}},
};

// Where the measured rates of the run's design pass 0.06 (the nearest measured size at or below its subjects,
// at most 3 columns), the run says them.
void warn_joint_level(const rsa_run &run) {
  const rsa_opts &o = *run.opts;
  if (o.mode != RSA_MODE_ISRSA || (!o.model_joint && o.ortvec.empty()) || o.nperm <= 0 ||
      o.null_kind != RSA_NULL_LABELS || run.runs.resolved)
    return;
  const int cols = std::min((int)o.ortvec.size(), 3);
  const joint_level *lv = &kJointLevel[0];
  for (const joint_level &l : kJointLevel)
    if (run.nsubj >= l.nsubj) lv = &l;
  const float t = lv->test[cols], f = lv->fwe[cols];
  if (t <= 0.06f && f <= 0.06f) return;
  WARNING_message(
      "Quorrel: in simulated null studies of %d subjects beside %d -ortvec column%s this test\n"
      "       rejected at 0.05 in up to %.3f of tests and %.3f of family-wise tests\n"
      "       (docs/methods.md, section 'Quorrel')",
      lv->nsubj, cols, cols == 1 ? "" : "s", t, f);
}

// The temporal nulls' null rejection rates at 0.05 that bench/joint_null measured through this program (its
// temporal part: 12 subjects, 200-point series, 30 regions) on studies whose subjects differ in signal-to-noise,
// in how they load on a shared signal, in noise autocorrelation, with t3 or skewed noise or one outlying subject:
// the largest over those designs of single tests and of the family-wise p, pooled over the model kinds (nn,
// AnnaK, absdiff, euclid, -model_mat, -model_joint, -ortvec) or of a model contrast, under time shifts and phases.
struct temporal_level {
  float test, fwe;
};
const temporal_level kTemporalModels[2] = {{0.061f, 0.083f}, {0.055f, 0.075f}};  // timeshift, phase
const temporal_level kTemporalContrasts[2] = {{0.086f, 0.110f}, {0.096f, 0.120f}};

// Where those rates pass 0.06, the run says them and names the relabelling null, which is exact wherever the
// subjects are exchangeable.
void warn_temporal_level(const rsa_run &run) {
  const rsa_opts &o = *run.opts;
  if (o.mode != RSA_MODE_ISRSA || o.null_kind == RSA_NULL_LABELS || o.nperm <= 0) return;
  const int k = o.null_kind == RSA_NULL_TIMESHIFT ? 0 : 1;
  const temporal_level &lv = o.contrasts.empty() ? kTemporalModels[k] : kTemporalContrasts[k];
  if (lv.test <= 0.06f && lv.fwe <= 0.06f) return;
  WARNING_message(
      "Quorrel: in simulated null studies whose subjects differ in signal-to-noise, noise and\n"
      "       how they load on shared signals, '-null %s' rejected %s at 0.05 in up\n"
      "       to %.3f of tests and %.3f of family-wise tests over 30 regions (more over more\n"
      "       regions); -null labels (subject relabelling) does not rest on the draws\n"
      "       (docs/methods.md, section 'Quorrel')",
      k == 0 ? "timeshift" : "phase", o.contrasts.empty() ? "its models" : "model contrasts", lv.test,
      lv.fwe);
}

// Models: columns first, then run models, matrix files and dataset models
// in option order; the nuisance RDMs and every request over the models.
void build_models(rsa_run &run, int64_t nvox, bool rdmfeat) {
  const rsa_opts &o = *run.opts;
  for (size_t k = 0; k < o.model_label.size(); k++) build_column_model(run, o.model_label[k], o.model_rule[k]);
  if (run.runs.design != nullptr) rsa_runs_build_models(run);
  build_matrix_models(run, run.nsubj);
  build_dataset_models(run, nvox, rdmfeat);
  build_nuisance(run);
  warn_joint_level(run);
  rsa_loo_families(run);
  rsa_build_model_requests(run);
  warn_temporal_level(run);
}

// Per location and subject the ROI-mean series (mean features) or the
// ROI's voxel values at every sub-brick (pattern features); second-order
// IS-RSA reads each subject's condition patterns (K x p).
void allocate_features(rsa_run &run, subject_inputs &si) {
  const int L = (int)run.loc.size(), n = run.nsubj;
  run.series.assign(L, {});
  for (int l = 0; l < L; l++) {
    si.feat[l] = si.pattern ? run.loc[l].nvox * si.nvals : si.nvals;
    run.series[l].assign((size_t)n * si.feat[l], 0.0f);
  }
  if (run.opts->zcensor) {
    run.valid.assign(L, {});
    for (int l = 0; l < L; l++) run.valid[l].assign((size_t)n * si.nvals, 0);
  }
}

// The ROI means of an atlas are checked as they are formed: a non-finite
// value at a ROI's voxels makes some of its means non-finite, and only then
// is the subject's data scanned for the message.  Each subject is read once
// and deleted at once.
void validate_reducing(rsa_run &run, subject_inputs &si) {
  const rsa_opts &o = *run.opts;
  const THD_datatable *dt = o.table;
  const int n = run.nsubj, L = (int)run.loc.size();
  auto &in = si.in;
  allocate_features(run, si);
  rsa_progress prog;
  rsa_progress_start(&prog, o.progress, o.quiet, 3, "Data validation", n, "scans");
  std::vector<std::string> bad((size_t)n);  // per subject its fatal message
  rsa_subjects_in_order(
      n, rsa_loader_count(in),
      [&](int r) {
        std::vector<float *> dst((size_t)L);
        for (int l = 0; l < L; l++) dst[(size_t)l] = run.series[l].data() + (size_t)r * si.feat[l];
        // A float NIfTI subject is swept as it is read, a few bricks at a
        // time; others are loaded whole first.
        const int streamed = THD_roi_mean_series_lists_stream(in[r], L, si.lists.data(), si.read_polort, dst.data());
        if (streamed == 0) THD_load_datablock(in[r]->dblk);
        if (streamed < 0 ||
            (streamed == 0 && ISVALID_DSET(in[r]) && THD_count_databricks(in[r]->dblk) != DSET_NVALS(in[r]))) {
          bad[(size_t)r] = std::string("Can't load dataset '") + DSET_BRIKNAME(in[r]) + "': is it complete?";
          return false;
        }
        if (streamed == 0) THD_roi_mean_series_lists(in[r], L, si.lists.data(), si.read_polort, dst.data());
        bool finite = true;
        for (int l = 0; l < L && finite; l++)
          for (int t = 0; t < si.feat[l]; t++) finite = finite && std::isfinite(dst[(size_t)l][t]);
        // Finite values whose sum overflows pass, as in the scan.
        if (!finite) bad[(size_t)r] = rsa_nonfinite_message(in[r], run.vox, "neural", dt->rowlabel[r]);
        DSET_delete(in[r]);
        in[r] = nullptr;
        return bad[(size_t)r].empty();
      },
      [&](int r) {
        if (!bad[(size_t)r].empty()) ERROR_exit("%s", bad[(size_t)r].c_str());
        rsa_progress_step(&prog);
      });
}

// Whether the checked data stay in memory for the reading that follows:
// when every input fits in half the memory.
bool keep_checked_inputs(const std::vector<THD_3DIM_DATASET *> &in) {
  const double ram = (double)ORNU_get_memsize();
  return !in.empty() && ram > 0.0 && (double)dataset_bytes(in[0]) * (double)in.size() <= 0.5 * ram;
}

// What the run holds of its inputs at most: every location's features of
// every subject (of the inputs, of every dataset model and at the seed),
// and while they are read the datasets being loaded side by side, or
// every input where the checked data stay in memory.
double held_input_bytes(const rsa_run &run, const subject_inputs &si) {
  const rsa_opts &o = *run.opts;
  const double n = run.nsubj;
  double cells = 0;  // a location's voxels of patterns, or its one mean series
  for (const auto &l : run.loc) cells += si.pattern ? (double)l.nvox : 1.0;
  const double feat = cells * si.nvals;
  double held = 4 * n * feat + (o.zcensor ? n * (double)run.loc.size() * si.nvals : 0.0);
  const double seed_nf = si.pattern ? (double)run.seed_vox.size() * si.nvals : (double)si.nvals;
  if (run.have_seed) held += n * seed_nf * (o.zcensor ? 5 : 4);
  const auto largest = [](const std::vector<THD_3DIM_DATASET *> &ds) {
    double most = 0;
    for (THD_3DIM_DATASET *d : ds) most = std::max(most, (double)dataset_bytes(d));
    return most;
  };
  double loading = keep_checked_inputs(si.in) ? largest(si.in) * (double)si.in.size()
                                              : largest(si.in) * rsa_loader_count(si.in);
  for (const auto &m : run.models) {
    if (m.kind != RSA_MODEL_DSET || m.dsets.empty()) continue;
    held += 4 * n * cells * DSET_NVALS(m.dsets[0]);
    loading = std::max(loading, largest(m.dsets) * rsa_loader_count(m.dsets));
  }
  return held + loading;
}

// Every value at the locations (and at the seed) of every subject, and of
// every dataset model, must be finite.  When every input fits in half the
// memory the checked data stay in memory for the reading that follows.
void validate_values(rsa_run &run, subject_inputs &si, int ndm0) {
  const rsa_opts &o = *run.opts;
  const THD_datatable *dt = o.table;
  const int n = run.nsubj;
  auto &in = si.in;
  rsa_progress prog;
  rsa_progress_start(&prog, o.progress, o.quiet, 3, "Data validation", n * (run.have_seed ? 2 : 1) + n * ndm0, "scans");
  std::vector<std::string> bad((size_t)n), seed_bad((size_t)n);
  const bool keep = keep_checked_inputs(in);
  rsa_subjects_in_order(
      n, rsa_loader_count(in),
      [&](int r) {
        bad[(size_t)r] = rsa_nonfinite_message(in[r], run.vox, "neural", dt->rowlabel[r], keep);
        if (run.have_seed && bad[(size_t)r].empty())
          seed_bad[(size_t)r] = rsa_nonfinite_message(in[r], {run.seed_vox}, "seed neural", dt->rowlabel[r], keep);
        return bad[(size_t)r].empty() && seed_bad[(size_t)r].empty();
      },
      [&](int r) {
        if (!bad[(size_t)r].empty()) ERROR_exit("%s", bad[(size_t)r].c_str());
        rsa_progress_step(&prog);
        if (run.have_seed) {
          if (!seed_bad[(size_t)r].empty()) ERROR_exit("%s", seed_bad[(size_t)r].c_str());
          rsa_progress_step(&prog);
        }
      });
  for (auto &m : run.models)
    if (m.kind == RSA_MODEL_DSET)
      rsa_subjects_in_order(
          n, rsa_loader_count(m.dsets),
          [&](int r) {
            bad[(size_t)r] = rsa_nonfinite_message(m.dsets[r], run.vox, "model dataset", dt->rowlabel[r]);
            return bad[(size_t)r].empty();
          },
          [&](int r) {
            if (!bad[(size_t)r].empty()) ERROR_exit("%s", bad[(size_t)r].c_str());
            rsa_progress_step(&prog);
          });
}

// The seed ROI's features of subject r from its loaded dataset.
void read_seed_features(rsa_run &run, subject_inputs &si, int r) {
  const rsa_opts &o = *run.opts;
  THD_roi_vlist vl;
  vl.nvox = (int)run.seed_vox.size();
  vl.ijk = run.seed_vox.data();
  float *dst = si.seed_feat.data() + (size_t)r * si.seed_nf;
  if (si.pattern)
    (void)THD_roi_patterns(si.in[r], &vl, dst);
  else if (o.zcensor)
    THD_roi_mean_series_valid(si.in[r], &vl, o.polort, dst, si.seed_valid.data() + (size_t)r * si.seed_nf);
  else
    THD_roi_mean_series(si.in[r], &vl, o.polort, dst);
}

// Reads every subject's features at every location (and the seed), one
// subject after another, deleting each dataset once read.
void load_features(rsa_run &run, subject_inputs &si, rsa_progress &prog) {
  const rsa_opts &o = *run.opts;
  const int n = run.nsubj, L = (int)run.loc.size();
  auto &in = si.in;
  std::vector<std::string> bad((size_t)n);  // per subject the name of its incomplete dataset
  auto load_one = [&](int r) {
    THD_load_datablock(in[r]->dblk);
    if (ISVALID_DSET(in[r]) && THD_count_databricks(in[r]->dblk) != DSET_NVALS(in[r])) {
      bad[(size_t)r] = DSET_BRIKNAME(in[r]);
      return false;
    }
    if (!o.zcensor && !si.pattern) {  // every location's mean series in one pass
      std::vector<float *> dst((size_t)L);
      for (int l = 0; l < L; l++) dst[(size_t)l] = run.series[l].data() + (size_t)r * si.feat[l];
      THD_roi_mean_series_lists(in[r], L, si.lists.data(), si.read_polort, dst.data());
    }
    for (int l = 0; l < L && (o.zcensor || si.pattern); l++) {
      float *dst = run.series[l].data() + (size_t)r * si.feat[l];
      if (o.zcensor)
        rsa_location_series_valid(run, in[r], l, si.read_polort, dst, run.valid[l].data() + (size_t)r * si.nvals);
      else
        rsa_location_features(run, in[r], l, si.pattern, si.read_polort, dst);
    }
    if (run.have_seed) read_seed_features(run, si, r);
    DSET_delete(in[r]);
    in[r] = nullptr;
    return true;
  };
  rsa_subjects_in_order(n, rsa_loader_count(in), load_one, [&](int r) {
    if (!bad[(size_t)r].empty()) ERROR_exit("Can't load dataset '%s': is it complete?", bad[(size_t)r].c_str());
    rsa_progress_step(&prog);
  });
}

// Each subject's series at every location judged value by value: the
// values without data become not a number (location_points.h), and the
// location is marked; then the -polort detrending the readers left out.
void mark_values_without_data(rsa_run &run, const subject_inputs &si) {
  const rsa_opts &o = *run.opts;
  const int n = run.nsubj, L = (int)run.loc.size(), T = si.nvals;
  run.gaps.assign((size_t)L, 0);
  for (int l = 0; l < L; l++) {
    const int nvox = si.pattern ? run.loc[l].nvox : 1;
    bool some = false;
    for (int s = 0; s < n; s++) {
      const unsigned char *valid = o.zcensor ? run.valid[l].data() + (size_t)s * T : nullptr;
      some |= rsa_mark_values_without_data(run.series[l].data() + (size_t)s * si.feat[l], T, nvox, valid,
                                           si.pattern ? -1 : o.polort) > 0;
    }
    run.gaps[(size_t)l] = some;
  }
}

// Dataset models: the same features from their own datasets, one step of
// the loading display per dataset.
void load_dataset_model_features(rsa_run &run, bool pattern, rsa_progress &prog) {
  const int n = run.nsubj, L = (int)run.loc.size();
  for (auto &m : run.models) {
    if (m.kind != RSA_MODEL_DSET) continue;
    const int km = DSET_NVALS(m.dsets[0]);
    m.loc_series.assign(L, {});
    for (int l = 0; l < L; l++) m.loc_series[l].assign((size_t)n * (pattern ? run.loc[l].nvox * km : km), 0.0f);
    std::vector<std::string> bad((size_t)n);
    rsa_subjects_in_order(
        n, rsa_loader_count(m.dsets),
        [&](int r) {
          THD_load_datablock(m.dsets[r]->dblk);
          if (ISVALID_DSET(m.dsets[r]) && THD_count_databricks(m.dsets[r]->dblk) != DSET_NVALS(m.dsets[r])) {
            bad[(size_t)r] = DSET_BRIKNAME(m.dsets[r]);
            return false;
          }
          for (int l = 0; l < L; l++) {
            const size_t nf = m.loc_series[l].size() / (size_t)n;
            rsa_location_features(run, m.dsets[r], l, pattern, run.opts->polort, m.loc_series[l].data() + (size_t)r * nf);
          }
          DSET_delete(m.dsets[r]);
          m.dsets[r] = nullptr;
          return true;
        },
        [&](int r) {
          if (!bad[(size_t)r].empty()) ERROR_exit("Can't load dataset '%s': is it complete?", bad[(size_t)r].c_str());
          rsa_progress_step(&prog);
        });
  }
}

// A dataset model without variance at every location correlates with
// nothing anywhere: refused before the tests.  The search stops at the
// first location where it varies; the loop marks the others it meets.
void check_dataset_model_variance(rsa_run &run) {
  const int L = (int)run.loc.size();
  std::vector<float> tri;
  size_t d = 0;  // the dataset models come in -model_dset order
  for (size_t k = 0; k < run.models.size(); k++) {
    rsa_model &m = run.models[k];
    if (m.kind != RSA_MODEL_DSET) continue;
    const char *column = run.opts->dset_column[d++];
    m.flat.assign((size_t)L, 0);
    m.partial.assign((size_t)L, 0);
    bool varies = false, flat = false;
    for (int l = 0; l < L && !varies; l++) {
      THD_rdm *r = rsa_dataset_model_rdm(run, (int)k, l, tri);
      varies = rsa_rdm_varies(r);
      flat = flat || (r != nullptr && !varies);
      THD_rdm_free(r);
    }
    if (!varies && flat) rsa_refuse_flat_dataset_model(run, m, column, L);
  }
}

// The seed model: the subjects' geometry at the seed ROI.
void build_seed_model(rsa_run &run, subject_inputs &si) {
  const rsa_opts &o = *run.opts;
  const int n = run.nsubj;
  rsa_model m;
  m.name = "seedROI" + std::to_string(run.seed.label);
  m.kind = RSA_MODEL_SEED;
  std::vector<float> seed_tri;  // second order: the subjects' seed condition triangles
  m.rdm = o.zcensor ? THD_rdm_pairs_censored(n, si.seed_nf, si.seed_feat.data(), si.seed_valid.data(), o.neural_metric,
                                             nullptr)
          : si.rdmfeat ? rsa_second_order_from_patterns(n, si.nvals, (int)run.seed_vox.size(), si.seed_feat.data(),
                                                        o.condition_metric, o.neural_metric, o.center_subject, seed_tri)
                       : THD_rdm_from_patterns(n, si.seed_nf, si.seed_feat.data(), o.neural_metric);
  if (m.rdm == nullptr) ERROR_exit("Quorrel: could not construct the seed representational geometry");
  // A subject whose seed series (or condition triangle) holds one value has no seed geometry.
  rsa_seed_mark_flat(run, (size_t)si.seed_nf, si.seed_feat.data());
  if (si.rdmfeat && !seed_tri.empty()) rsa_seed_mark_flat(run, seed_tri.size() / (size_t)n, seed_tri.data());
  const int sp = (int)run.seed_vox.size();  // second order: a seed condition without data, too
  if (si.rdmfeat && sp > 0 && si.seed_nf == si.nvals * sp)
    for (int s = 0; s < n; s++)
      if (rsa_patterns_without_data(si.nvals, sp, si.seed_feat.data() + (size_t)s * si.seed_nf, nullptr))
        run.seed_flat[(size_t)s] = 1;
  if (!o.quiet) sign_message(run, m);
  rsa_save_model_rdm(run, m);
  run.models.push_back(std::move(m));
  rsa_seed_report_flat(run, kRsaLocationMinSubjects);
}

// Checks every analysed value, then reads the features of every location,
// of the dataset models and of the seed.
void read_subject_features(rsa_run &run, subject_inputs &si) {
  const rsa_opts &o = *run.opts;
  const int L = (int)run.loc.size(), n = run.nsubj;
  int ndm0 = 0;
  for (const auto &m : run.models) ndm0 += m.kind == RSA_MODEL_DSET;
  si.feat.assign(L, 0);
  si.lists.resize((size_t)L);
  for (int l = 0; l < L; l++) si.lists[(size_t)l] = {(int)run.vox[l].size(), run.vox[l].data()};
  // The ROI means of an atlas (without -zcensor, a seed or dataset models)
  // are formed as they are checked.
  si.one_pass =
      run.runs.design == nullptr && !run.searchlight && !si.pattern && !o.zcensor && !run.have_seed && ndm0 == 0;
  si.judged = run.runs.design == nullptr && !si.rdmfeat;
  si.read_polort = si.judged ? -1 : o.polort;
  if (run.runs.design != nullptr)
    rsa_runs_validate(run, si.in);
  else if (si.one_pass)
    validate_reducing(run, si);
  else
    validate_values(run, si, ndm0);
  rsa_save_model_rdms(run);

  // A searchlight holds every location's features: check the memory first
  // (from what is held, not from the whole grids of the inputs).
  rsa_memory_preflight(run, si.in, si.nvals, run.runs.design != nullptr ? -1.0 : held_input_bytes(run, si));

  if (!si.one_pass) allocate_features(run, si);
  run.T = si.nvals;
  si.seed_nf = si.pattern ? (int)run.seed_vox.size() * si.nvals : si.nvals;
  si.seed_feat.assign(run.have_seed ? (size_t)n * si.seed_nf : 0, 0.0f);
  si.seed_valid.assign(run.have_seed && o.zcensor ? (size_t)n * si.seed_nf : 0, 0);
  // One display for the loading: one step per input and per model dataset.
  const char *label = run.searchlight ? "Loading searchlight data"
                      : si.pattern    ? "Loading pattern data"
                                      : "Atlas ROI reduction";
  const int total = (int)si.in.size() + n * ndm0;
  rsa_progress prog;
  rsa_progress_start(&prog, o.progress, o.quiet, 3, label, total, "datasets");
  if (run.runs.design != nullptr) {
    rsa_runs_load(run, si.in, prog);
  } else if (si.one_pass) {  // reduced with the checks (never with dataset models)
    for (int r = 0; r < n; r++) rsa_progress_step(&prog);
  } else {
    load_features(run, si, prog);
  }
  if (si.judged) mark_values_without_data(run, si);
  load_dataset_model_features(run, si.pattern, prog);
  check_dataset_model_variance(run);
  if (si.pattern) run.T = -1;
  if (run.have_seed) build_seed_model(run, si);
}

}  // namespace

void rsa_stage2(rsa_run &run, int expected_models) {
  if (run.runwise != nullptr) return rsa_stage2_runwise(run, expected_models);
  const rsa_opts &o = *run.opts;
  const THD_datatable *dt = o.table;
  run.runs.resolved = run.runs.design != nullptr && o.run_analysis != RSA_RUNAN_CONCAT;

  if (o.mask == nullptr) refuse_without_mask(*run.opts);
  THD_3DIM_DATASET *mask = rsa_open_mask_domain(run);
  domain_summary(run);
  if (o.mode == RSA_MODE_CLASSIC) return rsa_classic_stage2(run, expected_models);  // items are conditions

  run.nsubj = dt->nrow;
  for (int r = 0; r < dt->nrow; r++) run.subj.emplace_back(dt->rowlabel[r]);
  subject_inputs si;
  si.nvals = run.runs.design != nullptr ? rsa_runs_open_inputs(run, mask, si.in) : open_plain_inputs(run, mask, si.in);
  si.rdmfeat = o.featuretype == RSA_FEAT_RDM;
  si.pattern = o.featuretype == RSA_FEAT_PATTERN || si.rdmfeat;
  check_inputs(run, si);
  check_condition_labels(run, si);
  build_models(run, DSET_NVOX(mask), si.rdmfeat);
  read_subject_features(run, si);

  if ((int)run.models.size() != expected_models)
    ERROR_exit("Quorrel internal error: built %d of %d models", (int)run.models.size(), expected_models);
  if (run.runs.resolved)
    rsa_runs_model_correlations(run);
  else
    model_correlations(run);  // features differ per location: see run.series sizes
  rsa_loo_warn_no_target(run);
}
