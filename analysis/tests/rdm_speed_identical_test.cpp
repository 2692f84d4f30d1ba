// The all-pairs pattern RDM builders against numpy: every neural metric on
// random patterns of awkward sizes (tile edges, constant rows, ties), the
// partial matrix left by a non-finite value, and the agreement in bits of
// the library's own entry points with one another.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "analysis/rdm.h"
#include "analysis/tests/numpy_oracle.h"
#include "dataset/series/correlation.h"

namespace {

// Per line "metric n p values...": the n x n matrix in double precision.
// Correlations of a series without spread are 0; ranks are average ranks.
const char *kOracle = R"(
import sys, numpy as np
from scipy.stats import rankdata
def corr(x, y):
    dx, dy = x - x.mean(), y - y.mean()
    sxx, syy = (dx * dx).sum(), (dy * dy).sum()
    return 0.0 if sxx <= 0 or syy <= 0 else (dx * dy).sum() / np.sqrt(sxx * syy)
def cosine(x, y):
    sxx, syy = (x * x).sum(), (y * y).sum()
    return 0.0 if sxx <= 0 or syy <= 0 else (x * y).sum() / np.sqrt(sxx * syy)
for line in open(sys.argv[1]):
    w = line.split()
    if not w: continue
    metric, n, p = int(w[0]), int(w[1]), int(w[2])
    X = np.array([float(t) for t in w[3:]], dtype=np.float32).astype(np.float64).reshape(n, p)
    if metric == 2: X = np.array([rankdata(r) for r in X])
    M = np.zeros((n, n)) if metric == 4 else np.ones((n, n))
    for i in range(n):
        for j in range(i + 1, n):
            x, y = X[i], X[j]
            v = np.sqrt(((x - y) ** 2).sum()) if metric == 4 else cosine(x, y) if metric == 3 else corr(x, y)
            M[i, j] = M[j, i] = v
    print(' '.join('%.17g' % v for v in M.ravel()))
)";

std::vector<float> random_patterns(std::mt19937 &rng, int n, int p, bool with_special_rows) {
  std::normal_distribution<float> g(0.0f, 1.0f);
  std::uniform_int_distribution<int> small(0, 4);
  std::vector<float> v((size_t)n * p);
  for (int i = 0; i < n; i++) {
    const float offset = 10.0f * g(rng), scale = std::exp(2.0f * g(rng));
    for (int t = 0; t < p; t++) v[(size_t)i * p + t] = offset + scale * g(rng);
  }
  if (with_special_rows && n >= 3) {
    for (int t = 0; t < p; t++) v[t] = 3.25f;                          // constant row
    for (int t = 0; t < p; t++) v[(size_t)p + t] = (float)small(rng);  // many ties
  }
  return v;
}

struct Case {
  int n, p, metric;
  std::vector<float> pat;
};

std::string oracle_input(const std::vector<Case> &cases) {
  std::string text;
  for (const Case &c : cases) {
    text += std::to_string(c.metric) + " " + std::to_string(c.n) + " " + std::to_string(c.p) + " ";
    text += atest::join(c.pat);
  }
  return text;
}

void expect_same_bits(const THD_rdm *a, const THD_rdm *b, const std::string &what) {
  ASSERT_EQ(a->n, b->n);
  EXPECT_EQ(a->is_dist, b->is_dist) << what;
  EXPECT_EQ(std::memcmp(a->mat, b->mat, sizeof(float) * (size_t)a->n * a->n), 0) << what;
}

