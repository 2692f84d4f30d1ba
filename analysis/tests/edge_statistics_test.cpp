// Edge co-fluctuation statistics against numpy/scipy: sample z-scores, the
// root sum of squared edge products per frame, the event frames, the edge
// index, and the upper-tail family's p, max-statistic p, z and BH q.
#include "analysis/edge_statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "analysis/tests/numpy_oracle.h"

namespace {

// Input: "nroi T" then nroi x T values.  Prints the z-scored series
// (ddof 1; zeros without spread), then per frame the root of the sum over
// edges i < j of (z_i z_j)^2 from the explicit edge products, then for
// k = 1..T-1 the frames of the k largest values (earlier first at ties).
const char *kSeriesOracle = R"(
import sys, numpy as np
w = open(sys.argv[1]).read().split()
n, T = int(w[0]), int(w[1])
X = np.array([float(t) for t in w[2:]], dtype=np.float32).astype(np.float64).reshape(n, T)
Z = np.zeros_like(X)
for r in range(n):
    sd = X[r].std(ddof=1)
    if sd > 0: Z[r] = (X[r] - X[r].mean()) / sd
Zf = Z.astype(np.float32).astype(np.float64)
edges = np.array([Zf[i] * Zf[j] for i in range(n) for j in range(i + 1, n)])
rss = np.sqrt((edges ** 2).sum(axis=0))
print(' '.join('%.17g' % v for v in Z.ravel()))
print(' '.join('%.17g' % v for v in rss))
r32 = rss.astype(np.float32)
for k in range(1, T):
    order = np.argsort(-r32, kind='stable')[:k]
    ev = np.zeros(T); ev[order] = 1
    print(' '.join('%d' % v for v in ev))
)";

TEST(EdgeStatistics, SeriesAmplitudeAndEventsMatchNumpy) {
  std::mt19937 rng(11);
  std::normal_distribution<float> g(0.0f, 1.0f);
  const int n = 5, T = 9;
  std::vector<float> x((size_t)n * T);
  for (float &v : x) v = 3.0f + 2.0f * g(rng);
  for (int t = 0; t < T; t++) x[(size_t)3 * T + t] = 1.5f;  // a region without spread
  x[(size_t)1 * T + 4] = x[(size_t)1 * T + 6];              // a tie inside a series
  const std::vector<double> want =
      atest::run_python(kSeriesOracle, std::to_string(n) + " " + std::to_string(T) + "\n" + atest::join(x));
  ASSERT_EQ(want.size(), (size_t)n * T + T + (size_t)(T - 1) * T);

  std::vector<float> z(x);
  for (int r = 0; r < n; r++) THD_zscore_sample(z.data() + (size_t)r * T, T);
  for (size_t k = 0; k < z.size(); k++) EXPECT_NEAR(z[k], want[k], 1e-5) << "z " << k;

  std::vector<const float *> rows;
  for (int r = 0; r < n; r++) rows.push_back(z.data() + (size_t)r * T);
  std::vector<float> rss(T);
  THD_cofluctuation_rss(n, T, rows.data(), rss.data());
  for (int t = 0; t < T; t++) EXPECT_NEAR(rss[t], want[(size_t)n * T + t], 1e-5 * (1 + want[(size_t)n * T + t]));

  std::vector<unsigned char> ev(T, 9);
  for (int k = 1; k < T; k++) {
    THD_top_frames(rss.data(), T, k, ev.data());
    for (int t = 0; t < T; t++)
      EXPECT_EQ(ev[t], want[(size_t)n * T + T + (size_t)(k - 1) * T + t]) << "k " << k << " frame " << t;
  }
}

TEST(EdgeStatistics, TopFramesBreakTiesByEarlierFrame) {
  const float r[] = {2.0f, 5.0f, 2.0f, 5.0f, 1.0f};
  unsigned char ev[5];
  THD_top_frames(r, 5, 3, ev);
  const unsigned char want[] = {1, 1, 0, 1, 0};
  for (int t = 0; t < 5; t++) EXPECT_EQ(ev[t], want[t]) << t;
}

