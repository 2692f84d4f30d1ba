/*
 * Measures how strong each condition's pattern is in each subject, tests at the tested locations
 * whether that strength differs between conditions, and prints at most one warning at the end. The
 * per-subject log powers and mean similarities go into the classic state's cond_power and
 * cond_share, which must hold the current location's values before its test runs. Each test result
 * is added to signal_tally, and the warning reads nothing but that finished tally, so it has to
 * follow the last location. The rates it quotes come from a constant table, by picking the rows
 * whose size and ratio lie nearest the run's.
 */
#include "programs/Quorrel/condition_signal_check.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "analysis/condition_null_checks.h"
#include "analysis/group_tests.h"
#include "analysis/rdm.h"
#include "numeric/stat_convert.h"
#include "programs/Quorrel/condition_rdms.h"
#include "runtime/messages.h"

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Measured by bench/condition_null/classic_signal.py (8 conditions, 10 ROIs
// of 20 voxels, one estimate a condition of unit noise, each subject's
// conditions one true pattern of standard deviation 1 whose second half is
// scaled by the amplitude; a model unrelated to the conditions drawn anew
// for each study, the models that part the halves; -nperm 500).
const std::vector<rsa_signal_row> kRows = {
#include "programs/Quorrel/condition_signal_rows.inc"
};

// Any value besides the three named prints as euclid, so a further metric needs its own case here
// before the warning can name it.
const char *metric_name(int metric) {
  switch (metric) {
    case RDM_NEURAL_CORR: return "corr";
    case RDM_NEURAL_SCORR: return "scorr";
    case RDM_NEURAL_COSINE: return "cosine";
    default: return "euclid";
  }
}

}  // namespace

void rsa_pattern_log_power(int K, int p, const float *pattern, int metric, const std::vector<int> *map, float *out,
                           float *share) {
  const bool centred = metric == RDM_NEURAL_CORR || metric == RDM_NEURAL_SCORR;
  // The sum of the patterns scaled to unit length: its squared length less K is twice the sum of their pairwise
  // similarities.
  thread_local std::vector<double> unit;
  // The buffer is kept per thread and reused between calls, so it must be zeroed here or the last
  // subject's sum would leak into this one. Without share it has length 0 and the loop at the end
  // is not reached.
  unit.assign(share != nullptr ? (size_t)p : 0, 0.0);
  bool whole = true;
  for (int k = 0; k < K; k++) {
    // A map whose size is not K is ignored and the rows are taken in order. A row outside 0 to K-1
    // leaves that condition NaN and, through whole, makes the share NaN too.
    const int row = map != nullptr && (int)map->size() == K ? (*map)[(size_t)k] : k;
    out[k] = kNaN;
    whole = whole && row >= 0 && row < K && p >= 2;
    if (row < 0 || row >= K || p < 2) continue;
    const float *x = pattern + (size_t)row * p;
    // One pass of sums about the first value (so that a large common level cancels nothing).
    const double x0 = centred ? (double)x[0] : 0.0;
    // Example for a centred metric: values 1001, 1002, 1003 give d = 0, 1, 2, sum 3 and sq 5, so
    // ss = 5 - 9/3 = 2, the mean is 1002 and the power 2/3.
    double sum = 0.0, sq = 0.0;
    for (int v = 0; v < p; v++) {
      const double d = (double)x[v] - x0;
      sum += d, sq += d * d;
    }
    const double mean = centred ? x0 + sum / p : 0.0;
    // Rounding can take the difference slightly below zero for a nearly constant pattern; clamped
    // to 0 it fails the power test below and stays NaN.
    const double ss = std::max(0.0, centred ? sq - sum * sum / p : sq);
    const double power = ss / p;
    if (power > 0.0 && std::isfinite(power))
      out[k] = (float)std::log(power);
    else
      whole = false;
    // Once one condition has failed the share will be NaN, so the remaining patterns are no longer
    // added.
    if (share != nullptr && whole) {
      const double scale = 1.0 / std::sqrt(ss);
      for (int v = 0; v < p; v++) unit[(size_t)v] += (x[v] - mean) * scale;
    }
  }
  if (share == nullptr) return;
  // Two identical patterns at K = 2 sum to a squared length of 4, giving (4 - 2) / (2 * 1) = 1;
  // two orthogonal ones give 2 and so 0.
  double len = 0.0;
  for (double u : unit) len += u * u;
  *share = whole && K >= 2 ? (float)((len - K) / ((double)K * (K - 1))) : kNaN;
}

