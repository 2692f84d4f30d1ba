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
#include "programs/Quorrel/output_set.h"

#include "analysis/grid_mismatch.h"
#include "programs/Quorrel/dataset_checks.h"
#include "programs/Quorrel/condition_rdms.h"
#include "programs/Quorrel/subject_model_series.h"
#include "programs/Quorrel/condition_long_table.h"
#include "programs/Quorrel/analysis_domain.h"
#include "programs/Quorrel/fitted_model_requests.h"
#include "programs/Quorrel/memory_check.h"
#include "programs/Quorrel/models.h"
#include "programs/Quorrel/progress.h"
#include "runtime/messages.h"

void rsa_classic_stage2(rsa_run &run, int expected_models) {
  const rsa_opts &o = *run.opts;
  const THD_datatable *dt = o.table;
  const rsa_condition_layout *lay = rsa_condition_layout_get();
  auto cs = std::make_shared<rsa_classic_state>();
  run.classic = cs;
  THD_3DIM_DATASET *mask = run.tmpl;
  const int64_t nvox = DSET_NVOX(mask);

  run.nsubj = dt->nrow;
  for (int r = 0; r < dt->nrow; r++) run.subj.emplace_back(dt->rowlabel[r]);
  const int n = run.nsubj;

  // Input rows: subject by subject, within a subject in condition order.
  const THD_datatable *ft = lay != nullptr ? lay->full : dt;
  const int per = lay != nullptr ? lay->ncond : 1;
  std::vector<int> rows;
  for (int s = 0; s < n; s++)
    for (int k = 0; k < per; k++) rows.push_back(lay != nullptr ? lay->row[(size_t)s * per + k] : s);
  std::vector<THD_3DIM_DATASET *> in(rows.size(), nullptr);
  int nvals0 = 0;
  for (size_t q = 0; q < rows.size(); q++) {
    const int r = rows[q];
    const char *file = ft->inputfile[r];
    const char *subj = ft->rowlabel[r];
    const char *cond = lay != nullptr ? lay->labels[q % per].c_str() : "";
    in[q] = THD_open_dataset(file);
    if (in[q] == nullptr) {
      if (ft->from_cmdline)
        ERROR_exit("Quorrel: can't open InputFile '%s' (row %d, Subj %s).\n"
                   "       The table came from the command line, where\n"
                   "       'InputFile' must be the LAST column.",
                   file, r + 1, subj);
      ERROR_exit("Quorrel: can't open InputFile '%s' (row %d, Subj %s%s%s%s%s)", file, r + 1, subj,
                 lay != nullptr ? ", condition " : "", "", "", cond);
    }
    if (DSET_NVOX(in[q]) != nvox)
      ERROR_exit("Quorrel: '%s' has %d voxels but the -mask has %d", file, (int)DSET_NVOX(in[q]), (int)nvox);
    if (!rsa_same_grid(in[q], mask))
      WARNING_message("Quorrel: grid mismatch between -mask and '%s'\n       differs in: %s", file,
                      THD_grid_difference(mask, in[q]).c_str());
    if (lay != nullptr) {
      if (DSET_NVALS(in[q]) != 1)
        ERROR_exit("Quorrel: condition-table InputFile '%s' (row %d, Subj %s, %s %s)\n"
                   "       resolves to %d bricks; each row must resolve to exactly one",
                   file, r + 1, subj, lay->condname, cond, DSET_NVALS(in[q]));
    } else if (q == 0) {
      nvals0 = DSET_NVALS(in[q]);
    } else if (DSET_NVALS(in[q]) != nvals0) {
      ERROR_exit("Quorrel: '%s' has %d sub-bricks but '%s' has %d.\n       All inputs must have the same number.", file,
                 DSET_NVALS(in[q]), ft->inputfile[rows[0]], nvals0);
    }
  }
  const int K = lay != nullptr ? lay->ncond : nvals0;
  rsa_check_item_count(K);
  rsa_refuse_covariance_metric(o);
  cs->K = K;
  cs->P = K * (K - 1) / 2;
  if (lay != nullptr) cs->cond_label = lay->labels;
  run.nitems = K;
  rsa_read_condfold(run, K);  // -fit_condfold: one fold label per condition

  // Matrix models over the conditions (-model_mat and -model_series points).
  build_matrix_models(run, K);
  // Subject-indexed time-point models (-model_series_subjects).
  rsa_build_subject_series_models(run, K, o.neural_metric == RDM_NEURAL_EUCLID);
  build_fits(run);
  build_contrasts(run);
  rsa_fitted_contrast_notes(run);
  build_commonality(run);
  if (!o.quiet)
    for (const auto &m : run.models) sign_message(run, m);

  // Every analysed value must be finite.
  {
    rsa_progress prog(o, 3, "Data validation", "scans", (int)in.size() * (run.have_seed ? 2 : 1));
    char ctx[1024];
    for (size_t q = 0; q < in.size(); q++) {
      const int r = rows[q];
      if (lay != nullptr)
        snprintf(ctx, sizeof ctx, "Subj %s, %s %s", ft->rowlabel[r], lay->condname, lay->labels[q % per].c_str());
      else
        snprintf(ctx, sizeof ctx, "%s", ft->rowlabel[r]);
      rsa_load_check_finite(in[q], run.vox, "neural", ctx);
      prog.step((int)q + 1);
      if (run.have_seed) {
        rsa_load_check_finite(in[q], {run.seed_vox}, "seed neural", ctx);
        prog.step((int)q + 1);
      }
    }
  }
  if (o.save_rdm != nullptr)
    for (const auto &m : run.models) {
      if (m.rdm == nullptr) continue;
      char name[4200];
      snprintf(name, sizeof name, "%s_model_%s.1D", o.save_rdm, m.name.c_str());
      rsa_save_matrix(name, m.rdm);
    }

  rsa_memory_preflight(run, in, lay != nullptr ? 1 : nvals0);

  // Condition patterns are read at every location: the inputs stay resident.
  {
    rsa_progress prog(o, 3, run.searchlight ? "Loading searchlight data" : "Loading pattern data", "datasets",
                      (int)in.size());
    for (size_t q = 0; q < in.size(); q++) {
      THD_load_datablock(in[q]->dblk);
      if (ISVALID_DSET(in[q]) && THD_count_databricks(in[q]->dblk) != DSET_NVALS(in[q]))
        ERROR_exit("Can't load dataset '%s': is it complete?", DSET_BRIKNAME(in[q]));
      prog.step((int)q + 1);
    }
  }
  cs->dsets = in;
  cs->rows_per_subject = per == 1 ? 1 : K;
  run.T = -1;

  // Seed geometry: every subject's condition RDM at the seed ROI is that
  // subject's model; the seed model's own RDM is their mean triangle.
  if (run.have_seed) {
    const int P = cs->P;
    std::vector<float> tri((size_t)n * P), mean((size_t)P, 0.0f);
    rsa_cond_work w;
    int is_dist = 0;
    for (int s = 0; s < n; s++) {
      THD_rdm *r = rsa_subject_condition_rdm(run, s, -1, K, o.neural_metric, w);
      if (r == nullptr) ERROR_exit("Quorrel: could not construct the seed representational geometry");
      THD_rdm_to_vector(r, tri.data() + (size_t)s * P);
      is_dist = r->is_dist;
      THD_rdm_free(r);
    }
    for (int s = 0; s < n; s++)
      for (int q = 0; q < P; q++) mean[q] += tri[(size_t)s * P + q];
    for (float &v : mean) v /= (float)n;
    rsa_model m;
    m.name = "seedROI" + std::to_string(run.seed.label);
    m.kind = RSA_MODEL_SEED;
    m.rdm = THD_rdm_new(K);
    if (m.rdm == nullptr) ERROR_exit("Quorrel: could not construct the seed representational geometry");
    THD_rdm_from_vector(K, mean.data(), m.rdm);
    m.rdm->is_dist = is_dist;
    if (!o.quiet) sign_message(run, m);
    if (o.save_rdm != nullptr) {
      char name[4200];
      snprintf(name, sizeof name, "%s_model_%s.1D", o.save_rdm, m.name.c_str());
      rsa_save_matrix(name, m.rdm);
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
    cs->subj_model_tri.resize(run.models.size());
    cs->subj_model_tri.back() = std::move(tri);
  }
  if ((int)run.models.size() != expected_models)
    ERROR_exit("Quorrel internal error: built %d of %d models", (int)run.models.size(), expected_models);
  model_correlations(run);
}
