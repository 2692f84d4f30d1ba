// Classic (within-subject) RSA and second-order IS-RSA: each subject's
// condition-by-condition RDM at a location, the subject-by-subject matrix of
// second-order IS-RSA, the classic run's shared state and the condition
// relabelling tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "analysis/condition_null_checks.h"
#include "analysis/mantel.h"
#include "analysis/perm_sets.h"
#include "analysis/resample_sets.h"
#include "analysis/rdm.h"
#include "programs/Quorrel/run_record.h"

struct THD_3DIM_DATASET;
struct rsa_noise_work;     // crossnobis noise-normalisation workspace (its own module)
struct rsa_cond_boot_set;  // classic_contrasts.h
struct rsa_classic_work;   // classic_contrasts.h

// Clipped Fisher z: -4 below -0.999329, 4 above 0.999329, atanh otherwise
// (NaN stays NaN).
float rsa_cz(float r);

// Caller-owned buffers of the condition-RDM builders, sized for the largest
// location and reused for every subject and location.
struct rsa_cond_work {
  std::vector<float> pattern;                    // K x p ordinary condition patterns
  std::vector<std::vector<float>> run_patterns;  // crossnobis: per run K x p
  std::vector<float> raw;                        // crossnobis with a mapping: raw bricks
  rsa_noise_work *noise = nullptr;               // crossnobis noise normalisation
  float *cond_noise = nullptr;                   // crossnobis: K log run-to-run variances out (null: none)
  float *cond_power = nullptr;                   // ordinary patterns: K log pattern variances out (null: none)
  float *cond_share = nullptr;                   // with cond_power: the patterns' mean pairwise similarity out
  bool flat = false;                             // out: the subject has no data here (see rsa_patterns_without_data)
  bool flat_condition = false;                   // out: flat only for a condition's pattern, not for the whole
  int voxels = 0, voxels_kept = 0;               // out: the pattern's voxels, those holding every condition
  long long values_out = 0;                      // out: values without data of the conditions with data
};

// What a subject's condition patterns at a location hold, by the shared
// no-data rule (analysis/no_data.h).
struct rsa_pattern_state {
  bool flat = false;            // no data there: every value the same, a condition without data, or too few voxels
  bool flat_condition = false;  // a condition without data (its pattern one value where the others vary)
  int voxels = 0, kept = 0;     // the voxels (features), and those that hold every condition
  long long values = 0;         // the values without data of the conditions that have data
};

// Judges a subject's K x p condition patterns (condition-major) and
// compacts them in place to the voxels that hold every condition (rows of
// st.kept values): a condition whose pattern holds one value where the
// subject's other conditions make that unlikely (a condition without
// trials, a condition image masked otherwise) is one without data, which
// correlates with no other condition and would read as distance 1 from
// each; an exact zero of a condition at a voxel where the subject's values
// make one unlikely (a condition image zero at part of the region) takes
// that voxel out of every condition's pattern, so that the subject's
// conditions are compared over the voxels where all of them hold data.
// The subject has no data there (st.flat) when every value is the same,
// when a condition has none, or when fewer than 3 voxels (of 3 or more)
// hold every condition.  A pattern of one voxel is one value whatever it
// holds: there only the whole block is judged.  Returns st.kept.
int rsa_patterns_with_data(int K, int p, float *patterns, rsa_pattern_state &st);

// True when a subject's K x p condition patterns hold no data
// (rsa_patterns_with_data, on a copy).  *condition_only (may be null): a
// condition without data, not every value; *st (may be null) the state.
bool rsa_patterns_without_data(int K, int p, const float *patterns, bool *condition_only,
                               rsa_pattern_state *st = nullptr);

// What the classic run keeps between stages.  Stage 2 fills the inputs;
// stage 3 the sets; stage 4 overwrites the location block at every location
// (before the model effects) so that later steps of the same location
// (contrasts, commonality, fitted models, intervals) read the same vectors.
struct rsa_classic_state {
  // Conditions (the items of every classic RDM).
  int K = 0;                                // condition count
  int P = 0;                                // K(K-1)/2 condition pairs
  std::vector<std::string> cond_label;      // condition labels in order (empty: "c%d")