bool rsa_classic_signal_tested(const rsa_run &run) {
  return run.classic != nullptr && run.runwise == nullptr && run.opts->runwise_table == nullptr && run.classic->K >= 2;
}

bool rsa_classic_signal_location_tested(const rsa_run &run, int l) {
  if (!rsa_classic_signal_tested(run)) return false;
  // Integer division keeps the stride at 1 up to 999 centres, so all 999 are tested, while 1000
  // centres give stride 2 and 500 tests.
  const int L = (int)run.loc.size(), stride = run.searchlight ? std::max(1, L / 500) : 1;
  return l % stride == 0;
}

void rsa_classic_signal_location(rsa_run &run) {
  if (!rsa_classic_signal_tested(run)) return;
  rsa_classic_state &cs = *run.classic;
  // Both buffers are indexed by subject row, with K powers a row. If either is too short for nloc
  // rows the location adds nothing to the tally.
  if (cs.cond_power.size() < (size_t)cs.nloc * cs.K || cs.cond_share.size() < (size_t)cs.nloc) return;
  THD_condition_noise_test t = THD_condition_noise_check(cs.nloc, cs.K, cs.cond_power.data());
  if (t.nsubj > 0 && run.opts->neural_metric != RDM_NEURAL_EUCLID) {
    // Correlations of unrelated patterns stay near 0 whatever their strength: only a shared component parts them.
    std::vector<float> share;
    for (int s = 0; s < cs.nloc; s++)
      if (std::isfinite(cs.cond_share[(size_t)s])) share.push_back(cs.cond_share[(size_t)s]);
    const int m = (int)share.size();
    // With fewer than two finite similarities there is no t test: tval 0 leads to a p of 1, so the
    // location cannot count as a rejection.
    const float tval = m >= 2 ? THD_onesample_t(m, share.data()) : 0.0f;
    // one-sided p of a mean similarity above 0
    const double shared = tval > 0.0f ? 0.5 * ttest_t2p(tval, m - 1) : 1.0;
    // Taking the larger p demands both findings at once: unequal power at p = 0.0001 with a shared
    // component at p = 0.2 enters the tally as 0.2.
    t.p = std::max(t.p, shared);
  }
  cs.signal_tally.add(t);
}

const std::vector<rsa_signal_row> &rsa_signal_rows() { return kRows; }

namespace {

// The amplitudes measured at one size whose warnings' ratios bracket ratio
// (the seen ratio falls as the amplitude rises toward equal signal, whose
// row holds a ratio of 1): the nearer pair, or the end row beyond them.
void bracket(int metric, int subjects, double ratio, std::vector<const rsa_signal_row *> &out, bool *beyond) {
  // The pointers refer to the constant table, so they stay valid after the pick is returned.
  std::vector<const rsa_signal_row *> at;
  for (const rsa_signal_row &r : kRows)
    if (r.metric == metric && r.subjects == subjects) at.push_back(&r);
  // The bracketing below relies on this order: the front row has the smallest amplitude and is
  // taken to have the largest seen ratio.
  std::sort(at.begin(), at.end(),
            [](const rsa_signal_row *a, const rsa_signal_row *b) { return a->amplitude < b->amplitude; });
  auto seen = [](const rsa_signal_row *r) { return (double)r->seen; };  // equal signal's row: 1
  if (at.empty()) return;
  if (ratio >= seen(at.front())) {
    out.push_back(at.front());
    // A ratio up to 10% above the largest measured one is not reported as beyond: with 2.0
    // measured, 2.1 passes quietly and 2.3 sets the flag.
    if (ratio > seen(at.front()) * 1.1 && beyond != nullptr) *beyond = true;
    return;
  }
  // With seen ratios 3.0, 2.0 and 1.0, a ratio of 2.4 takes the first two rows. A ratio equal to a
  // middle row's takes the earlier pair, since the first match returns.
  for (size_t k = 0; k + 1 < at.size(); k++)
    if (ratio <= seen(at[k]) && ratio >= seen(at[k + 1])) {
      out.push_back(at[k]), out.push_back(at[k + 1]);
      return;
    }
  // Reached when the ratio lies below the last row's, or when a single row was measured and the
  // ratio is under it; beyond is left alone.
  out.push_back(at.back());
}

}  // namespace

