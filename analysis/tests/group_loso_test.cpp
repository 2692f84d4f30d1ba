// Group tests over subjects and leave-one-subject-out prediction.
#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/rdm_statistics.h"
#include "analysis/perm_sets.h"
#include "numpy_fixtures.h"

namespace {

THD_perm_set *flip_set(int n) {
  THD_perm_scheme *s = THD_perm_scheme_new(n);
  s->kind = PERM_KIND_SIGN;
  THD_perm_set *set = THD_perm_set_build(s);
  THD_perm_scheme_free(s);
  return set;
}

TEST(GroupTests, OneSampleTAndStudentP) {
  float v[] = {1, 2, 3};
  EXPECT_NEAR(THD_onesample_t(3, v), 3.4641016f, 1e-5);
  THD_rdm_test t = THD_group_signflip_ttest(3, v, nullptr, nullptr);
  std::vector<double> want =
      btest::run_python("from scipy.stats import ttest_1samp\nprint(ttest_1samp([1, 2, 3], 0).pvalue)\n", "");
  ASSERT_EQ(want.size(), 1u);
  EXPECT_NEAR(t.p, want[0], 1e-5);
  EXPECT_GT(t.z, 0.0f);
  EXPECT_EQ(t.nperm, 0);
  float half[] = {0.5f, 0.5f, 0.5f, 0.5f};
  EXPECT_EQ(THD_onesample_t(4, half), 1e30f);
  float zero[] = {0, 0, 0};
  EXPECT_EQ(THD_onesample_t(3, zero), 0.0f);
  // Equal values whose float sum rounds: their spread is rounding, and zero.
  for (const auto &[n, v] : {std::pair{3, 0.1f}, {7, -0.7f}, {12, 0.5493061f}, {30, 1.0986123f}}) {
    const std::vector<float> same((size_t)n, v);
    EXPECT_EQ(THD_onesample_t(n, same.data()), v > 0 ? 1e30f : -1e30f) << n << " x " << v;
  }
  // A spread of a thousandth of the values is real.
  float close[] = {0.1f, 0.1001f, 0.1002f};
  EXPECT_NEAR(THD_onesample_t(3, close), 1732.9f, 1.0f);
  // A single value: its spread is NaN, so the sign of the mean decides.
  const float one_pos[1] = {0.3f}, one_neg[1] = {-2.0f};
  EXPECT_EQ(THD_onesample_t(1, one_pos), 1e30f);
  EXPECT_EQ(THD_onesample_t(1, one_neg), -1e30f);
  EXPECT_EQ(THD_onesample_t(1, zero), 0.0f);
  // A NaN subject value (an undefined correlation) gives p 1 and z 0.
  float undefined[] = {0.2f, std::nanf(""), 0.4f};
  t = THD_group_signflip_ttest(3, undefined, nullptr, nullptr);
  EXPECT_EQ(t.p, 1.0f);
  EXPECT_EQ(t.z, 0.0f);
}

TEST(GroupTests, SignFlipOverExactSet) {
  THD_perm_set *set = flip_set(4);
  ASSERT_EQ(set->nperm, 16);
  // Equal values: only the all-plus and all-minus rows reach 1e30.
  float half[] = {0.5f, 0.5f, 0.5f, 0.5f}, nulls[16];
  THD_rdm_test t = THD_group_signflip_ttest(4, half, set, nulls);
  EXPECT_EQ(t.stat, 1e30f);
  EXPECT_FLOAT_EQ(t.p, 2.0f / 16);
  EXPECT_EQ(nulls[0], 1e30f);
  // All zeros: every null t is 0, p = 1, z = 0.
  float zero[] = {0, 0, 0, 0};
  t = THD_group_signflip_ttest(4, zero, set, nullptr);
  EXPECT_EQ(t.p, 1.0f);
  EXPECT_EQ(t.z, 0.0f);
  // Against scipy: exact sign-flip p of the t statistic.
  float v[] = {0.3f, 1.2f, -0.4f, 0.9f};
  t = THD_group_signflip_ttest(4, v, set, nullptr);
  const char *py = R"(
import itertools, numpy as np
from scipy.stats import ttest_1samp
v = np.array([0.3, 1.2, -0.4, 0.9]); t = ttest_1samp(v, 0).statistic
c = sum(abs(ttest_1samp(v * np.array(s), 0).statistic) >= abs(t) - 1e-9
        for s in itertools.product([1, -1], repeat=4))
print(t, c / 16)
)";
  std::vector<double> want = btest::run_python(py, "");
  ASSERT_EQ(want.size(), 2u);
  EXPECT_NEAR(t.stat, want[0], 1e-5);
  EXPECT_FLOAT_EQ(t.p, (float)want[1]);
  THD_perm_set_free(set);
}

