#include "programs/Quorrel/condition_signal_check.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "analysis/condition_null_checks.h"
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

double log_distance(double a, double b) { return std::fabs(std::log(a) - std::log(b)); }

const char *metric_name(int metric) {
  switch (metric) {
    case RDM_NEURAL_CORR: return "corr";
    case RDM_NEURAL_SCORR: return "scorr";
    case RDM_NEURAL_COSINE: return "cosine";
    default: return "euclid";
  }
}

// The ratio the warning names: the median over the locations that reject.
double median_rejected_ratio(const THD_condition_noise_tally &tally) {
  std::vector<double> seen;
  const double cut = THD_CONDITION_NOISE_LEVEL / (double)tally.p.size();
  for (size_t k = 0; k < tally.p.size(); k++)
    if (tally.p[k] <= cut) seen.push_back(tally.ratio[k]);
  std::sort(seen.begin(), seen.end());
  const size_t m = seen.size();
  return m % 2 ? seen[m / 2] : 0.5 * (seen[m / 2 - 1] + seen[m / 2]);
}

// The stronger conditions by name (c and the index where a label is
// missing), at most twelve and then how many more.
std::string stronger_names(const THD_condition_noise_tally &tally, const std::vector<std::string> &names) {
  const std::vector<int> strong = THD_condition_noise_noisier(tally);
  std::string text;
  const size_t shown = std::min<size_t>(strong.size(), 12);
  for (size_t k = 0; k < shown; k++) {
    const size_t c = (size_t)strong[k];
    if (k > 0) text += ", ";
    if (c < names.size() && !names[c].empty()) text.append(names[c]);
    else text.append("c").append(std::to_string(c));
  }
  if (strong.size() > shown) text += " and " + std::to_string(strong.size() - shown) + " more";
  return text;
}

}  // namespace

void rsa_pattern_log_power(int K, int p, const float *pattern, int metric, const std::vector<int> *map, float *out,
                           float *share) {
  const bool centred = metric == RDM_NEURAL_CORR || metric == RDM_NEURAL_SCORR;
  // The sum of the patterns scaled to unit length: its squared length less K is twice the sum of their pairwise
  // similarities.
  thread_local std::vector<double> unit;
  unit.assign(share != nullptr ? (size_t)p : 0, 0.0);
  bool whole = true;
  for (int k = 0; k < K; k++) {
    const int row = map != nullptr && (int)map->size() == K ? (*map)[(size_t)k] : k;
    out[k] = kNaN;
    whole = whole && row >= 0 && row < K && p >= 2;
    if (row < 0 || row >= K || p < 2) continue;
    const float *x = pattern + (size_t)row * p;
    double sum = 0.0, ss = 0.0;
    for (int v = 0; v < p; v++) sum += x[v];
    const double mean = centred ? sum / p : 0.0;
    for (int v = 0; v < p; v++) ss += (x[v] - mean) * (x[v] - mean);
    const double power = ss / p;
    if (power > 0.0 && std::isfinite(power)) out[k] = (float)std::log(power);
    else whole = false;
    if (share != nullptr && whole) {
      const double scale = 1.0 / std::sqrt(ss);
      for (int v = 0; v < p; v++) unit[(size_t)v] += (x[v] - mean) * scale;
    }
  }
  if (share == nullptr) return;
  double len = 0.0;
  for (double u : unit) len += u * u;
  *share = whole && K >= 2 ? (float)((len - K) / ((double)K * (K - 1))) : kNaN;
}

bool rsa_classic_signal_tested(const rsa_run &run) {
  return run.classic != nullptr && run.runwise == nullptr && run.opts->runwise_table == nullptr && run.classic->K >= 2;
}

bool rsa_classic_signal_location_tested(const rsa_run &run, int l) {
  if (!rsa_classic_signal_tested(run)) return false;
  const int L = (int)run.loc.size(), stride = run.searchlight ? std::max(1, L / 500) : 1;
  return l % stride == 0;
}

void rsa_classic_signal_location(rsa_run &run) {
  if (!rsa_classic_signal_tested(run)) return;
  rsa_classic_state &cs = *run.classic;
  if (cs.cond_power.size() < (size_t)cs.nloc * cs.K || cs.cond_share.size() < (size_t)cs.nloc) return;
  THD_condition_noise_test t = THD_condition_noise_check(cs.nloc, cs.K, cs.cond_power.data());
  if (t.nsubj > 0 && run.opts->neural_metric != RDM_NEURAL_EUCLID) {
    // Correlations of unrelated patterns stay near 0 whatever their strength: only a shared component parts them.
    double sum = 0.0, ss = 0.0;
    int m = 0;
    for (int s = 0; s < cs.nloc; s++)
      if (std::isfinite(cs.cond_share[(size_t)s])) sum += cs.cond_share[(size_t)s], m++;
    const double mean = m > 0 ? sum / m : 0.0;
    for (int s = 0; s < cs.nloc; s++)
      if (std::isfinite(cs.cond_share[(size_t)s])) ss += (cs.cond_share[(size_t)s] - mean) * (cs.cond_share[(size_t)s] - mean);
    double shared = 1.0;  // one-sided p of a mean similarity above 0
    if (m >= 2 && ss > 0.0) {
      const double tval = mean / std::sqrt(ss / (m - 1) / m);
      shared = tval > 0.0 ? 0.5 * ttest_t2p(tval, m - 1) : 1.0;
    } else if (m >= 2 && mean > 0.0) {
      shared = 0.0;
    }
    t.p = std::max(t.p, shared);
  }
  cs.signal_tally.add(t);
}

