// Dependence measures from the joint histogram, against numpy working on
// the same normalised histogram.
#include "dataset/series/histogram_measures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "dataset/series/histogram_2d.h"
#include "tests/support/oracle.h"

namespace {

std::string join(const float *v, int n) {
  std::string s;
  char buf[32];
  for (int i = 0; i < n; i++) {
    // Nine significant digits are enough for a float to be read back unchanged, so Python gets the
    // exact values. A NaN is printed as nan, which numpy parses.
    snprintf(buf, sizeof buf, "%.9g ", double(v[i]));
    s += buf;
  }
  return s;
}

}  // namespace

TEST(HistogramMeasures, AgreeWithNumpyOnTheSameHistogram) {
  reset_2Dhist();
  set_2Dhist_bin_count(0);
  const int n = 400;
  std::vector<float> x(n), y(n);
  uint32_t s = 7;
  // A fixed seed and integer recurrence keep the samples the same on each run. The top 24 bits
  // over 2^24 are exact in a float and lie in [0, 1).
  auto uni = [&]() {
    s = s * 1664525u + 1013904223u;
    return float(s >> 8) / float(1 << 24);
  };
  for (int i = 0; i < n; i++) {
    x[size_t(i)] = uni();
    y[size_t(i)] = 0.6f * x[size_t(i)] + 0.4f * uni();
  }
  // Builds the joint histogram from the samples. The fetches and the measures called below with n
  // = 0 and null arrays depend on it, so it must come first.
  const float_quad q = THD_hist_measures_quad(n, x.data(), y.data());
  float *p = nullptr, *px = nullptr, *py = nullptr;
  const int K = fetch_2Dhist_joint(&p);
  fetch_2Dhist_marginals(&px, &py);
  ASSERT_GT(K, 2);
  // The histogram is normalised now; measures without arrays reuse it.
  THD_set_corr_ratio_mode(0);
  // Mode 0 takes y on x alone, 1 - t in the script; mode 2 averages the two directions, 1 - (t +
  // v) / 2, and mode 1 multiplies them, 1 - t v.
  const float cr0 = THD_corr_ratio(0, nullptr, nullptr, nullptr, 1, -1, 1, -1);
  THD_set_corr_ratio_mode(2);
  const float cr2 = THD_corr_ratio(0, nullptr, nullptr, nullptr, 1, -1, 1, -1);
  THD_set_corr_ratio_mode(1);
  const float cr1 = THD_corr_ratio(0, nullptr, nullptr, nullptr, 1, -1, 1, -1);
  const float hel = THD_hellinger_dependence(0, nullptr, nullptr, nullptr, 1, -1, 1, -1);
  const float bits = THD_joint_entropy_bits(0, nullptr, nullptr, nullptr, 1, -1, 1, -1);
  EXPECT_EQ(THD_joint_entropy_negated(0, nullptr, nullptr, nullptr, 1, -1, 1, -1), -bits);
  // p[i + K j] belongs to x knot i and y knot j, so the row-major reshape is transposed to get
  // P[i, j]. ratio is the variance left within the rows over the total variance, so 0 means full
  // dependence. The sums sxy and sm are negated entropies in natural logs; sxy - sm is thus the
  // mutual information, and 1.4427 is 1 / ln 2, which gives bits.
  const ornu_test::RunResult o = ornu_test::run_python(R"(
import sys, numpy as np
K = int(sys.argv[1])
P = np.array(sys.argv[2].split(), float).reshape(K, K).T   # P[i, j]: x knot i, y knot j
px = np.array(sys.argv[3].split(), float); py = np.array(sys.argv[4].split(), float)
pl = lambda v: np.where(v > 0, v * np.log(np.where(v > 0, v, 1)), 0)
k = np.arange(K)
def ratio(P, pm, po):   # y on x when P rows are the given axis
    W = sum((P[a] * k * k).sum() - (P[a] * k).sum() ** 2 / pm[a] for a in range(K) if pm[a] > 0)
    V = (po * k * k).sum() - (po * k).sum() ** 2
    return W / V if V > 0 else 1.0
t = ratio(P, px, py); v = ratio(P.T, py, px)
sxy = pl(P).sum(); sm = pl(px).sum() + pl(py).sum()
hel = 1 - np.sqrt(P * px[:, None] * py[None, :]).sum()
print(hel, sxy - sm, sxy / sm, 1 - (t + v) / 2, 1 - t, 1 - t * v, -1.4427 * sxy)
)",
                                                       {std::to_string(K), join(p, K * K), join(px, K), join(py, K)});
  ASSERT_EQ(o.status, 0) << o.out;
  const std::vector<double> w = ornu_test::parse_numbers(o.out);
  ASSERT_EQ(w.size(), 7u);
  EXPECT_NEAR(q.a, w[0], 1e-4);
  EXPECT_NEAR(q.b, w[1], 1e-4);
  EXPECT_NEAR(q.c, w[2], 1e-4);
  EXPECT_NEAR(q.d, w[3], 1e-4);
  EXPECT_NEAR(hel, w[0], 1e-4);
  EXPECT_NEAR(cr0, w[4], 1e-4);
  EXPECT_NEAR(cr2, w[3], 1e-4);
  EXPECT_NEAR(cr1, w[5], 1e-4);
  EXPECT_NEAR(bits, w[6], 1e-3);
  // Guards against agreement on a trivial histogram. Before binning, the share of the variance of
  // y due to x is 0.36 / (0.36 + 0.16), about 0.69.
  EXPECT_GT(cr0, 0.3f);  // y depends on x
}

