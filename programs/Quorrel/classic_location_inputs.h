// What every feature of a classic-RSA run shares: the sets of stage 3
// (subject sign flips, condition relabellings, subject and condition
// resamples), the fixed model vectors, and at every location each
// subject's condition vector (all kept in the run's classic state), with
// the comparisons and the group test the features use.
#pragma once

#include "analysis/mantel.h"
#include "programs/Quorrel/classic_contrasts.h"
#include "programs/Quorrel/condition_rdms.h"
#include "programs/Quorrel/feature_steps.h"
#include "programs/Quorrel/run_record.h"

// Stage 3, first: the primary null (sign flips of whole subjects, or
// condition relabellings shared by every subject; row 0 is the identity in
// both), the condition relabellings of commonality and fitted models, and
// the -bootstrap subject resamples, each with its notice.  Sets the run's
// relabelling count.  Fatal when a set cannot be built.
void rsa_classic_loop_null(rsa_run &run);

// Stage 3, after the features' own draws: the -cond_bootstrap condition
// resamples with their notice and the scratch of the intervals, contrasts
// and commonality.  Fatal when they cannot be built.
void rsa_classic_loop_resamples(rsa_run &run);

// Stage 3, last: the fixed model vectors (and second moments), the
// comparison work and the location block.  Fatal when out of memory.
void rsa_classic_loop_work(rsa_run &run);

// The smallest group a classic location is tested with: the run's own
// smallest (2 for sign flips and Student t, 1 under -classic_null
// conditions, 3 for -bootstrap limits and fitted models).
int rsa_classic_min_subjects(const rsa_opts &o);

// Stage 4: each subject's condition vector at location l into the location
// block (a subject without a condition RDM here gets NaN, which propagates
// into this location's effects).  A subject without data here (flat
// patterns, a triangle without spread) takes no part: the others' rows lead
// the block (cs.nloc of them, named in cs.kept) and run.nused[l] counts
// them; with fewer than rsa_classic_min_subjects every row is NaN.
// Returns true when every row read is finite.
bool rsa_classic_location_vectors(rsa_run &run, int l, rsa_cond_work &cw);

// One warning per run where some subjects' condition patterns held values
// without data at some locations (run.gap_* counts of the location loop):
// how many locations, subjects and values, the fewest voxels a pattern was
// then formed over, and how many subjects kept too few.
void rsa_classic_warn_pattern_gaps(const rsa_run &run);

// While it lives, at a location where some subjects have no data, the
// classic state's sign flips are the run's read on the subjects with data,
// its -bootstrap draws are drawn over them, the models given per subject
// hold their rows, and lp.n and lp.kept name them; the run's own return
// when it goes.  Nothing at a location where every subject has data.
class rsa_classic_kept_sets {
 public:
  rsa_classic_kept_sets(rsa_run &run, rsa_loop &lp);
  ~rsa_classic_kept_sets();
  rsa_classic_kept_sets(const rsa_classic_kept_sets &) = delete;
  rsa_classic_kept_sets &operator=(const rsa_classic_kept_sets &) = delete;

 private:
  rsa_classic_state &cs_;
  rsa_loop &lp_;
  bool active_ = false;
  THD_perm_set *perm_ = nullptr;            // the run's sign flips, put aside
  THD_boot_set *boot_ = nullptr;            // the run's -bootstrap draws, put aside
  std::vector<std::vector<float>> models_;  // the run's per-subject model rows, put aside
  int n_ = 0;
};

// The location block as the contrasts, commonality and intervals read it.
rsa_classic_loc rsa_classic_location_block(const rsa_run &run);

// The comparison of a subject's vector x with a model's y (P pairs of K
// conditions): second-moment cosine for corr_cov/cosine_cov when the
// model's second moment ym2 is given, else the comparison metric.
float rsa_classic_compare(const rsa_opts &o, int K, int P, const float *x, const float *y, const float *xm2,
                          const float *ym2, THD_rdm_work *w);

// Model m's triangle for subject s (its own when the model is given per
// subject, else the fixed model's).
const float *rsa_classic_model_vector(const rsa_classic_state &cs, int m, int s);
// True when model m is given per subject.
bool rsa_classic_model_per_subject(const rsa_classic_state &cs, int m);

// The subject-level group test of classic RSA over n values (one per
// subject): sign flips with subj_perm (Student t without it); for a paired
// contrast with -group_test signedrank, the signed-rank test instead.
// null_store (D floats) receives the absolute null statistics when a set
// exists.
THD_rdm_test rsa_classic_subject_test(const rsa_run &run, int n, const float *values, bool contrast,
                                      float *null_store);
