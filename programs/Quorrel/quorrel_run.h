// The data a Quorrel run builds in stage 2 and the results stages 3 to 5
// fill and write.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "analysis/rdm.h"
#include "programs/Quorrel/quorrel_fitted_types.h"
#include "programs/Quorrel/quorrel_opts.h"

struct THD_3DIM_DATASET;
struct THD_runwise_table;
struct rsa_crossnobis_work;
struct rsa_run_design;
struct rsa_classic_state;  // quorrel_classic.h
struct THD_boot_set;
struct rsa_cond_boot_set;  // quorrel_classic2.h
struct rsa_classic_work;   // quorrel_classic2.h

// One analysed location (an atlas ROI) as the later stages see it.
struct rsa_location {
  int label = 0;
  std::string name;  // label name, or "-"
  int nvox = 0;
};

// Model rule words of the column models (for the sign messages).
enum { RSA_MODEL_COLUMN = 1, RSA_MODEL_MATRIX = 2, RSA_MODEL_SEED = 4, RSA_MODEL_DSET = 5, RSA_MODEL_SUBJECT = 6 };

struct rsa_model {
  std::string name;
  int kind = RSA_MODEL_COLUMN;
  int rule = 0;          // column models: 1 annak 2 nn 3 euclid 4 absdiff 5 match; 0 profile
  THD_rdm *rdm = nullptr;  // fixed RDM (owned); null for a dataset model
  std::vector<THD_3DIM_DATASET *> dsets;          // dataset model: one per subject
  std::vector<std::vector<float>> loc_series;     // dataset model: per location nsubj x features
  std::vector<THD_rdm *> run_rdms;                // run model: one RDM per labelled run (owned)
};

struct rsa_contrast {
  std::string name;
  int a = 0, b = 0;  // model indices
};

// A commonality request: two or three models and its component names.
struct rsa_commonality {
  int nmodel = 2;
  int m[3] = {0, 0, 0};
  std::vector<std::string> names;  // 5 or 10 component names
  int first = 0;                   // position of its first component among all outputs
};

// Per-effect location maps and FWE/FDR results of one family.
struct rsa_family {
  std::vector<float> effect, second, p, z, q, pfwe, zfwe;
  std::vector<float> maxnull;  // one entry per relabelling
};

struct rsa_run {
  rsa_opts *opts = nullptr;  // stage 2 may clear options a searchlight ignores
  int nsubj = 0;
  std::vector<std::string> subj;          // subject labels in table order
  std::vector<rsa_location> loc;          // domain order
  int T = 0;                              // length of each subject series
  std::vector<std::vector<float>> series; // per location: nsubj x T, subject-major
  std::vector<rsa_model> models;
  std::vector<THD_rdm *> nuisance;        // -ortvec: |diff| and sum per column
  std::vector<rsa_contrast> contrasts;
  THD_3DIM_DATASET *tmpl = nullptr;       // the mask dataset (output grid)
  std::vector<std::vector<int>> vox;      // per location its voxel indices
  bool searchlight = false;               // locations are searchlight spheres
  std::vector<int> center;                // searchlight: centre voxel per location
  int nb_points = 0;                      // searchlight: neighbourhood offsets

  // seed ROI of representational connectivity (-seed_mask)
  bool have_seed = false;
  rsa_location seed;
  std::vector<int> seed_vox;
  int excluded = 0;

  int nrelabel = 0;                       // rows of the relabelling set used (0: none)
  std::vector<rsa_commonality> comm;
  std::vector<rsa_family> mfam, cfam, kfam;  // models, contrasts, commonality outputs
  std::vector<std::vector<unsigned char>> valid;  // -zcensor: per location nsubj x T flags
  std::vector<float> reliability;         // -noise_ceiling: split-half value per location
  std::vector<THD_rdm *> neural;          // per location its neural RDM (for -save_rdm)
  int64_t start_ms = 0;

  // Long tables and repeated runs.
  rsa_run_design *rdesign = nullptr;      // -run_column: the repeated-run table (from stage 1)
  bool run_resolved = false;              // -run_analysis separate or mean
  std::vector<rsa_family> rfam;           // run-resolved: model x run maps, model-major
  std::vector<rsa_family> rcfam;          // run-resolved: model x run-contrast maps, model-major
  std::vector<std::vector<float>> rmax;   // run-resolved: per model the run/contrast x space maxima

