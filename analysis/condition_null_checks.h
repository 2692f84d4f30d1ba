// What a condition-relabelling null can see of its own assumptions: a test
// that the conditions' estimates are equally noisy (relabellings assume
// exchangeable conditions, and a noisier group of conditions breaks that),
// with the rates measured on designs that break it (bench/condition_null),
// and the number of distinct relabellings a model admits (a two-group model
// of few conditions has so few that its p cannot reach 0.05).
#pragma once

#include <string>
#include <vector>

struct THD_perm_set;

// A test of equal noise across conditions at one location, from the log
// noise variance of every subject's condition estimates (S x K,
// subject-major; a subject with a value that is not finite is left out):
// the F of the conditions in the two-way layout of subjects and conditions
// (subjects' levels removed, so each subject may be as noisy as it is).
struct THD_condition_noise_test {
  int nsubj = 0;      // complete subjects used (0: not tested)
  double F = 0.0;     // conditions' mean square over the residual's
  double p = 1.0;     // upper tail of F(K-1, (K-1)(nsubj-1)); 1 when not tested
  double ratio = 1.0; // largest over smallest condition variance, subjects' levels removed
  std::vector<float> level;  // each condition's mean log variance less the grand mean (empty when not tested)
};

// Needs at least 2 complete subjects and 2 conditions; otherwise nsubj 0.
THD_condition_noise_test THD_condition_noise_check(int S, int K, const float *lognoise);

// The tests of one run over its locations (ROIs, searchlight centres,
// windows): the run warns when any location's p is at most 0.001 over the
// number tested (so equal noise at every location warns in at most 0.001
// of runs).
struct THD_condition_noise_tally {
  std::vector<double> p, ratio;            // per tested location
  std::vector<std::vector<float>> level;   // per tested location, the conditions' levels
  void add(const THD_condition_noise_test &t) {
    if (t.nsubj > 0) p.push_back(t.p), ratio.push_back(t.ratio), level.push_back(t.level);
  }
};

// The level of the whole run's decision.
#define THD_CONDITION_NOISE_LEVEL 0.001

// Locations that reject at the run's level (0 when none was tested).
int THD_condition_noise_rejected(const THD_condition_noise_tally &tally);

// The programs and distances whose designs were measured (Oskern's by its
// metric; Quorrel's run-wise input is crossnobis).  QUORREL_EUCLID:
// -neural_metric euclid on one estimate a condition, where the run sees no
// noise and every run is told the rates.
enum {
  THD_CONDNULL_QUORREL = 0,
  THD_CONDNULL_OSKERN = 1,
  THD_CONDNULL_OSKERN_CORR = 2,
  THD_CONDNULL_OSKERN_COSINE = 3,
  THD_CONDNULL_OSKERN_EUCLID = 4,
  THD_CONDNULL_QUORREL_EUCLID = 5,
  // Designs of unequal signal at equal noise (the clearer half's signal a
  // multiple of the rest's, true patterns of one shape): Oskern's metrics
  // that are not cross-validated.
  THD_CONDNULL_OSKERN_SIGNAL_CORR = 10,
  THD_CONDNULL_OSKERN_SIGNAL_COSINE = 11,
  THD_CONDNULL_OSKERN_SIGNAL_EUCLID = 12
};

// True for the programs whose rows hold designs of unequal signal.
bool THD_condition_null_signal_rows(int program);

// One measured design: the condition null's and the subject sign flips'
// share of true-null tests with p <= 0.05 and of studies with a family-wise
// p <= 0.05 (the larger over the bench's models).
struct THD_condition_null_row {
  int program;
  int subjects, conditions;
  float ratio;  // noise variance of the noisier half of the conditions over the rest's (1: equal);
                // in rows of unequal signal, the clearer half's signal over the rest's
  float seen;   // the median ratio the warning named there (the test's own estimate)
  float per_test, fwe, flip_per_test, flip_fwe;
  int studies;
};

const std::vector<THD_condition_null_row> &THD_condition_null_rows(void);

// The measured designs (unequal noise) that a warning quotes for a run: the
// measured condition count nearest to the run's (on a log scale); at it the
// run's own group size where it was measured, else the nearer of the two
// measured sizes around it (row) and the other one (other), at the same
// noise ratio; and at that size the ratio nearest to the one seen (between
// two sizes, among the ratios measured at both).  Beyond
// the measured sizes or condition counts, the nearest and a flag.
struct THD_condition_null_pick {
  const THD_condition_null_row *row = nullptr;    // null: nothing measured for the program
  const THD_condition_null_row *other = nullptr;  // the other size around the run's (null: none)
  int min_subjects = 0, max_subjects = 0;          // the measured sizes at row's conditions
  int min_conditions = 0, max_conditions = 0;
  bool subjects_beyond = false, conditions_beyond = false;
};
THD_condition_null_pick THD_condition_null_choose(int program, int subjects, int conditions, double ratio);

