// The steps every inference feature of the IS-RSA location loop offers, and
// the data of the loop they share.  A feature keeps its own draws and
// scratch; the loop runs the enabled features in one fixed order:
//   draw     stage 3, before the run's null (relabelling set or temporal
//            draws) is built
//   prepare  stage 3, after it (the set and its size R are known)
//   neural   stage 4, at each location once its neural RDM is built and
//            before its dataset models (which may void the RDM)
//   location stage 4, after the location's dataset models are built
//            (neural null: the location has no test)
// and in stage 5, in the same order, its results:
//   reduce   FDR and family-wise reduction of its maps
//   report   its header lines at a fixed place of the text report, its
//            columns and values in every location row (after the models,
//            or after each model, contrast or commonality output), or
//            the whole location table of a layout of its own
//   bricks   its number of dataset bricks and its bricks at fixed places
// Classic RSA (condition RDMs per subject) runs its own features through
// the same steps in its own loop (classic_location_loop.cpp): draw after
// its relabelling sets and subject resamples, prepare after its condition
// resamples, location once the subjects' condition vectors are built (no
// neural step).
// What a feature draws or allocates it frees itself (its destructor); the
// features live from stage 3 to the last brick (rsa_features, owned by
// main).
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "programs/Quorrel/bootstrap_sets.h"
#include "programs/Quorrel/run_record.h"
#include "programs/Quorrel/temporal_draws.h"

struct THD_perm_set;
struct THD_rdm_work;
struct THD_rdm_mantel_cache;
struct rsa_loop_part;  // location_loop.cpp: one part's partial null maxima

// What the features of one location loop share (owned by the loop).
struct rsa_loop {
  int n = 0, L = 0, M = 0, K = 0, Q = 0;  // subjects, locations, models, contrasts, nuisances
  int R = 0;                               // relabellings or temporal draws (0: no null)
  bool regress = false;                    // joint regression or nuisances
  int rank_mode = 2;                       // 1 Spearman, 2 Pearson ranks of a regression
  std::vector<int> block_code;             // -block strata (empty without -block)
  THD_perm_set *set = nullptr;             // subject relabellings (null: none)
  rsa_temporal_draws temporal;             // -null timeshift or phase draws (instead of set)
  rsa_boot_state boot;                     // superiority and -bootstrap draws (IS-RSA)
  THD_rdm_work *work = nullptr;            // comparison scratch of every feature
  THD_rdm_mantel_cache *mantel_cache = nullptr;   // searchlight: relabelled fixed models
  std::vector<int> mantel_slot;            // per model its cache slot (-1: none)
  // The current location.
  THD_rdm *neural = nullptr;               // its subject RDM (null: no test)
  std::vector<THD_rdm *> mrdm;             // per model its RDM at this location
  std::vector<THD_rdm *> nuis;             // the -ortvec nuisance RDMs at this location
  // A location where some subjects have no data (location_subjects.h) runs
  // on a record of its own over the n subjects that have: the neural, model
  // and nuisance matrices, the sets and draws restricted to them.
  const int *kept = nullptr;               // the run's index of each of the n subjects (null: every subject)
  const float *series = nullptr;           // their rows of the location's series (null: run.series[l])
  std::vector<const THD_rdm *> cneg;       // per contrast A's and B's negated matrices over them (empty: the contrasts')
  // Classic RSA: the shared sets, model vectors and the location's subject
  // vectors are in the run's classic state (condition_rdms.h).
  bool classic = false;                    // items are conditions; no subject RDM
  int nconditions = 0;                     // classic: conditions per matrix
  const THD_perm_set *cond_set = nullptr;  // classic: condition relabellings (null: none)
  const float *cond_vectors = nullptr;     // classic: every subject's condition triangle here (null: no test)
  // IS-RSA locations on several workers (location_loop.cpp): each worker
  // has its own copy of this record (own neural, mrdm and work).
  int nworkers = 1;               // workers the features keep scratch for (set before prepare)
  int worker = 0;                 // the worker running the current location, 0..nworkers-1
  int row_workers = 1;            // few locations: one at a time, the cached Mantel relabellings split over this many workers
  rsa_loop_part *part = nullptr;  // several workers: the current part's maxima (null: the families' own)
};

// True when every model has its RDM at the current location (a dataset
// model without variance there has none).
inline bool rsa_loop_all_models(const rsa_loop &lp) {
  for (const THD_rdm *r : lp.mrdm)
    if (r == nullptr) return false;
  return true;
}

// Raises the maximum null of family f by the R null values at the current
// location: into f itself on one worker, else into the current part's
// partial maxima, which the loop combines in part order (the parts are
// consecutive location ranges) after the last location, so every maximum
// is the serial loop's, bit for bit.
void rsa_loop_max_into(rsa_loop &lp, rsa_family &f, int R, const float *nulls);

// Where in the text report a feature's header lines go.
enum rsa_report_place {
  RSA_LINES_CONTRASTS,  // after the contrast lines
  RSA_LINES_SEED,       // after the seed lines
  RSA_LINES_INTERVALS,  // the bootstrap lines, before the strata line
  RSA_LINES_BOOTSTRAP,  // after the bootstrap lines
  RSA_LINES_INPUTS,     // after the model-series lines, before nsubj
};
// Where in the result dataset a feature's bricks go.
enum rsa_brick_place {
  RSA_BRICKS_MODELS,     // after every model's effect and z
  RSA_BRICKS_MODEL_FWE,  // after the models' family-wise z
  RSA_BRICKS_CONTRASTS,  // after those: classic RSA's contrast block
  RSA_BRICKS_BOOTSTRAP,  // after the noise ceiling: the -bootstrap interval ends
  RSA_BRICKS_INTERVALS,  // after the -bootstrap interval ends
  RSA_BRICKS_LAST,       // at the end
};
// Hands one location map to the dataset: put(values, label, marked-as-z).
using rsa_put_brick = std::function<void(const std::vector<float> &, const std::string &, bool)>;

