// The node-variance measure: trigamma against scipy, and the spread of
// known node sums (the log variances' standard deviation less the noise
// term) and their area correlation against numpy.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "programs/Velmora/velmora_spread.h"
#include "tests/support/oracle.h"

namespace {

using ornu_test::run_python;

TEST(VelmoraSpread, TrigammaAgreesWithScipy) {
  auto r = run_python(R"(
from scipy.special import polygamma
for x in (0.5, 1.0, 2.5, 5.5, 6.0, 50.0, 500.0, 5e4):
    print('%.17g' % polygamma(1, x))
)");
  ASSERT_TRUE(r.ok()) << r.out;
  const double xs[] = {0.5, 1.0, 2.5, 5.5, 6.0, 50.0, 500.0, 5e4};
  size_t pos = 0;
  for (double x : xs) {
    const size_t end = r.out.find('\n', pos);
    const double want = std::stod(r.out.substr(pos, end - pos));
    pos = end + 1;
    EXPECT_NEAR(velmora_trigamma(x), want, 1e-11 * want) << x;
  }
}

TEST(VelmoraSpread, SpreadAndAreaCorrelationOfKnownSums) {
  // Node i's mean square over 400 fields is v[i]; a node of sum 0 is
  // outside the domain.
  const long long fields = 400;
  const std::vector<double> v = {0.5, 1.0, 2.0, 4.0, 0.0, 1.5, 0.25, 3.0};
  const std::vector<float> area = {1.0f, 2.0f, 2.0f, 5.0f, 9.0f, 1.5f, 0.5f, 4.0f};
  std::vector<uint64_t> sum;
  for (double x : v) sum.push_back(uint64_t(std::llround(x * double(fields) * 1048576.0)));
  const velmora_spread s = velmora_node_spread(sum, fields, area.data());
  auto r = run_python(R"(
import numpy as np
from scipy.special import polygamma
v = np.array([0.5, 1.0, 2.0, 4.0, 1.5, 0.25, 3.0]); a = np.array([1, 2, 2, 5, 1.5, 0.5, 4.0])
obs = np.var(np.log(v), ddof=1)
print('%.15g %.15g %.15g' % (obs, np.sqrt(obs - polygamma(1, 200)), np.corrcoef(np.log(v), np.log(a))[0, 1]))
)");
  ASSERT_TRUE(r.ok()) << r.out;
  double obs = 0, spread = 0, corr = 0;
  ASSERT_EQ(std::sscanf(r.out.c_str(), "%lf %lf %lf", &obs, &spread, &corr), 3);
  EXPECT_EQ(s.nodes, 7);
  EXPECT_NEAR(s.observed, obs, 1e-12);
  EXPECT_NEAR(s.spread, spread, 1e-12);
  EXPECT_NEAR(s.area_corr, corr, 1e-12);
  EXPECT_TRUE(velmora_spread_warns(s));
  // The same spread from 10 fields is within their noise: no warning.
  std::vector<uint64_t> few;
  for (double x : {1.0, 1.2, 0.8, 1.1, 0.9}) few.push_back(uint64_t(std::llround(x * 10.0 * 1048576.0)));
  EXPECT_FALSE(velmora_spread_warns(velmora_node_spread(few, 10, nullptr)));
}

}  // namespace
