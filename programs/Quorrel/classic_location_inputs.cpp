/*
 * Builds the draws and fixed vectors a classic run needs once, then refills a shared block of
 * subject rows at each location. The null sets and subject resamples come first, because the
 * interval scratch is sized from them; the model vectors and location buffers follow. At a
 * location, each subject's condition RDM becomes one row of P values, subjects without data are
 * dropped and the remaining rows are moved to the front. A scoped object then narrows the
 * subject-based sets to those same subjects and puts the full ones back when it is destroyed. All
 * of this passes through the run's classic state, so the helpers at the end read whatever location
 * was loaded last.
 */
#include "programs/Quorrel/classic_location_inputs.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "analysis/group_tests.h"
#include "analysis/perm_sets.h"
#include "analysis/rdm_compare.h"
#include "analysis/rdm_vector.h"
#include "analysis/subject_subsets.h"
#include "programs/Quorrel/condition_null_notes.h"
#include "programs/Quorrel/condition_signal_check.h"
#include "programs/Quorrel/seed_subjects.h"
#include "runtime/messages.h"

namespace {

// Returns a set the caller owns. The scheme only carries the settings and is freed once the set is
// built. Either failure ends the run, so callers never see a null set.
THD_perm_set *build_set(int n, int kind, const rsa_opts &o, const char *scheme_msg, const char *set_msg) {
  THD_perm_scheme *scheme = THD_perm_scheme_new(n);
  if (scheme == nullptr) ERROR_exit("%s", scheme_msg);
  scheme->kind = kind;
  scheme->prefer_exact = 0;
  scheme->nperm = o.nperm;
  scheme->seed = (uint64_t)o.seed;
  THD_perm_set *set = THD_perm_set_build(scheme);
  THD_perm_scheme_free(scheme);
  if (set == nullptr) ERROR_exit("%s", set_msg);
  return set;
}

// Decides whether second-moment matrices (K x K for a subject or model) are allocated, filled and
// compared. The buffers stay unfilled for other metrics, so each user of them asks here first.
bool second_moments(const rsa_opts &o) { return o.metric == RDM_CMP_CORR_COV || o.metric == RDM_CMP_COSINE_COV; }

// True when some values could give the set's sign flips a p of 0.05 or less:
// the rows whose signs are all alike (which give the observed statistic or
// its mirror whatever the values) are at most a twentieth of them.
bool flips_reach_level(const THD_perm_set &set) {
  // A restricted set keeps the run's rows but reads fewer signs from each, so rows that differed
  // over the whole group can become all alike over the subjects kept.
  long long alike = 0;
  for (int r = 0; r < set.nperm; r++) {
    const int8_t *sg = set.sign + (size_t)r * set.n;
    alike += std::all_of(sg, sg + set.n, [&](int8_t v) { return v == sg[0]; });
  }
  // With 1000 rows, up to 50 may be alike. Random signs over 5 subjects agree in about 2 of 32
  // rows, some 62 of 1000, which is too many; over 6 subjects it is about 31, which passes.
  return 20 * alike <= (long long)set.nperm;
}

}  // namespace

