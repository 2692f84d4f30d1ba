// Stage 2 of Quorrel (atlas IS-RSA): the mask and its ROIs, the models from
// table columns and matrix files, the model contrasts, and the subject
// inputs with their checks and their ROI-mean series.
#include "programs/Quorrel/run_inputs.h"

#include "analysis/grid_mismatch.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "analysis/matfile.h"
#include "analysis/model_rdm.h"
#include "analysis/rdm_compare.h"
#include "analysis/roi_series.h"
#include "dataset/dataset.h"
#include "dataset/formats/nifti_read.h"
#include "programs/Quorrel/dataset_checks.h"
#include "programs/Quorrel/crossnobis_rdm.h"
#include "programs/Quorrel/condition_rdms.h"
#include "programs/Quorrel/condition_long_table.h"
#include "programs/Quorrel/models.h"
#include "programs/Quorrel/analysis_domain.h"
#include "programs/Quorrel/leave_one_subject_out.h"
#include "programs/Quorrel/fitted_model_requests.h"
#include "programs/Quorrel/memory_check.h"
#include "programs/Quorrel/progress.h"
#include "programs/Quorrel/repeated_runs.h"
#include "programs/Quorrel/subject_workers.h"
#include "runtime/messages.h"
#include "runtime/startup.h"

namespace {

// The bytes of a dataset's sub-bricks in memory (0 when unknown).
int64_t dataset_bytes(THD_3DIM_DATASET *d) {
  if (!ISVALID_DSET(d)) return 0;
  return (int64_t)DSET_NVOX(d) * DSET_NVALS(d) * mri_kind_bytes(DSET_BRICK_TYPE(d, 0));
}

}  // namespace

