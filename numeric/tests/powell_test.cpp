#include "numeric/powell.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

int g_calls = 0;

double quadratic(int n, double* x) {
  ++g_calls;
  double s = 0;
  for (int i = 0; i < n; ++i) s += (i + 1) * (x[i] - 0.1 * (i + 1)) * (x[i] - 0.1 * (i + 1));
  return s;
}

double rosenbrock(int n, double* x) {
  ++g_calls;
  double s = 0;
  for (int i = 0; i + 1 < n; ++i) s += 100 * std::pow(x[i + 1] - x[i] * x[i], 2) + std::pow(1 - x[i], 2);
  return s;
}

double nan_everywhere(int, double*) {
  ++g_calls;
  return NAN;
}

// A box-fit style cost with its minimum inside the box.
double shifted(int n, double* x) {
  ++g_calls;
  double s = 0;
  for (int i = 0; i < n; ++i) s += (x[i] - 3.0 - i) * (x[i] - 3.0 - i);
  return s + 0.5 * std::sin(3 * x[0]) * std::sin(3 * x[0]);
}

// A slope at the rounding level of the value: the model stops predicting a
// reduction, and the lowest value met is remembered.
double g_lowest = 0;
double rounding_slope(int n, double* x) {
  ++g_calls;
  double s = 0;
  for (int i = 0; i < n; ++i) s += x[i];
  double f = 1.0 + 1e-15 * s;
  if (g_calls == 1 || f < g_lowest) g_lowest = f;
  return f;
}

}  // namespace

TEST(Powell, UnconstrainedFindsMinimaAndCountsEvaluations) {
  for (int n : {1, 2, 3, 6, 12}) {
    std::vector<double> x(n, 1.0);
    g_calls = 0;
    int r = powell_newuoa(n, x.data(), 0.3, 1e-6, 9999, quadratic);
    ASSERT_GT(r, 0) << n;
    EXPECT_EQ(r, g_calls);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(x[i], 0.1 * (i + 1), 1e-4) << n << " " << i;
  }
  double x[4] = {-1.2, 1, -1.2, 1};
  int r = powell_newuoa(4, x, 0.5, 1e-7, 20000, rosenbrock);
  ASSERT_GT(r, 0);
  for (double v : x) EXPECT_NEAR(v, 1.0, 1e-4);
}

TEST(Powell, MaxfunStopsAndBadArguments) {
  double x[5] = {1, 1, 1, 1, 1};
  g_calls = 0;
  // maxcall is raised to 5n+10 = 35.
  int r = powell_newuoa(5, x, 0.3, 1e-8, 1, rosenbrock);
  EXPECT_EQ(r, 35);
  EXPECT_EQ(g_calls, 35);
  double y[2] = {0, 0};
  EXPECT_EQ(powell_newuoa(0, y, 0.3, 1e-4, 100, quadratic), -2);
  EXPECT_EQ(powell_newuoa(2, nullptr, 0.3, 1e-4, 100, quadratic), -3);
  EXPECT_EQ(powell_newuoa(2, y, 1e-5, 1e-6, 100, quadratic), -4);
  EXPECT_EQ(powell_newuoa(2, y, 0.3, 0.5, 100, quadratic), -4);
  EXPECT_EQ(powell_newuoa(2, y, 0.3, 1e-4, 100, nullptr), -5);
  EXPECT_EQ(y[0], 0);
}

TEST(Powell, StepThatFailsToReduceTheModelEndsTheRun) {
  // -1, and x is the best point evaluated.
  for (int n : {1, 2, 3}) {
    double x[3] = {0.3, 0.2, 0.1};
    g_calls = 0;
    EXPECT_EQ(powell_newuoa(n, x, 0.5, 5e-7, 5000, rounding_slope), -1) << n;
    EXPECT_LT(g_calls, 5000);
    const double lowest = g_lowest;
    EXPECT_EQ(rounding_slope(n, x), lowest) << n;
  }
}

TEST(Powell, BoxDriverStaysInsideAndFindsInteriorMinimum) {
  double lo[2] = {0, 0}, hi[2] = {10, 10}, x[2] = {9, 9};
  int r = powell_newuoa_box(2, x, lo, hi, 0, 0.1, 1e-6, 5000, quadratic);
  ASSERT_GT(r, 0);
  EXPECT_NEAR(x[0], 0.1, 1e-3);
  EXPECT_NEAR(x[1], 0.2, 1e-3);
  EXPECT_EQ(powell_newuoa_box(2, x, nullptr, hi, 0, 0.1, 1e-6, 5000, quadratic), -6);
  EXPECT_EQ(powell_get_mapping(), 1);
}