rsa_signal_pick rsa_signal_rows_for(int metric, int subjects, double ratio) {
  rsa_signal_pick pick;
  std::vector<int> sizes;
  for (const rsa_signal_row &r : kRows)
    if (r.metric == metric) sizes.push_back(r.subjects);
  // The empty pick returned here is what tells the warning that it has no measured rates to quote.
  if (sizes.empty() || subjects < 1) return pick;
  // Sorting comes first because unique drops adjacent duplicates only, and the binary search below
  // needs ascending sizes.
  std::sort(sizes.begin(), sizes.end());
  sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
  pick.min_subjects = sizes.front(), pick.max_subjects = sizes.back();
  pick.subjects_beyond = subjects < sizes.front() || subjects > sizes.back();
  // The run's size, or the two measured sizes around it.
  const auto above = std::lower_bound(sizes.begin(), sizes.end(), subjects);
  if (above != sizes.end() && *above == subjects)
    pick.sizes = {subjects};
  else if (above == sizes.begin())
    pick.sizes = {sizes.front()};
  else if (above == sizes.end())
    pick.sizes = {sizes.back()};
  else
    pick.sizes = {*(above - 1), *above};
  // The rows of all chosen sizes are gathered in one list, and ratio_beyond stays set if any one
  // size sets it.
  for (int s : pick.sizes) bracket(metric, s, ratio, pick.rows, &pick.ratio_beyond);
  return pick;
}

