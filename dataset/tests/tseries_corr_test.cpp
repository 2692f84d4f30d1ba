// Rank and correlation measures against scipy.stats over a table of cases.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>

#include "dataset/analysis.h"
#include "dataset/tests/tseries_util.h"

using namespace tseries_test;

namespace {

// Checks the correlation and ranking routines against SciPy and against small values worked by
// hand. make_cases builds seeded sample pairs, py_list turns them into Python source, and the
// first test sends the whole table through one Python run, then reads back three reference numbers
// per pair. The later tests cover ranking conventions, constant or single-point input, very long
// series and the all-pairs form. Several routines rank or sort their arguments in place, so
// vectors needed again are copied first.
struct Pair {
  std::vector<float> x, y;
};

// Random pairs with ties, trends and outliers, fixed seed.
std::vector<Pair> make_cases() {
  std::mt19937 rng(777);
  std::normal_distribution<float> g(0.0f, 1.0f);
  std::vector<Pair> cases;
  // Ten lengths times four kinds give 40 cases, so a failing case c has length lens[c / 4] and
  // kind c % 4. Case 13, for instance, is length 9 with many ties.
  const int lens[] = {2, 3, 5, 9, 10, 11, 17, 40, 101, 300};
  for (int n : lens)
    for (int kind = 0; kind < 4; kind++) {
      Pair p;
      for (int i = 0; i < n; i++) {
        float x = g(rng), y = 0.6f * x + g(rng);
        if (kind == 1) x = std::round(x * 2.0f), y = std::round(y);  // many ties
        if (kind == 2) y = -x + 0.01f * g(rng);                     // nearly -1
        // A single huge y dominates Pearson, while the rank measures see it just as the largest
        // value.
        if (kind == 3 && i == 0) y = 100.0f;                         // outlier
        p.x.push_back(x);
        p.y.push_back(y);
      }
      cases.push_back(p);
    }
  return cases;
}

std::string py_list(const std::vector<float> &v) {
  std::ostringstream s;
  // Nine significant digits round-trip a float, so Python computes on the same values as the C++
  // calls.
  s.precision(9);
  s << "[";
  for (float f : v) s << f << ",";
  s << "]";
  return s.str();
}

}  // namespace

TEST(TseriesCorr, MatchesScipyOverCases) {
  const auto cases = make_cases();
  std::ostringstream py;
  py << "import numpy as np, scipy.stats as st, warnings\nwarnings.simplefilter('ignore')\n";
  // An undefined correlation is NaN in SciPy but 0 in the tested routines, so the oracle maps
  // non-finite results to 0.
  py << "def f(r):\n  return 0.0 if not np.isfinite(r) else r\n";
  for (const Pair &p : cases) {
    py << "x=np.array(" << py_list(p.x) << ",dtype=np.float64); y=np.array(" << py_list(p.y)
       << ",dtype=np.float64)\n";
    // Each case prints Pearson, Spearman and Kendall in that order, which is what the indices 3c,
    // 3c + 1 and 3c + 2 rely on below.
    py << "print(f(np.corrcoef(x,y)[0,1]) if x.std()>0 and y.std()>0 else 0.0, "
          "f(st.spearmanr(x,y)[0]), f(st.kendalltau(x,y)[0]))\n";
  }
  const std::vector<double> ref = parse_numbers(run_python(py.str()));
  // Must be fatal: a failed Python run yields too few numbers and the loop would index past the
  // end of ref.
  ASSERT_EQ(ref.size(), 3 * cases.size()) << "python oracle failed";
  for (size_t c = 0; c < cases.size(); c++) {
    const Pair &p = cases[c];
    const int n = (int)p.x.size();
    const float pr = THD_pearson_corr_float(n, p.x.data(), p.y.data());
    // The temporary double vectors live until the end of the full expression, so their data
    // pointers stay valid during the call.
    const double prd = THD_pearson_corr_double(n, std::vector<double>(p.x.begin(), p.x.end()).data(),
                                               std::vector<double>(p.y.begin(), p.y.end()).data());
    const float sp = THD_spearman_corr(n, p.x.data(), p.y.data());
    // THD_ktaub_corr reorders its arguments, so it gets copies and the pairwise form still sees
    // the original order.
    std::vector<float> kx = p.x, ky = p.y;
    const float kt = THD_ktaub_corr(n, kx.data(), ky.data());
    const float kp = THD_ktaub_corr_pairwise(p.x.data(), p.y.data(), n);
    EXPECT_NEAR(pr, ref[3 * c], 2e-5) << "case " << c;
    EXPECT_NEAR(prd, ref[3 * c], 1e-7) << "case " << c;
    EXPECT_NEAR(sp, ref[3 * c + 1], 2e-5) << "case " << c;
    EXPECT_NEAR(kt, ref[3 * c + 2], 2e-5) << "case " << c;
    EXPECT_NEAR(kp, ref[3 * c + 2], 2e-5) << "case " << c;
    for (int i = 1; i < n; i++) ASSERT_LE(ky[i - 1], ky[i]);  // y left sorted
    // The prepare-once form equals the two-vector form.
    std::vector<float> ref_v = p.y, xv = p.x;
    // Preparation overwrites ref_v and returns the scale the prepared form needs. A scale that is
    // not positive means y has no usable rank variation, and the comparison is skipped.
    const float s = THD_spearman_prepare(n, ref_v.data());
    if (s > 0) {
      EXPECT_NEAR(THD_spearman_corr_prepared(n, xv.data(), ref_v.data(), s), sp, 1e-6);
    }
  }
}

