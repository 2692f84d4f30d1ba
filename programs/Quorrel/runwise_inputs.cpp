// The run-wise (crossnobis) input path of Quorrel: the run-wise table read
// and checked against the mask in stage 1; in stage 2 the domain, the item
// count, the models and requests, the validation of every beta and residual
// value that can enter an analysis, and the loading of the run datasets.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "analysis/matfile.h"
#include "analysis/rdm_compare.h"
#include "analysis/rdm_vector.h"
#include "dataset/dataset.h"
#include "dataset/grid_match.h"
#include "programs/Quorrel/analysis_domain.h"
#include "programs/Quorrel/classic_location_inputs.h"
#include "programs/Quorrel/condition_rdms.h"
#include "programs/Quorrel/crossnobis_rdm.h"
#include "programs/Quorrel/dataset_checks.h"
#include "programs/Quorrel/fitted_model_requests.h"
#include "programs/Quorrel/location_subjects.h"
#include "programs/Quorrel/memory_check.h"
#include "programs/Quorrel/models.h"
#include "programs/Quorrel/output_set.h"
#include "programs/Quorrel/progress.h"
#include "programs/Quorrel/run_record.h"
#include "programs/Quorrel/seed_subjects.h"
#include "programs/Quorrel/series_conditions.h"
#include "programs/Quorrel/subject_inputs.h"
#include "programs/Quorrel/subject_model_series.h"
#include "runtime/messages.h"

namespace {

const char *noise_word(int mode) { return mode == RSA_NOISE_SHRINK ? "shrinkage" : "diag"; }

void load_complete(THD_3DIM_DATASET *d) {
  THD_load_datablock(d->dblk);
  if (ISVALID_DSET(d) && THD_count_databricks(d->dblk) != DSET_NVALS(d))
    ERROR_exit("Can't load dataset '%s': is it complete?", DSET_BRIKNAME(d));
}

// The seed model: every subject's crossnobis RDM at the seed ROI.  Classic
// RSA keeps each subject's triangle (as a per-subject model of the classic
// state) and uses their mean as the model RDM;
// second-order IS-RSA compares the subjects' triangles by the neural metric.
void build_seed(rsa_run &run) {
  const rsa_opts &o = *run.opts;
  const THD_runwise_table *rt = run.runwise;
  const bool classic = o.mode == RSA_MODE_CLASSIC;
  const int p = (int)run.seed_vox.size(), K = rt->ncond, t = K * (K - 1) / 2, S = run.nsubj;
  for (int r = 0; r < rt->nrow; r++) {
    load_complete(rt->input_dset[r]);
    if (rt->has_resid) load_complete(rt->resid_dset[r]);
  }
  if (p < 1) ERROR_exit("Quorrel: could not construct the seed representational geometry");
  rsa_crossnobis_work w;
  rsa_crossnobis_work_alloc(w, rt, p, o.noise_norm);
  std::vector<float> tri((size_t)S * t, 0.0f);
  for (int s = 0; s < S; s++) {
    THD_rdm *r = rsa_crossnobis_rdm_at(s, run.seed_vox.data(), p, rt, w.run_pat, w.raw, w.noise,
                                       classic ? &run.classic->input_brick : nullptr);
    if (r == nullptr) ERROR_exit("Quorrel: could not construct the seed representational geometry");
    THD_rdm_to_vector(r, tri.data() + (size_t)s * t);
    THD_rdm_free(r);
  }
  // A subject whose seed triangle has no spread (its seed patterns flat in every run) has no seed geometry.
  rsa_seed_mark_flat(run, (size_t)t, tri.data());
  rsa_model m;
  m.name = "seedROI" + std::to_string(run.seed.label);
  m.kind = RSA_MODEL_SEED;
  if (classic) {
    std::vector<float> mean((size_t)t);
    rsa_seed_mean_triangle(run, t, tri.data(), mean.data());
    m.rdm = THD_rdm_new(K);
    if (m.rdm != nullptr) {
      THD_rdm_from_vector(K, mean.data(), m.rdm);
      m.rdm->is_dist = 1;
    }
    // Stage 4 pairs each subject's target RDM with the subject's own seed RDM.
    rsa_classic_state &cs = *run.classic;
    cs.subj_model_tri.resize(run.models.size() + 1);
    cs.subj_model_tri.back() = tri;
  } else {
    m.rdm = THD_rdm_from_patterns(S, t, tri.data(), o.neural_metric);
  }
  if (m.rdm == nullptr) ERROR_exit("Quorrel: could not construct the seed representational geometry");
  if (!o.quiet) sign_message(run, m);
  if (o.save_rdm != nullptr) {
    char name[4200];
    snprintf(name, sizeof name, "%s_model_%s.1D", o.save_rdm, m.name.c_str());
    rsa_save_matrix(name, m.rdm);
    THD_rdm *one = classic ? THD_rdm_new(K) : nullptr;
    for (int s = 0; one != nullptr && s < S; s++) {
      THD_rdm_from_vector(K, tri.data() + (size_t)s * t, one);
      one->is_dist = 1;
      snprintf(name, sizeof name, "%s_seed_subj%04d.1D", o.save_rdm, s);
      rsa_save_matrix(name, one);
    }
    THD_rdm_free(one);
  }
  run.models.push_back(std::move(m));
  rsa_seed_report_flat(run, classic ? rsa_classic_min_subjects(o) : kRsaLocationMinSubjects);
}

}  // namespace

