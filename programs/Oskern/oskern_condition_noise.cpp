#include "programs/Oskern/oskern_condition_noise.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "analysis/condition_null_checks.h"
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

// Subject s's C log noise variances in one cell.
void subject_noise(const trdm_options &o, const trdm_observations &ob, const std::vector<int> &list, int s,
                   int start, int nfeat, const int *feat, int nsel, float *out) {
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
  // their variance over their count.
  const int m = nsel * (o.reduce == TRDM_REDUCE_CONCAT ? o.window_width : 1);
  std::vector<std::vector<float>> vec(list.size(), std::vector<float>((size_t)m));
  std::vector<std::vector<const float *>> by((size_t)C);
  for (size_t k = 0; k < list.size(); k++) {
    const trdm_observation &x = ob.obs[(size_t)list[k]];
    trdm_window_vector(x.mat.data(), nfeat, start, o.window_width, o.reduce, feat, nsel, vec[k].data());
    by[(size_t)x.condition].push_back(vec[k].data());
  }
  for (int c = 0; c < C; c++)
    if (by[(size_t)c].size() >= 2)
      out[c] = log_or_nan(pooled_variance(by[(size_t)c], m) / double(by[(size_t)c].size()));
}

}  // namespace

void trdm_condition_noise_warn(const trdm_options &o, const trdm_observations &ob, const trdm_feature_axis &fx,
                               const trdm_neighborhoods *nb, const trdm_windows &win) {
  if (o.temporal_null != TRDM_NULL_CONDITIONS) return;
  const int S = ob.nsubj(), C = ob.ncond(), W = win.n, NB = nb != nullptr ? nb->n : 1;
  std::vector<std::vector<int>> lists((size_t)S);
  for (int i : ob.order) lists[(size_t)ob.obs[(size_t)i].subject].push_back(i);
  const int cells = NB * W;
  std::vector<THD_condition_noise_test> tests((size_t)cells);
  trdm_for_cells(o.jobs, cells, [&](int cell) {
    const int k = cell / W, w = cell % W;
    const int *feat = nb != nullptr ? nb->members[(size_t)k].data() : nullptr;
    const int nsel = nb != nullptr ? int(nb->members[(size_t)k].size()) : fx.n;
    std::vector<float> noise((size_t)S * C);
    for (int s = 0; s < S; s++)
      subject_noise(o, ob, lists[(size_t)s], s, win.start[(size_t)w], fx.n, feat, nsel, noise.data() + (size_t)s * C);
    tests[(size_t)cell] = THD_condition_noise_check(S, C, noise.data());
  });
  THD_condition_noise_tally tally;
  for (const THD_condition_noise_test &t : tests) tally.add(t);
  // The sign flips refuse patterns too small for the metric (the feature
  // counts, as trdm_check_signflip_sizes reads them): crossnobis takes any.
  int fewest = fx.n;
  for (int k = 0; nb != nullptr && k < nb->n; k++) fewest = std::min(fewest, int(nb->members[(size_t)k].size()));
  const int need = trdm_signflip_min_features(o.metric, o.compare, C);
  std::string flips = "the default sign flips (-temporal_null subjects)";
  if (fewest < need)
    flips += " with -metric crossnobis\n       (with -metric " + o.metric_name + " they need " + std::to_string(need) +
             " features a pattern here)";
  THD_condition_noise_warn(o.crossnobis ? THD_CONDNULL_OSKERN : THD_CONDNULL_OSKERN_ORDINARY, "Oskern", nb != nullptr ? "neighborhood windows" : "windows",
                           "-temporal_null conditions", flips.c_str(), S, C, tally);
}
