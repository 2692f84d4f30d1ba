// The data a Quorrel run builds in stage 2 and the results stages 3 to 5
// fill and write.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "analysis/rdm.h"
#include "programs/Quorrel/effect_maps.h"
#include "programs/Quorrel/fitted_results.h"
#include "programs/Quorrel/loso_results.h"
#include "programs/Quorrel/options.h"
#include "programs/Quorrel/repeated_run_results.h"

struct THD_3DIM_DATASET;
struct THD_runwise_table;
struct rsa_crossnobis_work;
struct rsa_classic_state;  // condition_rdms.h
struct rsa_features;       // feature_steps.h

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
  std::vector<float> rank_values;                 // annak and nn column (and run trait) models: the values ranked
  std::vector<THD_3DIM_DATASET *> dsets;          // dataset model: one per subject
  std::vector<std::vector<float>> loc_series;     // dataset model: per location nsubj x features
  std::vector<unsigned char> flat;                // dataset model: per location 1 where it has no variance
  std::vector<unsigned char> partial;             // dataset model: per location 1 where some subjects lack data
  std::vector<THD_rdm *> run_rdms;                // run model: one RDM per labelled run (owned)
  std::vector<std::vector<float>> run_rank_values;  // annak and nn run model: per labelled run the values ranked
};

// A commonality request: two or three models and its component names.
struct rsa_commonality {
  int nmodel = 2;
  int m[3] = {0, 0, 0};
  std::vector<std::string> names;  // 5 or 10 component names
  int first = 0;                   // position of its first component among all outputs
};

// The location maps of the families every mode shares: the models (one per
// time point of a model series), the model contrasts and the commonality
// outputs.
struct rsa_effect_families {
  std::vector<rsa_family> mfam, cfam, kfam;  // models, contrasts, commonality outputs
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
  std::vector<std::string> nuisance_name; // beside each nuisance RDM: "COLUMN_diff", "COLUMN_sum"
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
  std::vector<unsigned char> seed_flat;  // per subject 1 without data in the seed ROI (left out everywhere)
  int excluded = 0;

  int nrelabel = 0;                       // rows of the relabelling set used (0: none)
  std::vector<int> nused;                 // per location the subjects with data there, which its statistics use
  std::vector<int> ncondition_out;        // per location those left out for a condition's pattern alone
  // Values without data inside the subjects' series (location_points.h):
  // per location 1 where some subject's series there holds some (not a
  // number in series), and what the location made of them.
  std::vector<unsigned char> gaps;
  std::vector<int> gap_series;            // the subjects with data whose series hold gaps
  std::vector<long long> gap_values;      // their values without data
  std::vector<int> gap_left;              // of them, those left out there
  std::vector<int> gap_columns, gap_width;  // the columns every kept subject holds (-1: no choice made), of how many
  std::vector<rsa_commonality> comm;
  rsa_effect_families families;                   // the shared location maps
  std::vector<std::vector<unsigned char>> valid;  // -zcensor: per location nsubj x T flags
  std::vector<float> reliability;         // -noise_ceiling: split-half value per location
  std::vector<THD_rdm *> neural;          // per location its neural RDM (for -save_rdm)
  int64_t start_ms = 0;

  // What stages 1 and 2 read for the inference features (their maps live in
  // the features), and the interval maps of the shared families.
  rsa_repeated_run_results runs;          // -run_column repeated-run table
  rsa_loso_targets loso;                  // -loo prediction targets
  rsa_fitted_results fitted;              // -model_fit component-model requests

  // Classic RSA (condition RDMs per subject).
  std::shared_ptr<rsa_classic_state> classic;  // -mode RSA: inputs, sets, location vectors
  int nitems = 0;                              // rows of every RDM: subjects, or conditions in -mode RSA

  // Run-wise (crossnobis) inputs.
  THD_runwise_table *runwise = nullptr;          // -runwiseTable (owned by main)
  std::shared_ptr<rsa_crossnobis_work> cn_work;  // crossnobis buffers for the largest location
};

// The subjects with data at location l, which its statistics used.
inline int rsa_location_nused(const rsa_run &run, size_t l) {
  return l < run.nused.size() ? run.nused[l] : run.nsubj;
}

// Stage 3 and 4: the relabelling set and the location loop, through the
// run's features (which keep their state for stage 5; classic RSA runs
// its own loop through its features).
void rsa_infer(rsa_run &run, rsa_features &fs);  // location_loop.cpp
// Stage 5: FWE/FDR, the text report, the result dataset, hints; the
// features add their own results at fixed places.
void rsa_reduce(rsa_run &run, const rsa_features &fs);
void rsa_write_report(const rsa_run &run, const rsa_features &fs, const char *path);
void rsa_write_dataset(const rsa_run &run, const rsa_features &fs, int argc, char **argv);
void rsa_print_hints(const rsa_run &run);
// All of stage 5 in order: reduction, report, dataset, the output set
// committed (every output in place, or none replaced; fatal on failure),
// hints.
void rsa_write_results(rsa_run &run, const rsa_features &fs, int argc, char **argv);
// Output names, checked before any computation: refuses an existing report
// (and dataset) unless overwriting is allowed.
void rsa_check_outputs(const rsa_opts &o);
void rsa_check_dataset_output(const rsa_run &run);
// Adds the -save_rdm matrices of the locations and checks every output name
// of the run (existing files, directories) before the long computation.
void rsa_check_all_outputs(const rsa_run &run);
