// The test of equal noise across conditions against scipy's F distribution
// on tables of log noise variances, and the choice of the measured designs a
// warning quotes against the rule as the end-to-end tests' oracle reads the
// rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "analysis/condition_null_checks.h"
#include "analysis/tests/numpy_oracle.h"

namespace {

// Each table: S K, then S x K values; prints n F p ratio (n 0 when a
// subject row that is not finite leaves fewer than 2).
const char kTwoWay[] = R"(
import sys
import numpy as np
from scipy import stats
tok = open(sys.argv[1]).read().split()
i = 0
while i < len(tok):
    S, K = int(tok[i]), int(tok[i + 1])
    y = np.array([float(v) for v in tok[i + 2:i + 2 + S * K]]).reshape(S, K)
    i += 2 + S * K
    y = y[np.isfinite(y).all(1)]
    n = len(y)
    col = y.mean(0)
    e = y - y.mean(1, keepdims=True) - col[None, :] + y.mean()
    df1, df2 = K - 1, (K - 1) * (n - 1)
    F = n * ((col - col.mean()) ** 2).sum() / df1 / ((e ** 2).sum() / df2)
    print(n, F, stats.f.sf(F, df1, df2), np.exp(col.max() - col.min()))
)";

struct Table {
  int S, K;
  std::vector<float> y;
};

TEST(ConditionNoise, FTestMatchesScipy) {
  std::mt19937 rng(151);
  std::normal_distribution<float> g(0.0f, 1.0f);
  std::vector<Table> tables;
  // Sizes from the smallest tested (2 subjects, 2 conditions) up; each
  // subject at its own level, the second half of the conditions noisier by
  // shift; a p near the runs' cut (0.001 over a few windows) among them.
  const struct {
    int S, K;
    float shift, sd;
  } cases[] = {{2, 2, 0.0f, 0.3f}, {3, 8, 0.4f, 0.3f}, {10, 8, 0.25f, 0.3f}, {12, 12, 0.7f, 0.5f}, {40, 3, 0.1f, 0.2f}};
  for (const auto &c : cases) {
    Table t{c.S, c.K, {}};
    for (int s = 0; s < c.S; s++) {
      const float level = 2.0f * g(rng);
      for (int k = 0; k < c.K; k++) t.y.push_back(level + (k >= c.K / 2 ? c.shift : 0.0f) + c.sd * g(rng));
    }
    tables.push_back(t);
  }
  // A subject with a value that is not finite is left out.
  Table gap = tables[2];
  gap.y[(size_t)3 * gap.K + 5] = std::numeric_limits<float>::quiet_NaN();
  tables.push_back(gap);
  std::string in;
  for (const Table &t : tables) in += std::to_string(t.S) + " " + std::to_string(t.K) + "\n" + atest::join(t.y);
  const std::vector<double> want = atest::run_python(kTwoWay, in);
  ASSERT_EQ(want.size(), tables.size() * 4);
  bool near_cut = false;
  for (size_t k = 0; k < tables.size(); k++) {
    const double *w = &want[k * 4];
    const THD_condition_noise_test t = THD_condition_noise_check(tables[k].S, tables[k].K, tables[k].y.data());
    EXPECT_EQ(t.nsubj, (int)w[0]) << "table " << k;
    EXPECT_NEAR(t.F, w[1], 1e-5 * w[1]) << "table " << k;
    EXPECT_NEAR(t.p, w[2], 1e-6 * w[2] + 1e-12) << "table " << k;
    EXPECT_NEAR(t.ratio, w[3], 1e-5 * w[3]) << "table " << k;
    near_cut = near_cut || (w[2] > 1e-5 && w[2] < 1e-2);
  }
  EXPECT_TRUE(near_cut) << "no table's p lies near the runs' cut";
}

TEST(ConditionNoise, UntestableTables) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<float> two = {0.1f, 0.5f, 0.3f, 0.2f};
  // Too few subjects or conditions, a single complete subject, no table,
  // and a table without residual noise (each value its subject's level plus
  // its condition's): not tested, p 1.
  const struct {
    int S, K;
    std::vector<float> y;
  } cases[] = {{1, 4, two}, {4, 1, two}, {2, 2, {0.1f, nan, 0.3f, 0.2f}}, {2, 3, {0, 1, 2, 5, 6, 7}}};
  for (const auto &c : cases) {
    const THD_condition_noise_test t = THD_condition_noise_check(c.S, c.K, c.y.data());
    EXPECT_EQ(t.nsubj, 0) << c.S << "x" << c.K;
    EXPECT_EQ(t.p, 1.0) << c.S << "x" << c.K;
  }
  EXPECT_EQ(THD_condition_noise_check(2, 2, nullptr).nsubj, 0);
}

