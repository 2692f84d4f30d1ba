// The alpha-table rule against numpy, the multi-threshold calibration and
// the exact text layout of the tables.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "programs/Velmora/velmora_tables.h"
#include "tests/support/oracle.h"

namespace {

using ornu_test::parse_numbers;
using ornu_test::run_python;

// Maxima on a 0.5 grid, threshold-major; the last row is made larger than
// the first so that the column pass has something to flatten.
std::vector<float> fixture_maxima(int n_sims, int n_pthr, unsigned seed) {
  // A fixed seed makes the draws repeat from run to run. No test relies on particular values: each
  // compares results computed from this same data.
  std::mt19937 gen(seed);
  std::uniform_int_distribution<int> half_steps(0, 80);
  std::vector<float> m(size_t(n_sims) * size_t(n_pthr));
  // The integer division comes before the scaling by 0.5, which keeps every row on the 0.5 grid. A
  // draw of 7 gives 3.5 in row 0, 7 / 2 = 3 and so 1.5 in row 1, and 1.0 in row 2.
  for (int i = 0; i < n_pthr; i++)
    for (int s = 0; s < n_sims; s++) m[size_t(i) * size_t(n_sims) + size_t(s)] = 0.5f * float(half_steps(gen) / (i + 1));
  // With four rows the last one then spans 30 to 40 while row 0 spans 0 to 40, so its quantiles
  // tend to exceed those above it. With a single row, that row itself is shifted.
  for (int s = 0; s < n_sims; s++) m[size_t(n_pthr - 1) * size_t(n_sims) + size_t(s)] += 30.0f;
  return m;
}

// Nine significant digits are enough for a float to survive the trip through text, so numpy starts
// from the same values. The trailing space is harmless because the scripts use split().
std::string join(const std::vector<float> &v) {
  std::ostringstream o;
  o.precision(9);
  for (float x : v) o << x << ' ';
  return o.str();
}

// numpy's linear quantile at 1 - alpha per row, then the two running maxima.
const char kTableOracle[] = R"(
import sys, numpy as np
n_sims, n_pthr = int(sys.argv[1]), int(sys.argv[2])
athr = [float(a) for a in sys.argv[3].split()]
x = np.array([float(v) for v in sys.argv[4].split()]).reshape(n_pthr, n_sims)
t = np.array([[np.quantile(x[i], 1 - a, method='linear') for a in athr] for i in range(n_pthr)])
t = np.maximum.accumulate(t[::-1], axis=0)[::-1]
t = np.maximum.accumulate(t, axis=1)
print(' '.join('%.12f' % v for v in t.ravel()))
)";

// Runs the same unsorted maxima through alpha_table and through the numpy script, then checks the
// ordering of the result on its own. The simulation count doubles as the seed. An ASSERT failure
// here leaves only this helper, not the calling test.
void expect_table_matches_numpy(int n_sims, int n_pthr, const std::vector<double> &athr, double tol) {
  const std::vector<float> m = fixture_maxima(n_sims, n_pthr, unsigned(n_sims));
  const std::vector<double> t = alpha_table(m.data(), n_sims, n_pthr, athr.data(), int(athr.size()));
  // The stream keeps its default six significant digits, so an alpha needing more would reach
  // numpy rounded.
  std::ostringstream a;
  for (double v : athr) a << v << ' ';
  auto r = run_python(kTableOracle, {std::to_string(n_sims), std::to_string(n_pthr), a.str(), join(m)});
  ASSERT_TRUE(r.ok()) << r.out;
  const std::vector<double> want = parse_numbers(r.out);
  ASSERT_EQ(want.size(), t.size());
  for (size_t k = 0; k < t.size(); k++) EXPECT_NEAR(t[k], want[k], tol) << "entry " << k;
  // Along a column entries never increase; along a row never decrease.
  const size_t na = athr.size();
  // Entries are stored row by row, one row per threshold and one column per alpha: with four
  // alphas, row 1, column 2 is t[6]. The comparisons allow no tolerance, since a running maximum
  // orders its entries exactly.
  for (int i = 0; i < n_pthr; i++)
    for (size_t j = 0; j < na; j++) {
      if (i + 1 < n_pthr) {
        EXPECT_GE(t[size_t(i) * na + j], t[size_t(i + 1) * na + j]);
      }
      if (j > 0) {
        EXPECT_GE(t[size_t(i) * na + j], t[size_t(i) * na + j - 1]);
      }
    }
}

