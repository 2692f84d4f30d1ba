// Bootstrap interval of leave-one-subject-out accuracies: every draw
// predicts its subjects again from its own other subjects, checked against
// the numpy prediction oracle, one draw's predictions exactly, and a
// simulation of studies with a real effect.
#include "analysis/loso_interval.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/loso.h"
#include "analysis/rdm_compare.h"
#include "analysis/tests/numpy_fixtures.h"
#include "analysis/tests/script_oracle.h"

namespace {

// Prints lo, hi for the neighbour form of the first measure, for both
// measures, and for the typicality form of the first measure.
const char *kOracle = R"(
import quorrel_loso_oracle as q
n, B, ci = int(word()), int(word()), float(word())
tab = ints(n * B).reshape(B, n)
C = floats(n * n).reshape(n, n)
ys = [floats(n), floats(n)]
est = floats(3)
for k, form, e in ((1, "nn", est[0]), (2, "nn", est[1]), (1, "annak", est[2])):
    print(*q.boot_limits("spearman", C, ys[:k], form, tab, ci, e))
)";

TEST(LosoInterval, AgreesWithNumpyPredictions) {
  const int n = 9, B = 200;
  std::mt19937 g(5);
  THD_rdm *sim = btest::random_rdm(g, n);
  std::vector<float> y1 = btest::normals(g, n), y2 = btest::normals(g, n);
  THD_boot_set *bs = THD_boot_set_build(n, B, 17);
  THD_rdm_work *w = THD_rdm_work_new(n, 1);
  ASSERT_NE(bs, nullptr);
  ASSERT_NE(w, nullptr);
  const double alpha = 1.0 - 90.0 / 100.0;
  const float *cols[2] = {y1.data(), y2.data()};
  const float est[3] = {THD_rdm_loo_neighbor(sim, y1.data(), 1, nullptr, w, nullptr, nullptr).stat,
                        THD_rdm_loo_profile(sim, 2, cols, 1, nullptr, w, nullptr, nullptr).stat,
                        THD_rdm_loo_annak(sim, y1.data(), 1, nullptr, w, nullptr, nullptr).stat};
  std::vector<float> got;
  const int forms[3][2] = {{0, 1}, {0, 2}, {1, 1}};  // annak, measures
  for (int f = 0; f < 3; f++) {
    float lo = 0, hi = 0;
    EXPECT_EQ(THD_rdm_loo_boot_interval(sim, forms[f][0], forms[f][1], cols, 1, bs, alpha, est[f], w, &lo, &hi), 0);
    got.push_back(lo), got.push_back(hi);
    EXPECT_LE(lo, est[f]);
    EXPECT_GE(hi, est[f]);
  }

  std::ostringstream os;
  os << n << ' ' << B << " 90\n";
  for (int i = 0; i < n * B; i++) os << bs->index[i] << ' ';
  os << '\n' << btest::join(std::vector<float>(sim->mat, sim->mat + n * n)) << btest::join(y1) << btest::join(y2);
  os << btest::join(std::vector<float>(est, est + 3));
  const std::vector<double> want = atest::run_oracle(kOracle, os.str());
  ASSERT_EQ(want.size(), got.size());
  for (size_t i = 0; i < got.size(); i++) EXPECT_NEAR(got[i], want[i], 5e-5) << "bound " << i;

  // No draw with three distinct subjects: both bounds 0.  An index outside
  // the subjects, or the typicality form of two measures, is refused.
  for (int i = 0; i < n * B; i++) bs->index[i] = i % 2;
  float lo = 7, hi = 7;
  EXPECT_EQ(THD_rdm_loo_boot_interval(sim, 0, 1, cols, 1, bs, alpha, est[0], w, &lo, &hi), 0);
  EXPECT_EQ(lo, 0.0f);
  EXPECT_EQ(hi, 0.0f);
  bs->index[3] = n;
  lo = hi = 7;
  EXPECT_EQ(THD_rdm_loo_boot_interval(sim, 0, 1, cols, 1, bs, alpha, est[0], w, &lo, &hi), 1);
  EXPECT_EQ(lo, 0.0f);
  EXPECT_EQ(hi, 0.0f);
  EXPECT_EQ(THD_rdm_loo_boot_interval(sim, 1, 2, cols, 1, bs, alpha, est[0], w, &lo, &hi), 1);
  THD_boot_set_free(bs);
  THD_rdm_work_free(w);
  THD_rdm_free(sim);
}