// For each "program subjects conditions ratio" line the oracle's choice:
// the row's subjects, conditions and ratio, the other size's subjects (0:
// none), and whether the subjects and the conditions lie beyond the rows.
const char kChoose[] = R"(
import os, sys
sys.path.insert(0, os.path.join(os.environ["ORNU_SOURCE_ROOT"], "tests"))
import condition_null_checks as c
tok = open(sys.argv[1]).read().split()
for i in range(0, len(tok), 4):
    row, other, s_out, k_out, _, _ = c.choose(int(tok[i]), int(tok[i + 1]), int(tok[i + 2]), float(tok[i + 3]))
    print(row[1], row[2], row[3], other[1] if other else 0, int(s_out), int(k_out))
)";

TEST(ConditionNoise, QuotedDesignsFollowTheRule) {
  // Every program's rows at every size from 2 subjects to beyond 60, the
  // conditions measured and between and beyond them, and ratios seen from
  // equal to far beyond the measured ones.
  std::vector<std::vector<int>> runs;
  std::string in;
  const int programs[] = {THD_CONDNULL_QUORREL,          THD_CONDNULL_OSKERN,
                          THD_CONDNULL_OSKERN_CORR,      THD_CONDNULL_OSKERN_COSINE,
                          THD_CONDNULL_OSKERN_EUCLID,    THD_CONDNULL_QUORREL_EUCLID,
                          THD_CONDNULL_OSKERN_SIGNAL_CORR, THD_CONDNULL_OSKERN_SIGNAL_COSINE,
                          THD_CONDNULL_OSKERN_SIGNAL_EUCLID};
  const double ratios[] = {1.0, 1.7, 2.6, 9.0};
  for (int prog : programs)
    for (int S : {2, 5, 7, 10, 13, 20, 28, 40, 52, 60, 61, 200})
      for (int K : {5, 6, 8, 10, 12, 15, 20, 40})
        for (double r : ratios) {
          if (THD_condition_null_choose(prog, S, K, r).row == nullptr) continue;
          runs.push_back({prog, S, K, (int)(r * 10)});
          in += std::to_string(prog) + " " + std::to_string(S) + " " + std::to_string(K) + " " + std::to_string(r) +
                "\n";
        }
  ASSERT_FALSE(runs.empty());
  ornu_test::TempDir dir("ornu_condnull");
  ASSERT_TRUE(dir.ok());
  const std::vector<std::string> env = {std::string("ORNU_SOURCE_ROOT=") + ORNU_SOURCE_ROOT, "PATH=/usr/bin:/bin"};
  ornu_test::RunOptions opt;
  opt.env = &env;
  const std::vector<double> want =
      ornu_test::parse_numbers(ornu_test::run_python(kChoose, {dir.write("in.txt", in)}, opt).out);
  ASSERT_EQ(want.size(), runs.size() * 6);
  int others = 0, beyond_s = 0, beyond_k = 0;
  for (size_t k = 0; k < runs.size(); k++) {
    const double *w = &want[k * 6];
    const std::vector<int> &q = runs[k];
    const THD_condition_null_pick p = THD_condition_null_choose(q[0], q[1], q[2], q[3] / 10.0);
    const std::string what = std::to_string(q[0]) + ": " + std::to_string(q[1]) + " subjects, " +
                             std::to_string(q[2]) + " conditions, ratio " + std::to_string(q[3] / 10.0);
    EXPECT_EQ(p.row->subjects, (int)w[0]) << what;
    EXPECT_EQ(p.row->conditions, (int)w[1]) << what;
    EXPECT_FLOAT_EQ(p.row->ratio, (float)w[2]) << what;
    EXPECT_EQ(p.other != nullptr ? p.other->subjects : 0, (int)w[3]) << what;
    if (p.other != nullptr) {
      EXPECT_EQ(p.other->ratio, p.row->ratio) << what;
    }
    // A run between two measured sizes gets both sizes' figures.
    if (!p.subjects_beyond && p.row->subjects != q[1]) {
      EXPECT_NE(p.other, nullptr) << what;
    }
    EXPECT_EQ(p.subjects_beyond, w[4] != 0) << what;
    EXPECT_EQ(p.conditions_beyond, w[5] != 0) << what;
    others += p.other != nullptr, beyond_s += p.subjects_beyond, beyond_k += p.conditions_beyond;
  }
  // The table reaches each branch: a size between two measured ones, and
  // subjects and conditions beyond the measured ones.
  EXPECT_GT(others, 0);
  EXPECT_GT(beyond_s, 0);
  EXPECT_GT(beyond_k, 0);
}

}  // namespace

