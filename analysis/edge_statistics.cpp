/*
 * Z-scores region series, combines them into one amplitude per frame, and picks the frames of
 * largest amplitude. THD_upper_family works separately, in three steps: init sizes and clears the
 * arrays, the caller accumulates the draws into them, and finish derives the p, z and q values.
 */
#include "analysis/edge_statistics.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>

#include "analysis/null_ties.h"
#include "analysis/perm_results.h"

namespace {
const float kLowest = -3.4028235e38f;
}  // namespace

void THD_zscore_sample(float *x, int n) {
  if (x == nullptr || n < 2) return;
  double m = 0.0;
  for (int t = 0; t < n; t++) m += x[t];
  m /= n;
  double ss = 0.0;
  for (int t = 0; t < n; t++) ss += (x[t] - m) * (x[t] - m);
  const double sd = std::sqrt(ss / (n - 1));
  for (int t = 0; t < n; t++) x[t] = sd > 0 ? float((x[t] - m) / sd) : 0.0f;
}

size_t THD_edge_index(int n, int i, int j) {
  if (i > j) std::swap(i, j);
  // Rows before i hold i (2n - i - 1) / 2 edges, then come j - i - 1 steps along row i: with n =
  // 4, edge (1,3) gives 3 + 1 = 4. The product is always even, so the halving is exact.
  return size_t(i) * (2 * size_t(n) - i - 1) / 2 + size_t(j - i - 1);
}

void THD_cofluctuation_rss(int nroi, int T, const float *const *z, float *rss) {
  // Sum over i < j of a_i a_j with a = z^2 is ((sum a)^2 - sum a^2) / 2.
  for (int t = 0; t < T; t++) {
    double s1 = 0.0, s2 = 0.0;
    for (int roi = 0; roi < nroi; roi++) {
      const double v = z[roi][t];
      s1 += v * v;
      s2 += v * v * v * v;
    }
    // Rounding could take the difference slightly below zero, and the root would be NaN.
    rss[t] = float(std::sqrt(std::max(0.0, (s1 * s1 - s2) / 2.0)));
  }
}

int THD_event_frame_count(float frac, int T) {
  // The fraction as the decimal the user gave (the shortest one that reads
  // back as this float): 0.1 is 0.100000001 in single precision, which
  // would make 0.1 of 100 frames 11.
  char text[32];
  double f = frac;
  const auto written = std::to_chars(text, text + sizeof text, frac);
  if (written.ec == std::errc()) std::from_chars(text, written.ptr, f);
  // The 1e-9 absorbs upward rounding in the product: 0.07 times 100 comes out just above 7 and
  // must still give 7, not 8.
  int k = int(std::ceil(f * T - 1e-9));
  if (k < 2) k = 1;
  return std::min(k, T - 1);
}

void THD_top_frames(const float *r, int T, int k, unsigned char *ev) {
  std::vector<int> order(static_cast<size_t>(T));
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](int a, int b) {
    if (r[a] > r[b]) return true;
    if (r[a] < r[b]) return false;
    return a < b;
  });
  std::fill(ev, ev + T, 0);
  for (int q = 0; q < k && q < T; q++) ev[order[q]] = 1;
}

void THD_upper_family::init(size_t ncell, int nrow) {
  stat.assign(ncell, 0.0f);
  exceed.assign(ncell, 0);
  valid.assign(ncell, 0);
  rowmax.assign(size_t(nrow), kLowest);
}

void THD_upper_family::finish() {
  const size_t n = stat.size();
  // Has to precede the copy into s, so that a draw without any value enters the null as 0.
  for (float &m : rowmax)
    if (m == kLowest) m = 0.0f;
  std::vector<float> s(rowmax);
  std::sort(s.begin(), s.end());
  p.assign(n, 1.0f);
  pf.assign(n, 1.0f);
  z.assign(n, 0.0f);
  zf.assign(n, 0.0f);
  q.assign(n, 1.0f);
  for (size_t k = 0; k < n; k++) {
    if (!valid[k]) continue;
    p[k] = float(double(exceed[k]) / double(rowmax.size()));
    // s is ascending, so the entries from here to the end are the maxima that reach the statistic:
    // 5 of 100 give pf = 0.05.
    const auto it = std::lower_bound(s.begin(), s.end(), THD_null_reach_floor(stat[k]));  // ties count
    pf[k] = float(double(s.end() - it) / double(s.size()));
    z[k] = THD_perm_p2z(1, p[k], stat[k]);
    zf[k] = THD_perm_p2z(1, pf[k], stat[k]);
  }
  THD_fdr_qvalues_mask(int(n), p.data(), valid.data(), q.data());
}
