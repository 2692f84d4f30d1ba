// Percentile intervals against numpy: the linear rule at q (n - 1), ties,
// one value, NaN, the ends, and the precision of the fraction each form uses;
// the symmetric studentised limits of a mean against numpy, a draw of equal
// values left out, and values that do not vary or are not finite.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/intervals.h"
#include "analysis/tests/numpy_oracle.h"

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();

struct Case {
  const char *what;
  float alpha;
  std::vector<float> v;
};

// Per line "form alpha v...": numpy's linear percentile at the two fractions
// as the form computes them (mix: float, step: double).  Values with a NaN
// are read off np.sort (NaN last) with np.interp, which gives NaN when a
// NaN neighbour takes part.
const char *kOracle = R"(
import sys, numpy as np
for line in open(sys.argv[1]):
    w = line.split()
    if not w: continue
    form, a = w[0], np.float32(w[1])
    x = np.array([float(t) for t in w[2:]], dtype=np.float32).astype(np.float64)
    if form == 'mix':
        qs = [float(a / np.float32(2)), float(np.float32(1) - a / np.float32(2))]
    else:
        qs = [float(a) / 2.0, 1.0 - float(a) / 2.0]
    out = []
    for q in qs:
        if np.isnan(x).any():
            s = np.sort(x)
            out.append(np.interp(min(max(q, 0.0), 1.0) * (len(s) - 1), np.arange(len(s)), s))
        else:
            out.append(np.quantile(x, min(max(q, 0.0), 1.0)))
    print(' '.join(repr(float(o)) for o in out))
)";

std::vector<Case> cases() {
  std::vector<float> wide(41, 0.0f);
  wide[40] = 1.0e6f;  // the upper fraction lands just above or just below 39
  return {
      {"one value", 0.05f, {2.5f}},
      {"two values", 0.5f, {4.0f, -2.0f}},
      {"interpolated", 0.1f, {5.0f, 1.0f, 4.0f, 2.0f, 3.0f, 9.0f, 7.0f}},
      {"ties", 0.2f, {1.0f, 3.0f, 3.0f, 3.0f, 2.0f, 3.0f}},
      {"all tied", 0.05f, {0.75f, 0.75f, 0.75f, 0.75f}},
      {"alpha 0 gives the ends", 0.0f, {3.0f, -1.0f, 8.0f}},
      {"alpha 2 gives the ends", 2.0f, {3.0f, -1.0f, 8.0f}},
      {"fraction precision", 0.05f, wide},
  };
}

std::string line(const char *form, const Case &c) {
  std::ostringstream os;
  os.precision(9);
  os << form << ' ' << c.alpha;
  for (float x : c.v) os << ' ' << x;
  os << '\n';
  return os.str();
}

void expect_same(float got, double want, const std::string &where) {
  if (std::isnan(want)) {
    EXPECT_TRUE(std::isnan(got)) << where << " got " << got;
    return;
  }
  EXPECT_NEAR(got, want, 1e-6 * std::max(1.0, std::fabs(want))) << where;
}

TEST(Intervals, BothFormsFollowNumpysLinearRule) {
  const std::vector<Case> table = cases();
  std::string input;
  for (const Case &c : table) input += line("mix", c) + line("step", c);
  const std::vector<double> ref = atest::run_python(kOracle, input);
  ASSERT_EQ(ref.size(), 4 * table.size());
  for (size_t k = 0; k < table.size(); k++) {
    const Case &c = table[k];
    std::vector<float> a = c.v, b = c.v;
    float lo, hi;
    THD_percentile_interval_mix((int)a.size(), a.data(), c.alpha, &lo, &hi);
    expect_same(lo, ref[4 * k], std::string("mix lower, ") + c.what);
    expect_same(hi, ref[4 * k + 1], std::string("mix upper, ") + c.what);
    for (size_t i = 1; i < a.size(); i++) EXPECT_LE(a[i - 1], a[i]) << c.what;
    THD_percentile_interval_step((int)b.size(), b.data(), c.alpha, &lo, &hi);
    expect_same(lo, ref[4 * k + 2], std::string("step lower, ") + c.what);
    expect_same(hi, ref[4 * k + 3], std::string("step upper, ") + c.what);
    for (size_t i = 1; i < b.size(); i++) EXPECT_LE(b[i - 1], b[i]) << c.what;
  }
}

// The mix value keeps a fraction worked out in double: at 1 - 0.05 / 2 the
// 41-value case lands on position 39 in double and just above it in float.
TEST(Intervals, MixKeepsADoubleFraction) {
  std::vector<float> wide(41, 0.0f);
  wide[40] = 1.0e6f;
  const double qd = 1.0 - 0.05 / 2.0;
  const float qf = 1.0f - 0.05f / 2.0f;
  const std::vector<double> ref = atest::run_python(
      "import sys, numpy as np\n"
      "x = np.array([0.0] * 40 + [1.0e6])\n"
      "print(repr(float(np.quantile(x, 1.0 - 0.05 / 2.0))), repr(float(np.quantile(x, float(np.float32(0.975))))))\n",
      "");
  ASSERT_EQ(ref.size(), 2u);
  expect_same(THD_percentile_mix(41, wide.data(), qd), ref[0], "double fraction");
  expect_same(THD_percentile_mix(41, wide.data(), qf), ref[1], "float fraction");
  EXPECT_NE(THD_percentile_mix(41, wide.data(), qd), THD_percentile_mix(41, wide.data(), qf));
}