TEST(RdmSpeedIdentical, EveryMetricMatchesNumpy) {
  std::mt19937 rng(20261221);
  const int sizes[][2] = {{2, 2}, {3, 5}, {8, 7}, {9, 31}, {16, 200}, {17, 64}, {40, 200}, {41, 3}};
  std::vector<Case> cases;
  for (const auto &sz : sizes)
    for (int special = 0; special < 2; special++) {
      const std::vector<float> pat = random_patterns(rng, sz[0], sz[1], special == 1);
      for (int metric = 1; metric <= 4; metric++) cases.push_back({sz[0], sz[1], metric, pat});
    }
  const std::vector<double> want = atest::run_python(kOracle, oracle_input(cases));
  size_t at = 0;
  for (const Case &c : cases) {
    const std::string what =
        "n=" + std::to_string(c.n) + " p=" + std::to_string(c.p) + " metric=" + std::to_string(c.metric);
    THD_rdm *fast = THD_rdm_new(c.n);
    ASSERT_NE(fast, nullptr);
    std::vector<float> w1(c.p), w2(c.p);
    ASSERT_EQ(THD_rdm_fill_patterns(fast, c.p, c.pat.data(), c.metric, w1.data(), w2.data()), 0) << what;
    EXPECT_EQ(fast->is_dist, c.metric == 4 ? 1 : 0) << what;
    ASSERT_GE(want.size(), at + (size_t)c.n * c.n) << "the oracle printed too few values";
    for (int k = 0; k < c.n * c.n; k++) {
      const double w = want[at + k];
      // Float sums over up to 200 values of mixed scale.
      const double tol = c.metric == 4 ? 1e-5 * std::fabs(w) + 1e-6 : 2e-5;
      EXPECT_NEAR(fast->mat[k], w, tol) << what << " entry " << k;
    }
    at += (size_t)c.n * c.n;
    // The builder that allocates gives the bits of the one that fills.
    THD_rdm *made = THD_rdm_from_patterns(c.n, c.p, c.pat.data(), c.metric);
    ASSERT_NE(made, nullptr) << what;
    expect_same_bits(made, fast, what);
    // Without work arrays the rank metric gives the same bits.
    THD_rdm *bare = THD_rdm_new(c.n);
    ASSERT_EQ(THD_rdm_fill_patterns(bare, c.p, c.pat.data(), c.metric, nullptr, nullptr), 0) << what;
    expect_same_bits(bare, fast, what);
    THD_rdm_free(bare);
    THD_rdm_free(made);
    THD_rdm_free(fast);
  }
}

TEST(RdmSpeedIdentical, NonFiniteValueStopsAtTheFirstPairOfThatRow) {
  // Huge but finite values in row 5: its Euclidean distances lie beyond a
  // float, so euclid gives inf at its first pair, (0, 5); the pairs before
  // it in row order are kept and right, and no pair with row 5 is written.
  // Correlations and cosines of the same rows are finite and right (their
  // sums are formed on scaled values where a float cannot hold them).
  std::mt19937 rng(7);
  const int n = 12, p = 20;
  std::vector<float> pat = random_patterns(rng, n, p, false);
  for (int t = 0; t < p; t++) pat[(size_t)5 * p + t] = (t % 2 ? 3e38f : -3e38f);
  std::vector<Case> cases;
  for (int metric : {1, 3, 4}) cases.push_back({n, p, metric, pat});
  const std::vector<double> want = atest::run_python(kOracle, oracle_input(cases));
  ASSERT_EQ(want.size(), cases.size() * n * n);
  const float kUnset = -7.0f;
  for (size_t q = 0; q < cases.size(); q++) {
    const int metric = cases[q].metric;
    THD_rdm *r = THD_rdm_new(n);
    std::fill(r->mat, r->mat + n * n, kUnset);
    EXPECT_EQ(THD_rdm_fill_patterns(r, p, pat.data(), metric, nullptr, nullptr), metric == 4 ? 1 : 0) << metric;
    for (int j = 1; j < (metric == 4 ? 5 : n * n); j++) {
      const double w = want[q * n * n + j];
      EXPECT_NEAR(r->mat[j], w, metric == 4 ? 1e-5 * std::fabs(w) : 2e-5) << metric << " entry " << j;
    }
    for (int i = 0; i < n && metric == 4; i++)
      if (i != 5) {
        EXPECT_EQ(r->mat[(size_t)i * n + 5], kUnset) << metric << " pair (" << i << ",5)";
        EXPECT_EQ(r->mat[(size_t)5 * n + i], kUnset) << metric << " pair (5," << i << ")";
      }
    THD_rdm_free(r);
  }
}

