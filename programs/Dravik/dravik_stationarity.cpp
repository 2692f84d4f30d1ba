#include "programs/Dravik/dravik_stationarity.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "analysis/subject_subsets.h"
#include "programs/Dravik/dravik_data_subjects.h"
#include "runtime/messages.h"

bool isc_burst_excess(int m, int T, const float *const *series, isc_burst_stat &out, std::vector<double> &work,
                      double *level) {
  const int K = m / 2;
  if (K < 2 || T < 4) return false;
  // work: the K pairs' centred D series, K x T.
  work.assign(size_t(K) * T, 0.0);
  std::vector<double> za(static_cast<size_t>(T)), zb(static_cast<size_t>(T));
  auto standardise = [&](const float *x, std::vector<double> &z) {
    double s = 0.0;
    for (int t = 0; t < T; t++) {
      if (!std::isfinite(x[t])) return false;
      s += x[t];
    }
    const double mu = s / T;
    double ss = 0.0;
    for (int t = 0; t < T; t++) ss += (x[t] - mu) * (x[t] - mu);
    const double sd = std::sqrt(ss / T);
    if (!(sd > 0.0) || !std::isfinite(sd)) return false;
    for (int t = 0; t < T; t++) z[size_t(t)] = (x[t] - mu) / sd;
    return true;
  };
  std::vector<double> mean(size_t(K), 0.0);
  double dbar = 0.0;
  for (int p = 0; p < K; p++) {
    if (!standardise(series[2 * p], za) || !standardise(series[2 * p + 1], zb)) return false;
    double *dp = work.data() + size_t(p) * T;
    double s = 0.0;
    for (int t = 0; t < T; t++) {
      const double diff = za[size_t(t)] - zb[size_t(t)];
      dp[t] = 0.5 * diff * diff;
      s += dp[t];
    }
    mean[size_t(p)] = s / T;
    dbar += mean[size_t(p)];
  }
  dbar /= K;
  if (!(dbar > 0.0)) return false;
  if (level != nullptr)
    for (int t = 0; t < T; t++) {
      double s = 0.0;
      for (int p = 0; p < K; p++) s += work[size_t(p) * T + t];
      level[t] += s / (K * dbar);
    }
  for (int p = 0; p < K; p++)
    for (int t = 0; t < T; t++) work[size_t(p) * T + t] -= mean[size_t(p)];
  std::vector<double> var(size_t(K), 0.0);
  double cross = 0.0;
  for (int p = 0; p < K; p++) {
    const double *a = work.data() + size_t(p) * T;
    for (int q = p; q < K; q++) {
      const double *b = work.data() + size_t(q) * T;
      double s = 0.0;
      for (int t = 0; t < T; t++) s += a[t] * b[t];
      if (q == p)
        var[size_t(p)] = s / T;
      else
        cross += s / T;
    }
  }
  double sv = 0.0, sv2 = 0.0;
  for (int p = 0; p < K; p++) {
    if (!(var[size_t(p)] > 0.0)) return false;
    sv += var[size_t(p)];
    sv2 += var[size_t(p)] * var[size_t(p)];
  }
  // Bartlett's factor of two independent series' covariance over T points,
  // from the pairs' mean autocorrelation of D at lags 1 .. sqrt(T).
  const int L = std::min(T - 2, std::max(1, int(std::lround(std::sqrt(double(T))))));
  double bart = 1.0;
  for (int k = 1; k <= L; k++) {
    double r = 0.0;
    for (int p = 0; p < K; p++) {
      const double *a = work.data() + size_t(p) * T;
      double s = 0.0;
      for (int t = k; t < T; t++) s += a[t] * a[t - k];
      r += s / T / var[size_t(p)];
    }
    r /= K;
    bart += 2.0 * r * r;
  }
  const double P = 0.5 * K * (K - 1);
  out.excess = cross / P / (dbar * dbar);
  out.se = std::sqrt(0.5 * (sv * sv - sv2) * bart / T) / (P * dbar * dbar);
  return std::isfinite(out.excess) && std::isfinite(out.se);
}