TEST(VelmoraAlphaTable, AgreesWithNumpyAtWholeQuantilePositions) {
  // (n-1)(1-alpha) is a whole number for every alpha: 90, 95, 98, 99.
  expect_table_matches_numpy(101, 4, {.10, .05, .02, .01}, 1e-9);
}

TEST(VelmoraAlphaTable, AgreesWithNumpyBetweenSamples) {
  // Positions 17.1, 18.05, 18.62, 18.81: interpolated, the step in single
  // precision.
  expect_table_matches_numpy(20, 3, {.10, .05, .02, .01}, 1e-5);
}

// The input is sorted ascending and the position is v = (n - 1)(1 - alpha). For alpha 0.25 that is
// 2 * 0.75 = 1.5, halfway between 2 and 4, hence 3. At v = n - 1 there is no upper neighbour to
// interpolate with, and a single value is its own quantile.
TEST(VelmoraAlphaTable, QuantileEnds) {
  const float x[] = {1.0f, 2.0f, 4.0f};
  EXPECT_DOUBLE_EQ(velmora_quantile(x, 3, 1.0), 1.0);  // v = 0
  EXPECT_DOUBLE_EQ(velmora_quantile(x, 3, 0.0), 4.0);  // v = n - 1
  EXPECT_DOUBLE_EQ(velmora_quantile(x, 3, 0.25), 3.0);  // v = 1.5
  const float one[] = {7.5f};
  EXPECT_DOUBLE_EQ(velmora_quantile(one, 1, 0.05), 7.5);
}

TEST(VelmoraMultiThreshold, OneThresholdGivesThePlainQuantiles) {
  const int n = 101;
  const std::vector<float> m = fixture_maxima(n, 1, 5);
  const double athr[] = {.10, .05};
  std::vector<double> mt, achieved;
  ASSERT_TRUE(multithresh_table(m.data(), n, 1, athr, 2, &mt, &achieved));
  // velmora_quantile needs sorted values, whereas multithresh_table is handed the maxima in
  // simulation order.
  std::vector<float> sorted(m);
  std::sort(sorted.begin(), sorted.end());
  for (int j = 0; j < 2; j++) EXPECT_DOUBLE_EQ(mt[size_t(j)], velmora_quantile(sorted.data(), n, athr[j]));
}

// The achieved rate of each column is the fraction of simulations with some
// row above its cutoff, recomputed by numpy from the written cutoffs.
TEST(VelmoraMultiThreshold, AchievedRateMatchesItsCutoffs) {
  const int n = 101, p = 3;
  const std::vector<float> m = fixture_maxima(n, p, 9);
  const double athr[] = {.10, .05, .02};
  std::vector<double> mt, achieved;
  ASSERT_TRUE(multithresh_table(m.data(), n, p, athr, 3, &mt, &achieved));
  std::ostringstream cut;
  // Seventeen digits reproduce each double exactly. The script tests x > c strictly and the maxima
  // sit on a coarse grid where ties with a cutoff are likely, so a changed last digit could flip a
  // simulation.
  cut.precision(17);
  for (double v : mt) cut << v << ' ';
  auto r = run_python(R"(
import sys, numpy as np
n, p = int(sys.argv[1]), int(sys.argv[2])
x = np.array([float(v) for v in sys.argv[3].split()]).reshape(p, n)
c = np.array([float(v) for v in sys.argv[4].split()]).reshape(p, -1)
print(' '.join('%.12f' % np.mean(np.any(x > c[:, [j]], axis=0)) for j in range(c.shape[1])))
)",
                      {std::to_string(n), std::to_string(p), join(m), cut.str()});
  ASSERT_TRUE(r.ok()) << r.out;
  const std::vector<double> want = parse_numbers(r.out);
  ASSERT_EQ(want.size(), 3u);
  // The script prints twelve decimals, an error of at most 5e-13, which this tolerance covers.
  for (int j = 0; j < 3; j++) EXPECT_NEAR(achieved[size_t(j)], want[size_t(j)], 1e-12);
}