// The noisier conditions where the tally rejects: those whose mean level
// over the rejecting locations lies nearer the noisiest's than the
// quietest's, as condition indices in order (empty when nothing rejects).
std::vector<int> THD_condition_noise_noisier(const THD_condition_noise_tally &tally);

// The ratio a warning names: the median over the locations that reject.
double THD_condition_noise_rejected_ratio(const THD_condition_noise_tally &tally);

// The conditions of THD_condition_noise_noisier by name (an unnamed one by
// its index, c0 the first), at most 12 of them and a count of the rest.
std::string THD_condition_noise_names(const THD_condition_noise_tally &tally, const std::vector<std::string> &names);

// Where the tally rejects: one warning naming the locations, the ratio
// seen and the noisier conditions (names: the run's condition labels; an
// empty or missing one is named "c" and its index), the nearest measured
// design and its rates, and the sign flips as the null to use (where the
// measured sign flips left their level as well: equal noise before either
// null).  what: the locations' plural ("ROIs", "windows"); null:
// the option that chose the condition null; flips: the option of the sign
// flips.  Returns 1 when it warned.
int THD_condition_noise_warn(int program, const char *prog, const char *what, const char *null, const char *flips,
                             int subjects, int conditions, const std::vector<std::string> &names,
                             const THD_condition_noise_tally &tally);

// The same test under a distance that is not cross-validated (-metric
// euclid, corr, cosine): such a distance carries the noise of the two
// conditions it joins, so every null leans on equal noise.  One warning
// where the tally rejects: the locations, the ratio seen and the noisier
// conditions (counts: a clause on the conditions' trial counts, or empty), carries (how the
// metric carries the noise, one or more sentences), the measured rates of
// program's designs for the run's own null (null: its option; relabels:
// whether it relabels conditions, where the sign flips' rates are given
// beside), and remedy (the cross-validated metric and what it needs).
// Returns 1 when it warned.
int THD_condition_noise_distance_warn(int program, const char *prog, const char *what, const char *carries,
                                      const char *null, bool relabels, const char *remedy, const std::string &counts,
                                      int subjects, int conditions, const std::vector<std::string> &names,
                                      const THD_condition_noise_tally &tally);

// The same test of each condition's signal-to-noise (the log of its
// pattern's variance over its noise: lognoise holds those values), under a
// distance that is not cross-validated: one warning where the tally
// rejects, naming the locations, the ratio seen (the clearest condition's
// over the faintest's) and the clearer conditions, then carries, the rates
// of program's designs of unequal signal for the run's null, and remedy.
// Returns 1 when it warned.
int THD_condition_signal_distance_warn(int program, const char *prog, const char *what, const char *carries,
                                       const char *null, bool relabels, const char *remedy, int subjects,
                                       int conditions, const std::vector<std::string> &names,
                                       const THD_condition_noise_tally &tally);

// The rates measured where the noise of the conditions differs, in one
// paragraph for a warning (every line after the first begins with the
// messages' indent): the chosen row's and the other size's, for the null
// named by null (relabels: the condition null, with the sign flips beside;
// else the sign flips alone), and where the run lies beyond the measured
// designs, a line that says so; seen_ratio: the ratio the run saw (named
// beside the row's own, and where it lies beyond the measured ones), or 0
// where the run sees no noise.  Empty when nothing was measured.
std::string THD_condition_null_rates_text(const THD_condition_null_pick &pick, const char *null, bool relabels,
                                          int subjects, int conditions, double seen_ratio);

// The relabellings of set applied to ntri triangles of K conditions (each
// K(K-1)/2 values in row order, relabelled together; with inverse the
// rows' inverse maps, as a relabelling of the data reads the model): the
// number of distinct results, counted up to cap, and, below cap, the number
// of rows that give the unrelabelled triangles back (the smallest count a
// p can have).
struct THD_relabel_distinct {
  int distinct = 0;  // at most cap
  int same = 0;      // rows equal to the identity (0 when distinct reached cap)
};
THD_relabel_distinct THD_relabel_distinct_count(const THD_perm_set *set, int K, int ntri, const float *tri,
                                                bool inverse, int cap);

// The notice of a condition null with fewer than 20 distinct relabellings:
// "PROG: WHO has N distinct condition relabelings among the R used: its p
// is never below PMIN ...".  Returns 1 when it was printed.
#define THD_RELABEL_DISTINCT_FLOOR 20
int THD_relabel_distinct_warn(const char *prog, const std::string &who, const THD_relabel_distinct &d, int rows);
