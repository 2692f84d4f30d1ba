// Further measures between float vectors, against numpy where it has them.
#include "dataset/series/vector_measures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dataset/series/correlation.h"
#include "tests/support/oracle.h"

TEST(VectorMeasures, EdgeCasesOfTheDefinitions) {
  const float o[2] = {0, 0}, p[2] = {3, 4};
  // For the differences 3 and 4 a non-zero kind adds absolute values, 3 + 4 = 7, and kind 0 takes
  // the root of 9 + 16, which is 5.
  EXPECT_FLOAT_EQ(THD_vector_distance(2, o, p, 1), 7.0f);
  EXPECT_FLOAT_EQ(THD_vector_distance(2, o, p, 0), 5.0f);
  EXPECT_EQ(THD_vector_distance(0, o, p, 0), 0.0f);

  const float a[4] = {1, 2, 5, 3}, na[4] = {-1, -2, -5, -3};
  const float c[4] = {2, -1, -3, 2}, nc[4] = {-2, 1, 3, -2};  // mean 0
  // Identical vectors equal their pairwise means, so nothing is left within pairs and the result
  // is 1. For c and -c both the pair means and the grand mean are 0, so the within and total sums
  // agree and the result is 0.
  EXPECT_FLOAT_EQ(THD_eta2_float(4, a, a), 1.0f);
  EXPECT_FLOAT_EQ(THD_eta2_float(4, c, nc), 0.0f);
  EXPECT_LT(THD_eta2_float(4, a, na), 1.0f);

  const float d1[3] = {1, 0, 1}, d2[3] = {1, 1, 0}, z3[3] = {0, 0, 0}, nanv[3] = {NAN, 0, 0};
  // Each vector has two non-zero entries and they share one: 2 * 1 / (2 + 2) = 0.5.
  EXPECT_FLOAT_EQ(THD_dice_nonzero(3, d1, d2, nullptr), 0.5f);
  EXPECT_EQ(THD_dice_nonzero(3, z3, z3, nullptr), 0.0f);
  // NaN counts as non-zero, so nanv has one entry, shared with d1: 2 * 1 / (1 + 2).
  EXPECT_FLOAT_EQ(THD_dice_nonzero(3, nanv, d1, nullptr), 2.0f / 3.0f);
  const uint8_t m[3] = {1, 0, 0};
  // The mask leaves only index 0, where both are non-zero, so the overlap is complete.
  EXPECT_FLOAT_EQ(THD_dice_nonzero(3, d1, d2, m), 1.0f);

  const float s[3] = {1, 2, 3};
  // The squared deviations 1, 0, 1 are divided by n - 1 = 2.
  EXPECT_FLOAT_EQ(THD_covariance_float(3, s, s), 1.0f);

  const float x[5] = {0, 1, 2, 3, 4}, y[5] = {1, 3, 5, 7, 9};
  // The points lie on y = 2x + 1, so a is the slope and b the intercept. Two points are refused
  // below and give zeros.
  float_pair f = THD_l1_line_fit(5, x, y);
  EXPECT_NEAR(f.a, 2.0f, 1e-5f);
  EXPECT_NEAR(f.b, 1.0f, 1e-5f);
  f = THD_l1_line_fit(2, x, y);
  EXPECT_EQ(f.a, 0.0f);
  EXPECT_EQ(f.b, 0.0f);

  const float yy[4] = {2, 1, 4, 4}, k[4] = {7, 7, 7, 7}, eq[4] = {0.5f, 0.5f, 0.5f, 0.5f};
  // A constant control vector correlates 0 with everything, so the partial correlation falls back
  // to the plain one. Equal weights cancel in the same way on the next line.
  EXPECT_NEAR(THD_partial_corr_float(4, a, yy, k), THD_pearson_corr_float(4, a, yy), 1e-6f);
  EXPECT_NEAR(THD_pearson_corr_weighted_float(4, a, yy, eq), THD_pearson_corr_float(4, a, yy), 1e-6f);
}