// Subjects whose fits take a few values (Fisher z of the correlations that
// 4 conditions allow) make many flips reach the observed |t| exactly; the
// float t of a flip sums in another order, so exact ties must still count.
// Oracle: the whole flip group enumerated by numpy in double precision.
TEST(GroupTests, SignFlipCountsExactTiesOfFewValuedFits) {
  const std::vector<std::vector<double>> fits = {
      {-0.2, -0.4, 0.4, 0.4, -0.4, 0.6},
      {0.8, 0.8, 0.2, 0.2, -0.4, -0.2, -0.4},
      {-0.2, 0.4, 0.6, -0.2, 0.2, 0.4, 0.2, 0.6},
      {-0.2, 0.8, -0.4, -0.2, 0.2, 0.2, 0.8, -0.2},
      {-0.4, -0.4, 0.4, 0.6, 0.8, 0.4, -0.4, 0.2, -0.4, 0.8},
  };
  const char *py = R"(
import itertools, sys, numpy as np
v = np.array([float(x) for x in open(sys.argv[1]).read().split()])
def t(y): return y.mean() / (y.std(ddof=1) / np.sqrt(len(y)))
at = abs(t(v))
c = sum(abs(t(v * np.array(s))) >= at * (1 - 1e-12)
        for s in itertools.product([1, -1], repeat=len(v)))
print(c)
)";
  for (const auto &r : fits) {
    std::vector<float> z;
    for (double x : r) z.push_back(std::atanh((float)x));
    const int n = (int)z.size();
    THD_perm_set *set = flip_set(n);
    ASSERT_EQ(set->nperm, 1 << n);
    THD_rdm_test t = THD_group_signflip_ttest(n, z.data(), set, nullptr);
    std::vector<double> want = btest::run_python(py, btest::join(z));
    ASSERT_EQ(want.size(), 1u);
    EXPECT_EQ(t.p, (float)(want[0] / set->nperm)) << "fits of " << n << " subjects, " << want[0] << " reach";
    THD_perm_set_free(set);
  }
}

TEST(GroupTests, SignedRank) {
  float v[] = {-1, 2, -3, 0};
  THD_rdm_test t = THD_group_signedrank_test(4, v, nullptr, nullptr);
  EXPECT_FLOAT_EQ(t.stat, -3.0f);
  EXPECT_NEAR(t.p, std::erfc(3.0 / std::sqrt(29.0) / std::sqrt(2.0)), 1e-6);
  EXPECT_LT(t.z, 0.0f);
  THD_perm_set *set = flip_set(4);
  float nulls[16];
  t = THD_group_signedrank_test(4, v, set, nulls);
  // Signed ranks -2, 3, -4, 0: count sign patterns with |W| >= 3 by hand.
  int cnt = 0;
  const float sr[] = {-2, 3, -4, 0};
  for (int m = 0; m < 16; m++) {
    float w = 0;
    for (int i = 0; i < 4; i++) w += ((m >> i) & 1 ? -1.0f : 1.0f) * sr[i];
    if (std::fabs(w) >= 3) cnt++;
  }
  EXPECT_FLOAT_EQ(t.p, cnt / 16.0f);
  float zero[] = {0, 0, 0};
  t = THD_group_signedrank_test(3, zero, nullptr, nullptr);
  EXPECT_EQ(t.stat, 0.0f);
  EXPECT_EQ(t.p, 1.0f);
  EXPECT_EQ(t.z, 0.0f);
  THD_perm_set_free(set);
}