TEST(Powell, MultiStartFindsTheBoxMinimumReproducibly) {
  double lo[3] = {0, 0, 0}, hi[3] = {10, 10, 10};
  double x1[3] = {1, 1, 1}, x2[3] = {1, 1, 1}, c1 = 0, c2 = 0;
  int r1 = powell_newuoa_constrained(3, x1, &c1, lo, hi, 200, 10, 3, 0.05, 1e-5, 999, shifted);
  int r2 = powell_newuoa_constrained(3, x2, &c2, lo, hi, 200, 10, 3, 0.05, 1e-5, 999, shifted);
  ASSERT_GT(r1, 0);
  EXPECT_NEAR(x1[1], 4.0, 1e-3);
  EXPECT_NEAR(x1[2], 5.0, 1e-3);
  EXPECT_LT(c1, 0.1);
  // Second run continues the private stream, so it is its own draw, but the
  // answer is the same.
  EXPECT_NEAR(x2[1], 4.0, 1e-3);
  (void)r2;
}

TEST(Powell, MultiStartCountsAndDegenerateCases) {
  double lo[2] = {0, 0}, hi[2] = {10, 10};
  // No random phase, no first round: 1 + (r2 + 1) + (rf + 1) evaluations.
  double x[2] = {5, 5};
  g_calls = 0;
  int r = powell_newuoa_constrained(2, x, nullptr, lo, hi, 0, 0, 3, 0.05, 1e-4, 500, quadratic);
  EXPECT_EQ(r, g_calls);
  // A NaN objective: nothing survives, the message is printed, the final
  // run still goes ahead from the start vector.
  testing::internal::CaptureStderr();
  double y[2] = {5, 5};
  powell_newuoa_constrained(2, y, nullptr, lo, hi, 4, 5, 2, 0.05, 1e-4, 100, nan_everywhere);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Powell: nothing survived 1st round :-("), std::string::npos);
  EXPECT_NE(err.find("** calfun error:"), std::string::npos);
  // A start vector outside the box is folded back into it.
  double z[2] = {12, 12};
  g_calls = 0;
  powell_newuoa_constrained(2, z, nullptr, lo, hi, 0, 0, 1, 0.05, 1e-4, 100, quadratic);
  EXPECT_GE(z[0], 0);
  EXPECT_LE(z[0], 10);
  EXPECT_EQ(powell_newuoa_constrained(2, z, nullptr, lo, nullptr, 0, 0, 1, 0.05, 1e-4, 100, quadratic), -6);
}

TEST(Powell, InterpolationSetSizesAtBothLimits) {
  // npt = (n+1)(n+2)/2 uses the pairs of coordinate directions; npt = n+2
  // leaves one column of the factor of the leading block.
  for (auto [factor, addend] : {std::pair{100.0f, 0.0f}, {1.0f, 2.0f}}) {
    powell_set_npt_factors(factor, addend);
    // Three dimensions: Rosenbrock's function has no other local minimum.
    double x[3] = {-1.2, 1, 1};
    int r = powell_newuoa(3, x, 0.5, 1e-7, 30000, rosenbrock);
    EXPECT_GT(r, 0);
    for (double v : x) EXPECT_NEAR(v, 1.0, 1e-3) << factor;
    double q[5] = {1, 1, 1, 1, 1};
    EXPECT_GT(powell_newuoa(5, q, 0.3, 1e-7, 9999, quadratic), 0);
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(q[i], 0.1 * (i + 1), 1e-4);
  }
  powell_set_npt_factors(0.0f, 0.0f);  // back to the defaults 2n+3
}

// The mapping and verbosity switches no program calls: the ball mapping
// still finds a minimum inside the ball, the box mapping is restored, and
// verbosity prints the driver's output parameters.
TEST(Powell, MappingAndVerbositySwitches) {
  double lo[2] = {0, 0}, hi[2] = {10, 10};
  powell_use_ball_mapping();
  EXPECT_EQ(powell_get_mapping(), 2);
  double lo3[3] = {0, 0, 0}, hi3[3] = {10, 10, 10}, x[3] = {5, 5, 5};
  ASSERT_GT(powell_newuoa_box(3, x, lo3, hi3, 0, 0.1, 1e-6, 5000, shifted), 0);
  EXPECT_NEAR(x[1], 4.0, 1e-3);  // (x0 near 3, 4, 5) lies inside the ball
  EXPECT_NEAR(x[2], 5.0, 1e-3);
  powell_set_mapping(0);
  EXPECT_EQ(powell_get_mapping(), 0);
  powell_use_box_mapping();
  EXPECT_EQ(powell_get_mapping(), 1);

  powell_set_verbosity(1);
  testing::internal::CaptureStderr();
  double y[2] = {9, 9};
  powell_newuoa_box(2, y, lo, hi, 0, 0.1, 1e-6, 5000, quadratic);
  const std::string err = testing::internal::GetCapturedStderr();
  powell_set_verbosity(0);
  EXPECT_NE(err.find(" +   output param:"), std::string::npos) << err;
  testing::internal::CaptureStderr();
  powell_newuoa_box(2, y, lo, hi, 0, 0.1, 1e-6, 5000, quadratic);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}