TEST(HistogramMeasures, EdgeCases) {
  // Values on the knots give a diagonal joint histogram.
  reset_2Dhist();
  set_2Dhist_bin_count(11);
  std::vector<float> k(11);
  for (int i = 0; i < 11; i++) k[size_t(i)] = float(i);
  for (int mode : {0, 1, 2}) {
    THD_set_corr_ratio_mode(mode);
    // Knowing either value fixes the other, so t = v = 0 and the three modes agree on 1.
    EXPECT_NEAR(THD_corr_ratio(11, k.data(), k.data(), nullptr, 0, 10, 0, 10), 1.0f, 1e-5f) << mode;
  }
  THD_set_corr_ratio_mode(1);
  // The joint entropy is ln 11 and so is each marginal one, so the ratio is ln 11 / (2 ln 11) =
  // 0.5.
  EXPECT_NEAR(THD_entropy_ratio(11, k.data(), k.data(), nullptr, 0, 10, 0, 10), 0.5f, 1e-5f);
  set_2Dhist_bin_count(0);
  reset_2Dhist();
  // Five samples are too few for these measures, which then return 0.
  const float few[5] = {1, 2, 3, 4, 5};
  EXPECT_EQ(THD_corr_ratio_auto(5, few, few), 0.0f);
  EXPECT_EQ(THD_entropy_ratio_auto(5, few, few), 0.0f);
  EXPECT_EQ(THD_joint_entropy_bits_auto(5, few, few), 0.0f);
  std::vector<float> a(63, 1.0f), b(100, 2.0f);
  // Samples of 63 and 100 values get the pair -666.6, 666.6 instead of a measure; the last test
  // gets a measure from 67 and 70.
  const float_pair bad = THD_two_sample_hist_divergence(63, a.data(), 100, b.data());
  EXPECT_FLOAT_EQ(bad.a, -666.6f);
  EXPECT_FLOAT_EQ(bad.b, 666.6f);
  // Two disjoint samples against two identical ones.
  std::vector<float> u(200), v(200), w(200);
  for (int i = 0; i < 200; i++)
    u[size_t(i)] = float(i % 50), v[size_t(i)] = float(100 + i % 50), w[size_t(i)] = u[size_t(i)];
  const float_pair apart = THD_two_sample_hist_divergence(200, u.data(), 200, v.data());
  const float_pair same = THD_two_sample_hist_divergence(200, u.data(), 200, w.data());
  EXPECT_TRUE(std::isfinite(apart.a) && std::isfinite(same.a));
  // No direction is asserted, just that the measure tells the two cases apart.
  EXPECT_NE(apart.a, same.a);
}

// The correlation ratio in single precision, summed in the documented
// order with the squares formed as p (j j): numpy's float32 scalars give
// the same bits.
TEST(HistogramMeasures, CorrelationRatioInSinglePrecision) {
  set_2Dhist_bin_count(57);
  const int n = 3000;
  std::vector<float> x(n), y(n);
  uint32_t s = 11;
  auto uni = [&]() {
    s = s * 1664525u + 1013904223u;
    return float(s >> 8) / float(1 << 24);
  };
  for (int i = 0; i < n; i++) {
    x[size_t(i)] = uni();
    y[size_t(i)] = 0.3f * x[size_t(i)] + 0.7f * uni() * uni();
  }
  float got[3];
  for (int mode : {0, 1, 2}) {
    THD_set_corr_ratio_mode(mode);
    // Mode 0 runs first and passes the samples, which builds the histogram; modes 1 and 2 pass
    // nulls and reuse it, so the loop order matters.
    got[mode] = THD_corr_ratio(mode == 0 ? n : 0, mode == 0 ? x.data() : nullptr, mode == 0 ? y.data() : nullptr,
                               nullptr, 1, -1, 1, -1);
  }
  THD_set_corr_ratio_mode(1);
  float *p = nullptr, *px = nullptr, *py = nullptr;
  const int K = fetch_2Dhist_joint(&p);
  fetch_2Dhist_marginals(&px, &py);
  ASSERT_GT(K, 20);
  // The script starts from the fetched histogram, so binning is not under test. Each intermediate
  // is kept in float32 and the operations follow a fixed order, since another grouping could round
  // differently and fail the exact comparison.
  const ornu_test::RunResult o = ornu_test::run_python(R"(
import sys, numpy as np
f = np.float32
K = int(sys.argv[1])
p = [f(v) for v in sys.argv[2].split()]
px = [f(v) for v in sys.argv[3].split()]; py = [f(v) for v in sys.argv[4].split()]
def ratio(at, given, other):   # at(a, b): p of given knot a, other knot b
    W = f(0)
    for a in range(K):
        if not given[a] > 0: continue
        A = f(0); B = f(0)
        for b in range(K):
            A = A + at(a, b) * f(b)
            B = B + at(a, b) * (f(b) * f(b))
        W = W + (B - A * A / given[a])
    m1 = f(0); m2 = f(0)
    for b in range(K):
        m1 = m1 + other[b] * f(b)
        m2 = m2 + other[b] * (f(b) * f(b))
    V = m2 - m1 * m1
    return W / V if V > 0 else f(1)
t = ratio(lambda a, b: p[a + K * b], px, py)
v = ratio(lambda a, b: p[b + K * a], py, px)
print(repr(float(f(1) - t)), repr(float(f(1) - t * v)), repr(float(f(1) - (t + v) / f(2))))
)",
                                                       {std::to_string(K), join(p, K * K), join(px, K), join(py, K)});
  ASSERT_EQ(o.status, 0) << o.out;
  const std::vector<double> w = ornu_test::parse_numbers(o.out);
  ASSERT_EQ(w.size(), 3u);
  // The printed doubles are float32 values written in full, so the cast back to float loses
  // nothing and exact equality can be asked.
  for (int mode : {0, 1, 2}) EXPECT_EQ(got[mode], float(w[size_t(mode)])) << "mode " << mode;
  set_2Dhist_bin_count(0);
}

