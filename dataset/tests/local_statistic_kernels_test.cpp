// Neighbourhood statistics chosen by code, checked against numpy.
#include "dataset/local_statistic_kernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/oracle.h"

namespace {

// Checks the statistics of one neighbourhood's values, chosen by a numeric code, against numpy and
// against short lists worked by hand. code_value takes the vector by value, so a kernel that
// reorders its input cannot disturb the caller's list. The probe and flag settings used by code 47
// persist between calls, so the test that changes them sets them again before it ends.
float code_value(int code, std::vector<float> x, float v = 0.0f, const KDX_CLUSTER *nb = nullptr) {
  return localstat_code_value(code, (int)x.size(), x.data(), nb, v);
}

TEST(LocalStatisticKernels, CodesAgreeWithNumpy) {
  std::vector<float> x = {3.5f, -1.25f, 7.0f, 0.0f, 2.0f, 2.0f, 9.5f, -4.0f, 0.0f, 6.25f, 1.0f};
  std::string arr = "[";
  for (float f : x) arr += std::to_string(f) + ",";
  arr += "]";
  const std::string py = "import numpy as np\n"
                         "x=np.array(" + arr + ",dtype=np.float64); n=len(x); m=x.mean(); sd=x.std(ddof=1)\n"
                         "med=np.median(x); mad=np.median(abs(x-med))\n"
                         "s2=((x-m)**2).sum(); s4=((x-m)**4).sum()\n"
                         "k=((n+1)*(s4/s2**2)*n*(n-1)-3*(n-1)**2)/((n-2)*(n-3))\n"
                         "for v in [m, x.sum(), sd, sd/abs(m), med, mad, x.max(), x.min(), abs(x).max(),\n"
                         "          (x.max()-x.min())/(abs(x.max())+abs(x.min())), sd**2, n, 3*(m-med)/sd, k,\n"
                         "          (x!=0).sum(), (x!=0).mean()]: print(repr(float(v)))\n";
  const ornu_test::RunResult r = ornu_test::run_python(py);
  ASSERT_TRUE(r.ok()) << r.err;
  const std::vector<double> want = ornu_test::parse_numbers(r.out);
  // want[i] belongs to codes[i], so this list must follow the order of the Python print loop.
  const int codes[] = {0, 1, 2, 3, 4, 6, 7, 8, 13, 14, 17, 18, 25, 26, 34, 35};
  ASSERT_EQ(want.size(), std::size(codes));
  // The tolerance grows with the value: the sum, 26, may be off by 1e-4 * 27 = 0.0027.
  for (size_t i = 0; i < std::size(codes); ++i)
    EXPECT_NEAR(code_value(codes[i], x), want[i], 1e-4 * (1 + std::fabs(want[i]))) << "code " << codes[i];
  EXPECT_FLOAT_EQ(code_value(99, x), (float)want[0]);  // unknown codes give the mean
}

TEST(LocalStatisticKernels, RanksWeightsAndIndicators) {
  for (int code : {0, 1, 2, 5, 21, 26, 44}) EXPECT_EQ(localstat_code_value(code, 0, nullptr, nullptr, 1.0f), 0.0f);
  EXPECT_FLOAT_EQ(code_value(5, {5, 1, 4, 2, 3}), 3.0f);
  // Neither a mean nor a median, which would both give 2 here.
  EXPECT_FLOAT_EQ(code_value(5, {3, 1}), 2.5f);
  for (int code : {2, 17, 25, 14, 3}) EXPECT_EQ(code_value(code, {2, 2, 2}), 0.0f) << code;
  // The ranks fit one plus the number of values below v (21) or above v (23). For v = 3 one value
  // lies on each side, so both give 2 and ties add nothing; for v = 0 they give 1 and 5. Codes 22
  // and 24 divide by the 4 values.
  EXPECT_EQ(code_value(21, {5, 3, 1, 3}, 3), 2.0f);
  EXPECT_EQ(code_value(22, {5, 3, 1, 3}, 3), 0.5f);
  EXPECT_EQ(code_value(23, {5, 3, 1, 3}, 3), 2.0f);
  EXPECT_EQ(code_value(24, {5, 3, 1, 3}, 3), 0.5f);
  EXPECT_EQ(code_value(21, {5, 3, 1, 3}, 0), 1.0f);
  EXPECT_EQ(code_value(23, {5, 3, 1, 3}, 0), 5.0f);
  EXPECT_EQ(code_value(26, {1, 2, 3}), 0.0f);

  KDX_CLUSTER *nb = KDX_new_cluster();
  // The base-3 digits of i are the offsets: i = 14 gives (1, 0, 0).
  for (int i = 0; i < 27; ++i) KDX_add_point(nb, short(i % 3 - 1), short(i / 3 % 3 - 1), short(i / 9 - 1), 0.0f);
  EXPECT_EQ(code_value(44, std::vector<float>(27, 1.0f), 0, nb), 1.0f);
  EXPECT_EQ(code_value(44, std::vector<float>(18, 1.0f), 0, nb), 0.0f);
  EXPECT_EQ(code_value(45, std::vector<float>(18, 1.0f), 0, nb), 1.0f);
  EXPECT_EQ(code_value(46, {0, -1, 2}), 1.0f);
  EXPECT_EQ(code_value(47, {0, -1, 2}), 0.0f);
  localstat_set_probe2(2.0f);
  localstat_set_flag_value(7.0f);
  // The list holds the probe value 2, so the result is the flag value.
  EXPECT_EQ(code_value(47, {0, -1, 2}), 7.0f);
  localstat_set_probe2(-2.0f);
  localstat_set_flag_value(1.0f);
  KDX_free_cluster(nb);
}

TEST(LocalStatisticKernels, SummariesOfValuesAndDifferences) {
  float out[6];
  const float one = 4.0f;
  EXPECT_EQ(float_stats_skew(1, &one, out, 9.0f), 1);
  // With a single value, both results are the fallback passed as the last argument.
  EXPECT_EQ(out[0], 9.0f);
  EXPECT_EQ(out[1], 9.0f);
  const float xs[] = {1, 2, 3, 10};
  EXPECT_EQ(float_stats_skew(4, xs, out, 0.0f), 1);
  EXPECT_FLOAT_EQ(out[0], 4.0f);
  EXPECT_FLOAT_EQ(out[1], 2.5f);
  EXPECT_EQ(float_stats_skew(0, xs, out, 0.0f), 0);
  const float d[] = {5, 3, 9};
  EXPECT_EQ(localstat_diff_stats(3, d, out, 2), 1);
  // Differences from the first value are -2 and 4: mean 1, smallest -2, largest 4; then the same
  // for their sizes 2 and 4.
  const float want[] = {1, -2, 4, 3, 2, 4};
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(out[i], want[i]) << i;
  EXPECT_EQ(localstat_diff_stats(0, d, out, 2), 0);
}

}  // namespace