THD_runwise_table *rsa_runwise_stage1(const rsa_opts &o) {
  THD_runwise_table *rt = THD_runwise_table_read(o.runwise_table);
  if (rt == nullptr && *THD_datatable_error()) ERROR_message("%s", THD_datatable_error());
  if (rt == nullptr) ERROR_exit("Quorrel: -runwiseTable '%s' failed to load (see message above)", o.runwise_table);
  if (o.noise_norm != RSA_NOISE_NONE && !rt->has_resid)
    ERROR_exit(
        "Quorrel: -noise_norm %s needs a 'ResidFile' column in the\n"
        "       -runwiseTable to estimate the noise covariance",
        noise_word(o.noise_norm));
  THD_3DIM_DATASET *mask = THD_open_dataset(o.mask);
  if (mask == nullptr) ERROR_exit("Quorrel: can't open -mask '%s'", o.mask);
  if (DSET_NVOX(mask) != rt->grid_nvox)
    ERROR_exit("Quorrel: -mask has %d voxels but the runwise datasets have %d", (int)DSET_NVOX(mask), rt->grid_nvox);
  // The line naming what differs is added to the message: a grid that
  // differs only by a rounding of its spacing or origin is otherwise hard to see.
  if (rt->nrow < 1 || !THD_same_grid(mask, rt->input_dset[0]))
    ERROR_exit(
        "Quorrel: -mask and runwise datasets are on different grids;\n"
        "       searchlight neighborhoods require matching geometry\n"
        "       differs in: %s",
        rt->nrow < 1 ? "no runwise dataset" : THD_grid_difference(mask, rt->input_dset[0]).c_str());
  DSET_delete(mask);  // stage 2 opens it again
  if (!o.quiet) {
    THD_runwise_table_print(rt, stdout);
    fflush(stdout);
    INFO_message("Quorrel: -runwiseTable -- %d subjects, %d conditions, %d subject-runs; crossnobis (%s)", rt->nsubj,
                 rt->ncond, rt->nrow,
                 o.noise_norm == RSA_NOISE_NONE   ? "cross-validated squared Euclidean"
                 : o.noise_norm == RSA_NOISE_DIAG ? "univariate noise-normalized"
                                                  : "multivariate noise-normalized (shrinkage)");
  }
  return rt;
}

