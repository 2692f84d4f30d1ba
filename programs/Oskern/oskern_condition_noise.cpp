#include "programs/Oskern/oskern_condition_noise.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "analysis/condition_null_checks.h"
#include "programs/Oskern/oskern_window_data.h"
#include "programs/Oskern/oskern_workers.h"

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();

float log_or_nan(double var) { return var > 0.0 && std::isfinite(var) ? float(std::log(var)) : kNaN; }

// The variance of n vectors of m values each, around their mean, pooled
// over the values.
double pooled_variance(const std::vector<const float *> &v, int m) {
  const int n = int(v.size());
  if (n < 2 || m < 1) return 0.0;
  double ss = 0.0;
  for (int k = 0; k < m; k++) {
    double sum = 0.0;
    for (const float *x : v) sum += x[k];
    const double mean = sum / n;
    for (const float *x : v) ss += (x[k] - mean) * (x[k] - mean);
  }
  return ss / (double(n - 1) * m);
}

// The signal-to-noise of each condition's pattern (C means of m values,
// centred across the conditions where the run centres them): the log of
// its values' variance (corr, whose correlations centre each pattern) or
// mean square (cosine, euclid) over its noise variance; NaN without noise.
void pattern_signal(const trdm_options &o, int C, int m, std::vector<double> &mean, const float *noise_log,
                    float *out) {
  if (o.centering == TRDM_CENTER_SUBJECT)
    for (int k = 0; k < m; k++) {
      double sum = 0.0;
      for (int c = 0; c < C; c++) sum += mean[(size_t)c * m + k];
      for (int c = 0; c < C; c++) mean[(size_t)c * m + k] -= sum / C;
    }
  for (int c = 0; c < C; c++) {
    out[c] = kNaN;
    if (!std::isfinite(noise_log[c])) continue;
    const double *mu = mean.data() + (size_t)c * m;
    double sum = 0.0, ss = 0.0;
    for (int k = 0; k < m; k++) sum += mu[k], ss += mu[k] * mu[k];
    const double power = o.metric == TRDM_CORR ? (ss - sum * sum / m) / m : ss / m;
    out[c] = power > 0.0 ? float(std::log(power) - noise_log[c]) : kNaN;
  }
}

// Subject s's C log noise variances in one cell, and with the ordinary
// metrics (signal not null) the C log signal-to-noise ratios of its
// condition patterns; means (where given) receives those patterns, C x m
// values as the signal reads them (centred across the conditions where the
// run centres them), and *mlen their m.
void subject_noise(const trdm_options &o, const trdm_observations &ob, const std::vector<int> &list, int s,
                   int start, int nfeat, const int *feat, int nsel, float *out, float *signal,
                   std::vector<double> *means = nullptr, int *mlen = nullptr) {
  const int C = ob.ncond();
  for (int c = 0; c < C; c++) out[c] = kNaN;
  if (o.crossnobis) {
    int m = 0;
    const std::vector<std::vector<float>> pats =
        trdm_partition_patterns(ob, s, start, o.window_width, o.reduce, o.centering, nfeat, feat, nsel, &m);
    for (int c = 0; c < C; c++) {
      std::vector<const float *> v;
      for (const auto &p : pats) v.push_back(p.data() + (size_t)c * m);
      out[c] = log_or_nan(pooled_variance(v, m));
    }
    return;
  }
  // The pattern of a condition is its observations' mean: its noise is
  // their variance over their count.  Every run of the ordinary metrics
  // takes this pass, so each observation's window is read once into
  // running means and sums of squares (Welford's update, pooled over the
  // values as pooled_variance pools them).
  const int m = nsel * (o.reduce == TRDM_REDUCE_CONCAT ? o.window_width : 1);
  thread_local std::vector<float> vec;
  thread_local std::vector<double> mean, m2;
  thread_local std::vector<int> count;
  vec.resize((size_t)m);
  mean.assign((size_t)C * m, 0.0);
  m2.assign((size_t)C * m, 0.0);
  count.assign((size_t)C, 0);
  for (int i : list) {
    const trdm_observation &x = ob.obs[(size_t)i];
    trdm_window_vector(x.mat.data(), nfeat, start, o.window_width, o.reduce, feat, nsel, vec.data());
    const int n = ++count[(size_t)x.condition];
    double *mu = mean.data() + (size_t)x.condition * m, *ss = m2.data() + (size_t)x.condition * m;
    for (int k = 0; k < m; k++) {
      const double d = vec[(size_t)k] - mu[k];
      mu[k] += d / n;
      ss[k] += d * (vec[(size_t)k] - mu[k]);
    }
  }
  for (int c = 0; c < C; c++) {
    const int n = count[(size_t)c];
    if (n < 2) continue;
    double ss = 0.0;
    for (int k = 0; k < m; k++) ss += m2[(size_t)c * m + k];
    out[c] = log_or_nan(ss / (double(n - 1) * m) / double(n));
  }
  if (signal != nullptr) pattern_signal(o, C, m, mean, out, signal);
  if (means != nullptr) *means = mean, *mlen = m;
}

