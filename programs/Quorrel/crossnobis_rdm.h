// Run-wise (crossnobis) input of Quorrel: the run-wise table read and
// checked in stage 1, its datasets checked and loaded in stage 2, and one
// subject's cross-validated condition RDM at one location, optionally
// noise-normalised with the run residuals.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "analysis/rdm.h"
#include "analysis/runwise.h"
#include "programs/Quorrel/options.h"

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

// Buffers of one crossnobis RDM, sized for the largest location: one K x p
// pattern block per run of the largest subject, with a mapping the raw
// bricks of one run, and the noise workspace.  Grown on demand (only ever
// for a larger location), so the same buffers serve every subject.
struct rsa_crossnobis_work {
  std::vector<std::vector<float>> run_pat;
  std::vector<float> raw;
  rsa_noise_work noise;
};

// Sizes the buffers for locations of at most pmax voxels.
void rsa_crossnobis_work_alloc(rsa_crossnobis_work &w, const THD_runwise_table *rt, int pmax, int noise_mode);

// Subject s's K x K crossnobis RDM over its runs at the p voxels vox (the
// datasets are read where they are loaded, loading missing bricks).  With
// mode 1 or 2 of the noise workspace the patterns are first scaled by
// diagonal noise weights or whitened, both estimated from the subject's run
// residuals, each run demeaned before pooling.  Null when the crossnobis
// builder (or the whitening) refuses the data.  brick (null, or per table
// row the sub-brick of each condition, empty for a row in condition order)
// takes each run's patterns into the run's condition order.  With
// cond_noise (K floats) each condition's noise is written there: the log of
// its patterns' variance across the runs that hold it (as the distances
// see them, after the noise normalisation), pooled over the voxels; NaN
// where fewer than 2 runs hold it or the variance is 0.  The classic
// module's rsa_subject_crossnobis_rdm (run, subject, location) calls this.
THD_rdm *rsa_crossnobis_rdm_at(int s, const int *vox, int p, const THD_runwise_table *rt,
                               std::vector<std::vector<float>> &run_pat, std::vector<float> &raw,
                               rsa_noise_work &noise, const std::vector<std::vector<int>> *brick,
                               float *cond_noise = nullptr);

// Every row's sub-brick labels (no condition mapping), matched to a series
// manifest's conditions row by row, or to the first row's labels without
// one (rsa_input_condition_orders: rows whose labels disagree are taken by
// them when reorder is set, else refused); with a mapping, its labels in
// condition order.
struct rsa_input_conditions;
rsa_input_conditions rsa_runwise_conditions(const rsa_opts &o, const THD_runwise_table *rt, bool reorder);

// The condition labels of a run-wise table in condition order: the mapped
// labels, else the first run dataset's sub-brick labels ("c%d" where one
// is missing).
std::vector<std::string> rsa_runwise_cond_labels(const THD_runwise_table *rt);

// Stage 1, run-wise path after its first two rules: reads the table, checks
// residuals against -noise_norm and the mask grid, prints the summary.
// Fatal on every failure; the table is owned by the caller.
THD_runwise_table *rsa_runwise_stage1(const rsa_opts &o);

// Stage 2 with -runwiseTable: domain, subjects, item count, models and
// requests, data validation and loading.  Replaces the data-table stage 2.
void rsa_stage2_runwise(rsa_run &run, int expected_models);

// The report lines of a run-wise table after the estimator and centring
// lines: the condition-mapping line (with a mapping) and the condition
// order.
void rsa_runwise_report_lines(FILE *fp, const rsa_run &run);

// Per-worker scratch bytes of the crossnobis buffers for the memory
// pre-flight (0 without a run-wise table).
double rsa_crossnobis_worker_bytes(const rsa_run &run, double pmax);
