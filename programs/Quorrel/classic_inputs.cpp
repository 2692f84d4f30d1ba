// Stage 2 of classic RSA after the domain: every subject's condition inputs
// (one K-brick dataset per subject, or one single-brick dataset per subject
// and condition from the condition long table), the item count, the matrix
// models over conditions, data validation and the resident loading.
#include <cstdio>
#include <string>

#include "analysis/matfile.h"
#include "analysis/rdm_compare.h"
#include "analysis/rdm_vector.h"
#include "dataset/dataset.h"
#include "programs/Quorrel/analysis_domain.h"
#include "programs/Quorrel/classic_location_inputs.h"
#include "programs/Quorrel/condition_long_table.h"
#include "programs/Quorrel/condition_rdms.h"
#include "programs/Quorrel/dataset_checks.h"
#include "programs/Quorrel/fitted_model_requests.h"
#include "programs/Quorrel/memory_check.h"
#include "programs/Quorrel/models.h"
#include "programs/Quorrel/output_set.h"
#include "programs/Quorrel/progress.h"
#include "programs/Quorrel/seed_subjects.h"
#include "programs/Quorrel/series_conditions.h"
#include "programs/Quorrel/subject_inputs.h"
#include "programs/Quorrel/subject_model_series.h"
#include "runtime/messages.h"

namespace {

// Input rows: subject by subject, within a subject in condition order.
// With a condition long table every row is one single-brick dataset; else
// one dataset per subject whose sub-bricks are the conditions.  Returns the
// sub-brick count of the inputs (1 under a condition table).
int open_condition_inputs(const rsa_run &run, THD_3DIM_DATASET *mask, std::vector<int> &rows,
                          std::vector<THD_3DIM_DATASET *> &in) {
  const THD_datatable *dt = run.opts->table;
  const rsa_condition_layout *lay = rsa_condition_layout_get();
  const THD_datatable *ft = lay != nullptr ? lay->full : dt;
  const int per = lay != nullptr ? lay->ncond : 1;
  std::vector<rsa_input_row> inrows;
  for (int s = 0; s < run.nsubj; s++)
    for (int k = 0; k < per; k++) {
      const int r = lay != nullptr ? lay->row[(size_t)s * per + k] : s;
      rows.push_back(r);
      inrows.push_back(
          {ft->inputfile[r], r + 1, ft->rowlabel[r], lay != nullptr ? ", condition " + lay->labels[k] : ""});
    }
  int nvals0 = 0;
  in = rsa_open_subject_inputs(inrows, ft->from_cmdline, mask, [&](size_t q, THD_3DIM_DATASET *d) {
    const rsa_input_row &row = inrows[q];
    if (lay != nullptr) {
      if (DSET_NVALS(d) != 1)
        ERROR_exit(
            "Quorrel: condition-table InputFile '%s' (row %d, Subj %s, %s %s)\n"
            "       resolves to %d bricks; each row must resolve to exactly one",
            row.file, row.row, row.subj, lay->condname, lay->labels[q % per].c_str(), DSET_NVALS(d));
    } else if (q == 0) {
      nvals0 = DSET_NVALS(d);
    } else if (DSET_NVALS(d) != nvals0) {
      ERROR_exit("Quorrel: '%s' has %d sub-bricks but '%s' has %d.\n       All inputs must have the same number.",
                 row.file, DSET_NVALS(d), ft->inputfile[rows[0]], nvals0);
    }
  });
  return lay != nullptr ? 1 : nvals0;
}

// The conditions of K-brick subject inputs: each subject's sub-brick
// labels, matched to a series manifest's conditions subject by subject.
rsa_input_conditions brick_conditions(const rsa_run &run, const std::vector<THD_3DIM_DATASET *> &in, int K) {
  std::vector<std::string> who, file;
  std::vector<std::vector<std::string>> lab(in.size());
  for (size_t s = 0; s < in.size(); s++) {
    who.push_back(std::string("Subj ").append(run.subj[s]));
    file.emplace_back(run.opts->table->inputfile[s]);
    for (int k = 0; k < K; k++) {
      const char *l = DSET_BRICK_LAB(in[s], k);
      lab[s].emplace_back(l != nullptr ? l : "");
    }
  }
  return rsa_input_condition_orders(*run.opts, who, file, lab, true);
}

// Every analysed value must be finite.
void validate_condition_inputs(const rsa_run &run, const std::vector<int> &rows,
                               const std::vector<THD_3DIM_DATASET *> &in) {
  const rsa_condition_layout *lay = rsa_condition_layout_get();
  const THD_datatable *ft = lay != nullptr ? lay->full : run.opts->table;
  const int per = lay != nullptr ? lay->ncond : 1;
  rsa_progress prog;
  rsa_progress_start(&prog, run.opts->progress, run.opts->quiet, 3, "Data validation",
                     (int)in.size() * (run.have_seed ? 2 : 1), "scans");
  char ctx[1024];
  for (size_t q = 0; q < in.size(); q++) {
    const int r = rows[q];
    if (lay != nullptr)
      snprintf(ctx, sizeof ctx, "Subj %s, %s %s", ft->rowlabel[r], lay->condname, lay->labels[q % per].c_str());
    else
      snprintf(ctx, sizeof ctx, "%s", ft->rowlabel[r]);
    rsa_load_check_finite(in[q], run.vox, "neural", ctx);
    rsa_progress_step(&prog);
    if (run.have_seed) {
      rsa_load_check_finite(in[q], {run.seed_vox}, "seed neural", ctx);
      rsa_progress_step(&prog);
    }
  }
}

// Condition patterns are read at every location: the inputs stay resident.
void load_resident(const rsa_run &run, const std::vector<THD_3DIM_DATASET *> &in) {
  rsa_progress prog;
  rsa_progress_start(&prog, run.opts->progress, run.opts->quiet, 3,
                     run.searchlight ? "Loading searchlight data" : "Loading pattern data", (int)in.size(), "datasets");
  for (size_t q = 0; q < in.size(); q++) {
    THD_load_datablock(in[q]->dblk);
    if (ISVALID_DSET(in[q]) && THD_count_databricks(in[q]->dblk) != DSET_NVALS(in[q]))
      ERROR_exit("Can't load dataset '%s': is it complete?", DSET_BRIKNAME(in[q]));
    rsa_progress_step(&prog);
  }
}

// Seed geometry: every subject's condition RDM at the seed ROI is that
// subject's model; the seed model's own RDM is their mean triangle.
void build_condition_seed(rsa_run &run, int K) {
  const rsa_opts &o = *run.opts;
  rsa_classic_state &cs = *run.classic;
  const int n = run.nsubj, P = cs.P;
  std::vector<float> tri((size_t)n * P), mean((size_t)P, 0.0f);
  std::vector<unsigned char> flat((size_t)n, 0);
  rsa_cond_work w;
  int is_dist = 0;
  for (int s = 0; s < n; s++) {
    THD_rdm *r = rsa_subject_condition_rdm(run, s, -1, K, o.neural_metric, w);
    if (r == nullptr) ERROR_exit("Quorrel: could not construct the seed representational geometry");
    THD_rdm_to_vector(r, tri.data() + (size_t)s * P);
    is_dist = r->is_dist;
    THD_rdm_free(r);
    flat[(size_t)s] = w.flat;
  }
  // Flat seed patterns, or a seed triangle without spread, hold no seed geometry.
  rsa_seed_mark_flat(run, (size_t)P, tri.data());
  for (int s = 0; s < n; s++)
    if (flat[(size_t)s]) run.seed_flat[(size_t)s] = 1;
  rsa_seed_mean_triangle(run, P, tri.data(), mean.data());
  rsa_model m;
  m.name = "seedROI" + std::to_string(run.seed.label);
  m.kind = RSA_MODEL_SEED;
  m.rdm = THD_rdm_new(K);
  if (m.rdm == nullptr) ERROR_exit("Quorrel: could not construct the seed representational geometry");
  THD_rdm_from_vector(K, mean.data(), m.rdm);
  m.rdm->is_dist = is_dist;
  if (!o.quiet) sign_message(run, m);
  if (o.save_rdm != nullptr) {
    rsa_save_model_rdm(run, m);
    char name[4200];
    THD_rdm *one = THD_rdm_new(K);
    if (one == nullptr) ERROR_exit("Quorrel: could not construct the seed representational geometry");
    one->is_dist = is_dist;
    for (int s = 0; s < n; s++) {
      THD_rdm_from_vector(K, tri.data() + (size_t)s * P, one);
      snprintf(name, sizeof name, "%s_seed_subj%04d.1D", o.save_rdm, s);
      rsa_save_matrix(name, one);
    }
    THD_rdm_free(one);
  }
  run.models.push_back(std::move(m));
  cs.subj_model_tri.resize(run.models.size());
  cs.subj_model_tri.back() = std::move(tri);
  rsa_seed_report_flat(run, rsa_classic_min_subjects(o));
}

}  // namespace