// The similarity of two patterns of m values as the metric reads their
// shape: their correlation (corr), else their cosine; NaN without spread.
double shape_similarity(const trdm_options &o, const double *x, const double *y, int m) {
  double mx = 0.0, my = 0.0;
  if (o.metric == TRDM_CORR) {
    for (int k = 0; k < m; k++) mx += x[k], my += y[k];
    mx /= m, my /= m;
  }
  double sxy = 0.0, sxx = 0.0, syy = 0.0;
  for (int k = 0; k < m; k++) {
    const double a = x[k] - mx, b = y[k] - my;
    sxy += a * b, sxx += a * a, syy += b * b;
  }
  return sxx > 0.0 && syy > 0.0 ? sxy / std::sqrt(sxx * syy) : std::numeric_limits<double>::quiet_NaN();
}

// Whether the conditions whose signal-to-noise differs share a shape, at
// the cells whose test of equal signal-to-noise rejects: per subject and
// cell each two conditions' patterns' correlation (as the metric reads a
// shape), against what one shape would give them, the root of the product
// of their reliabilities (what the trials' noise leaves of each pattern),
// both summed with the weight of the squared difference of the two
// conditions' mean levels over those cells, so that the pairs whose
// strength differs speak; they share one where the ratio of the sums is
// above 0.5, or where no pair holds more than noise.  Patterns of
// unrelated shape (a true effect whose patterns' own norms differ, as two
// categories' of equal expected strength) correlate by chance alone,
// about 1 / sqrt(m) for m values: their distances hold a difference of
// shape, not of strength alone.
struct shape_share {
  bool told = false;  // some pair held more than noise
  double r = 0.0;     // the ratio of the sums
  bool shared() const { return !told || r > 0.5; }
};
shape_share strengths_share_a_shape(const trdm_options &o, const trdm_observations &ob,
                                    const std::vector<std::vector<int>> &lists, const trdm_feature_axis &fx,
                                    const trdm_neighborhoods *nb, const trdm_windows &win, const trdm_stores &st,
                                    const std::vector<THD_condition_noise_test> &tests,
                                    const THD_condition_noise_tally &tally) {
  const int S = ob.nsubj(), C = ob.ncond(), W = win.n, NB = nb != nullptr ? nb->n : 1, cells = NB * W;
  // The cells the tally counts as rejecting, at its cut.
  const double cut = THD_CONDITION_NOISE_LEVEL / std::max<size_t>(1, tally.p.size());
  auto rejects = [&](int cell) {
    const THD_condition_noise_test &t = tests[(size_t)cell];
    return t.nsubj > 0 && t.p <= cut && (int)t.level.size() == C;
  };
  // The conditions' mean levels over the rejecting cells, and each pair's weight.
  std::vector<double> level((size_t)C, 0.0);
  for (int cell = 0; cell < cells; cell++)
    if (rejects(cell))
      for (int c = 0; c < C; c++) level[(size_t)c] += tests[(size_t)cell].level[(size_t)c];
  std::vector<double> weight((size_t)C * C, 0.0);
  for (int c = 0; c < C; c++)
    for (int d = c + 1; d < C; d++) weight[(size_t)c * C + d] = (level[(size_t)c] - level[(size_t)d]) * (level[(size_t)c] - level[(size_t)d]);
  const std::vector<unsigned char> &gaps = nb != nullptr ? st.snw_gaps : st.sw_gaps;
  std::vector<double> means;
  std::vector<float> noise((size_t)C), signal((size_t)C);
  double rw = 0.0, wsum = 0.0;
  for (int cell = 0; cell < cells; cell++) {
    if (!rejects(cell)) continue;
    const int k = cell / W, w = cell % W;
    const int *feat = nb != nullptr ? nb->members[(size_t)k].data() : nullptr;
    const int nsel = nb != nullptr ? int(nb->members[(size_t)k].size()) : fx.n;
    for (int s = 0; s < S; s++) {
      if (gaps[(size_t)s * cells + cell] != TRDM_WINDOW_DATA) continue;
      int m = 0;
      subject_noise(o, ob, lists[(size_t)s], s, win.start[(size_t)w], fx.n, feat, nsel, noise.data(), signal.data(),
                    &means, &m);
      if (m < 3) continue;
      // Each condition's reliability: the share of its pattern's variance
      // (or mean square) that is not the noise of its trials' mean.
      std::vector<double> rel((size_t)C);
      for (int c = 0; c < C; c++) rel[(size_t)c] = std::isfinite(signal[(size_t)c]) ? 1.0 - std::exp(-double(signal[(size_t)c])) : 0.0;
      for (int c = 0; c < C; c++)
        for (int d = c + 1; d < C; d++) {
          // A pair with a pattern of noise alone says nothing of a shape.
          if (!(rel[(size_t)c] > 0.0 && rel[(size_t)d] > 0.0)) continue;
          const double r = shape_similarity(o, means.data() + (size_t)c * m, means.data() + (size_t)d * m, m);
          const double wt = weight[(size_t)c * C + d];
          if (!std::isfinite(r) || !(wt > 0.0)) continue;
          rw += wt * r;
          wsum += wt * std::sqrt(rel[(size_t)c] * rel[(size_t)d]);
        }
    }
  }
  shape_share out;
  out.told = wsum > 0.0;  // no pair holds more than noise: the warning stands
  if (out.told) out.r = rw / wsum;
  return out;
}