// One inference feature: each step does nothing unless overridden.
class rsa_feature {
 public:
  virtual ~rsa_feature() = default;
  virtual void draw(rsa_run &, rsa_loop &) {}
  virtual void prepare(rsa_run &, rsa_loop &) {}
  virtual void neural(rsa_run &, rsa_loop &, int) {}
  virtual void location(rsa_run &, rsa_loop &, int) {}
  // Whether the neural and location steps may run for several locations at
  // once (after prepare): true when they do nothing in this run, or keep
  // their scratch per worker (lp.worker) and raise maxima through
  // rsa_loop_max_into.  Any false runs the whole loop on one worker.
  virtual bool concurrent(const rsa_run &, const rsa_loop &) const { return false; }
  // After the last location of a part (lp.part still set), or of the loop
  // on one worker: completes what the location steps of the part left for
  // several locations at once.
  virtual void part_done(rsa_run &, rsa_loop &) {}
  virtual void reduce(rsa_run &) {}
  virtual void report_lines(const rsa_run &, FILE *, rsa_report_place) {}
  // Writes the whole location table of a layout of its own: true if it did.
  virtual bool report_table(const rsa_run &, FILE *) { return false; }
  virtual void report_columns(const rsa_run &, FILE *) {}
  virtual void report_values(const rsa_run &, FILE *, int) {}
  // Columns after those of model m, contrast c, commonality output k (name:
  // its name) of the location table, and after time point t of the long
  // model-series table: the header when l < 0, else the values at l.
  virtual void model_columns(const rsa_run &, FILE *, int /*m*/, int /*l*/) {}
  virtual void contrast_columns(const rsa_run &, FILE *, int /*c*/, int /*l*/) {}
  virtual void commonality_columns(const rsa_run &, FILE *, int /*k*/, const char * /*name*/, int /*l*/) {}
  virtual void series_columns(const rsa_run &, FILE *, int /*t*/, int /*l*/) {}
  virtual int nbricks(const rsa_run &) { return 0; }
  virtual void bricks(const rsa_run &, rsa_brick_place, const rsa_put_brick &) {}
};

// The features of one run in their fixed order (owned by main from stage 3
// to the last brick).
struct rsa_features {
  std::vector<std::unique_ptr<rsa_feature>> steps;  // loop order
  std::unique_ptr<rsa_feature> runs;                // IS-RSA repeated runs: replace every test of a location (null in classic RSA)
};
// Every feature of a run of the given mode (location_loop.cpp).
rsa_features rsa_make_features(int mode);
// The features in results order: the loop's, then repeated runs.
std::vector<rsa_feature *> rsa_feature_order(const rsa_features &fs);

// The features of an IS-RSA run in loop order (each file holds one).
std::unique_ptr<rsa_feature> rsa_temporal_feature();       // temporal_null_step.cpp
std::unique_ptr<rsa_feature> rsa_mantel_feature();         // mantel_regression_step.cpp
std::unique_ptr<rsa_feature> rsa_contrast_feature();       // model_contrast_step.cpp
std::unique_ptr<rsa_feature> rsa_commonality_feature();    // commonality_step.cpp
std::unique_ptr<rsa_feature> rsa_bootstrap_feature();      // bootstrap_interval_step.cpp
std::unique_ptr<rsa_feature> rsa_fitted_feature();         // fitted_model_step.cpp
std::unique_ptr<rsa_feature> rsa_loso_feature();           // leave_one_subject_out_step.cpp
// Repeated runs analysed run by run replace every test of a location.
std::unique_ptr<rsa_feature> rsa_repeated_runs_feature();  // repeated_runs_step.cpp

// The features of a classic-RSA run in loop order (the fitted models are
// the IS-RSA feature, which also fits conditions).
std::unique_ptr<rsa_feature> rsa_classic_noise_ceiling_feature();  // classic_noise_ceiling_step.cpp
std::unique_ptr<rsa_feature> rsa_classic_model_feature();          // classic_model_step.cpp
std::unique_ptr<rsa_feature> rsa_classic_interval_feature();       // classic_interval_step.cpp
std::unique_ptr<rsa_feature> rsa_classic_contrast_feature();       // classic_contrast_step.cpp

// Shared by the features (location_inputs.cpp).
// A family of L location maps with a maximum null of R entries.
void rsa_make_family(rsa_family &f, int L, int R);
// Fisher z limited to +-4, for effects without a null.
float rsa_clipped_fisher(float r);
// Stage 5 (results_output.cpp): q-values (with a null of R rows, or
// calibrated without one) and the family-wise p and z of one family from
// its maximum null; the tail is read at the family's pivotal statistic when
// it has one, else (by_second) at the second map, else at the effect.
// counts: each location's subjects with data (run.nused), where locations
// of unequal counts are read against every count's maxima
// (family_wise_counts.h); null: the one maximum.
void rsa_reduce_family(rsa_family &f, int L, int R, bool calibrated = false, bool by_second = false,
                       const std::vector<int> *counts = nullptr);