struct LooFixture {
  static constexpr int n = 8;
  THD_rdm *sim, *dist;
  std::vector<float> y;
  LooFixture() {
    // Subjects on a line: closeness falls with the distance between scores.
    std::mt19937 g(3);
    y = btest::normals(g, n);
    sim = THD_rdm_new(n);
    dist = THD_rdm_new(n);
    dist->is_dist = 1;
    for (int i = 0; i < n; i++)
      for (int j = 0; j < n; j++) {
        const float d = std::fabs(y[i] - y[j]);
        sim->mat[i * n + j] = -d;
        dist->mat[i * n + j] = d;
      }
  }
  ~LooFixture() {
    THD_rdm_free(sim);
    THD_rdm_free(dist);
  }
};

TEST(Loso, NeighbourPredictsAndDistancesMatchSimilarities) {
  LooFixture f;
  THD_rdm_work *w = THD_rdm_work_new(f.n, 1);
  std::vector<float> p1(f.n), p2(f.n);
  THD_rdm_test a = THD_rdm_loo_neighbor(f.sim, f.y.data(), 2, nullptr, w, nullptr, p1.data());
  THD_rdm_test b = THD_rdm_loo_neighbor(f.dist, f.y.data(), 2, nullptr, w, nullptr, p2.data());
  EXPECT_EQ(a.stat, b.stat);
  EXPECT_EQ(p1, p2);
  EXPECT_EQ(a.p, -1.0f);
  EXPECT_EQ(a.nperm, 0);
  EXPECT_FLOAT_EQ(a.z, a.stat > 0.999329f ? 4.0f : std::atanh(a.stat));
  EXPECT_GT(a.stat, 0.3f);
  // Held subject 0: weights are the ranks of its closeness to the others.
  std::vector<float> cl, rk(f.n - 1);
  for (int j = 1; j < f.n; j++) cl.push_back(-std::fabs(f.y[0] - f.y[j]));
  THD_rdm_rank(f.n - 1, cl.data(), rk.data());
  double sw = 0, swy = 0;
  for (int j = 1; j < f.n; j++) sw += rk[j - 1], swy += rk[j - 1] * f.y[j];
  EXPECT_NEAR(p1[0], swy / sw, 1e-6);

  THD_perm_scheme *s = THD_perm_scheme_new(f.n);
  s->prefer_exact = 0;
  s->nperm = 200;
  THD_perm_set *set = THD_perm_set_build(s);
  THD_perm_scheme_free(s);
  std::vector<float> nulls(200);
  THD_rdm_test t = THD_rdm_loo_neighbor(f.sim, f.y.data(), 2, set, w, nulls.data(), nullptr);
  EXPECT_EQ(t.stat, a.stat);
  {
    // The plain form is the same test without the predictions.
    std::vector<float> plain_nulls(200);
    const THD_rdm_test pl = THD_rdm_loo_neighbor_plain(f.sim, f.y.data(), 2, set, w, plain_nulls.data());
    EXPECT_EQ(pl.stat, t.stat);
    EXPECT_EQ(pl.p, t.p);
    EXPECT_EQ(plain_nulls, nulls);
  }
  EXPECT_EQ(nulls[0], a.stat);  // identity row
  EXPECT_GE(t.p, 1.0f / 200);
  int cnt = 0;
  for (float v : nulls) cnt += v >= t.stat;
  EXPECT_FLOAT_EQ(t.p, cnt / 200.0f);
  // The profile form with one measure is the neighbour form.
  const float *cols[] = {f.y.data()};
  THD_rdm_test pf = THD_rdm_loo_profile(f.sim, 1, cols, 2, set, w, nullptr, p2.data());
  EXPECT_FLOAT_EQ(pf.stat, t.stat);
  EXPECT_EQ(pf.p, t.p);
  EXPECT_EQ(p1, p2);
  // Typicality form: runs, and equal closeness gives the training mean.
  THD_rdm *flat = THD_rdm_new(f.n);
  THD_rdm_loo_annak(flat, f.y.data(), 2, nullptr, w, nullptr, p2.data());
  double m0 = 0;
  for (int j = 1; j < f.n; j++) m0 += f.y[j];
  EXPECT_NEAR(p2[0], m0 / (f.n - 1), 1e-6);
  THD_rdm_test an = THD_rdm_loo_annak_plain(f.sim, f.y.data(), 1, set, w, nullptr);
  EXPECT_GE(an.p, 1.0f / 200);
  THD_rdm_free(flat);
  THD_perm_set_free(set);
  THD_rdm_work_free(w);
}

