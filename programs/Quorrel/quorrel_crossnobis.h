// Run-wise (crossnobis) input of Quorrel: the run-wise table read and
// checked in stage 1, its datasets checked and loaded in stage 2, and one
// subject's cross-validated condition RDM at one location, optionally
// noise-normalised with the run residuals.
#pragma once

#include <cstdio>
#include <vector>

#include "analysis/rdm.h"
#include "analysis/runwise.h"
#include "programs/Quorrel/quorrel_opts.h"

struct rsa_run;

// Noise-normalisation workspace, sized for the largest location.
struct rsa_noise_work {
  int mode = 0;                  // 0 none, 1 diag, 2 shrinkage
  std::vector<float> run_resid;  // one run's residuals (longest run x p)
  std::vector<float> stacked;    // all runs of one subject, each demeaned
  std::vector<float> whiten;     // p x p (shrinkage only)
  std::vector<float> weights;    // p voxel weights
  std::vector<float> scratch;    // p values
};

// Caller-owned buffers of rsa_subject_crossnobis_rdm, made once per stage
// for the largest location and reused for every subject and location.
struct rsa_crossnobis_work {
  int pmax = 0;
  std::vector<std::vector<float>> run_pat;  // per run of the largest subject: K x p
  std::vector<float> raw;                   // with a mapping: largest brick count x p
  rsa_noise_work noise;
};

// Sizes the buffers for locations of at most pmax voxels.
void rsa_crossnobis_work_alloc(rsa_crossnobis_work &w, const THD_runwise_table *rt, int pmax, int noise_mode);

// Subject s's K x K crossnobis RDM over its runs at the p voxels vox (the
// datasets are read where they are loaded, loading missing bricks).  With
// mode 1 or 2 of the workspace the patterns are first scaled by diagonal
// noise weights or whitened, both estimated from the subject's run
// residuals, each run demeaned before pooling.  Null when the crossnobis
// builder (or the whitening) refuses the data.
THD_rdm *rsa_subject_crossnobis_rdm(int s, const int *vox, int p, const THD_runwise_table *rt, rsa_crossnobis_work &w);

// The same for subject s at location l of the run, with the run's buffers.
THD_rdm *rsa_location_crossnobis_rdm(const rsa_run &run, int s, int l);

// Stage 1, run-wise path after its first two rules: reads the table, checks
// residuals against -noise_norm and the mask grid, prints the summary.
// Fatal on every failure; the table is owned by the caller.
THD_runwise_table *rsa_runwise_stage1(const rsa_opts &o);

// Stage 2 with -runwiseTable: domain, subjects, item count, models and
// requests, data validation and loading.  Replaces the data-table stage 2.
void rsa_stage2_runwise(rsa_run &run, int expected_models);

// The report's estimator lines of a run-wise run ("# estimator" in classic
// RSA, "# condition estimator" in second-order IS-RSA), its centring line,
// the condition-mapping line and the condition order.
void rsa_runwise_report_lines(FILE *fp, const rsa_run &run);

// Per-worker scratch bytes of the crossnobis buffers for the memory
// pre-flight (0 without a run-wise table).
double rsa_crossnobis_worker_bytes(const rsa_run &run, double pmax);