TEST(TseriesCorr, RanksCodesAndEdges) {
  std::vector<float> a = {5, 1, 5, 3};
  THD_rank_float_array(4, a.data());
  // Ranks start at 0 and ties share their mean rank: sorted 1, 3, 5, 5 take 0, 1 and (2 + 3) / 2 =
  // 2.5 for both fives.
  EXPECT_EQ(a, (std::vector<float>{2.5f, 0, 2.5f, 1}));
  std::vector<float> t = {2, 2, 2};
  THD_rank_float_array(3, t.data());
  EXPECT_EQ(t, (std::vector<float>{1, 1, 1}));
  float one = 7;
  THD_rank_float_array(1, &one);
  EXPECT_EQ(one, 0.0f);
  std::vector<float> p1 = {1, 3}, p2 = {2, 3};
  THD_rank_float_pair_pooled(2, p1.data(), 2, p2.data());
  // Both arrays are ranked as one pool 1, 2, 3, 3, so each 3 gets 2.5 even though neither array
  // has a tie of its own.
  EXPECT_EQ(p1, (std::vector<float>{0, 2.5f}));
  EXPECT_EQ(p2, (std::vector<float>{1, 2.5f}));

  std::vector<float> x = {1, 2, 3, 4}, y = {1, 3, 2, 4};
  // Of the six pairs, just the one holding y = 3 and 2 is discordant, so tau is (5 - 1) / 6.
  EXPECT_NEAR(THD_ktaub_corr(4, x.data(), y.data()), 4.0f / 6.0f, 1e-6);
  std::vector<float> cx = {2, 2, 2, 2}, cy = {1, 2, 3, 4};
  EXPECT_EQ(THD_ktaub_corr(4, cx.data(), cy.data()), 0.0f);
  EXPECT_EQ(THD_pearson_corr_float(4, std::vector<float>(4, 3.0f).data(), cy.data()), 0.0f);
  EXPECT_EQ(THD_spearman_corr(1, cy.data(), cy.data()), 0.0f);

  std::vector<float> tt = {10, 20, 30};
  THD_tictactoe_prepare(3, tt.data());
  EXPECT_EQ(tt, (std::vector<float>{-1, 0, 1}));

  // Binned ranks equal the Spearman preparation up to n = 18 with 9 bins.
  std::vector<float> b18(18), s18(18);
  // 7 and 18 share no factor, so this is a permutation of 0 to 17 without ties.
  for (int i = 0; i < 18; i++) b18[i] = s18[i] = (float)((i * 7) % 18);
  EXPECT_EQ(THD_binned_rank_prepare(18, b18.data()), THD_spearman_prepare(18, s18.data()));
  EXPECT_EQ(b18, s18);
  std::vector<float> b100(100);
  for (int i = 0; i < 100; i++) b100[i] = (float)i;
  THD_binned_rank_prepare(100, b100.data());
  // Nine bins span eight steps from first to last, and a constant shift of all ranks leaves that
  // difference alone.
  EXPECT_NEAR(b100[99] - b100[0], 8.0f, 1e-5);
  THD_binned_rank_set_bins(100);  // refused
  std::vector<float> c100(100);
  for (int i = 0; i < 100; i++) c100[i] = (float)i;
  THD_binned_rank_prepare(100, c100.data());
  EXPECT_EQ(b100, c100);

  std::vector<float> inc = {1, 2, 3, 4, 5, 6};
  EXPECT_NEAR(THD_median_split_sine_corr(6, inc.data(), inc.data()), 1.0f, 1e-6);
}

TEST(TseriesCorr, KendallBeyond32BitPairCounts) {
  // 70,000 pairs: n(n-1)/2 exceeds 2^31; perfectly concordant gives 1.
  const int n = 70000;
  // 70000 * 69999 / 2 is 2,449,965,000 pairs. The values stay below 2^24, so floats hold them
  // exactly and no ties creep in.
  std::vector<float> x(n), y(n);
  for (int i = 0; i < n; i++) x[i] = (float)i, y[i] = (float)(2 * i);
  EXPECT_NEAR(THD_ktaub_corr(n, x.data(), y.data()), 1.0f, 1e-5);
  for (int i = 0; i < n; i++) x[i] = (float)i, y[i] = (float)(n - i);
  EXPECT_NEAR(THD_ktaub_corr(n, x.data(), y.data()), -1.0f, 1e-5);
}

TEST(TseriesCorr, AllPairsBitIdenticalToPairRoutine) {
  std::mt19937 rng(8);
  std::normal_distribution<float> g(0.0f, 1.0f);
  const int n = 300, m = 20;
  std::vector<float> x((size_t)n * m);
  for (float &v : x) v = g(rng);
  // Series 3 has zero variance, so the exact comparison also covers the degenerate result.
  for (int i = 0; i < n; i++) x[(size_t)3 * n + i] = 2.0f;  // a constant series
  std::vector<float> out(m * (m - 1) / 2);
  THD_pearson_corr_allpairs(n, m, x.data(), out.data());
  int p = 0;
  // Output is the upper triangle row by row: (0,1) is entry 0, (0,19) is entry 18, (1,2) is entry
  // 19, up to 190 entries.
  for (int a = 0; a < m; a++)
    for (int b = a + 1; b < m; b++, p++)
      ASSERT_EQ(out[p], THD_pearson_corr_float(n, x.data() + (size_t)a * n, x.data() + (size_t)b * n)) << a << " " << b;
}