TEST(Intervals, MixSortsNaNLastAsNumpyDoes) {
  // Lower fraction inside the numbers, upper one next to the NaN.
  const Case c{"NaN", 0.5f, {3.0f, kNaN, 1.0f, 2.0f, kNaN, 0.0f}};
  const std::vector<double> ref = atest::run_python(kOracle, line("mix", c));
  ASSERT_EQ(ref.size(), 2u);
  std::vector<float> v = c.v;
  float lo, hi;
  THD_percentile_interval_mix((int)v.size(), v.data(), c.alpha, &lo, &hi);
  expect_same(lo, ref[0], "lower");
  expect_same(hi, ref[1], "upper");
  EXPECT_EQ(v[3], 3.0f);
  EXPECT_TRUE(std::isnan(v[4]) && std::isnan(v[5]));
}

TEST(Intervals, SingleNaNAndEmptyInputs) {
  float v[1] = {kNaN}, lo = 1.0f, hi = 1.0f;
  THD_percentile_interval_step(1, v, 0.05f, &lo, &hi);
  EXPECT_TRUE(std::isnan(lo) && std::isnan(hi));
  THD_percentile_interval_mix(1, v, 0.05f, &lo, &hi);
  EXPECT_TRUE(std::isnan(lo) && std::isnan(hi));
  lo = hi = 1.0f;
  THD_percentile_interval_mix(0, v, 0.05f, &lo, &hi);
  EXPECT_EQ(lo, 0.0f);
  EXPECT_EQ(hi, 0.0f);
  lo = hi = 1.0f;
  THD_percentile_interval_step(3, nullptr, 0.05f, &lo, &hi);
  EXPECT_EQ(lo, 0.0f);
  EXPECT_EQ(hi, 0.0f);
  EXPECT_EQ(THD_percentile_mix(0, v, 0.5f), 0.0f);
  EXPECT_EQ(THD_percentile_step(2, nullptr, 0.5), 0.0f);
}

// Four values under six draws (one of equal values, whose standard error is
// the floor), at a level whose |t| quantile falls between two draws; and
// a level at which the limits would pass the largest value.
TEST(Intervals, StudentizedMeanFollowsNumpy) {
  const std::vector<float> v = {0.2f, 1.0f, 5.0f, -0.4f};
  const std::vector<int> idx = {0, 1, 2, 3, 2, 2, 2, 2, 0, 0, 1, 3, 3, 3, 2, 1, 1, 2, 0, 3, 3, 0, 1, 2};
  const std::vector<double> ref = atest::run_python(
      "import numpy as np\n"
      "from statistics import NormalDist\n"
      "v = np.array([0.2, 1.0, 5.0, -0.4], np.float32).astype(float)\n"
      "idx = np.array([0,1,2,3, 2,2,2,2, 0,0,1,3, 3,3,2,1, 1,2,0,3, 3,0,1,2]).reshape(6, 4)\n"
      "m, se = v.mean(), v.std(ddof=1) / 2\n"
      "t = [abs(v[r].mean() - m) / max(v[r].std(ddof=1) / 2, 0.25 * se) for r in idx]\n"
      "for a in (0.3, 0.05):\n"
      "    q = max(np.quantile(t, 1 - float(np.float32(a))), NormalDist().inv_cdf(1 - float(np.float32(a)) / 2))\n"
      "    lo, hi = np.clip([m - q * se, m + q * se], v.min(), v.max())\n"
      "    print(repr(lo), repr(hi), repr(np.tanh(lo)), repr(np.tanh(hi)))\n",
      "");
  ASSERT_EQ(ref.size(), 8u);
  std::vector<float> work(6);
  float lo, hi;
  for (int k = 0; k < 2; k++) {
    const float a = k == 0 ? 0.3f : 0.05f;
    EXPECT_EQ(THD_boot_t_mean_interval(4, v.data(), 6, idx.data(), a, 0, work.data(), &lo, &hi), 0);
    expect_same(lo, ref[4 * k], "lower");
    expect_same(hi, ref[4 * k + 1], "upper");
    THD_boot_t_mean_interval(4, v.data(), 6, idx.data(), a, 1, work.data(), &lo, &hi);
    expect_same(lo, ref[4 * k + 2], "Fisher lower");
    expect_same(hi, ref[4 * k + 3], "Fisher upper");
  }
  EXPECT_EQ(hi, std::tanh(5.0f));  // at 0.05 the upper limit is the largest value
}

TEST(Intervals, StudentizedMeanOfValuesWithoutSpreadOrNotFinite) {
  const std::vector<int> idx = {0, 1, 1, 1, 0, 0, 1, 0, 1};
  std::vector<float> work(3);
  float lo, hi;
  const float same[3] = {0.4f, 0.4f, 0.4f};
  EXPECT_EQ(THD_boot_t_mean_interval(3, same, 3, idx.data(), 0.05f, 1, work.data(), &lo, &hi), 1);
  EXPECT_TRUE(std::isnan(lo) && std::isnan(hi));
  const float bad[3] = {0.4f, kNaN, 1.0f};
  EXPECT_EQ(THD_boot_t_mean_interval(3, bad, 3, idx.data(), 0.05f, 0, work.data(), &lo, &hi), -1);
  EXPECT_TRUE(std::isnan(lo) && std::isnan(hi));
  EXPECT_EQ(THD_boot_t_mean_interval(1, same, 3, idx.data(), 0.05f, 0, work.data(), &lo, &hi), -1);
  EXPECT_TRUE(std::isnan(lo) && std::isnan(hi));
}

}  // namespace