// Subjects whose brains are closest to those with the opposite score: each
// held score is predicted from scores of the other sign, an accuracy far
// worse than chance.  Few relabellings reach its size, so the |r| count
// called it significant; the upper tail does not.
TEST(Loso, AccuracyBelowChanceIsNotSignificant) {
  const int n = 10;
  std::vector<float> y(n);
  for (int i = 0; i < n / 2; i++) y[i] = 0.4f + 0.3f * i, y[n - 1 - i] = -y[i] - 0.05f * i;
  THD_rdm *sim = THD_rdm_new(n);
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++) sim->mat[i * n + j] = -std::fabs(y[i] + y[j]);
  THD_perm_scheme *s = THD_perm_scheme_new(n);
  s->prefer_exact = 0;
  s->nperm = 1000;
  THD_perm_set *set = THD_perm_set_build(s);
  THD_perm_scheme_free(s);
  THD_rdm_work *w = THD_rdm_work_new(n, 1);
  std::vector<float> nulls(1000);
  const THD_rdm_test t = THD_rdm_loo_neighbor(sim, y.data(), 1, set, w, nulls.data(), nullptr);
  double mean = 0.0;
  int reach_abs = 0;
  for (float v : nulls) mean += v / 1000.0, reach_abs += std::fabs(v) >= std::fabs(t.stat);
  EXPECT_LT(t.stat, -0.8f);
  EXPECT_LT(t.stat, mean);
  EXPECT_LT(reach_abs / 1000.0, 0.05);  // the two-sided form's p
  EXPECT_GT(t.p, 0.9f);
  EXPECT_LT(t.z, -1.2f);  // the upper-tail z of that p
  THD_rdm_work_free(w);
  THD_perm_set_free(set);
  THD_rdm_free(sim);
}

// On null data (a neural matrix unrelated to the scores) p <= 0.05 in about
// 5% of studies, for every form, at 8 and at 30 subjects, with skewed
// scores (a few subjects far from the rest) and with normal ones.
TEST(Loso, NullRejectsAtItsLevel) {
  enum Form { kNeighbour, kAnnak, kProfile };
  struct Design {
    int n;
    Form form;
    int metric;
  };
  const Design designs[] = {{8, kNeighbour, 1}, {30, kNeighbour, 2}, {8, kAnnak, 2},
                            {30, kAnnak, 1},    {8, kProfile, 1},    {30, kProfile, 2}};
  const int studies = 400, nperm = 100;
  std::mt19937 g(11);
  std::exponential_distribution<float> skewed(1.0f);
  int all = 0;
  for (const Design &d : designs) {
    THD_rdm_work *w = THD_rdm_work_new(d.n, 1);
    int rejected = 0;
    for (int k = 0; k < studies; k++) {
      THD_rdm *neural = btest::random_rdm(g, d.n);
      std::vector<float> y1(d.n), y2 = btest::normals(g, d.n);
      for (float &v : y1) v = skewed(g);
      THD_perm_scheme *s = THD_perm_scheme_new(d.n);
      s->prefer_exact = 0;
      s->nperm = nperm;
      s->seed = 1000 + k;
      THD_perm_set *set = THD_perm_set_build(s);
      THD_perm_scheme_free(s);
      const float *cols[] = {y1.data(), y2.data()};
      const THD_rdm_test t =
          d.form == kNeighbour ? THD_rdm_loo_neighbor_plain(neural, y1.data(), d.metric, set, w, nullptr)
          : d.form == kAnnak   ? THD_rdm_loo_annak_plain(neural, y1.data(), d.metric, set, w, nullptr)
                               : THD_rdm_loo_profile_plain(neural, 2, cols, d.metric, set, w, nullptr);
      rejected += t.p <= 0.05f;
      THD_perm_set_free(set);
      THD_rdm_free(neural);
    }
    // 99.9% binomial limits of 400 studies at 0.05.
    EXPECT_GE(rejected, 7) << "n " << d.n << " form " << d.form;
    EXPECT_LE(rejected, 36) << "n " << d.n << " form " << d.form;
    all += rejected;
    THD_rdm_work_free(w);
  }
  // And of the 2,400 studies together.
  EXPECT_GE(all, 86);
  EXPECT_LE(all, 157);
}

}  // namespace
