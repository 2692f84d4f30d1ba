// The seven comparison metrics, their name tables, and random cases against
// scipy.
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/rdm.h"
#include "analysis/rdm_compare.h"
#include "dataset/series/correlation.h"
#include "numpy_fixtures.h"

namespace {

// Each metric code from 1 to 7 is checked on small vectors with known answers, on failing input,
// and on random data against scipy. The helper here runs the plain comparison with two scratch
// vectors as long as the input, and most tests go through it. The second half covers the prepared
// form, in which each vector is converted once and then compared many times; its floats must match
// the plain call exactly, and for the first three metrics also the underlying correlation
// routines.
float cmp(const std::vector<float> &x, const std::vector<float> &y, int metric) {
  std::vector<float> s1(x.size()), s2(x.size());
  return THD_rdm_compare((int)x.size(), x.data(), y.data(), metric, s1.data(), s2.data());
}

TEST(RdmCompare, ReversedOrderGivesMinusOne) {
  std::vector<float> x = {1, 2, 3}, y = {3, 2, 1};
  // Codes 5 and 6 are left out because they compare double-centred matrices built from the
  // vectors, not the values or their order.
  for (int m : {1, 2, 3, 4, 7}) EXPECT_FLOAT_EQ(cmp(x, y, m), -1.0f) << m;
}

TEST(RdmCompare, TiedPairs) {
  std::vector<float> x = {1, 1, 2}, y = {1, 2, 3};
  EXPECT_NEAR(cmp(x, y, 4), 2.0 / 3.0, 1e-6);
  EXPECT_GT(std::fabs(cmp(x, y, 3)), 2.0 / 3.0);
  EXPECT_NEAR(cmp(x, y, 7), 0.75, 1e-6);
  std::vector<float> c = {4, 4, 4};
  for (int m : {1, 2, 3, 4, 7}) EXPECT_EQ(cmp(c, y, m), 0.0f) << m;
}

TEST(RdmCompare, FailuresAreNaN) {
  std::vector<float> x = {1, 2, 3}, y = {1, NAN, 3};
  for (int m = 1; m <= 7; m++) EXPECT_TRUE(std::isnan(cmp(x, y, m))) << m;
  EXPECT_TRUE(std::isnan(cmp(x, x, 0)));
  EXPECT_TRUE(std::isnan(cmp(x, x, 8)));
  // Code 1 needs the scratch vectors for its ranks and fails without them; code 2 works on the
  // values directly and does not, as the call with length 3 below shows.
  EXPECT_TRUE(std::isnan(THD_rdm_compare(3, x.data(), x.data(), 1, nullptr, nullptr)));
  EXPECT_TRUE(std::isnan(THD_rdm_compare(1, x.data(), x.data(), 2, nullptr, nullptr)));
  EXPECT_FLOAT_EQ(THD_rdm_compare(3, x.data(), x.data(), 2, nullptr, nullptr), 1.0f);
  std::vector<float> four = {1, 2, 3, 5};
  EXPECT_EQ(cmp(four, four, 5), 0.0f);  // 4 is not a triangle number
  EXPECT_EQ(cmp(four, four, 6), 0.0f);
}

TEST(RdmCompare, Names) {
  const char *cm[] = {"?", "spearman", "pearson", "ktaub", "ktaua", "corr_cov", "cosine_cov", "rhoa", "?"};
  // Valid codes start at 1, so the loops step one past each end of the tables to check the "?"
  // fallback.
  for (int c = 0; c <= 8; c++) EXPECT_STREQ(THD_rdm_compare_metric_name(c), cm[c]);
  const char *nm[] = {"?", "corr", "scorr", "cosine", "euclid", "?"};
  const char *rl[] = {"?", "annak", "nn", "euclid", "absdiff", "?"};
  for (int c = 0; c <= 5; c++) {
    EXPECT_STREQ(THD_rdm_neural_metric_name(c), nm[c]);
    EXPECT_STREQ(THD_rdm_model_rule_name(c), rl[c]);
  }
}

TEST(RdmCompare, RandomCasesAgreeWithScipy) {
  std::mt19937 g(2024);
  const int P = 45;  // 10 items
  std::vector<float> x = btest::normals(g, P), y = btest::normals(g, P);
  // Every seventh entry of y follows x, which gives the two otherwise independent vectors
  // something in common.
  for (int k = 0; k < P; k += 7) y[k] = x[k] + 0.5f * y[k];
  for (int k = 0; k < 10; k++) {  // ties in both
    x[k + 20] = std::round(x[k + 20]);
    y[k + 30] = std::round(y[k + 30]);
  }
  std::vector<float> got;
  for (int m = 1; m <= 7; m++) got.push_back(cmp(x, y, m));
  // The script lists its results in the order of the codes 1 to 7, so got[m] and want[m] both
  // belong to code m + 1. Its matrix size of 10 is tied to P = 45.
  const char *py = R"(
import sys, numpy as np
from scipy.stats import spearmanr, pearsonr, kendalltau, rankdata
d = np.loadtxt(sys.argv[1]); x, y = d[0], d[1]; P = len(x)
def tau_a(x, y):
    s = 0.0
    for a in range(P):
        s += np.sum(np.sign(x[a] - x[a+1:]) * np.sign(y[a] - y[a+1:]))
    return s / (P * (P - 1) / 2)
def G(v, rm):
    m = 10; A = np.zeros((m, m)); iu = np.triu_indices(m, 1)
    A[iu] = v - (v.mean() if rm else 0); A = A + A.T
    H = np.eye(m) - 1.0 / m; return -0.5 * H @ A @ H
def cosm(a, b): return np.sum(a * b) / np.sqrt(np.sum(a * a) * np.sum(b * b))
rx, ry = rankdata(x), rankdata(y); c = (P + 1) / 2
out = [spearmanr(x, y)[0], pearsonr(x, y)[0], kendalltau(x, y)[0], tau_a(x, y),
       cosm(G(x, 1), G(y, 1)), cosm(G(x, 0), G(y, 0)),
       12 * np.sum((rx - c) * (ry - c)) / ((P * P - 1) * P)]
print(' '.join('%.9g' % v for v in out))
)";
  std::vector<double> want = btest::run_python(py, btest::join(x) + btest::join(y));
  ASSERT_EQ(want.size(), 7u);
  for (int m = 0; m < 7; m++) EXPECT_NEAR(got[m], want[m], 2e-5) << THD_rdm_compare_metric_name(m + 1);
}

}  // namespace