  // Ordinary condition patterns: resident datasets in input-row order.  With
  // a condition long table (rows_per_subject = K) subject s's condition k is
  // dataset s*K + k with one sub-brick; otherwise (rows_per_subject = 1)
  // dataset s holds the K conditions as its sub-bricks.
  std::vector<THD_3DIM_DATASET *> dsets;
  int rows_per_subject = 1;
  // Per K-brick input (a subject's dataset, or a run-wise table row without
  // a condition mapping) the sub-brick of each condition in cond_label's
  // order: empty, or empty for an input, when the sub-bricks are in it.
  std::vector<std::vector<int>> input_brick;

  // Shared sets of stage 3 (owned here, read-only in stage 4).
  THD_perm_set *subj_perm = nullptr;  // sign flips over subjects (subjects null, -nperm > 0)
  THD_perm_set *cond_perm = nullptr;  // condition relabellings (conditions null, commonality, fits)
  int D = 0;                          // draws of the primary model null (0: none)
  int cond_rows = 0;                  // rows of cond_perm (0: none)
  THD_boot_set *subj_boot = nullptr;  // -bootstrap subject resamples (B x n)
  std::shared_ptr<rsa_cond_boot_set> cond_boot_set;   // -cond_bootstrap condition resamples (null: none)
  std::shared_ptr<rsa_classic_work> interval_work;  // scratch of the intervals, contrasts and commonality

  // Fixed model vectors (M x P triangles, model-major) and, with corr_cov or
  // cosine_cov, their K x K second-moment matrices (M x K x K).
  std::vector<float> model_tri, model_m2;
  // Models given per subject (-model_series_subjects time points): per model
  // either empty (fixed model) or n x P triangles, subject-major; a subject's
  // own triangle then replaces the fixed one in every comparison.
  std::vector<std::vector<float>> subj_model_tri;

  // Location block: the subjects' condition vectors at the current location.
  // A subject without data there (its patterns flat, or its triangle
  // without spread) takes no part: the rows of the nloc subjects with data
  // lead the block, and kept names them (empty: every subject, or too few
  // with data, when every row is NaN and the location has no test).
  int loc = -1;                  // location index the block belongs to
  int nloc = 0;                  // subjects whose rows the location's statistics read
  std::vector<int> kept;         // their indices where some subject has no data here
  // Where some subjects have no data here: their sign flips cannot reach
  // p 0.05 (too few of them), so the location takes no part in the
  // sign-flip families' maxima; the run's tally of such locations.
  bool below_level = false;
  int nbelow_level = 0, below_fewest = 0, below_most = 0;
  std::vector<float> tri;        // n x P subject triangles, subject-major, as built (similarity or distance)
  std::vector<float> m2;         // corr_cov/cosine_cov: n x K x K subject second moments
  std::vector<float> zs;         // M x n per model the subjects' clipped Fisher z (separate fits)
  std::vector<float> coef;       // -model_joint: n x M subject coefficients
  THD_rdm_work *work = nullptr;  // comparison work for K items (at least 3 model slots)

  std::vector<float> nc_low, nc_high;  // -noise_ceiling maps, one value per location

  // -classic_null conditions with run-wise input: per location the
  // subjects' log run-to-run variance of each condition (n x K) and the
  // tests of equal noise over the locations.
  std::vector<float> cond_noise;
  THD_condition_noise_tally noise_tally;
  // One estimate a condition (ordinary patterns): per location the
  // subjects' log pattern variance of each condition and their patterns'
  // mean similarity, and the tests of equal variance over the locations
  // (condition_signal_check.h).
  std::vector<float> cond_power, cond_share;  // n x K, n
  THD_condition_noise_tally signal_tally;

