// What the IS-RSA location loop builds before its features run: the
// exchangeability blocks, the run's null (subject relabellings or temporal
// draws), and at each location the neural RDM and the dataset-model RDMs.
#pragma once

#include <vector>

#include "programs/Quorrel/feature_steps.h"
#include "programs/Quorrel/condition_rdms.h"

// Scratch of the neural and dataset-model RDMs, reused at every location.
struct rsa_neural_scratch {
  std::vector<float> tri2;  // second-order IS-RSA: subjects' condition triangles
  rsa_cond_work cond;       // second-order IS-RSA on run-wise input: crossnobis buffers
  std::vector<int> min_kept;  // -zcensor: per location the fewest TRs a subject pair kept
};

// The loop's counts and the fixed models' RDMs into lp.
void rsa_loop_start(const rsa_run &run, rsa_loop &lp);

// The -block strata into lp.block_code (empty without -block), with their
// information line.  Fatal when the column is not in the data table.
void rsa_loop_blocks(const rsa_run &run, rsa_loop &lp);

// The run's null: with -nperm > 0 either the temporal draws (-null
// timeshift or phase) or the subject relabelling set (row 0 the identity,
// owned by lp).  Sets lp.R and run.nrelabel.  Fatal when a set cannot be
// built.
void rsa_loop_null(rsa_run &run, rsa_loop &lp);

// The comparison scratch every feature shares (owned by lp) and, under
// -noise_ceiling, the reliability map.  Fatal when it cannot be allocated.
void rsa_loop_work(rsa_run &run, rsa_loop &lp);

// The split-half reliability of n subjects' rows of T points (x, n x T):
// the comparison of the subject RDMs of the two halves; -2 when the series
// are too short, NaN when a half's RDM cannot be formed.
float rsa_location_split_half(const rsa_opts &o, int n, int T, const float *x);

// The neural RDM of location l (caller frees; null when it cannot be
// built), with the location's reliability (-noise_ceiling) and its
// -save_rdm file.  Fatal under -zcensor when a subject pair keeps fewer
// than 3 valid points.
THD_rdm *rsa_location_neural(rsa_run &run, int l, rsa_neural_scratch &scr);

// The RDM of dataset model m at location l from its features (caller
// frees; null when it cannot be built); tri: second-order scratch.
THD_rdm *rsa_dataset_model_rdm(const rsa_run &run, int m, int l, std::vector<float> &tri);
// True when some pair of r differs from another (an RDM whose pairs are all
// alike correlates with nothing).
bool rsa_rdm_varies(const THD_rdm *r);

// Rebuilds the dataset models' RDMs of location l into lp.mrdm; false when
// one of them cannot be built (the location then has no test).  One
// without variance at l is left null (the tests it enters are NaN there)
// and marked in its model's flat map.
bool rsa_location_dataset_models(rsa_run &run, rsa_loop &lp, int l, rsa_neural_scratch &scr);
// Frees the dataset models' RDMs of the current location.
void rsa_free_dataset_models(const rsa_run &run, rsa_loop &lp);

// Another comparison scratch of the size rsa_loop_work made (caller frees
// with THD_rdm_work_free; fatal when it cannot be allocated).
THD_rdm_work *rsa_loop_new_work(const rsa_run &run, const rsa_loop &lp);

// One warning per dataset model that had no data for some subjects at some
// locations (they were left out there), and one per dataset model that had
// no variance at some locations, with their counts (its statistics there
// are NaN).
void rsa_loop_report_flat(const rsa_run &run);

// Under -zcensor (unless quiet) the information line of every location:
// the fewest TRs a subject pair kept there.
void rsa_loop_report_kept(const rsa_run &run, const rsa_neural_scratch &scr);

// Frees what lp owns and the run's temporal draws.
void rsa_loop_release(rsa_run &run, rsa_loop &lp);