// Two sets can exist side by side: sign flips for the primary test, and condition relabelings for
// the follow-on models. With nperm at 0 neither is built and both row counts below become 0.
void rsa_classic_loop_null(rsa_run &run) {
  const rsa_opts &o = *run.opts;
  rsa_classic_state &cs = *run.classic;
  const int n = run.nsubj, K = cs.K;
  const bool condnull = o.classic_conditions != 0;
  int NCC = 0;
  for (const auto &c : run.comm) NCC += (int)c.names.size();
  const int NF = (int)o.fits.size();
  if (o.nperm > 0) {
    if (!condnull && o.null_kind == RSA_NULL_LABELS) {
      cs.subj_perm = build_set(n, PERM_KIND_SIGN, o, "Quorrel: cannot build a permutation scheme",
                               "Quorrel: cannot build the permutation set");
      if (cs.subj_perm->nperm != o.nperm && !o.quiet)
        INFO_message("Quorrel: using %d relabelings (from -nperm %d)", cs.subj_perm->nperm, o.nperm);
    }
    // The condition null needs this set for its primary test even when there is no commonality or
    // fitted model.
    if (NF > 0 || NCC > 0 || condnull) {
      cs.cond_perm = build_set(K, PERM_KIND_RELABEL, o, "Quorrel: cannot build the condition-label scheme",
                               "Quorrel: cannot build condition relabelings");
      if (!o.quiet) {
        const char *what = condnull ? ((NCC > 0 || NF > 0) ? "primary/follow-on inference" : "primary inference")
                           : (NCC > 0 && NF > 0) ? "commonality/fitted models"
                           : NCC > 0             ? "commonality"
                                                 : "fitted models";
        INFO_message("Quorrel: classic %s uses %d synchronized condition relabelings", what, cs.cond_perm->nperm);
      }
    }
  }
  // D counts the rows of the primary null only, while cond_rows counts the condition relabelings
  // whichever role they play. Code that walks the follow-on null must use cond_rows, since D may
  // belong to the sign flips.
  const THD_perm_set *set = condnull ? cs.cond_perm : cs.subj_perm;
  cs.D = set != nullptr ? set->nperm : 0;
  cs.cond_rows = cs.cond_perm != nullptr ? cs.cond_perm->nperm : 0;
  run.nrelabel = cs.D;

  // Subject resamples for studentised intervals (the same draws as IS-RSA's
  // from the run seed; classic RSA has no strata).
  if (o.bootstrap > 0) {
    // Drawn over all n subjects. Where some have no data, rsa_classic_kept_sets swaps in a set
    // drawn over the smaller group.
    cs.subj_boot = THD_boot_set_build(n, o.bootstrap, (uint64_t)o.seed);
    if (cs.subj_boot == nullptr) ERROR_exit("Quorrel: cannot build %d subject-bootstrap samples", o.bootstrap);
    // Not "percentile CI": the limits are symmetric studentised ones, and the word would misname them.
    if (o.cond_bootstrap <= 0 && !o.quiet)
      INFO_message("Quorrel: %d %ssubject-bootstrap samples, %.3g%% symmetric studentized CI", o.bootstrap, "",
                   (double)o.boot_ci);
  }
}

// Has to follow rsa_classic_loop_null, because the scratch below is sized from the subject
// resamples made there.
void rsa_classic_loop_resamples(rsa_run &run) {
  const rsa_opts &o = *run.opts;
  rsa_classic_state &cs = *run.classic;
  const int n = run.nsubj, K = cs.K, M = (int)run.models.size();
  // Condition bootstrap: resampled condition groups.
  if (o.cond_bootstrap > 0) {
    rsa_cond_boot_set *cb = rsa_cond_boot_build(o.cond_group, K, o.cond_bootstrap, (uint64_t)o.seed);
    if (cb == nullptr) ERROR_exit("Quorrel: cannot build condition-bootstrap samples");
    // The shared pointer takes ownership here; users borrow the raw pointer with get().
    cs.cond_boot_set = std::shared_ptr<rsa_cond_boot_set>(cb);
    if (!o.quiet) {
      const int G = cb->ngroup;
      // With both bootstraps on, the smaller axis sets the degrees of freedom: 20 subjects and 8
      // condition groups give min(20, 8) - 1 = 7.
      if (o.bootstrap > 0)
        INFO_message("Quorrel: %d synchronized subject x condition draws over %d condition group%s; %.3g%% "
                     "corrected-variance t CI (df=%d)%s",
                     o.cond_bootstrap, G, G == 1 ? "" : "s", (double)o.boot_ci, std::min(n, G) - 1,
                     cb->nusable < cb->ndraw ? "; invalid condition draws omitted" : "");
      else
        INFO_message("Quorrel: %d condition-bootstrap samples over %d group%s, %.3g%% percentile CI%s",
                     o.cond_bootstrap, G, G == 1 ? "" : "s", (double)o.boot_ci,
                     cb->nusable < cb->ndraw ? " (draws with <3 distinct conditions omitted)" : "");
    }
  }
  auto w = std::make_shared<rsa_classic_work>();
  // K * (K - 1) / 2 is the number of condition pairs, 28 for 8 conditions.
  w->size(n, K * (K - 1) / 2, cs.subj_boot, cs.cond_boot_set.get(), 10);
  // Only joint models under the condition bootstrap use this extra work space. It is sized by the
  // set's maxpos rather than by K, with floors of 2 and 1 on its two dimensions.
  if (o.model_joint && cs.cond_boot_set != nullptr) {
    w->cwork = THD_rdm_work_new(std::max(cs.cond_boot_set->maxpos, 2), std::max(M, 1));
    if (w->cwork == nullptr) ERROR_exit("Quorrel: cannot allocate the RDM work space");
  }
  // The interval step dereferences this pointer at every location it computes, so it must be set
  // before the location loop starts.
  cs.interval_work = w;
}