const std::vector<rsa_signal_row> &rsa_signal_rows() { return kRows; }

const rsa_signal_row *rsa_signal_row_for(int metric, int subjects, double ratio, bool *beyond) {
  if (beyond != nullptr) *beyond = false;
  std::vector<int> sizes;
  for (const rsa_signal_row &r : kRows)
    if (r.metric == metric && r.amplitude < 1.0f) sizes.push_back(r.subjects);
  if (sizes.empty() || subjects < 1) return nullptr;
  std::sort(sizes.begin(), sizes.end());
  if (beyond != nullptr) *beyond = subjects < sizes.front() || subjects > sizes.back();
  int near = sizes.front();
  for (int s : sizes)
    if (log_distance(s, subjects) < log_distance(near, subjects) - 1e-12) near = s;
  const rsa_signal_row *best = nullptr;
  for (const rsa_signal_row &r : kRows) {
    if (r.metric != metric || r.subjects != near || !(r.amplitude < 1.0f)) continue;
    if (best == nullptr || log_distance(r.seen, std::max(ratio, 1.0)) < log_distance(best->seen, std::max(ratio, 1.0)))
      best = &r;
  }
  return best;
}

void rsa_classic_signal_warn(const rsa_run &run) {
  if (!rsa_classic_signal_tested(run)) return;
  const rsa_opts &o = *run.opts;
  const rsa_classic_state &cs = *run.classic;
  const THD_condition_noise_tally &tally = cs.signal_tally;
  const int hit = THD_condition_noise_rejected(tally);
  if (hit == 0) return;
  const char *what = run.searchlight ? "searchlights" : "ROIs";
  const double ratio = median_rejected_ratio(tally);
  const char *name = metric_name(o.neural_metric);
  std::string carries = "-neural_metric " + std::string(name);
  if (o.neural_metric == RDM_NEURAL_EUCLID)
    carries += " distances hold each condition's signal strength, so where the conditions differ in strength\n"
               "       every subject's matrix parts the strong conditions from the weak ones";
  else
    carries += " similarities fall as a condition's signal-to-noise falls, so where the conditions differ\n"
               "       in signal every subject's matrix parts the clear conditions from the faint ones";
  carries += ", and a model fits\n       that structure as far as it resembles it, under either null, whatever the conditions' pattern.";
  const bool relabels = o.classic_conditions != 0;
  const char *null = relabels ? "-classic_null conditions" : "The default sign flips (-classic_null subjects)";
  std::string rates;
  char buf[1024];
  bool beyond = false;
  const rsa_signal_row *r = o.nperm > 0 ? rsa_signal_row_for(o.neural_metric, run.nsubj, ratio, &beyond)
                                        : nullptr;
  if (r != nullptr) {
    const float un = relabels ? r->cond_unrelated : r->flip_unrelated;
    const float unf = relabels ? r->cond_unrelated_fwe : r->flip_unrelated_fwe;
    const float pa = relabels ? r->cond_parting : r->flip_parting;
    const float paf = relabels ? r->cond_parting_fwe : r->flip_parting_fwe;
    snprintf(buf, sizeof buf,
             "\n       At the nearest measured design (%d subjects, 8 conditions, the faint half's signal %g of the\n"
             "       rest's, seen as %.2f) %s gave p <= 0.05 in %.3f of the tests of\n"
             "       models unrelated to the conditions (family-wise %.2f), and in %.3f of those of models\n"
             "       that part the two halves (family-wise %.2f).",
             r->subjects, (double)r->amplitude, (double)r->seen, null, (double)un, (double)unf, (double)pa,
             (double)paf);
    rates = buf;
    if (beyond) {
      snprintf(buf, sizeof buf, "\n       This run's %d subjects lie beyond the measured sizes.", run.nsubj);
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
  snprintf(buf, sizeof buf,
           "Quorrel: the conditions' pattern variance differs at %d of %d %s tested (the largest\n"
           "       condition's variance over the voxels %.2f times the smallest's, the median over them; a test\n"
           "       of equal variance over the subjects at %g over the %s).\n"
           "       The stronger conditions there: ",
           hit, (int)tally.p.size(), what, ratio, THD_CONDITION_NOISE_LEVEL, what);
  WARNING_message("%s%s.\n       %s%s\n       Read a model that parts strong conditions from weak ones as one of their strength\n"
                  "       (compare it with a model of the conditions' strength alone, or test it among conditions of\n"
                  "       like strength) (docs/methods.md, section 'Conditions of unequal signal in classic RSA')",
                  buf, stronger_names(tally, cs.cond_label).c_str(), carries.c_str(), rates.c_str());
}