// Data in SI units (magnetic fields near 1e-13 tesla and below) and near 1e9
// and beyond: every metric gives numpy's values, where the float product of
// two sums of squares under- or overflows (it gave correlations of 0, NaN or
// a failure); patterns of mixed scale in one set among them.  Where the
// float sums hold, the values are the same bits as the data times a power of
// two give.
TEST(RdmSpeedIdentical, DataFarFromUnitSizeGiveNumpysValues) {
  std::mt19937 rng(167);
  std::vector<Case> cases;
  for (const float scale : {1e-15f, 1e-13f, 1e-12f, 5e8f, 1e9f, 1e17f})
    for (const int sz : {3, 9, 17}) {
      std::vector<float> pat = random_patterns(rng, sz, 40, false);
      for (float &v : pat) v *= scale;
      for (int metric = 1; metric <= 4; metric++) cases.push_back({sz, 40, metric, pat});
    }
  {
    std::vector<float> mixed = random_patterns(rng, 10, 40, false);  // rows of 1e-13, 1 and 1e12
    for (int i = 0; i < 10; i++)
      for (int t = 0; t < 40; t++) mixed[(size_t)i * 40 + t] *= i % 3 == 0 ? 1e-13f : i % 3 == 1 ? 1.0f : 1e12f;
    for (int metric = 1; metric <= 4; metric++) cases.push_back({10, 40, metric, mixed});
  }
  const std::vector<double> want = atest::run_python(kOracle, oracle_input(cases));
  size_t at = 0;
  for (const Case &c : cases) {
    const std::string what = "n=" + std::to_string(c.n) + " metric=" + std::to_string(c.metric) +
                             " first value " + std::to_string(c.pat[0]);
    THD_rdm *r = THD_rdm_new(c.n);
    ASSERT_EQ(THD_rdm_fill_patterns(r, c.p, c.pat.data(), c.metric, nullptr, nullptr), 0) << what;
    for (int k = 0; k < c.n * c.n; k++) {
      const double w = want[at + k];
      EXPECT_NEAR(r->mat[k], w, c.metric == 4 ? 1e-5 * std::fabs(w) : 2e-5) << what << " entry " << k;
    }
    at += (size_t)c.n * c.n;
    THD_rdm_free(r);
  }
  // Unit-size data and the same data times 2^20: the same bits.
  const std::vector<float> unit = random_patterns(rng, 9, 40, true);
  std::vector<float> big(unit);
  for (float &v : big) v *= 0x1p20f;
  for (int metric = 1; metric <= 3; metric++) {
    THD_rdm *a = THD_rdm_from_patterns(9, 40, unit.data(), metric), *b = THD_rdm_from_patterns(9, 40, big.data(), metric);
    ASSERT_TRUE(a != nullptr && b != nullptr);
    expect_same_bits(a, b, "times 2^20, metric " + std::to_string(metric));
    THD_rdm_free(a);
    THD_rdm_free(b);
  }
  // The pair routine and the censored pairs alike.
  const float x[5] = {1e-13f, 3e-13f, 2e-13f, 5e-13f, 4e-13f}, y[5] = {2e-13f, 5e-13f, 1e-13f, 4e-13f, 6e-13f};
  EXPECT_NEAR(THD_pearson_corr_float(5, x, y), 0.68624357, 1e-6);  // numpy.corrcoef
  const float gx[5] = {1e10f, 3e10f, 2e10f, 5e10f, 4e10f}, gy[5] = {2e10f, 5e10f, 1e10f, 4e10f, 6e10f};
  EXPECT_NEAR(THD_pearson_corr_float(5, gx, gy), 0.68624357, 1e-6);  // numpy.corrcoef
  float series[10];
  std::copy(x, x + 5, series);
  std::copy(y, y + 5, series + 5);
  const unsigned char valid[10] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  THD_rdm *cz = THD_rdm_pairs_censored(2, 5, series, valid, 1, nullptr);
  ASSERT_NE(cz, nullptr);
  EXPECT_NEAR(cz->mat[1], 0.68624357, 1e-6);  // numpy.corrcoef
  THD_rdm_free(cz);
}

TEST(RdmSpeedIdentical, PearsonAllPairsMatchesPairRoutine) {
  std::mt19937 rng(99);
  for (int m : {2, 3, 7, 8, 9, 15, 16, 33}) {
    for (int n : {2, 3, 50}) {
      const std::vector<float> x = random_patterns(rng, m, n, m >= 3);
      std::vector<float> out((size_t)m * (m - 1) / 2, -7.0f);
      THD_pearson_corr_allpairs(n, m, x.data(), out.data());
      size_t q = 0;
      for (int a = 0; a < m; a++)
        for (int b = a + 1; b < m; b++, q++) {
          const float want = THD_pearson_corr_float(n, x.data() + (size_t)a * n, x.data() + (size_t)b * n);
          EXPECT_EQ(std::memcmp(&out[q], &want, sizeof(float)), 0)
              << "m=" << m << " n=" << n << " a=" << a << " b=" << b;
        }
    }
  }
}

}  // namespace