TEST(EdgeStatistics, EventFrameCountAndEdgeIndex) {
  struct {
    float frac;
    int T, want;
  } cases[] = {{0.25f, 100, 25}, {0.2578125f, 100, 26}, {0.0f, 20, 1}, {0.03125f, 20, 1},
               {0.125f, 20, 3},  {1.0f, 20, 19},        {0.5f, 3, 2},
               // fractions single precision cannot hold count as the decimals given
               {0.1f, 100, 10}, {0.1f, 10, 1}, {0.3f, 10, 3}, {0.07f, 100, 7}, {0.15f, 20, 3}};
  for (const auto &c : cases) EXPECT_EQ(THD_event_frame_count(c.frac, c.T), c.want) << c.frac << " of " << c.T;

  const int n = 6;
  size_t e = 0;
  for (int i = 0; i < n; i++)
    for (int j = i + 1; j < n; j++, e++) {
      EXPECT_EQ(THD_edge_index(n, i, j), e);
      EXPECT_EQ(THD_edge_index(n, j, i), e);
    }
}

// Input: "ncell nrow" then the valid flags, then nrow rows of ncell draw
// values (row 0 the observed statistics).  Prints p, pf, z, zf and q per
// cell (invalid: 1 1 0 0 1).
const char *kFamilyOracle = R"(
import sys, numpy as np
from scipy.stats import norm
w = open(sys.argv[1]).read().split()
nc, nr = int(w[0]), int(w[1])
valid = np.array([int(t) for t in w[2:2 + nc]], dtype=bool)
D = np.array([float(t) for t in w[2 + nc:]], dtype=np.float32).astype(np.float64).reshape(nr, nc)
stat = D[0]
rowmax = D[:, valid].max(axis=1)
p = np.ones(nc); pf = np.ones(nc); z = np.zeros(nc); zf = np.zeros(nc); q = np.ones(nc)
for k in np.where(valid)[0]:
    p[k] = (D[:, k] >= stat[k]).sum() / nr
    pf[k] = (rowmax >= stat[k]).mean()
    z[k] = norm.isf(np.clip(p[k], 1e-15, 1 - 1e-15))
    zf[k] = norm.isf(np.clip(pf[k], 1e-15, 1 - 1e-15))
idx = np.where(valid)[0]
m = len(idx)
order = idx[np.argsort(p[idx], kind='stable')]
bh = p[order] * m / np.arange(1, m + 1)
bh = np.minimum.accumulate(bh[::-1])[::-1]
q[order] = np.minimum(bh, 1.0)
for k in range(nc): print('%.17g %.17g %.17g %.17g %.17g' % (p[k], pf[k], z[k], zf[k], q[k]))
)";

TEST(EdgeStatistics, UpperFamilyMatchesNumpy) {
  std::mt19937 rng(5);
  std::normal_distribution<float> g(0.0f, 1.0f);
  const int nc = 7, nr = 40;
  std::vector<float> draws((size_t)nr * nc);
  for (float &v : draws) v = g(rng);
  for (int k : {1, 4}) draws[k] += 2.5f;  // planted effects in the observed row
  const std::vector<unsigned char> valid = {1, 1, 1, 0, 1, 1, 1};

  THD_upper_family fam;
  fam.init(nc, nr);
  for (int k = 0; k < nc; k++) {
    if (!valid[k]) continue;
    fam.valid[k] = 1;
    fam.stat[k] = draws[k];
    for (int d = 0; d < nr; d++) {
      const float v = draws[(size_t)d * nc + k];
      fam.exceed[k] += v >= fam.stat[k];
      fam.rowmax[d] = std::max(fam.rowmax[d], v);
    }
  }
  fam.finish();

  std::string in = std::to_string(nc) + " " + std::to_string(nr) + "\n";
  for (unsigned char v : valid) in += std::to_string(v) + " ";
  in += "\n" + atest::join(draws);
  const std::vector<double> want = atest::run_python(kFamilyOracle, in);
  ASSERT_EQ(want.size(), (size_t)nc * 5);
  for (int k = 0; k < nc; k++) {
    const double *w = &want[(size_t)k * 5];
    EXPECT_NEAR(fam.p[k], w[0], 1e-7) << k;
    EXPECT_NEAR(fam.pf[k], w[1], 1e-7) << k;
    EXPECT_NEAR(fam.z[k], w[2], 1e-4) << k;
    EXPECT_NEAR(fam.zf[k], w[3], 1e-4) << k;
    EXPECT_NEAR(fam.q[k], w[4], 1e-6) << k;
  }
  EXPECT_LT(fam.p[1], 0.1f);  // the planted cells stand out
  EXPECT_LT(fam.p[4], 0.1f);
}

}  // namespace