void rsa_classic_stage2(rsa_run &run, int expected_models) {
  const rsa_opts &o = *run.opts;
  const THD_datatable *dt = o.table;
  const rsa_condition_layout *lay = rsa_condition_layout_get();
  auto cs = std::make_shared<rsa_classic_state>();
  run.classic = cs;
  run.nsubj = dt->nrow;
  for (int r = 0; r < dt->nrow; r++) run.subj.emplace_back(dt->rowlabel[r]);

  std::vector<int> rows;
  std::vector<THD_3DIM_DATASET *> in;
  const int nvals0 = open_condition_inputs(run, run.tmpl, rows, in);
  const int K = lay != nullptr ? lay->ncond : nvals0;
  rsa_check_item_count(K);
  rsa_refuse_covariance_metric(o);
  cs->K = K;
  cs->P = K * (K - 1) / 2;
  if (lay != nullptr) {
    cs->cond_label = lay->labels;
  } else {
    rsa_input_conditions c = brick_conditions(run, in, K);
    cs->cond_label = std::move(c.labels);
    cs->input_brick = std::move(c.brick);
  }
  run.nitems = K;
  rsa_read_condfold(run, K);  // -fit_condfold: one fold label per condition

  // Matrix models over the conditions (-model_mat and -model_series points).
  build_matrix_models(run, K);
  // Subject-indexed time-point models (-model_series_subjects).
  rsa_build_subject_series_models(run, K, rsa_neural_dissimilar(o));
  rsa_build_model_requests(run);

  validate_condition_inputs(run, rows, in);
  rsa_save_model_rdms(run);
  rsa_memory_preflight(run, in, nvals0);
  load_resident(run, in);
  cs->dsets = in;
  cs->rows_per_subject = lay != nullptr ? K : 1;
  run.T = -1;
  if (run.have_seed) build_condition_seed(run, K);
  if ((int)run.models.size() != expected_models)
    ERROR_exit("Quorrel internal error: built %d of %d models", (int)run.models.size(), expected_models);
  model_correlations(run);
}