// Several values are picked to expose formatting: the area and sigma have more digits than the
// table prints, and the seed is the largest 64-bit unsigned value, which a signed conversion would
// show as -1.
velmora_header fixture_header() {
  velmora_header h{};
  h.cmdline = "Velmora -niter 3 'a b'";
  h.surface_label = "lh.smoothwm";
  h.mode_name = "1sided";
  h.mode_description = "positive values; upper-tail probability is pthr";
  h.n_nodes = 40962;
  h.n_in_mask = 40000;
  h.total_area = 81234.5678125;
  h.on_surface = 1;
  h.compat_mode = 1;
  h.sigma = 1.2345678912;
  h.min_passes = 12;
  h.max_passes = 15;
  h.n_sims = 3;
  h.threads = 1;
  h.rmm = -1.0f;
  h.seed = 18446744073709551615ULL;
  return h;
}

// Compares the whole text, spacing included. Rounding to nearest would print 123.451 as 123.45, so
// the last cell shows that cutoffs go up, while 2.25 and 0.0 stay as they are.
TEST(VelmoraTableText, LayoutOfTheTextTable) {
  const double pthr[] = {.05, .001};
  const double athr[] = {.10, .05};
  const std::vector<double> t = {1.5, 2.25, 0.0, 123.451};  // rounded up: 123.46
  EXPECT_EQ(velmora_table_text(fixture_header(), pthr, 2, athr, 2, t),
            "# Velmora -niter 3 'a b'\n"
            "# Velmora 0.3.0\n"
            "# Surface: lh.smoothwm\n"
            "# positive values; upper-tail probability is pthr\n"
            "# Nodes: 40962 total, 40000 in mask; total area: 81234.5678; noise domain: surface\n"
            "# Smoothing: compat-adaptive; sigma=1.2345679; Niter range=12..15; simulations=3; threads=1\n"
            "# Connection radius rmm=-1; seed=18446744073709551615\n"
            "# CLUSTER AREA THRESHOLD(pthr,alpha) in surface-coordinate units^2\n"
            "# pthr   |  0.1000  0.0500\n"
            "# ------- | -------- --------\n"
            " 0.050000      1.50     2.25\n"
            " 0.001000      0.00   123.46\n");
}

// Clears both flags of the fixture so that the other wording of the noise domain and the smoothing
// mode appears. Only selected lines are compared, but the line count fixes their positions.
// getline yields no extra line for a final newline, so the count doesn't show whether there is
// one.
TEST(VelmoraTableText, MultiThresholdTableHeaderAndRows) {
  velmora_header h = fixture_header();
  h.compat_mode = 0;
  h.on_surface = 0;
  const double pthr[] = {.01};
  const double athr[] = {.05};
  const std::string s = velmora_mthresh_text(h, pthr, 1, athr, 1, {4.0}, {0.0396});
  std::vector<std::string> lines;
  std::istringstream in(s);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 26u);
  EXPECT_EQ(lines[4], "# Nodes: 40962 total, 40000 in mask; total area: 81234.5678; noise domain: volume-to-surface");
  EXPECT_EQ(lines[5].substr(0, 24), "# Smoothing: fixed; sigm");
  EXPECT_EQ(lines[7], "#");
  EXPECT_EQ(lines[10], "# Each COLUMN is one equitably calibrated family, not a set of");
  EXPECT_EQ(lines[20], "# See this program's -help under -multithresh.");
  EXPECT_EQ(lines[21], "# Achieved null FPR per column (Monte Carlo, 3 simulations):");
  EXPECT_EQ(lines[22], "#    0.0396");
  EXPECT_EQ(lines[23], "# pthr   |  0.0500");
  EXPECT_EQ(lines[25], " 0.010000      4.00");
}

// All three values are exact in binary, so the six decimals carry no conversion noise.
TEST(VelmoraTableText, RawMaximaLines) {
  const float row[] = {0.0f, 2.5f, 1234.125f};
  EXPECT_EQ(velmora_maxarea_text(row, 3), "0.000000\n2.500000\n1234.125000\n");
}

}  // namespace