void rsa_classic_loop_work(rsa_run &run) {
  const rsa_opts &o = *run.opts;
  rsa_classic_state &cs = *run.classic;
  const int n = run.nsubj, K = cs.K, P = cs.P, M = (int)run.models.size();
  const bool cov = second_moments(o);
  // Fixed model vectors, the same at every location.
  cs.model_tri.assign((size_t)M * P, 0.0f);
  if (cov) cs.model_m2.assign((size_t)M * K * K, 0.0f);
  for (int m = 0; m < M; m++) {
    // A model without a fixed RDM keeps its row of zeros, so row m always belongs to model m. For
    // a model given per subject, rsa_classic_model_vector reads subj_model_tri instead of this
    // row.
    if (run.models[m].rdm == nullptr) continue;
    THD_rdm_to_vector(run.models[m].rdm, cs.model_tri.data() + (size_t)m * P);
    // Reads the triangle written just above, so the two steps cannot be swapped.
    if (cov)
      THD_rdm_to_second_moment(K, cs.model_tri.data() + (size_t)m * P, o.metric == RDM_CMP_CORR_COV,
                               cs.model_m2.data() + (size_t)m * K * K);
  }
  cs.work = THD_rdm_work_new(K, M > 3 ? M : 3);
  if (cs.work == nullptr) ERROR_exit("Quorrel: cannot allocate the RDM work space");
  cs.tri.assign((size_t)n * P, 0.0f);
  if (cov) cs.m2.assign((size_t)n * K * K, 0.0f);
  // Allocated for the whole group, but the interval code finds model m at m * nloc. With 12 of 15
  // subjects kept, model 2 starts at 24, not 30. The joint coefficients have one row of M per
  // subject, so their stride does not change with the group.
  cs.zs.assign((size_t)M * n, 0.0f);
  cs.nloc = n;
  if (o.model_joint) cs.coef.assign((size_t)n * M, 0.0f);
}

int rsa_classic_min_subjects(const rsa_opts &o) {
  int need = o.classic_conditions != 0 ? 1 : 2;  // sign flips and Student t need two subjects
  if (o.noise_ceiling) need = std::max(need, 2);
  // The subject bootstrap raises the minimum to 3 only when used alone; combined with the
  // condition bootstrap it leaves the minimum as it was.
  if ((o.bootstrap > 0 && o.cond_bootstrap <= 0) || !o.fits.empty()) need = std::max(need, 3);
  return need;
}

namespace {

// The rows of the subjects in kept to the front of the location block.
void compact_rows(rsa_classic_state &cs, bool cov, bool noise, bool power) {
  // Works in place because kept is in ascending order, so a row only ever moves forward to a slot
  // already read. With kept 0, 2, 3, row 2 goes to slot 1 and then row 3 to slot 2. Rows past the
  // last kept one retain old values, so readers must stop at nloc.
  const size_t P = (size_t)cs.P, KK = (size_t)cs.K * cs.K, K = (size_t)cs.K;
  for (size_t a = 0; a < cs.kept.size(); a++) {
    const size_t s = (size_t)cs.kept[a];
    if (s == a) continue;
    std::copy_n(cs.tri.data() + s * P, P, cs.tri.data() + a * P);
    if (cov) std::copy_n(cs.m2.data() + s * KK, KK, cs.m2.data() + a * KK);
    if (noise) std::copy_n(cs.cond_noise.data() + s * K, K, cs.cond_noise.data() + a * K);
    if (power) {
      std::copy_n(cs.cond_power.data() + s * K, K, cs.cond_power.data() + a * K);
      cs.cond_share[a] = cs.cond_share[s];
    }
  }
}

}  // namespace