// The prepared form against the routines the plain comparison is defined by
// (Pearson in float of the values or of their average ranks; Kendall's tau-b
// on copies) and against THD_rdm_compare, bit for bit: random vectors,
// heavy ties, a constant vector and a NaN, one prepared x against many y.
namespace {

// Comparing bytes also tells 0.0 from -0.0, which == would not; NaNs are matched separately
// because their bit patterns may differ.
bool same_float(float a, float b) { return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0; }

float defining_value(const std::vector<float> &x, const std::vector<float> &y, int metric) {
  const int P = (int)x.size();
  // Non-finite input is settled first, since neither ranks nor tau would carry a NaN through to
  // the result reliably.
  for (int k = 0; k < P; k++)
    if (!std::isfinite(x[k]) || !std::isfinite(y[k])) return NAN;
  std::vector<float> a(x), b(y);
  if (metric == RDM_CMP_PEARSON) return THD_pearson_corr_float(P, a.data(), b.data());
  if (metric == RDM_CMP_SPEARMAN) {
    THD_rdm_rank(P, x.data(), a.data());
    THD_rdm_rank(P, y.data(), b.data());
    return THD_pearson_corr_float(P, a.data(), b.data());
  }
  if (metric == RDM_CMP_KTAUB) return THD_ktaub_corr(P, a.data(), b.data());
  return cmp(x, y, metric);
}

}  // namespace

TEST(RdmComparePrepared, GivesThePlainCallsFloatsExactly) {
  std::mt19937 gen(11);
  std::normal_distribution<float> nd(0.0f, 1.0f);
  std::uniform_int_distribution<int> tie(0, 3);
  // These lengths are the pair counts of 3, 4, 6 and 10 items, so codes 5 and 6 can rebuild a full
  // matrix from each vector.
  for (int P : {3, 6, 15, 45}) {
    std::vector<std::vector<float>> vecs;
    for (int v = 0; v < 6; v++) {
      std::vector<float> x((size_t)P);
      for (float &e : x) e = v % 2 == 0 ? nd(gen) : float(tie(gen));  // odd vectors: heavy ties
      vecs.push_back(x);
    }
    vecs.push_back(std::vector<float>((size_t)P, 2.5f));  // constant
    std::vector<float> bad = vecs[0];
    bad[(size_t)P / 2] = NAN;
    vecs.push_back(bad);
    for (int metric = 1; metric <= 7; metric++) {
      std::vector<float> rx((size_t)P), ry((size_t)P), s1((size_t)P), s2((size_t)P);
      for (const auto &x : vecs) {
        THD_rdm_prepared px, py;
        // Preparing succeeds even for the constant vector and the one with a NaN; the NaN shows
        // only in the comparison. x and y get separate rank buffers, so preparing the next y
        // cannot overwrite the ranks that px was given.
        ASSERT_EQ(THD_rdm_prepare(P, x.data(), metric, rx.data(), &px), 0);
        for (const auto &y : vecs) {
          ASSERT_EQ(THD_rdm_prepare(P, y.data(), metric, ry.data(), &py), 0);
          const float got = THD_rdm_compare_prepared(&px, &py, s1.data(), s2.data());
          EXPECT_TRUE(same_float(got, cmp(x, y, metric))) << "P " << P << " metric " << metric;
          if (metric <= RDM_CMP_KTAUB) {
            EXPECT_TRUE(same_float(got, defining_value(x, y, metric))) << "P " << P << " metric " << metric;
          }
        }
      }
    }
  }
  // Forms of different lengths or metrics, and a refused form, compare as NaN.
  std::vector<float> x = {1, 2, 3, 4}, r(4);
  THD_rdm_prepared a, b;
  THD_rdm_prepare(4, x.data(), RDM_CMP_PEARSON, nullptr, &a);
  THD_rdm_prepare(3, x.data(), RDM_CMP_PEARSON, nullptr, &b);
  EXPECT_TRUE(std::isnan(THD_rdm_compare_prepared(&a, &b, nullptr, nullptr)));
  // Spearman has nowhere to put its ranks here, so preparing reports 1 and leaves a form that
  // compares as NaN even with itself.
  EXPECT_EQ(THD_rdm_prepare(4, x.data(), RDM_CMP_SPEARMAN, nullptr, &b), 1);
  EXPECT_TRUE(std::isnan(THD_rdm_compare_prepared(&b, &b, nullptr, nullptr)));
}