namespace {

// Null rejection rates of the temporal nulls on data whose noise variance
// burst at the same times in every subject (bench/dravik_null/run.sh, part
// bursts: no ISC, a tenth of the time points in bursts of 5 with 2.6 or 1.8
// times the noise s.d., 32 voxels a study, 200 draws, one-sided, 200 studies
// a cell), with the mean excess measured on those studies: the share of
// tests with p <= 0.05 and of studies with a family-wise p <= 0.05 for the
// pairwise median, the pairwise Fisher mean, the leave-one-out median and
// its Fisher mean.
struct burst_row {
  int null;  // 1 timeshift, 2 phase
  int n, T, vox;
  double excess;
  float p05[4], fwe[4];
};
const burst_row kBurstRows[] = {
    {2, 6, 100, 32, 0.26, {0.068f, 0.075f, 0.074f, 0.074f}, {0.130f, 0.120f, 0.145f, 0.135f}},  // s.d. x1.8
    {2, 6, 100, 32, 1.02, {0.119f, 0.121f, 0.139f, 0.127f}, {0.495f, 0.525f, 0.590f, 0.560f}},  // s.d. x2.6
    {2, 20, 45, 32, 0.92, {0.115f, 0.113f, 0.152f, 0.130f}, {0.505f, 0.455f, 0.655f, 0.575f}},
    {2, 20, 100, 32, 0.27, {0.075f, 0.076f, 0.088f, 0.081f}, {0.170f, 0.210f, 0.185f, 0.225f}},
    {2, 20, 100, 32, 1.04, {0.117f, 0.114f, 0.138f, 0.126f}, {0.555f, 0.550f, 0.645f, 0.595f}},
    {2, 20, 200, 32, 1.12, {0.127f, 0.129f, 0.150f, 0.137f}, {0.550f, 0.510f, 0.680f, 0.570f}},
    {2, 60, 100, 32, 0.27, {0.078f, 0.068f, 0.079f, 0.074f}, {0.195f, 0.185f, 0.205f, 0.215f}},
    {2, 60, 100, 32, 1.05, {0.120f, 0.123f, 0.150f, 0.138f}, {0.530f, 0.565f, 0.660f, 0.615f}},
    {1, 6, 100, 32, 0.26, {0.072f, 0.069f, 0.081f, 0.072f}, {0.110f, 0.170f, 0.165f, 0.190f}},
    {1, 6, 100, 32, 1.02, {0.127f, 0.118f, 0.139f, 0.128f}, {0.545f, 0.535f, 0.640f, 0.595f}},
    {1, 20, 100, 32, 0.27, {0.075f, 0.079f, 0.085f, 0.081f}, {0.135f, 0.145f, 0.170f, 0.155f}},
    {1, 20, 100, 32, 1.04, {0.130f, 0.118f, 0.146f, 0.134f}, {0.565f, 0.525f, 0.700f, 0.590f}},
    {1, 60, 100, 32, 0.27, {0.075f, 0.071f, 0.082f, 0.076f}, {0.155f, 0.155f, 0.230f, 0.180f}},
    {1, 60, 100, 32, 1.06, {0.132f, 0.119f, 0.148f, 0.134f}, {0.575f, 0.555f, 0.705f, 0.630f}},
};

// The row of the run's null nearest by group size (on a log scale, first),
// then by excess, then by length.
const burst_row &nearest_row(int null, int n, int T, double excess) {
  const burst_row *best = nullptr;
  double bd = 0.0;
  for (const burst_row &r : kBurstRows) {
    if (r.null != null) continue;
    const double dist = std::fabs(std::log(double(n) / r.n)) * 10.0 + std::fabs(excess - r.excess) +
                        0.1 * std::fabs(std::log(double(T) / r.T));
    if (best == nullptr || dist < bd) best = &r, bd = dist;
  }
  return best != nullptr ? *best : kBurstRows[0];
}

// "12-16, 40-44" from the dataset time indices (counted from 1) of the
// retained points whose level passes twice the mean; at most 8 runs named.
std::string peak_times(const std::vector<double> &level, const std::vector<int> &retained) {
  std::string s;
  int runs = 0;
  const int T = int(level.size());
  for (int k = 0; k < T;) {
    if (!(level[size_t(k)] > 2.0)) {
      k++;
      continue;
    }
    int e = k;
    while (e + 1 < T && level[size_t(e + 1)] > 2.0 && retained[size_t(e + 1)] == retained[size_t(e)] + 1) e++;
    if (++runs > 8) {
      s += ", ...";
      break;
    }
    if (!s.empty()) s += ", ";
    s += std::to_string(retained[size_t(k)] + 1);
    if (e > k) {
      s += '-';
      s += std::to_string(retained[size_t(e)] + 1);
    }
    k = e + 1;
  }
  return s;
}

}  // namespace