namespace {

// Where the run's ratio lies far beyond the ratios seen at the chosen
// design (more than 1.5 times the row's), the rates text says so, naming the
// largest seen there; up to that bound it says nothing of it.
TEST(ConditionNoise, RatioBeyondTheMeasuredOnes) {
  const int programs[] = {THD_CONDNULL_QUORREL,       THD_CONDNULL_OSKERN,         THD_CONDNULL_OSKERN_CORR,
                          THD_CONDNULL_OSKERN_COSINE, THD_CONDNULL_OSKERN_EUCLID, THD_CONDNULL_OSKERN_SIGNAL_CORR};
  for (int prog : programs)
    for (double ratio : {1.2, 8.0, 12.0}) {
      const THD_condition_null_pick pick = THD_condition_null_choose(prog, 12, 12, ratio);
      ASSERT_NE(pick.row, nullptr) << prog;
      float most = 0.0f;
      for (const THD_condition_null_row &r : THD_condition_null_rows())
        if (r.program == prog && r.subjects == pick.row->subjects && r.conditions == pick.row->conditions &&
            r.ratio > 1.0f)
          most = std::max(most, r.seen);
      char want[160];
      snprintf(want, sizeof want, "This run's ratio (%.2f) lies beyond the measured ones (up to %.2f seen there).", ratio,
               (double)most);
      const std::string text = THD_condition_null_rates_text(pick, "the null", true, 12, 12, ratio);
      const bool beyond = ratio > 1.5 * pick.row->seen;
      EXPECT_EQ(beyond, ratio > 2.0) << prog << " at " << ratio << ": the rows' seen ratios have moved";
      EXPECT_EQ(text.find(want) != std::string::npos, beyond) << prog << " at " << ratio << ":\n" << text;
      EXPECT_EQ(text.find("lies beyond the measured ones") != std::string::npos, beyond) << text;
      // At the bound itself the run's ratio is not beyond.
      const double bound = 1.5 * pick.row->seen;
      EXPECT_EQ(THD_condition_null_rates_text(pick, "the null", true, 12, 12, bound).find("lies beyond"),
                std::string::npos)
          << prog;
    }
}

}  // namespace

namespace {

// The warning names the noisier conditions over the locations that reject
// only (a location that does not reject, whose levels run the other way,
// leaves them), those nearer the noisiest than the quietest, by label or
// by index where a label is empty, and at most 12 of them.
TEST(ConditionNoise, WarningNamesTheNoisierConditions) {
  const int K = 30;
  // levels(first, last, other): conditions first..last at 1, the others at
  // other, condition 25 at 0 (above the mean of a table with few noisier
  // conditions, below the midpoint of the noisiest and the quietest).
  auto levels = [](int first, int last, float other) {
    std::vector<float> y(K, other);
    for (int c = first; c <= last; c++) y[(size_t)c] = 1.0f;
    y[25] = 0.0f;
    return y;
  };
  auto tally_of = [](const std::vector<float> &hit) {
    THD_condition_noise_tally t;
    std::vector<float> rev(hit);
    for (float &v : rev) v = -v;  // a location that does not reject, its levels the other way round
    t.p = {1e-9, 0.5};
    t.ratio = {7.0, 1.1};
    t.level = {hit, rev};
    return t;
  };
  EXPECT_EQ(THD_condition_noise_noisier(tally_of(levels(3, 6, -0.9f))), (std::vector<int>{3, 4, 5, 6}));
  const THD_condition_noise_tally tally = tally_of(levels(5, 19, -0.9f));
  std::vector<int> want;
  for (int c = 5; c <= 19; c++) want.push_back(c);
  EXPECT_EQ(THD_condition_noise_noisier(tally), want);
  std::vector<std::string> names;
  for (int c = 0; c < K; c++) names.push_back(c == 6 ? std::string() : std::string("k").append(std::to_string(c)));
  testing::internal::CaptureStderr();
  const int warned = THD_condition_noise_distance_warn(THD_CONDNULL_OSKERN_EUCLID, "Prog", "windows", "carries.",
                                                       "the null", false, "the remedy", "", 12, 12, names, tally);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(warned, 1);
  EXPECT_NE(err.find("The noisier conditions there: k5, c6, k7, k8, k9, k10, k11, k12, k13, k14, k15, k16 and 3 "
                     "more."),
            std::string::npos)
      << err;
  // Nothing rejects: no names.
  THD_condition_noise_tally none = tally;
  none.p = {0.5, 0.5};
  EXPECT_TRUE(THD_condition_noise_noisier(none).empty());
}

}  // namespace
