/*
 * Opens the mask and the subjects' datasets, then builds and saves what depends on the models. The
 * mask comes first: rsa_open_mask_domain stores it in run.tmpl and builds the domain, and
 * rsa_open_subject_inputs then measures each dataset against it. The model requests and the saved
 * matrices come later, once run.models is filled. Failures found here end the program through
 * ERROR_exit, so callers need not handle a partial result.
 */
#include "programs/Quorrel/subject_inputs.h"

#include <cstdio>

#include "dataset/dataset.h"
#include "dataset/formats/nifti_read.h"
#include "dataset/grid_match.h"
#include "programs/Quorrel/analysis_domain.h"
#include "programs/Quorrel/dataset_checks.h"
#include "programs/Quorrel/fitted_model_requests.h"
#include "programs/Quorrel/models.h"
#include "programs/Quorrel/output_set.h"
#include "runtime/messages.h"
#include "runtime/relative_folder.h"

THD_3DIM_DATASET *rsa_open_mask_domain(rsa_run &run) {
  const rsa_opts &o = *run.opts;
  THD_3DIM_DATASET *mask = THD_open_dataset(o.mask);
  if (mask == nullptr) ERROR_exit("Quorrel: can't open -mask dataset '%s'", o.mask);
  {
    // Atlas labels are read exactly, or refused.  This first load also
    // settles the loader's cached byte order before the subjects are read
    // on several workers.
    THD_nifti_read_options_scope exact({1, o.searchlight == nullptr ? 1 : 0});
    THD_load_datablock(mask->dblk);
  }
  // A load that fell short shows in the count of bricks in memory, so that count is compared with
  // the number the dataset declares before its values are checked.
  if (ISVALID_DSET(mask) && THD_count_databricks(mask->dblk) != DSET_NVALS(mask))
    ERROR_exit("Can't load dataset '%s': is it complete?", DSET_BRIKNAME(mask));
  rsa_check_mask_values(mask, o.searchlight == nullptr ? 1 : 0, "-mask");  // labels only in atlas mode
  run.tmpl = mask;
  rsa_check_dataset_output(run);
  rsa_build_domain(run, mask);
  if (o.seed_mask != nullptr) rsa_build_seed(run, mask);
  rsa_check_all_outputs(run);
  return mask;
}

std::vector<THD_3DIM_DATASET *> rsa_open_subject_inputs(const std::vector<rsa_input_row> &rows, bool from_cmdline,
                                                        THD_3DIM_DATASET *mask,
                                                        const std::function<void(size_t, THD_3DIM_DATASET *)> &check) {
  const int64_t nvox = DSET_NVOX(mask);
  // Slot q belongs to row q, so the result keeps the order of the table.
  std::vector<THD_3DIM_DATASET *> in(rows.size(), nullptr);
  for (size_t q = 0; q < rows.size(); q++) {
    const rsa_input_row &row = rows[q];
    in[q] = THD_open_dataset(row.file);
    if (in[q] == nullptr) {
      // Worked out before the branch because both messages below append it.
      const std::string folder = THD_relative_folder_line("InputFile", row.file, nullptr);
      if (from_cmdline)
        ERROR_exit(
            "Quorrel: can't open InputFile '%s' (row %d, Subj %s).\n"
            "       The table came from the command line, where\n"
            "       'InputFile' must be the LAST column.%s",
            row.file, row.row, row.subj, folder.c_str());
      ERROR_exit("Quorrel: can't open InputFile '%s' (row %d, Subj %s%s)%s", row.file, row.row, row.subj,
                 row.where.c_str(), folder.c_str());
    }
    // Voxels are matched by index, so a different count is fatal, while a grid that differs at an
    // equal count only draws a warning.
    if (DSET_NVOX(in[q]) != nvox)
      ERROR_exit("Quorrel: '%s' has %d voxels but the -mask has %d", row.file, (int)DSET_NVOX(in[q]), (int)nvox);
    if (!THD_same_grid(in[q], mask))
      WARNING_message(
          "Quorrel: grid mismatch between -mask and '%s'\n       differs in: %s (its voxels are read by index, as if "
          "on the -mask grid)",
          row.file, THD_grid_difference(mask, in[q]).c_str());
    // By now the dataset is open and has the mask's voxel count, so the callback need test only
    // the rule of its own input kind.
    check(q, in[q]);
  }
  return in;
}

void rsa_build_model_requests(rsa_run &run) {
  build_fits(run);
  build_contrasts(run);
  rsa_fitted_contrast_notes(run);
  build_commonality(run);
  if (!run.opts->quiet)
    for (const auto &m : run.models) sign_message(run, m);
}

void rsa_save_model_rdm(const rsa_run &run, const rsa_model &m) {
  if (run.opts->save_rdm == nullptr || m.rdm == nullptr) return;  // no request, or the RDM varies by location
  char name[4200];
  snprintf(name, sizeof name, "%s_model_%s.1D", run.opts->save_rdm, m.name.c_str());
  rsa_save_matrix(name, m.rdm);
}

void rsa_save_model_rdms(const rsa_run &run) {
  for (const auto &m : run.models) rsa_save_model_rdm(run, m);
}