  // Classic RSA (condition RDMs per subject).
  std::shared_ptr<rsa_classic_state> classic;  // -mode RSA: inputs, sets, location vectors
  int nitems = 0;                              // rows of every RDM: subjects, or conditions in -mode RSA

  // Run-wise (crossnobis) inputs.
  THD_runwise_table *runwise = nullptr;          // -runwiseTable (owned by main)
  std::shared_ptr<rsa_crossnobis_work> cn_work;  // crossnobis buffers for the largest location

  // Classic contrasts, commonality and dual intervals.
  std::shared_ptr<rsa_cond_boot_set> cond_boot;  // -cond_bootstrap draws (classic RSA)
  const THD_boot_set *classic_boot = nullptr;    // -bootstrap subject draws (classic state's)
  // (the -bootstrap interval maps mlo ... khi below also hold the dual
  // intervals; a classic contrast's interval is that of its zDiff)
  std::vector<std::vector<float>> mclo, mchi;    // per model: -cond_bootstrap interval maps
  std::vector<std::vector<float>> crdiff;        // per contrast: rDiff map (classic; effect holds zDiff)
  int cdraws = 0, kdraws = 0;                    // rows of the classic contrast and commonality nulls
  std::shared_ptr<rsa_classic_work> classic_work;  // their per-location scratch

  // Temporal nulls.
  struct THD_shift_set *shift_set = nullptr;  // -null timeshift: draw 0 unshifted
  struct THD_phase_set *phase_set = nullptr;  // -null phase: draw 0 unrandomised
  std::vector<unsigned char> lag_needed;      // timeshift: P x T, relative lags some draw needs
  int ndraw = 0;                              // draws D of the temporal set (0: no temporal null)

  // Bootstrap intervals.
  int nsup = 0;  // superiority bootstrap draws of the contrast family (0: none)
  std::vector<std::vector<float>> mlo, mhi, clo, chi, klo, khi;  // -bootstrap interval maps

  // Leave-one-subject-out prediction.
  // Per model the model whose computation it shares (itself for the first
  // of identical targets) and its family (its row of the maximum null);
  // both -1 for a model that is not a prediction target.
  std::vector<int> loo_rep, loo_fam;
  std::vector<std::vector<int>> loo_cols;    // per model: its data-table columns
  int loo_ntarget = 0, loo_nfamily = 0, loo_maxcols = 0;
  std::vector<rsa_family> loo;               // per model: looR, looP, looZ, looQ, looPfwe, looZFWE
  std::vector<std::vector<float>> loo_null;  // per family: maximum over locations, per relabelling
  int loo_nnull = 0;                         // relabellings of the maximum null (0: no family)
  std::vector<std::vector<float>> loo_lo, loo_hi;  // per model: -bootstrap interval ends

  // Fitted component models.
  std::vector<rsa_fit> fits;              // -model_fit requests in option order
  std::vector<rsa_contrast> fcontrasts;   // contrasts of two fitted models (indices into fits)
  bool have_condfold = false;             // -fit_condfold read
  rsa_condfold condfold;
  int fit_nweight = 0;                    // components of all fits (weight slots)
  int fit_nnull = 0;                      // relabellings of the fitted-model null (0: none)
  int fit_nboot = 0;                      // draws of the fitted superiority bootstrap (0: none)
  std::vector<rsa_family> ffam, gfam;     // fitted models, fitted contrasts
  std::vector<std::vector<float>> fweight;  // per weight slot: mean component weight per location
};

// Stage 3 and 4: the relabelling set and the location loop.
void rsa_infer(rsa_run &run);  // location_loop.cpp
// Stage 5: FWE/FDR, the text report, the result dataset, hints.
void rsa_reduce(rsa_run &run);
void rsa_write_report(const rsa_run &run, const char *path);
void rsa_write_dataset(const rsa_run &run, int argc, char **argv);
void rsa_print_hints(const rsa_run &run);
// Output names, checked before any computation: refuses an existing report
// (and dataset) unless overwriting is allowed.
void rsa_check_outputs(const rsa_opts &o);
void rsa_check_dataset_output(const rsa_run &run);
// Adds the -save_rdm matrices of the locations and checks every output name
// of the run (existing files, directories) before the long computation.
void rsa_check_all_outputs(const rsa_run &run);