void isc_check_stationarity(const isc_config &cfg, const isc_design &d, const isc_inputs &in) {
  if (cfg.temporal_null == 0 || in.U < 1) return;
  const int T = int(in.retained.size()), U = in.U;
  const int stride = std::max(1, (U + 1999) / 2000);
  std::vector<float> full(size_t(in.T));
  std::vector<std::vector<float>> rows(size_t(d.n), std::vector<float>(size_t(T)));
  std::vector<const float *> ptr(size_t(d.n));
  std::vector<double> work;
  const char *what = in.roi_mode ? "regions" : "voxels";
  for (int c = 0; c < d.nc; c++)
    for (int g = 0; g < d.ng; g++) {
      const std::vector<int> &mem = d.members[size_t(g)];
      const int m = int(mem.size());
      if (m < 4) continue;
      std::vector<double> level(size_t(T), 0.0);
      double sum_ex = 0.0, sum_se = 0.0, sum_m = 0.0;
      int used = 0, seen = 0, m_lo = m, m_hi = 0;
      for (int u = 0; u < U; u += stride) {
        seen++;
        // The subjects with data here, as the temporal nulls take them: a flat series (outside a subject's own
        // mask) would otherwise leave the voxel unjudged.
        int mk = 0;
        for (int i = 0; i < m; i++) {
          in.store.series(mem[size_t(i)] * d.nc + c, u, full.data());
          float *r = rows[size_t(mk)].data();
          for (int k = 0; k < T; k++) r[k] = full[size_t(in.retained[size_t(k)])];
          // Values without data (a stretch, zeros that stand out, a volume zero throughout the mask) leave the
          // subject out here too, as the temporal nulls leave it.
          if (!in.zero_retained[size_t(mem[size_t(i)] * d.nc + c)].empty() ||
              THD_series_no_data(size_t(T), r, nullptr) > 0)
            continue;
          ptr[size_t(mk++)] = r;
        }
        isc_burst_stat st;
        std::vector<double> lv(size_t(T), 0.0);
        if (!isc_burst_excess(mk, T, ptr.data(), st, work, lv.data())) continue;
        for (int k = 0; k < T; k++) level[size_t(k)] += lv[size_t(k)];
        sum_ex += st.excess;
        sum_se += st.se;
        sum_m += mk;
        m_lo = std::min(m_lo, mk);
        m_hi = std::max(m_hi, mk);
        used++;
      }
      if (used == 0) continue;
      const double ex = sum_ex / used, bound = std::max(0.1, 3.0 * sum_se / used);
      if (!(ex > bound)) continue;
      for (double &v : level) v /= used;
      const std::string cell = d.nc == 1 ? "group " + d.group[size_t(g)]
                                         : "condition " + d.cond[size_t(c)] + ", group " + d.group[size_t(g)];
      const std::string over =
          seen < U ? std::to_string(used) + " of " + std::to_string(U) + " " + what : std::to_string(used) + " " + what;
      const std::string peaks = peak_times(level, in.retained);
      // Where subjects without data were left out: the counts judged, and the row of their mean count.
      const int m_used = int(std::lround(sum_m / used));
      const std::string judged =
          m_lo == m_hi ? std::to_string(m_hi) : std::to_string(m_lo) + "-" + std::to_string(m_hi);
      const burst_row &r = nearest_row(cfg.temporal_null, m_used, T, ex);
      const int k = (cfg.estimator == 1 ? 0 : 2) + (cfg.summary == 1 ? 0 : 1);
      const char *null = cfg.temporal_null == 1 ? "timeshift" : "phase";
      // The burst times on a line of their own when the series peak.
      const std::string peak_line =
          peaks.empty() ? std::string() : "\n       They peak at time points " + peaks + " (counted from 1).";
      WARNING_message(
          "Dravik: -temporal_null %s assumes noise stationary in time, but in %s (%d subjects) the\n"
          "       subjects' squared series rise and fall together: their shared change in variance is %.2f of\n"
          "       its mean level squared (mean over %s), where stationary series of %s subjects and %d\n"
          "       time points stay below %.2f.%s\n"
          "       On null data whose noise variance burst at the same times in every subject (%d subjects,\n"
          "       %d time points, %d voxels, a shared change of %.2f) p <= 0.05 came out in %.3f of the tests\n"
          "       and a family-wise p <= 0.05 in %.2f of the studies (-isc_method %s -summary %s).\n"
          "       Standardise each series' variance in time before this null (for example divide it by its\n"
          "       moving standard deviation); -nperm, which relabels subjects between two groups, does not\n"
          "       assume it",
          null, cell.c_str(), m, ex, over.c_str(), judged.c_str(), T, bound, peak_line.c_str(), r.n, r.T, r.vox,
          r.excess, double(r.p05[k]), double(r.fwe[k]), cfg.estimator == 1 ? "pairwise" : "loo",
          cfg.summary == 1 ? "median" : "fisher_mean");
    }
}