namespace {

// The covariance-weighted metrics hold only for balanced crossnobis RDMs
// compared model by model.
void check_covariance_metric(const rsa_opts &o, const THD_runwise_table *rt) {
  if (o.metric != RDM_CMP_CORR_COV && o.metric != RDM_CMP_COSINE_COV) return;
  const char *mn = THD_rdm_compare_metric_name(o.metric);
  if (o.mss_mode != 0)
    ERROR_exit(
        "Quorrel: -metric %s does not yet support subject-indexed model\n"
        "       series; use pearson/spearman/ktaub/ktaua/rhoa.",
        mn);
  if (o.mode != RSA_MODE_CLASSIC)
    ERROR_exit(
        "Quorrel: -metric %s currently requires classic '-mode RSA' with\n"
        "       balanced -runwiseTable crossnobis input.  An ordinary RDM or\n"
        "       an IS-RSA outer matrix does not carry this distance estimator.",
        mn);
  if (rt->has_map)
    ERROR_exit(
        "Quorrel: -metric %s does not yet support ConditionFile/TrialFile mappings.\n"
        "       Missing conditions or repeated/trial aggregation can change\n"
        "       dyad support/precision, so the balanced covariance\n"
        "       V=(C C') o (C C') is not assumed.\n"
        "       Use a balanced -runwiseTable or another -metric.",
        mn);
  if (o.model_joint || !o.ortvec.empty() || !o.commonality.empty() || !o.fits.empty())
    ERROR_exit(
        "Quorrel: -metric %s is currently a fixed-model scalar comparison;\n"
        "       -model_joint, -ortvec, -model_commonality, and -model_fit\n"
        "       need separately validated covariance-weighted fits.",
        mn);
  if (o.cond_bootstrap > 0)
    ERROR_exit(
        "Quorrel: -metric %s cannot yet be combined with -cond_bootstrap.\n"
        "       Resampled/duplicated conditions change the distance covariance.\n"
        "       Subject -bootstrap is supported.",
        mn);
}

// Every beta and residual value that can enter an analysis must be finite.
void validate_runwise(const rsa_run &run) {
  const THD_runwise_table *rt = run.runwise;
  const bool resid = rt->has_resid != 0;
  const int per = (run.have_seed ? 2 : 1) * (resid ? 2 : 1);
  rsa_progress prog;
  rsa_progress_start(&prog, run.opts->progress, run.opts->quiet, 3, "Data validation", rt->nrow * per, "scans");
  const std::vector<std::vector<int>> seed_dom = {run.seed_vox};
  for (int r = 0; r < rt->nrow; r++) {
    char ctx[1200];
    snprintf(ctx, sizeof ctx, "Subj %s, Run %s", rt->subj_name[rt->row_subj[r]], rt->run_label[r]);
    rsa_load_check_finite(rt->input_dset[r], run.vox, "runwise beta", ctx);
    rsa_progress_step(&prog);
    if (run.have_seed) {
      rsa_load_check_finite(rt->input_dset[r], seed_dom, "seed beta", ctx);
      rsa_progress_step(&prog);
    }
    if (resid) {
      rsa_load_check_finite(rt->resid_dset[r], run.vox, "residual", ctx);
      rsa_progress_step(&prog);
      if (run.have_seed) {
        rsa_load_check_finite(rt->resid_dset[r], seed_dom, "seed residual", ctx);
        rsa_progress_step(&prog);
      }
    }
  }
}

// Every run's betas and residuals stay loaded for the location loop.
void load_runwise(const rsa_run &run) {
  const THD_runwise_table *rt = run.runwise;
  const bool resid = rt->has_resid != 0;
  rsa_progress prog;
  rsa_progress_start(&prog, run.opts->progress, run.opts->quiet, 3, "Loading runwise data", rt->nrow * (resid ? 2 : 1),
                     "datasets");
  for (int r = 0; r < rt->nrow; r++) {
    load_complete(rt->input_dset[r]);
    rsa_progress_step(&prog);
    if (resid) {
      load_complete(rt->resid_dset[r]);
      rsa_progress_step(&prog);
    }
  }
}

// Shrinkage leans on its target where a ROI has more voxels than residual
// time points, and is slow for large ROIs.
void warn_shrinkage(const rsa_opts &o, const THD_runwise_table *rt, int pmax) {
  if (o.noise_norm != RSA_NOISE_SHRINK || o.quiet) return;
  const int R = rt->min_resid;
  if (pmax > R)
    WARNING_message(
        "Quorrel: some ROIs have more voxels (up to %d) than residual\n"
        "       time points (%d); the shrinkage covariance will lean\n"
        "       heavily on its target there.  Consider -noise_norm diag\n"
        "       or smaller ROIs.",
        pmax, R);
  else if (pmax >= 129)
    WARNING_message(
        "Quorrel: some ROIs have up to %d voxels; shrinkage noise\n"
        "       normalization forms and eigendecomposes a dense p x p\n"
        "       covariance per subject and location.  Benchmark this\n"
        "       analysis, or consider -noise_norm diag or smaller ROIs.",
        pmax);
}

}  // namespace