bool rsa_classic_location_vectors(rsa_run &run, int l, rsa_cond_work &cw) {
  const rsa_opts &o = *run.opts;
  rsa_classic_state &cs = *run.classic;
  const int K = cs.K, P = cs.P, n = run.nsubj;
  const bool cov = second_moments(o);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  cs.loc = l;
  // The condition null's test of equal noise reads each condition's
  // run-to-run variance, which run-wise input alone holds.
  const bool noise = o.classic_conditions != 0 && run.runwise != nullptr;
  // Refilled at each location, which restores the full group size and clears the previous
  // location's values; an entry that is not written stays NaN.
  if (noise) cs.cond_noise.assign((size_t)run.nsubj * K, nan);
  // One estimate a condition: each condition's pattern variance, tested for equal strength.
  const bool power = rsa_classic_signal_location_tested(run, l);
  if (power) cs.cond_power.assign((size_t)run.nsubj * K, nan), cs.cond_share.assign((size_t)run.nsubj, nan);
  cs.kept.clear();
  int condition_out = 0;
  for (int s = 0; s < n; s++) {
    float *row = cs.tri.data() + (size_t)s * P;
    // Points the RDM builder at this subject's own rows; null means the quantity is not wanted
    // here.
    cw.cond_noise = noise ? cs.cond_noise.data() + (size_t)s * K : nullptr;
    cw.cond_power = power ? cs.cond_power.data() + (size_t)s * K : nullptr;
    cw.cond_share = power ? cs.cond_share.data() + s : nullptr;
    THD_rdm *r = rsa_subject_condition_rdm(run, s, l, K, o.neural_metric, cw);
    // A missing RDM skips the flatness test below. Unless the subject is dropped for another
    // reason it stays in the group with a NaN row, and the function then returns false.
    if (r != nullptr)
      THD_rdm_to_vector(r, row);
    else
      for (int q = 0; q < P; q++) row[q] = nan;
    // Flat patterns, a flat condition (whose cells would read distance 1) or a triangle without spread (which
    // correlates with nothing) hold no data: the subject takes no part here, where it would enter the group's
    // mean at r 0 or with the condition's cells made up.
    // Without seed data it takes part nowhere.
    if (!(cw.flat || (r != nullptr && THD_values_flat((size_t)P, row)) || rsa_seed_left_out(run, s)))
      cs.kept.push_back(s);
    else if (cw.flat_condition && !rsa_seed_left_out(run, s))
      condition_out++;
    // A condition without data at some voxels: the subject's patterns there were formed over the voxels that hold
    // every condition, or it left for too few of them.
    if (cw.voxels_kept < cw.voxels && !cw.flat_condition && !rsa_seed_left_out(run, s)) {
      // A subject dropped as flat counts as having left. Otherwise it is counted with the values
      // it lost, and the fewest voxels any such subject kept here is recorded.
      if (cw.flat) {
        run.gap_left[(size_t)l]++;
      } else {
        run.gap_series[(size_t)l]++, run.gap_values[(size_t)l] += cw.values_out;
        int &fewest = run.gap_columns[(size_t)l];
        // A negative entry means nothing has been recorded yet, so the first count is taken as it
        // is; after 40, a later 35 replaces it.
        fewest = fewest < 0 ? cw.voxels_kept : std::min(fewest, cw.voxels_kept);
      }
      run.gap_width[(size_t)l] = cw.voxels;
    }
    THD_rdm_free(r);
    // Uses the row rather than the RDM, which has already been freed. It also runs for subjects
    // about to be dropped, whose matrices compact_rows overwrites or leaves beyond nloc.
    if (cov) THD_rdm_to_second_moment(K, row, o.metric == RDM_CMP_CORR_COV, cs.m2.data() + (size_t)s * K * K);
  }
  // The work record outlives this call, and these pointers lead into vectors that are refilled at
  // the next location.
  cw.cond_noise = cw.cond_power = cw.cond_share = nullptr;
  cs.nloc = n;
  const int nk = (int)cs.kept.size();
  // An empty kept list means that nobody is singled out, and rsa_classic_kept_sets then does
  // nothing. A full list is therefore cleared instead of being passed on.
  if (nk == n) {
    cs.kept.clear();
  } else {
    run.nused[(size_t)l] = nk;
    run.ncondition_out[(size_t)l] = condition_out;
    // nloc stays at n here and every row becomes NaN, so later code sees a full-sized group
    // without values and the run's own sets remain in place.
    if (nk < rsa_classic_min_subjects(o)) {  // too few with data: no test here
      cs.kept.clear();
      std::fill(cs.tri.begin(), cs.tri.end(), nan);
    } else {
      compact_rows(cs, cov, noise, power);
      cs.nloc = nk;
    }
  }
  // Both checks come after compaction, so that where subjects were dropped the leading rows of
  // noise and power belong to the same subjects as those of tri.
  if (noise) rsa_classic_noise_location(run);
  if (power) rsa_classic_signal_location(run);
  bool finite = true;
  // Stops at nloc rows, since stale ones may follow. With 12 of 15 subjects kept and 28 pairs, 336
  // of the 420 values are checked.
  for (size_t q = 0; q < (size_t)cs.nloc * P && finite; q++) finite = std::isfinite(cs.tri[q]);
  return finite;
}

