// The subject inputs of Quorrel's stage 2: the mask with its analysis
// domain, the one opener of every kind of subject input row, the model
// requests every input kind builds after its models, and the saved model
// matrices.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "programs/Quorrel/run_record.h"

// Opens -mask, loads it exactly (atlas labels are read as stored or
// refused), checks its values, makes it the output template, builds the
// atlas or searchlight domain and the seed ROI, and checks every output
// name.  Fatal on any failure; returns the mask (owned by run.tmpl).
THD_3DIM_DATASET *rsa_open_mask_domain(rsa_run &run);

// One subject input row to open: its file, its 1-based row in the table,
// the subject label, and the rest of the row's name in messages (such as
// ", condition A"; empty for plain subject rows).
struct rsa_input_row {
  const char *file;
  int row;
  const char *subj;
  std::string where;
};

// Opens the dataset of every row in order.  Stops at a file that cannot be
// opened (reminding that a command-line table must end in its InputFile
// column when from_cmdline) or that has another voxel count than the mask;
// warns at a grid that differs from the mask's.  check(q, dset) runs on
// each dataset as soon as it is open, for the brick-count rule of the
// input kind.  The caller owns the returned datasets.
std::vector<THD_3DIM_DATASET *> rsa_open_subject_inputs(const std::vector<rsa_input_row> &rows, bool from_cmdline,
                                                        THD_3DIM_DATASET *mask,
                                                        const std::function<void(size_t, THD_3DIM_DATASET *)> &check);

// The requests built over the models of every input kind: fitted models,
// model contrasts, commonality analyses, then (unless -quiet) the sign
// line of each model.
void rsa_build_model_requests(rsa_run &run);

// Writes the RDM of every model that has one to PREFIX_model_NAME.1D of
// -save_rdm through the output set (an existing file is refused without
// -overwrite; a failed write is fatal).  Nothing without -save_rdm.
void rsa_save_model_rdms(const rsa_run &run);
// The same for one model.
void rsa_save_model_rdm(const rsa_run &run, const rsa_model &m);