  rsa_classic_state() = default;
  rsa_classic_state(const rsa_classic_state &) = delete;
  rsa_classic_state &operator=(const rsa_classic_state &) = delete;
  ~rsa_classic_state();
};

// One subject's condition RDM at location l with the pattern metric (neural
// metric in classic RSA, -condition_metric in second-order IS-RSA):
// ordinary patterns (optionally centred per voxel over conditions, except
// for euclid), or with -runwiseTable the crossnobis RDM.  Null when the
// metric fails (e.g. a constant pattern).  Caller frees with THD_rdm_free.
// Sets w.flat when the subject's patterns there hold no data
// (rsa_patterns_without_data; with -runwiseTable: every run's patterns
// one value, the same in every run).
// Pattern sources: the classic state's resident datasets when it has any,
// else the pre-extracted location features run.series[l] (subject s: K x p).
// Location -1 is the seed ROI (run.seed_vox; resident datasets or run-wise
// inputs only).
THD_rdm *rsa_subject_condition_rdm(const rsa_run &run, int s, int l, int K, int metric, rsa_cond_work &w);

// The run-wise crossnobis branch (built in its own module): subject s's
// cross-validated (optionally noise-normalised) condition RDM at location l
// (-1: the seed ROI, run.seed_vox)
// from run.opts' -runwiseTable inputs; same ownership and null rule.
THD_rdm *rsa_subject_crossnobis_rdm(const rsa_run &run, int s, int l, int K, rsa_cond_work &w);

// The same from an explicit pattern block (K x p, modified when centring).
THD_rdm *rsa_condition_rdm_from_patterns(int K, int p, float *patterns, int metric, int center);

// Second-order IS-RSA at location l: every subject's condition RDM (as a
// dissimilarity triangle, similarities entering as 1 - v) into tri (n x
// K(K-1)/2), then the subjects' triangles compared by the neural metric.
// Null when any subject's RDM fails.
THD_rdm *rsa_second_order_rdm(const rsa_run &run, int l, int K, int cmetric, int nmetric, std::vector<float> &tri,
                              rsa_cond_work &w);
// The same from pre-extracted patterns: n subjects x (K x p) floats, each
// subject's condition RDM over its voxels that hold every condition
// (rsa_patterns_with_data).
THD_rdm *rsa_second_order_from_patterns(int n, int K, int p, const float *data, int cmetric, int nmetric,
                                        int center, std::vector<float> &tri);

// Stage 2 of classic RSA after the domain: the subject inputs (condition
// long table or one K-brick dataset per subject), item checks, matrix
// models over conditions, data validation, loading, model correlations.
void rsa_classic_stage2(rsa_run &run, int expected_models);
// Stages 3 and 4 of classic RSA: the shared sets, then per location the
// subjects' condition vectors and the steps of every feature of the run
// (which keep their maps) in a fixed order (classic_location_loop.cpp).
struct rsa_features;
void rsa_classic_infer(rsa_run &run, rsa_features &fs);

// Condition-relabelling group tests (-classic_null conditions).  Neural
// triangles: S x P subject-major; m2: S x K x K (metrics 5, 6; may be null
// otherwise).  The statistic is the mean over subjects of cz(a_s), or with
// model B of cz(a_s) - cz(b_s); with a set, p counts rows (identity
// included) whose |t_r| reaches |t_0| and null_store receives |t_r|.
THD_rdm_test rsa_cond_relabel_test(int S, int K, const float *tri, const float *m2, const THD_rdm *A,
                                   const THD_rdm *B, int metric, const THD_perm_set *set, THD_rdm_work *work,
                                   float *scratchA, float *scratchB, float *null_store);
// The same for a model given as one triangle per subject (S x P).
THD_rdm_test rsa_cond_relabel_test_subject(int S, int K, const float *tri, const float *model_tri, int metric,
                                           const THD_perm_set *set, THD_rdm_work *work, float *null_store);