void rsa_classic_signal_warn(const rsa_run &run) {
  if (!rsa_classic_signal_tested(run)) return;
  const rsa_opts &o = *run.opts;
  const rsa_classic_state &cs = *run.classic;
  const THD_condition_noise_tally &tally = cs.signal_tally;
  const int hit = THD_condition_noise_rejected(tally);
  if (hit == 0) return;
  const char *what = run.searchlight ? "searchlights" : "ROIs";
  const double ratio = THD_condition_noise_rejected_ratio(tally);
  const char *name = metric_name(o.neural_metric);
  std::string carries = "-neural_metric " + std::string(name);
  if (o.neural_metric == RDM_NEURAL_EUCLID)
    carries +=
        " distances hold each condition's signal strength, so where the\n"
        "       conditions differ in strength every subject's matrix parts the strong conditions from the\n"
        "       weak ones";
  else
    carries +=
        " similarities fall as a condition's signal-to-noise falls, so where\n"
        "       the conditions differ in signal every subject's matrix parts the clear conditions from the\n"
        "       faint ones";
  carries +=
      ", and a model fits that structure as far as it resembles it, under either null,\n"
      "       whatever the conditions' pattern.";
  // This one flag picks both the null named in the text and the table columns read below, so the
  // two must stay in step.
  const bool relabels = o.classic_conditions != 0;
  const char *null = relabels ? "-classic_null conditions" : "the default sign flips (-classic_null subjects)";
  std::string rates;
  char buf[1024];
  // Without permutations the pick stays empty and rates stays blank, as the quoted figures are
  // about permutation tests.
  const rsa_signal_pick pick = o.nperm > 0 ? rsa_signal_rows_for(o.neural_metric, run.nsubj, ratio) : rsa_signal_pick{};
  if (!pick.rows.empty()) {
    // Every figure as the range over the rows around the run (one figure where they agree).
    float lo[4] = {1, 1, 1, 1}, hi[4] = {0, 0, 0, 0}, amp[2] = {1, 0}, seen[2] = {1e9f, 0};
    // The starting values 1 and 0 are replaced by the first row because shares and amplitudes lie
    // between 0 and 1; seen starts at 1e9 since a ratio can exceed 1.
    for (const rsa_signal_row *r : pick.rows) {
      const float v[4] = {
          relabels ? r->cond_unrelated : r->flip_unrelated, relabels ? r->cond_unrelated_fwe : r->flip_unrelated_fwe,
          relabels ? r->cond_parting : r->flip_parting, relabels ? r->cond_parting_fwe : r->flip_parting_fwe};
      for (int k = 0; k < 4; k++) lo[k] = std::min(lo[k], v[k]), hi[k] = std::max(hi[k], v[k]);
      amp[0] = std::min(amp[0], r->amplitude), amp[1] = std::max(amp[1], r->amplitude);
      seen[0] = std::min(seen[0], r->seen), seen[1] = std::max(seen[1], r->seen);
    }
    auto range = [](float a, float b, int digits) {
      char t[64];
      // Figures closer than half a unit of the last printed digit are shown as one: at three
      // digits 0.0512 and 0.0515 print as 0.051, while 0.050 and 0.061 print as a range.
      if (std::fabs(a - b) < 0.5 * std::pow(10.0, -digits))
        snprintf(t, sizeof t, "%.*f", digits, (double)a);
      else
        snprintf(t, sizeof t, "%.*f to %.*f", digits, (double)a, digits, (double)b);
      return std::string(t);
    };
    std::string sizes = std::to_string(pick.sizes.front());
    if (pick.sizes.size() > 1) sizes += " and " + std::to_string(pick.sizes.back());
    // The strings made by range are temporaries that last until this call ends, so their c_str()
    // pointers must not be kept past it.
    snprintf(buf, sizeof buf,
             "\n       At the measured designs around this run (%s subjects, 8 conditions, the faint half's\n"
             "       signal %s of the rest's, whose warnings saw %s)\n"
             "       %s gave p <= 0.05 in %s of the tests of models\n"
             "       unrelated to the conditions (family-wise %s), and in %s of those of models that\n"
             "       part the two halves (family-wise %s).",
             sizes.c_str(), range(amp[0], amp[1], 1).c_str(), range(seen[0], seen[1], 2).c_str(), null,
             range(lo[0], hi[0], 3).c_str(), range(lo[1], hi[1], 2).c_str(), range(lo[2], hi[2], 3).c_str(),
             range(lo[3], hi[3], 2).c_str());
    rates = buf;
    if (pick.ratio_beyond) {
      snprintf(buf, sizeof buf, "\n       This run's ratio (%.2f) lies beyond the measured ones.", ratio);
      rates += buf;
    }
    if (pick.subjects_beyond) {
      snprintf(buf, sizeof buf, "\n       This run's %d subjects lie beyond the measured sizes (%d to %d).", run.nsubj,
               pick.min_subjects, pick.max_subjects);
      rates += buf;
    }
    if (cs.K != 8) {
      snprintf(buf, sizeof buf, "\n       This run's %d conditions differ from the measured 8.", cs.K);
      rates += buf;
    }
  } else if (o.nperm > 0) {
    snprintf(buf, sizeof buf, "\n       No design was measured with -neural_metric %s.", name);
    rates = buf;
  }
  // buf is reused for the opening text; rates already holds its own copy of what was in it.
  snprintf(buf, sizeof buf,
           "Quorrel: the conditions' pattern variance differs at %d of %d %s tested (the largest\n"
           "       condition's variance over the voxels %.2f times the smallest's, the median over them; a test\n"
           "       of equal variance over the subjects at %g over the %s).\n"
           "       The stronger conditions there: ",
           hit, (int)tally.p.size(), what, ratio, THD_CONDITION_NOISE_LEVEL, what);
  // The condition names directly follow buf, whose text ends in "there: ", so the order of the
  // arguments matters.
  WARNING_message(
      "%s%s.\n       %s%s\n       Read a model that parts strong conditions from weak ones as one of their strength\n"
      "       (compare it with a model of the conditions' strength alone, or test it among conditions of\n"
      "       like strength); an effect whose patterns are the same in every subject (a fixed stimulus's)\n"
      "       differs in strength as its patterns do, and is seen too (docs/methods.md, section\n"
      "       'Conditions of unequal signal in classic RSA')",
      buf, THD_condition_noise_names(tally, cs.cond_label).c_str(), carries.c_str(), rates.c_str());
}