TEST(VectorMeasures, AgreeWithNumpyOnRandomVectors) {
  // The script makes the data as well as the answers, so both sides use the same float32 values.
  // Nine digits per value restore them exactly.
  const ornu_test::RunResult o = ornu_test::run_python(R"(
import numpy as np
rng = np.random.default_rng(3)
n = 40
x, y, z = (rng.standard_normal(n).astype(np.float32) for _ in range(3))
y = (y + 0.5 * x).astype(np.float32)
w = rng.uniform(0.1, 2.0, n).astype(np.float32)
def wcorr(a, b, w):
    a = a.astype(float); b = b.astype(float); w = w.astype(float)
    ma = (w * a).sum() / w.sum(); mb = (w * b).sum() / w.sum()
    return (w*(a-ma)*(b-mb)).sum() / np.sqrt((w*(a-ma)**2).sum() * (w*(b-mb)**2).sum())
r = np.corrcoef(np.vstack([x, y, z]).astype(float))
pc = (r[0,1] - r[0,2]*r[1,2]) / np.sqrt((1 - r[0,2]**2) * (1 - r[1,2]**2))
cov = np.cov(x.astype(float), y.astype(float))[0, 1]
for v in (x, y, z, w): print(' '.join('%.9g' % t for t in v))
print('%.12g %.12g %.12g' % (wcorr(x, y, w), pc, cov))
)");
  ASSERT_EQ(o.status, 0);
  const std::vector<double> v = ornu_test::parse_numbers(o.out);
  // Four lines of 40 values (x, y, z, w) and three results make 163. The results sit at 160
  // (weighted), 161 (partial) and 162 (covariance).
  ASSERT_EQ(v.size(), 163u);
  std::vector<float> x(v.begin(), v.begin() + 40), y(v.begin() + 40, v.begin() + 80),
      z(v.begin() + 80, v.begin() + 120), w(v.begin() + 120, v.begin() + 160);
  // The doubles are widened from the floats, so they equal the numbers numpy used and allow a
  // tolerance of 1e-12 where the float versions need 1e-5.
  std::vector<double> xd(x.begin(), x.end()), yd(y.begin(), y.end()), zd(z.begin(), z.end());
  EXPECT_NEAR(THD_pearson_corr_weighted_float(40, x.data(), y.data(), w.data()), v[160], 1e-5);
  EXPECT_NEAR(THD_pearson_corr_weighted_double(40, xd.data(), yd.data(), w.data()), v[160], 1e-12);
  EXPECT_NEAR(THD_partial_corr_float(40, x.data(), y.data(), z.data()), v[161], 1e-5);
  EXPECT_NEAR(THD_partial_corr_double(40, xd.data(), yd.data(), zd.data()), v[161], 1e-12);
  EXPECT_NEAR(THD_covariance_float(40, x.data(), y.data()), v[162], 1e-5);
}

// Eta-squared: every squared term is a single-precision square added in
// double on its own (numpy float32 squares into a float64 sum), so a large
// term does not swallow a small one before the widening.
TEST(VectorMeasures, EtaSquaredWidensEachSquare) {
  std::vector<float> x(9), y(9);
  // The x values reach about 12004 while y stays near -2, so the squares differ by many orders of
  // magnitude and the order of widening and adding shows in the result.
  for (int i = 0; i < 9; i++) x[i] = 3001.0f * float(i * i % 7) + 0.37f, y[i] = 0.013f * float(i) - 2.0f;
  std::string args;
  for (int i = 0; i < 9; i++) args += std::to_string(x[i]) + " " + std::to_string(y[i]) + " ";
  const std::string py = R"PY(
import sys, numpy as np
v = np.array(sys.argv[1].split(), dtype=np.float32).reshape(-1, 2); x, y = v[:, 0], v[:, 1]
s = np.float32(0)
for a, b in zip(x, y): s = np.float32(s + np.float32(a + b))
M = np.float32(s / np.float32(2 * len(x)))
St = 0.0; Sw = 0.0
for a, b in zip(x, y):
    p = np.float32(np.float32(a + b) * np.float32(0.5))
    for q in (np.float32(a - M), np.float32(b - M)): St += float(np.float32(q * q))
    for q in (np.float32(a - p), np.float32(b - p)): Sw += float(np.float32(q * q))
print('%.17g' % (1.0 - Sw / St))
)PY";
  // std::to_string keeps six decimals, which can change a value. Reading the text back gives C++
  // the same rounded inputs as the script.
  std::vector<float> xr(9), yr(9);  // the values as printed
  for (int i = 0; i < 9; i++) xr[i] = std::stof(std::to_string(x[i])), yr[i] = std::stof(std::to_string(y[i]));
  ornu_test::RunResult r = ornu_test::run_python(py, {args});
  ASSERT_TRUE(r.ok()) << r.out;
  const std::vector<double> v = ornu_test::parse_numbers(r.out);
  ASSERT_EQ(v.size(), 1u);
  // Exact equality holds only while the C++ code keeps the script's order of single-precision
  // steps. Regrouping a sum there can break this test.
  EXPECT_EQ(THD_eta2_masked(9, xr.data(), yr.data(), nullptr), v[0]);
}