// The 64 cells of the two-sample measure: trunc((v - lo) 64 / (hi - lo)),
// 0 below 1 and 63 above 62, so a value in (62, 63) falls into cell 62; a
// NaN value falls into cell 0. numpy computes the measure from the same rule.
TEST(HistogramMeasures, TwoSampleCells) {
  const float nan = std::nanf("");
  std::vector<float> x, y;
  for (int i = 0; i <= 64; i++) x.push_back(float(i));  // lo 0, hi 64: the cell scale is 1
  // With scale 1 a value is its own cell position: 62, 62.25 and 62.5 land in cell 62, while 63
  // and 64 share cell 63.
  x.push_back(62.5f);
  x.push_back(62.25f);
  // These lie between 0.5 and 59.5, so x alone sets lo and hi.
  for (int i = 0; i < 70; i++) y.push_back(float((i * 7) % 60) + 0.5f);
  std::vector<float> xn = x;
  // The script takes lo and hi without the NaN but counts it in the length, so c goes from 1/137
  // to 1/138 and cell 0 gains an entry.
  xn.insert(xn.begin() + 3, nan);
  const ornu_test::RunResult o = ornu_test::run_python(R"(
import sys, numpy as np
def measure(x, y):
    x = np.array(x.split(), float); y = np.array(y.split(), float)
    v = np.concatenate([x, y]); lo, hi = np.nanmin(v), np.nanmax(v)
    c = 1.0 / len(v)
    def hist(s):
        h = np.zeros(64)
        with np.errstate(invalid='ignore'):
            f = (s - lo) * (64.0 / (hi - lo))
        for fk in f:
            k = 0 if not fk >= 1 else (63 if np.trunc(fk) > 62 else int(np.trunc(fk)))
            h[k] += c
        return h
    h1, h2 = hist(x), hist(y)
    pl = lambda q: np.where(q > 0, q * np.log(np.where(q > 0, q, 1)), 0).sum()
    wx, wy = len(x) * c, len(y) * c
    Hw = -(pl(np.array([wx])) + pl(np.array([wy])))
    D = Hw - pl(2 * h1); S = -(pl(h1) + pl(h2))
    return D - S, (D / S if S > 0 else 666.6)
for a, b in ((sys.argv[1], sys.argv[3]), (sys.argv[2], sys.argv[3])):
    print(*measure(a, b))
)",
                                                       {join(x.data(), int(x.size())), join(xn.data(), int(xn.size())),
                                                        join(y.data(), int(y.size()))});
  ASSERT_EQ(o.status, 0) << o.out;
  const std::vector<double> w = ornu_test::parse_numbers(o.out);
  // Difference and quotient for x against y, then the same two for xn.
  ASSERT_EQ(w.size(), 4u);
  const float_pair r = THD_two_sample_hist_divergence(int(x.size()), x.data(), int(y.size()), y.data());
  EXPECT_NEAR(r.a, w[0], 1e-4);
  EXPECT_NEAR(r.b, w[1], 1e-4);
  const float_pair rn = THD_two_sample_hist_divergence(int(xn.size()), xn.data(), int(y.size()), y.data());
  EXPECT_NEAR(rn.a, w[2], 1e-4);
  EXPECT_NEAR(rn.b, w[3], 1e-4);
}