void rsa_classic_warn_pattern_gaps(const rsa_run &run) {
  const int L = (int)run.loc.size();
  // These totals add up over locations, so one subject with gaps at three locations counts three
  // times in subjects or left.
  int where = 0, subjects = 0, left = 0, left_where = 0, fewest = -1, of = 0;
  long long values = 0;
  // The second bound covers gap vectors shorter than the list of locations, including empty ones.
  for (int l = 0; l < L && (size_t)l < run.gap_series.size(); l++) {
    if (run.gap_series[(size_t)l] == 0 && run.gap_left[(size_t)l] == 0) continue;
    where++, subjects += run.gap_series[(size_t)l], values += run.gap_values[(size_t)l];
    left += run.gap_left[(size_t)l], left_where += run.gap_left[(size_t)l] > 0;
    const int kept = run.gap_columns[(size_t)l];
    // The voxel total is taken from the same location as the new minimum, so the "as few as x of
    // y" in the message is a pair that occurred together.
    if (kept >= 0 && (fewest < 0 || kept < fewest)) fewest = kept, of = run.gap_width[(size_t)l];
  }
  if (where == 0) return;
  std::vector<std::string> parts;
  if (subjects > 0)
    parts.push_back(std::to_string(subjects) + (subjects == 1 ? " subject's" : " subjects'") +
                    " patterns there were formed over the voxels that hold every condition\n       (" +
                    std::to_string(values) + " values left out; as few as " + std::to_string(fewest) + " of " +
                    std::to_string(of) + " voxels kept)");
  if (left > 0)
    parts.push_back(std::to_string(left) + (left == 1 ? " subject" : " subjects") +
                    " kept fewer than 3 such voxels and took no part there (at " + std::to_string(left_where) +
                    " of them)");
  std::string out;
  for (const std::string &p : parts) out.append(out.empty() ? "\n       " : ";\n       ").append(p);
  WARNING_message("Quorrel: at %d of %d %s some condition patterns held values without data\n"
                  "       (a condition's exact zeros at part of the location where the subject's own values\n"
                  "       make an exact 0 unlikely: a condition image masked otherwise, a dropout):%s\n"
                  "       (docs/methods.md, section 'Where each subject has data')",
                  where, L, run.searchlight ? "searchlight centres" : "ROIs", out.c_str());
}

rsa_classic_kept_sets::rsa_classic_kept_sets(rsa_run &run, rsa_loop &lp) : cs_(*run.classic), lp_(lp) {
  // Cleared even when nothing is restricted, because the state persists and would otherwise carry
  // the flag over from an earlier location.
  cs_.below_level = false;
  // active_ stays false on this path, so the destructor leaves the state and the loop alone.
  if (cs_.kept.empty()) return;
  const int nk = (int)cs_.kept.size();
  const int *kept = cs_.kept.data();
  const uint64_t seed = (uint64_t)run.opts->seed;
  active_ = true;
  // The run's sign flips read on the subjects with data (draw r stays draw r at every location); bootstrap draws
  // of them.
  if (cs_.subj_perm != nullptr) {
    THD_perm_set *mine = THD_perm_set_restrict(cs_.subj_perm, nk, kept);
    if (mine == nullptr) ERROR_exit("Quorrel: cannot build the permutation set");
    perm_ = cs_.subj_perm, cs_.subj_perm = mine;
    // Too few subjects with data for any p of 0.05: their large statistics would set the family-wise maxima.
    if ((cs_.below_level = !flips_reach_level(*mine))) {
      // The first such location starts the minimum, recognised by a counter still at 0; the
      // counter must therefore be raised after this line.
      cs_.below_fewest = cs_.nbelow_level == 0 ? nk : std::min(cs_.below_fewest, nk);
      cs_.below_most = std::max(cs_.below_most, nk);
      cs_.nbelow_level++;
    }
  }
  if (cs_.subj_boot != nullptr) {
    // Drawn afresh over nk subjects with the run's draw count and seed, unlike the sign flips,
    // which are read from the existing rows.
    THD_boot_set *mine = THD_boot_set_build(nk, cs_.subj_boot->nboot, seed);
    if (mine == nullptr) ERROR_exit("Quorrel: cannot build %d subject-bootstrap samples", cs_.subj_boot->nboot);
    boot_ = cs_.subj_boot, cs_.subj_boot = mine;
  }
  models_.resize(cs_.subj_model_tri.size());
  for (size_t m = 0; m < cs_.subj_model_tri.size(); m++) {
    // An empty entry marks a fixed model, which has no subject rows to restrict. Its slot in
    // models_ stays empty too, and the destructor skips it.
    if (cs_.subj_model_tri[m].empty()) continue;
    std::vector<float> mine((size_t)nk * cs_.P);
    THD_rows_restrict((size_t)cs_.P, cs_.subj_model_tri[m].data(), nk, kept, mine.data());
    models_[m] = std::move(mine);
    // After the swap the state holds the restricted rows and models_ the full ones; the destructor
    // makes the same swap to undo it.
    std::swap(models_[m], cs_.subj_model_tri[m]);
  }
  // lp.kept borrows the storage of the state's kept list, so that list must not be changed or
  // refilled while this object lives.
  n_ = lp.n, lp.n = nk, lp.kept = kept;
}