void rsa_stage2_runwise(rsa_run &run, int expected_models) {
  const rsa_opts &o = *run.opts;
  const THD_runwise_table *rt = run.runwise;
  const bool classic = o.mode == RSA_MODE_CLASSIC;

  (void)rsa_open_mask_domain(run);
  if (!o.quiet)
    INFO_message("Quorrel: %d %s in '%s', %d rows in the data table", (int)run.loc.size(),
                 run.searchlight ? "searchlight spheres" : "ROIs",
                 o.mask != nullptr ? o.mask : "(whole surface mesh)", rt->nsubj);

  // Subjects and the item count: conditions in classic RSA, subjects in
  // second-order IS-RSA.
  run.nsubj = rt->nsubj;
  for (int s = 0; s < rt->nsubj; s++) run.subj.emplace_back(rt->subj_name[s]);
  const int n = classic ? rt->ncond : rt->nsubj;
  run.nitems = n;
  if (classic) {  // the classic location step reads its condition count here
    auto cs = std::make_shared<rsa_classic_state>();
    cs->K = rt->ncond;
    cs->P = rt->ncond * (rt->ncond - 1) / 2;
    // Classic RSA takes each run into the run's order by its labels.
    rsa_input_conditions c = rsa_runwise_conditions(o, rt, true);
    cs->cond_label = std::move(c.labels);
    cs->input_brick = std::move(c.brick);
    run.classic = cs;
  } else {
    // Second-order IS-RSA compares the subjects' condition triangles by position: runs whose labels disagree
    // are refused.
    (void)rsa_runwise_conditions(o, rt, false);
  }
  rsa_check_item_count(n);
  check_covariance_metric(o, rt);
  if (classic) rsa_read_condfold(run, n);  // -fit_condfold: one fold label per condition

  // Models: the run-wise path has matrix models only (and the seed).
  build_matrix_models(run, n);
  // Subject-indexed time-point models (-model_series_subjects); crossnobis
  // RDMs are dissimilarities, so the manifest matrices are used as given.
  if (classic) rsa_build_subject_series_models(run, n, rsa_neural_dissimilar(o));
  rsa_build_model_requests(run);

  validate_runwise(run);
  rsa_save_model_rdms(run);
  // A searchlight keeps every run dataset resident: check the memory first.
  {
    std::vector<THD_3DIM_DATASET *> in;
    for (int r = 0; r < rt->nrow; r++) in.push_back(rt->input_dset[r]);
    if (o.noise_norm != RSA_NOISE_NONE)
      for (int r = 0; r < rt->nrow; r++) in.push_back(rt->resid_dset[r]);
    rsa_memory_preflight(run, in, rt->ncond);
  }
  if (run.have_seed) build_seed(run);
  load_runwise(run);

  int pmax = 0;
  for (const auto &l : run.loc) pmax = std::max(pmax, l.nvox);
  warn_shrinkage(o, rt, pmax);
  run.cn_work = std::make_shared<rsa_crossnobis_work>();
  rsa_crossnobis_work_alloc(*run.cn_work, rt, pmax, o.noise_norm);

  if ((int)run.models.size() != expected_models)
    ERROR_exit("Quorrel internal error: built %d of %d models", (int)run.models.size(), expected_models);
  run.T = -1;
  run.series.assign(run.loc.size(), {});  // no pre-extracted features: patterns are read per location
  model_correlations(run);
}