void rsa_stage2(rsa_run &run, int expected_models) {
  if (run.runwise != nullptr) return rsa_stage2_runwise(run, expected_models);
  const rsa_opts &o = *run.opts;
  const THD_datatable *dt = o.table;
  run.runs.resolved = run.runs.design != nullptr && o.run_analysis != RSA_RUNAN_CONCAT;

  // The mask and its ROIs.  Only a surface searchlight may go without a
  // mask, and this build has none.
  if (o.mask == nullptr) {
    const char *first = dt->nrow > 0 ? dt->inputfile[0] : "";
    THD_3DIM_DATASET *geom = THD_open_dataset(first);
    if (geom == nullptr)
      ERROR_exit("Quorrel: no -mask, and can't open '%s' to borrow its surface\n       geometry", first);
    if (!o.quiet)
      INFO_message("Quorrel: no -mask -- searching the WHOLE surface mesh (domain\n       taken from '%s')", first);
    ERROR_exit("Quorrel: -surf (geodesic surface searchlight) cannot be run: Quorrel\n"
               "       reads no surface meshes.  Use a volume -mask with -searchlight.");
  }
  THD_3DIM_DATASET *mask = THD_open_dataset(o.mask);
  if (mask == nullptr) ERROR_exit("Quorrel: can't open -mask dataset '%s'", o.mask);
  {
    // Atlas labels are read exactly, or refused.  This first load also
    // settles the loader's cached byte order before the subjects are read
    // on several workers.
    THD_nifti_read_options_scope exact({1, o.searchlight == nullptr ? 1 : 0});
    THD_load_datablock(mask->dblk);
  }
  if (ISVALID_DSET(mask) && THD_count_databricks(mask->dblk) != DSET_NVALS(mask))
    ERROR_exit("Can't load dataset '%s': is it complete?", DSET_BRIKNAME(mask));
  rsa_check_mask_values(mask, o.searchlight == nullptr ? 1 : 0, "-mask");  // labels only in atlas mode
  run.tmpl = mask;
  rsa_check_dataset_output(run);
  const int64_t nvox = DSET_NVOX(mask);
  rsa_build_domain(run, mask);
  if (o.seed_mask != nullptr) rsa_build_seed(run, mask);
  rsa_check_all_outputs(run);
  if (!o.quiet) {
    // The summary names the long-table layout when there is one.
    const char *what = run.searchlight ? "searchlight spheres" : "ROIs";
    const rsa_condition_layout *cl = rsa_condition_layout_get();
    if (run.runs.design != nullptr)
      INFO_message("Quorrel: %d %s in '%s', %d subjects x %d runs (%d table rows)", (int)run.loc.size(), what, o.mask,
                   run.runs.design->nsubj, run.runs.design->nrun, run.runs.design->nrow);
    else if (cl != nullptr)
      INFO_message("Quorrel: %d %s in '%s', %d subjects x %d conditions (%d table rows);\n"
                   "       condition order for -model_mat: %s",
                   (int)run.loc.size(), what, o.mask, cl->nsubj, cl->ncond, cl->full ? cl->full->nrow : 0,
                   o.condition_order ? o.condition_order : "");
    else
      INFO_message("Quorrel: %d %s in '%s', %d rows in the data table", (int)run.loc.size(), what, o.mask, dt->nrow);
  }
  if (o.mode == RSA_MODE_CLASSIC) {  // items are conditions
    rsa_classic_stage2(run, expected_models);
    return;
  }

  // The subjects and their inputs.
  run.nsubj = dt->nrow;
  for (int r = 0; r < dt->nrow; r++) run.subj.emplace_back(dt->rowlabel[r]);
  std::vector<THD_3DIM_DATASET *> in(dt->nrow, nullptr);
  int nvals0 = 0;
  if (run.runs.design != nullptr) nvals0 = rsa_runs_open_inputs(run, mask, in);
  for (int r = 0; r < dt->nrow && run.runs.design == nullptr; r++) {
    const char *file = dt->inputfile[r];
    in[r] = THD_open_dataset(file);
    if (in[r] == nullptr) {
      if (dt->from_cmdline)
        ERROR_exit("Quorrel: can't open InputFile '%s' (row %d, Subj %s).\n"
                   "       The table came from the command line, where\n"
                   "       'InputFile' must be the LAST column.",
                   file, r + 1, dt->rowlabel[r]);
      ERROR_exit("Quorrel: can't open InputFile '%s' (row %d, Subj %s%s%s%s%s)", file, r + 1, dt->rowlabel[r], "", "",
                 "", "");
    }
    if (DSET_NVOX(in[r]) != nvox)
      ERROR_exit("Quorrel: '%s' has %d voxels but the -mask has %d", file, (int)DSET_NVOX(in[r]), (int)nvox);
    if (!rsa_same_grid(in[r], mask))
      WARNING_message("Quorrel: grid mismatch between -mask and '%s'\n       differs in: %s", file,
                      THD_grid_difference(mask, in[r]).c_str());
    if (r == 0)
      nvals0 = DSET_NVALS(in[r]);
    else if (DSET_NVALS(in[r]) != nvals0)
      ERROR_exit("Quorrel: '%s' has %d sub-bricks but '%s' has %d.\n       All inputs must have the same number.", file,
                 DSET_NVALS(in[r]), dt->inputfile[0], nvals0);
  }
  const bool rdmfeat = o.featuretype == RSA_FEAT_RDM;
  if (o.featuretype != RSA_FEAT_PATTERN && !rdmfeat && nvals0 <= 2)
    ERROR_exit("Quorrel: IS-RSA mean features need a time series, but the inputs\n       have only %d sub-brick%s", nvals0,
               nvals0 == 1 ? "" : "s");
  if (rdmfeat && nvals0 <= 2)
    ERROR_exit("Quorrel: second-order IS-RSA needs at least 3 conditions to form\n"
               "       an RDM triangle, but the inputs have %d",
               nvals0);
  if (rdmfeat)
    for (const auto &loc : run.loc)
      if (loc.nvox < 2)
        ERROR_exit("Quorrel: second-order IS-RSA condition-pattern RDMs need at\n"
                   "       least 2 voxels per ROI/neighborhood; location %d has %d.",
                   loc.label, loc.nvox);
  const int n = run.nsubj;
  rsa_check_item_count(n);

  rsa_refuse_covariance_metric(o);
  if (o.null_kind == RSA_NULL_TIMESHIFT && 2LL * o.min_shift >= nvals0)
    ERROR_exit("Quorrel: -min_shift %d leaves fewer than two permitted circular\n"
               "       offsets for a %d-TR series.  Need 2*K < %d.",
               o.min_shift, nvals0, nvals0);

  // One row per subject: a repeated subject would be counted twice in every
  // matrix (tables of subjects x runs or x conditions repeat Subj by design).
  if (run.runs.design == nullptr && rsa_condition_layout_get() == nullptr && dt->subj_col >= 0)
    for (int i = 0; i < dt->nrow; i++)
      for (int j = i + 1; j < dt->nrow; j++)
        if (strcmp(dt->rowlabel[i], dt->rowlabel[j]) == 0)
          ERROR_exit("Quorrel: duplicate Subj '%s' in rows %d and %d of the data table '%s'", dt->rowlabel[i], i + 1,
                     j + 1, dt->source != nullptr ? dt->source : "");

  // Models: columns first, then matrix files, in option order.
  for (size_t k = 0; k < o.model_label.size(); k++) build_column_model(run, o.model_label[k], o.model_rule[k]);
  if (run.runs.design != nullptr) rsa_runs_build_models(run);
  build_matrix_models(run, n);
  // Dataset models: another modality's datasets, one per subject.
  for (size_t k = 0; k < o.dset_label.size(); k++) {
    const char *colname = o.dset_column[k];
    const int col = THD_datatable_colindex(dt, colname);
    if (col < 0) ERROR_exit("Quorrel: -model_dset refers to column '%s', not in the data table", colname);
    if (col == dt->inputfile_col)
      ERROR_exit("Quorrel: -model_dset '%s' is the InputFile column -- that would\n"
                 "       just correlate the data with itself",
                 colname);
    rsa_model m;
    m.name = std::string(o.dset_label[k]).substr(0, 127);
    m.kind = RSA_MODEL_DSET;
    for (int r = 0; r < n; r++) {
      const char *file = dt->cell[r * dt->ncol + col];
      THD_3DIM_DATASET *d = THD_open_dataset(file);
      if (d == nullptr)
        ERROR_exit("Quorrel: -model_dset '%s': can't open '%s' (row %d, Subj %s)", colname, file, r + 1, dt->rowlabel[r]);
      if (DSET_NVOX(d) != nvox)
        ERROR_exit("Quorrel: -model_dset '%s': '%s' has %d voxels but the -mask has %d", colname, file, (int)DSET_NVOX(d),
                   (int)nvox);
      if (r > 0 && DSET_NVALS(d) != DSET_NVALS(m.dsets[0]))
        ERROR_exit("Quorrel: -model_dset '%s': '%s' has a different number of\n       sub-bricks than the first one",
                   colname, file);
      m.dsets.push_back(d);
    }
    const int km = DSET_NVALS(m.dsets[0]);
    if (rdmfeat && km <= 2)
      ERROR_exit("Quorrel: -model_dset '%s' needs at least 3 conditions under\n"
                 "       '-featuretype rdm', but has only %d sub-brick(s)",
                 colname, km);
    if (o.featuretype != RSA_FEAT_PATTERN && !rdmfeat && km <= 2)
      ERROR_exit("Quorrel: -model_dset '%s' needs a time series under -mode\n       continuous, but has only %d sub-brick(s)",
                 colname, km);
    run.models.push_back(std::move(m));
  }

  // Nuisance RDMs of -ortvec: each column removed as |diff| and as sum.
  for (const char *colname : o.ortvec) {
    const int col = THD_datatable_colindex(dt, colname);
    if (col < 0) ERROR_exit("Quorrel: -ortvec refers to column '%s', not in the data table", colname);
    if (!dt->is_numeric[col] || dt->numcol[col] == nullptr) ERROR_exit("Quorrel: -ortvec column '%s' is not numeric", colname);
    const float *x = dt->numcol[col];
    for (int r = 0; r < n; r++)
      if (!std::isfinite(x[r])) rsa_refuse_table_value(dt, r, col, "nuisance");
    THD_rdm *d = THD_rdm_from_column(n, x, RDM_RULE_ABSDIFF);
    if (d == nullptr) ERROR_exit("Quorrel: -ortvec '%s' could not form a finite RDM", colname);
    THD_rdm *sum = THD_rdm_new(n);
    if (sum == nullptr) ERROR_exit("Quorrel: -ortvec '%s' could not form a finite RDM", colname);
    for (int i = 0; i < n; i++)
      for (int j = 0; j < n; j++) {
        sum->mat[i * n + j] = x[i] + x[j];
        if (!std::isfinite(sum->mat[i * n + j]))
          ERROR_exit("Quorrel: -ortvec column '%s': the sum of the values '%s' (Subj %s) and '%s' (Subj %s)\n"
                     "       is too large for single precision (the largest magnitude is 3.4e38)",
                     colname, dt->cell[i * dt->ncol + col], dt->rowlabel[i], dt->cell[j * dt->ncol + col],
                     dt->rowlabel[j]);
      }
    run.nuisance.push_back(d);
    run.nuisance.push_back(sum);
  }
  if (!o.ortvec.empty() && !o.quiet)
    INFO_message("Quorrel: %d -ortvec nuisance%s -> %d columns projected out (each removed as |diff| and sum)",
                 (int)o.ortvec.size(), o.ortvec.size() == 1 ? "" : "s", 2 * (int)o.ortvec.size());
  rsa_loo_families(run);
  build_fits(run);
  build_contrasts(run);
  rsa_fitted_contrast_notes(run);
  build_commonality(run);
  if (!o.quiet)
    for (const auto &m : run.models) sign_message(run, m);

  const bool pattern = o.featuretype == RSA_FEAT_PATTERN || rdmfeat;
  const int L = (int)run.loc.size();
  int ndm0 = 0;
  for (const auto &m : run.models) ndm0 += m.kind == RSA_MODEL_DSET;
  // Per ROI and subject the ROI-mean series (mean features) or the ROI's
  // voxel values at every sub-brick (pattern features).
  // Second-order IS-RSA reads each subject's condition patterns (K x p).
  std::vector<int> feat(L);
  auto allocate_features = [&] {
    run.series.assign(L, {});
    for (int l = 0; l < L; l++) {
      feat[l] = pattern ? run.loc[l].nvox * nvals0 : nvals0;
      run.series[l].assign((size_t)n * feat[l], 0.0f);
    }
    if (o.zcensor) {
      run.valid.assign(L, {});
      for (int l = 0; l < L; l++) run.valid[l].assign((size_t)n * nvals0, 0);
    }
  };
  // The locations' voxel lists (read only by the workers).
  std::vector<THD_roi_vlist> lists((size_t)L);
  for (int l = 0; l < L; l++) lists[(size_t)l] = {(int)run.vox[l].size(), run.vox[l].data()};
  // The ROI means of an atlas (without -zcensor, a seed or dataset models)
  // are checked as they are formed: a non-finite value at a ROI's voxels
  // makes some of its means non-finite, and only then is the subject's data
  // scanned for the message.  Each subject is read once and deleted at once.
  const bool one_pass = run.runs.design == nullptr && !run.searchlight && !pattern && !o.zcensor && !run.have_seed &&
                        ndm0 == 0;

  // Every analysed value must be finite.
  if (run.runs.design != nullptr)
    rsa_runs_validate(run, in);
  else if (one_pass) {
    allocate_features();
    rsa_progress prog(o, 3, "Data validation", "scans", n);
    std::vector<std::string> bad((size_t)n);  // per subject its fatal message
    rsa_subjects_in_order(
        n, rsa_loader_count(in),
        [&](int r) {
          std::vector<float *> dst((size_t)L);
          for (int l = 0; l < L; l++) dst[(size_t)l] = run.series[l].data() + (size_t)r * feat[l];
          // A float NIfTI subject is swept as it is read, a few bricks at a
          // time; others are loaded whole first.
          const int streamed = THD_roi_mean_series_lists_stream(in[r], L, lists.data(), o.polort, dst.data());
          if (streamed == 0) THD_load_datablock(in[r]->dblk);
          if (streamed < 0 ||
              (streamed == 0 && ISVALID_DSET(in[r]) && THD_count_databricks(in[r]->dblk) != DSET_NVALS(in[r]))) {
            bad[(size_t)r] = std::string("Can't load dataset '") + DSET_BRIKNAME(in[r]) + "': is it complete?";
            return false;
          }
          if (streamed == 0) THD_roi_mean_series_lists(in[r], L, lists.data(), o.polort, dst.data());
          bool finite = true;
          for (int l = 0; l < L && finite; l++)
            for (int t = 0; t < feat[l]; t++) finite = finite && std::isfinite(dst[(size_t)l][t]);
          // Finite values whose sum overflows pass, as in the scan.
          if (!finite) bad[(size_t)r] = rsa_nonfinite_message(in[r], run.vox, "neural", dt->rowlabel[r]);
          DSET_delete(in[r]);
          in[r] = nullptr;
          return bad[(size_t)r].empty();
        },
        [&](int r) {
          if (!bad[(size_t)r].empty()) ERROR_exit("%s", bad[(size_t)r].c_str());
          prog.step(r + 1);
        });
  } else {
    rsa_progress prog(o, 3, "Data validation", "scans", n * (run.have_seed ? 2 : 1) + n * ndm0);
    // Per subject the messages of its neural and seed checks.  When every
    // input fits in half the memory the checked data stay in memory for
    // the reading below (read once instead of twice).
    std::vector<std::string> bad((size_t)n), seed_bad((size_t)n);
    const double ram = (double)ORNU_get_memsize();
    const bool keep = ram > 0.0 && (double)dataset_bytes(in[0]) * n <= 0.5 * ram;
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
          prog.step(r + 1);
          if (run.have_seed) {
            if (!seed_bad[(size_t)r].empty()) ERROR_exit("%s", seed_bad[(size_t)r].c_str());
            prog.step(r + 1);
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
              prog.step(0);
            });
  }
  if (o.save_rdm != nullptr)
    for (const auto &m : run.models) {
      if (m.rdm == nullptr) continue;  // varies by location
      char name[4200];
      snprintf(name, sizeof name, "%s_model_%s.1D", o.save_rdm, m.name.c_str());
      (void)THD_rdm_write_1D(name, m.rdm);
    }

  // A searchlight keeps its inputs resident: check the memory first.
  rsa_memory_preflight(run, in, nvals0);

  if (!one_pass) allocate_features();
  run.T = nvals0;
  const int seed_nf = pattern ? (int)run.seed_vox.size() * nvals0 : nvals0;
  std::vector<float> seed_feat(run.have_seed ? (size_t)n * seed_nf : 0);
  std::vector<unsigned char> seed_valid(run.have_seed && o.zcensor ? (size_t)n * seed_nf : 0);
  if (run.runs.design != nullptr)
    rsa_runs_load(run, in);
  else if (one_pass) {
    // Reduced with the checks above.
    rsa_progress prog(o, 3, "Atlas ROI reduction", "datasets", n);
    for (int r = 0; r < n; r++) prog.step(r + 1);
  } else {
    rsa_progress prog(o, 3,
                      run.searchlight ? "Loading searchlight data"
                      : pattern       ? "Loading pattern data"
                                      : "Atlas ROI reduction",
                      "datasets", n);
    // Per subject its load failure (the name of the incomplete dataset).
    std::vector<std::string> bad((size_t)n);
    auto load_one = [&](int r) {
      THD_load_datablock(in[r]->dblk);
      if (ISVALID_DSET(in[r]) && THD_count_databricks(in[r]->dblk) != DSET_NVALS(in[r])) {
        bad[(size_t)r] = DSET_BRIKNAME(in[r]);
        return false;
      }
      if (!o.zcensor && !pattern) {  // every location's mean series in one pass
        std::vector<float *> dst((size_t)L);
        for (int l = 0; l < L; l++) dst[(size_t)l] = run.series[l].data() + (size_t)r * feat[l];
        THD_roi_mean_series_lists(in[r], L, lists.data(), o.polort, dst.data());
      }
      for (int l = 0; l < L && (o.zcensor || pattern); l++) {
        float *dst = run.series[l].data() + (size_t)r * feat[l];
        if (o.zcensor)
          rsa_location_series_valid(run, in[r], l, dst, run.valid[l].data() + (size_t)r * nvals0);
        else
          rsa_location_features(run, in[r], l, pattern, dst);
      }
      if (run.have_seed) {
        THD_roi_vlist vl;
        vl.nvox = (int)run.seed_vox.size();
        vl.ijk = run.seed_vox.data();
        if (pattern)
          (void)THD_roi_patterns(in[r], &vl, seed_feat.data() + (size_t)r * seed_nf);
        else if (o.zcensor)
          THD_roi_mean_series_valid(in[r], &vl, o.polort, seed_feat.data() + (size_t)r * seed_nf,
                                    seed_valid.data() + (size_t)r * seed_nf);
        else
          THD_roi_mean_series(in[r], &vl, o.polort, seed_feat.data() + (size_t)r * seed_nf);
      }
      DSET_delete(in[r]);
      in[r] = nullptr;
      return true;
    };
    rsa_subjects_in_order(n, rsa_loader_count(in), load_one, [&](int r) {
      if (!bad[(size_t)r].empty()) ERROR_exit("Can't load dataset '%s': is it complete?", bad[(size_t)r].c_str());
      prog.step(r + 1);
    });
  }
  // Dataset models: the same features from their own datasets.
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
            rsa_location_features(run, m.dsets[r], l, pattern, m.loc_series[l].data() + (size_t)r * nf);
          }
          DSET_delete(m.dsets[r]);
          m.dsets[r] = nullptr;
          return true;
        },
        [&](int r) {
          if (!bad[(size_t)r].empty()) ERROR_exit("Can't load dataset '%s': is it complete?", bad[(size_t)r].c_str());
        });
  }
  if (pattern) run.T = -1;
  if (run.have_seed) {
    rsa_model m;
    m.name = "seedROI" + std::to_string(run.seed.label);
    m.kind = RSA_MODEL_SEED;
    std::vector<float> seed_tri;  // second order: the subjects' seed condition triangles
    m.rdm = o.zcensor ? THD_rdm_pairs_censored(n, seed_nf, seed_feat.data(), seed_valid.data(), o.neural_metric, nullptr)
            : rdmfeat ? rsa_second_order_from_patterns(n, nvals0, (int)run.seed_vox.size(), seed_feat.data(),
                                                       o.condition_metric, o.neural_metric, o.center_subject, seed_tri)
                      : THD_rdm_from_patterns(n, seed_nf, seed_feat.data(), o.neural_metric);
    if (m.rdm == nullptr) ERROR_exit("Quorrel: could not construct the seed representational geometry");
    if (!o.quiet) sign_message(run, m);
    if (o.save_rdm != nullptr) {
      char name[4200];
      snprintf(name, sizeof name, "%s_model_%s.1D", o.save_rdm, m.name.c_str());
      (void)THD_rdm_write_1D(name, m.rdm);
    }
    run.models.push_back(std::move(m));
  }
  if ((int)run.models.size() != expected_models)
    ERROR_exit("Quorrel internal error: built %d of %d models", (int)run.models.size(), expected_models);
  if (run.runs.resolved)
    rsa_runs_model_correlations(run);
  else
    model_correlations(run);  // features differ per location: see run.series sizes
  rsa_loo_warn_no_target(run);
}