rsa_classic_kept_sets::~rsa_classic_kept_sets() {
  if (!active_) return;
  // A saved pointer that is not null shows that a replacement was made. The replacement is freed
  // first, since overwriting the state's pointer would lose it.
  if (perm_ != nullptr) THD_perm_set_free(cs_.subj_perm), cs_.subj_perm = perm_;
  if (boot_ != nullptr) THD_boot_set_free(cs_.subj_boot), cs_.subj_boot = boot_;
  for (size_t m = 0; m < models_.size(); m++)
    if (!models_[m].empty()) std::swap(models_[m], cs_.subj_model_tri[m]);
  lp_.n = n_, lp_.kept = nullptr;
}

// The result borrows the state's buffers and describes the current location only, so take a new
// one after each call of rsa_classic_location_vectors.
rsa_classic_loc rsa_classic_location_block(const rsa_run &run) {
  const rsa_classic_state &cs = *run.classic;
  const int metric = run.opts->metric;
  return rsa_classic_loc{cs.nloc, cs.K, cs.P, cs.tri.data(), second_moments(*run.opts) ? cs.m2.data() : nullptr,
                         metric};
}

float rsa_classic_compare(const rsa_opts &o, int K, int P, const float *x, const float *y, const float *xm2,
                          const float *ym2, THD_rdm_work *w) {
  // (A model given per subject has no precomputed second moment: the
  // comparison then forms both from the triangles.)
  if (second_moments(o) && ym2 != nullptr) return THD_matrix_cosine(K, xm2, ym2);
  // vec[2] and vec[3] of the work space are lent to the comparison, so callers should not keep
  // values there across the call.
  return THD_rdm_compare(P, x, y, o.metric, w->vec[2], w->vec[3]);
}

bool rsa_classic_model_per_subject(const rsa_classic_state &cs, int m) {
  // The size test comes first because subj_model_tri may have fewer entries than there are models.
  return (size_t)m < cs.subj_model_tri.size() && !cs.subj_model_tri[(size_t)m].empty();
}

// While rsa_classic_kept_sets is active, s is a position among the kept subjects: with kept 0, 2,
// 3, s = 1 is subject 2.
const float *rsa_classic_model_vector(const rsa_classic_state &cs, int m, int s) {
  if (rsa_classic_model_per_subject(cs, m)) return cs.subj_model_tri[(size_t)m].data() + (size_t)s * cs.P;
  return cs.model_tri.data() + (size_t)m * cs.P;
}

THD_rdm_test rsa_classic_subject_test(const rsa_run &run, int n, const float *values, bool contrast,
                                      float *null_store) {
  const rsa_classic_state &cs = *run.classic;
  // The signed-rank option applies to contrasts alone; any other values go to the sign-flip t test
  // even when it is set.
  if (contrast && run.opts->group_signedrank)
    return THD_group_signedrank_test(n, values, cs.subj_perm, cs.subj_perm ? null_store : nullptr);
  return THD_group_signflip_ttest(n, values, cs.subj_perm, cs.subj_perm ? null_store : nullptr);
}