// One draw holding subject 0 twice and subject 3 three times: each
// position's prediction equals numpy's from the positions of the other
// subjects, so a held subject's own score (which its copies carry) moves
// none of its positions' predictions; the identity draw gives the observed
// predictions bit for bit.
TEST(LosoInterval, OneDrawPredictsFromTheOtherSubjectsOnly) {
  const int n = 9;
  const int row[n] = {0, 0, 1, 3, 3, 3, 5, 6, 8};
  std::mt19937 g(8);
  THD_rdm *sim = btest::random_rdm(g, n);
  std::vector<float> y = btest::normals(g, n);
  const float *cols[1] = {y.data()};
  std::ostringstream os;
  os << btest::join(std::vector<float>(sim->mat, sim->mat + n * n)) << btest::join(y);
  for (int i : row) os << i << ' ';
  const std::vector<double> want = atest::run_oracle(R"(
import quorrel_loso_oracle as q
n = 9
C = floats(n * n).reshape(n, n)
y = floats(n)
idx = ints(n)
for form in ("nn", "annak"):
    print(*q.draw_predictions(C, y, idx, form)[0])
)", os.str());
  ASSERT_EQ(want.size(), 2u * n);
  THD_rdm_work *w = THD_rdm_work_new(n, 1);
  std::vector<int> ident(n);
  for (int i = 0; i < n; i++) ident[i] = i;
  for (int annak = 0; annak < 2; annak++) {
    std::vector<float> pred(n), ys(n), moved(n), obs(n);
    ASSERT_EQ(THD_rdm_loo_draw_predictions(sim, annak, 1, cols, row, pred.data(), ys.data()), 0);
    for (int i = 0; i < n; i++) {
      EXPECT_NEAR(pred[i], want[annak * n + i], 2e-5) << (annak ? "annak" : "nn") << " position " << i;
      EXPECT_EQ(ys[i], y[row[i]]);
    }
    for (int s : {0, 3}) {
      std::vector<float> y2 = y;
      y2[s] += 5.0f;
      const float *c2[1] = {y2.data()};
      ASSERT_EQ(THD_rdm_loo_draw_predictions(sim, annak, 1, c2, row, moved.data(), ys.data()), 0);
      for (int i = 0; i < n; i++)
        if (row[i] == s) {
          EXPECT_EQ(moved[i], pred[i]) << "subject " << s << " position " << i;
        }
      EXPECT_NE(moved[2], pred[2]);
    }
    ASSERT_EQ(THD_rdm_loo_draw_predictions(sim, annak, 1, cols, ident.data(), pred.data(), ys.data()), 0);
    if (annak)
      THD_rdm_loo_annak(sim, y.data(), 1, nullptr, w, nullptr, obs.data());
    else
      THD_rdm_loo_neighbor(sim, y.data(), 1, nullptr, w, nullptr, obs.data());
    for (int i = 0; i < n; i++) EXPECT_EQ(pred[i], obs[i]) << i;
  }
  const int two[n] = {0, 1, 1, 0, 0, 1, 1, 0, 0};
  std::vector<float> pred(n), ys(n);
  EXPECT_EQ(THD_rdm_loo_draw_predictions(sim, 0, 1, cols, two, pred.data(), ys.data()), 1);
  THD_rdm_work_free(w);
  THD_rdm_free(sim);
}

// Studies with a real typicality effect, new subjects each (a fixed
// stimulus pattern; each subject's noise shrinks with its score): the 95%
// limits hold the true accuracy (the mean estimate over studies) in at
// least 0.90 of studies and their own estimate in at least 0.99, at 12 and
// 24 subjects.  (Holding the observed predictions fixed held it in about
// 0.75-0.86.)
TEST(LosoInterval, LimitsHoldARealAccuracy) {
  const int V = 60, studies = 200, B = 200;
  for (int n : {12, 24}) {
    std::mt19937 g(99 + n);
    std::normal_distribution<double> z;
    std::vector<double> stim(V);
    for (double &v : stim) v = z(g);
    THD_rdm *r = THD_rdm_new(n);
    THD_rdm_work *w = THD_rdm_work_new(n, 1);
    std::vector<float> est(studies), lo(studies), hi(studies), y(n);
    for (int s = 0; s < studies; s++) {
      std::vector<double> pat((size_t)n * V);
      for (int i = 0; i < n; i++) {
        y[i] = (float)z(g);
        const double sd = std::exp(-0.1 * y[i]);
        for (int v = 0; v < V; v++) pat[(size_t)i * V + v] = stim[v] + sd * z(g);
      }
      for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) {
          std::vector<float> a(pat.begin() + (size_t)i * V, pat.begin() + (size_t)(i + 1) * V);
          std::vector<float> b(pat.begin() + (size_t)j * V, pat.begin() + (size_t)(j + 1) * V);
          r->mat[i * n + j] = THD_rdm_compare(V, a.data(), b.data(), RDM_CMP_PEARSON, nullptr, nullptr);
        }
      const float *cols[1] = {y.data()};
      est[s] = THD_rdm_loo_annak(r, y.data(), RDM_CMP_SPEARMAN, nullptr, w, nullptr, nullptr).stat;
      THD_boot_set *bs = THD_boot_set_build(n, B, 500 + s);
      ASSERT_EQ(THD_rdm_loo_boot_interval(r, 1, 1, cols, RDM_CMP_SPEARMAN, bs, 0.05, est[s], w, &lo[s], &hi[s]), 0);
      THD_boot_set_free(bs);
    }
    double truth = 0.0;
    for (float e : est) truth += e;
    truth /= studies;
    int hold_truth = 0, hold_estimate = 0;
    for (int s = 0; s < studies; s++) {
      hold_truth += lo[s] <= truth && truth <= hi[s];
      hold_estimate += lo[s] <= est[s] && est[s] <= hi[s];
    }
    EXPECT_GE(hold_truth, 0.90 * studies) << n << " subjects, truth " << truth;
    EXPECT_GE(hold_estimate, 0.99 * studies) << n << " subjects";
    THD_rdm_work_free(w);
    THD_rdm_free(r);
  }
}

}  // namespace