// Where the subjects' trial counts differ across their conditions: the
// clause that names the fewest and the most a condition has; else empty.
std::string trial_counts_clause(const trdm_observations &ob, const std::vector<std::vector<int>> &lists) {
  const int C = ob.ncond();
  int fewest = 0, most = 0;
  bool differ = false;
  std::vector<int> n((size_t)C);
  for (const std::vector<int> &list : lists) {
    std::fill(n.begin(), n.end(), 0);
    for (int i : list) n[(size_t)ob.obs[(size_t)i].condition]++;
    const auto mm = std::minmax_element(n.begin(), n.end());
    if (*mm.first == *mm.second) continue;
    if (!differ || *mm.first < fewest) fewest = *mm.first;
    if (!differ || *mm.second > most) most = *mm.second;
    differ = true;
  }
  if (!differ) return "";
  return "; the trials a condition range from " + std::to_string(fewest) + " to " + std::to_string(most);
}

// Where the conditions' signal-to-noise differs (equal noise, unequal
// signal): what the metric's distances do with it, the rates of the
// metric's designs of unequal signal, and crossnobis.
void signal_warn(const trdm_options &o, const char *what, const char *null, bool relabels, int S, int C,
                 const std::vector<std::string> &names, const THD_condition_noise_tally &tally,
                 const shape_share &shape) {
  const int kind = o.metric == TRDM_EUCLID    ? THD_CONDNULL_OSKERN_SIGNAL_EUCLID
                   : o.metric == TRDM_COSINE ? THD_CONDNULL_OSKERN_SIGNAL_COSINE
                                             : THD_CONDNULL_OSKERN_SIGNAL_CORR;
  std::string carries = "-metric " + o.metric_name;
  if (o.metric == TRDM_EUCLID)
    carries += " distances hold each condition's signal strength: where the conditions' patterns"
               "\n       share one shape, clear conditions lie apart from faint ones by their difference in strength,"
               "\n       so a model that parts them fits it under either null (a difference of strength, not of"
               "\n       pattern).";
  else
    carries += " distances grow as the signal-to-noise of the two conditions they join falls (the"
               "\n       noise of each condition mean weakens its correlations), so a model that parts clear"
               "\n       conditions from faint ones fits their signal-to-noise under either null, even where the"
               "\n       true patterns have one shape.";
  char buf[320];
  if (shape.told)
    snprintf(buf, sizeof buf,
             "\n       The patterns of conditions whose strength differs correlate at %.2f of what one shape would"
             "\n       give them (weighted by their difference of strength): above 0.5, one shape.",
             shape.r);
  else
    snprintf(buf, sizeof buf,
             "\n       No two conditions' patterns hold more than noise: whether they share a shape is not known.");
  carries += buf;
  THD_condition_signal_distance_warn(kind, "Oskern", what, carries.c_str(), null, relabels,
                                     "-metric crossnobis (a Partition column, 2 or more partitions a subject),\n"
                                     "       whose cross-validated distances carry no noise, and read a model that parts\n"
                                     "       clear conditions from faint ones as one of their signal strength",
                                     S, C, names, tally);
}

}  // namespace

void trdm_condition_noise_warn(const trdm_options &o, const trdm_observations &ob, const trdm_feature_axis &fx,
                               const trdm_neighborhoods *nb, const trdm_windows &win, const trdm_stores &st) {
  // The ordinary metrics are not cross-validated: their distances carry the
  // noise of the conditions they join, under either null.
  if (o.temporal_null != TRDM_NULL_CONDITIONS && !o.ordinary) return;
  const int S = ob.nsubj(), C = ob.ncond(), W = win.n, NB = nb != nullptr ? nb->n : 1;
  std::vector<std::vector<int>> lists((size_t)S);
  for (int i : ob.order) lists[(size_t)ob.obs[(size_t)i].subject].push_back(i);
  const int cells = NB * W;
  std::vector<THD_condition_noise_test> tests((size_t)cells), signal_tests((size_t)cells);
  trdm_for_cells(o.jobs, cells, [&](int cell) {
    const int k = cell / W, w = cell % W;
    const int *feat = nb != nullptr ? nb->members[(size_t)k].data() : nullptr;
    const int nsel = nb != nullptr ? int(nb->members[(size_t)k].size()) : fx.n;
    std::vector<float> noise((size_t)S * C, kNaN), signal((size_t)S * C, kNaN);
    const std::vector<unsigned char> &gaps = nb != nullptr ? st.snw_gaps : st.sw_gaps;
    std::vector<int> with;
    for (int s = 0; s < S; s++) {
      const unsigned char state = gaps[(size_t)s * cells + cell];
      if (!trdm_window_used(state)) continue;
      // A subject with data at some features only: its noise and signal over those that hold every condition,
      // as its patterns were formed.
      if (state == TRDM_WINDOW_FEATURES)
        (void)trdm_window_features(ob, lists[(size_t)s], win.start[(size_t)w], o.window_width, fx.n, feat, nsel,
                                   with);
      const bool part = state == TRDM_WINDOW_FEATURES;
      subject_noise(o, ob, lists[(size_t)s], s, win.start[(size_t)w], fx.n, part ? with.data() : feat,
                    part ? int(with.size()) : nsel, noise.data() + (size_t)s * C,
                    o.ordinary ? signal.data() + (size_t)s * C : nullptr);
    }
    tests[(size_t)cell] = THD_condition_noise_check(S, C, noise.data());
    if (o.ordinary) signal_tests[(size_t)cell] = THD_condition_noise_check(S, C, signal.data());
  });
  THD_condition_noise_tally tally, signal_tally;
  for (const THD_condition_noise_test &t : tests) tally.add(t);
  for (const THD_condition_noise_test &t : signal_tests) signal_tally.add(t);
  const char *what = nb != nullptr ? "neighborhood windows" : "windows";
  if (o.ordinary) {
    const bool relabels = o.temporal_null == TRDM_NULL_CONDITIONS;
    // Each metric quotes the designs measured with it.
    const int kind = o.metric == TRDM_EUCLID    ? THD_CONDNULL_OSKERN_EUCLID
                     : o.metric == TRDM_COSINE ? THD_CONDNULL_OSKERN_COSINE
                                               : THD_CONDNULL_OSKERN_CORR;
    std::string carries = "-metric " + o.metric_name;
    if (o.metric == TRDM_EUCLID)
      carries += " distances grow with the noise of the two conditions they join, so a model"
                 "\n       that parts noisy conditions from quiet ones fits the noise under either null.";
    else
      carries += " distances grow with the noise of the two conditions they join wherever their"
                 "\n       true patterns share a component (a common response; centring the conditions does not"
                 "\n       remove it), so a model that parts noisy conditions from quiet ones can fit the noise under"
                 "\n       either null; where the patterns were unrelated, the rates held.";
    const char *null = relabels ? "-temporal_null conditions" : "the default sign flips (-temporal_null subjects)";
    // Where the noise differs, the signal-to-noise differs with it: that
    // warning says what the run needs to know.
    if (THD_condition_noise_distance_warn(kind, "Oskern", what, carries.c_str(), null, relabels,
                                          "-metric crossnobis (a Partition column, 2 or more partitions a subject),\n"
                                          "       whose cross-validated distances do not grow with the noise, and give the\n"
                                          "       conditions equal noise where you can",
                                          trial_counts_clause(ob, lists), S, C, ob.conditions, tally))
      return;
    // A true effect whose patterns' own strengths differ (categories of
    // unrelated patterns, of equal expected strength) reads as unequal
    // signal as well: the warning is for conditions whose patterns share a
    // shape.
    if (THD_condition_noise_rejected(signal_tally) > 0) {
      const shape_share shape = strengths_share_a_shape(o, ob, lists, fx, nb, win, st, signal_tests, signal_tally);
      if (shape.shared()) signal_warn(o, what, null, relabels, S, C, ob.conditions, signal_tally, shape);
    }
    return;
  }
  // crossnobis, under the condition null: its sign flips take patterns of
  // any size.
  THD_condition_noise_warn(THD_CONDNULL_OSKERN, "Oskern", what, "-temporal_null conditions",
                           "the default sign flips (-temporal_null subjects)", S, C, ob.conditions, tally);
}
