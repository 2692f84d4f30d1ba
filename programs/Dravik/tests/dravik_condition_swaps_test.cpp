#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "programs/Dravik/dravik_condition_swaps.h"
#include "programs/Dravik/dravik_estimators.h"

namespace {

// Two conditions of n subjects over T points (C1's n series, then C2's):
// each subject's gain drawn afresh per condition, and one stimulus for both
// conditions or one of its own each.
std::vector<float> two_conditions(int n, int T, bool shared, std::mt19937 &rng) {
  std::normal_distribution<double> g(0.0, 1.0);
  std::vector<double> stim(size_t(2) * T);
  for (double &v : stim) v = g(rng);
  if (shared) std::copy(stim.begin(), stim.begin() + T, stim.begin() + T);
  std::vector<float> block(size_t(2) * n * T);
  for (int c = 0; c < 2; c++)
    for (int s = 0; s < n; s++) {
      const double gain = 0.8 * std::exp(0.5 * g(rng));
      for (int t = 0; t < T; t++) block[(size_t(c) * n + s) * T + t] = float(gain * stim[size_t(c) * T + t] + g(rng));
    }
  return block;
}

// Swap rows over n subjects: the identity, every subject swapped, then
// random rows.
std::vector<unsigned char> swap_rows(int n, int rows, std::mt19937 &rng) {
  std::vector<unsigned char> sw(size_t(rows) * n, 0);
  std::fill(sw.begin() + n, sw.begin() + 2 * n, 1);
  for (size_t k = size_t(2) * n; k < sw.size(); k++) sw[k] = rng() & 1;
  return sw;
}

bool prepare(isc_swap_unit &u, bool loo, int summary, int n, int T, const std::vector<float> &block,
             const std::vector<int> &mem, isc_swap_work &w) {
  if (loo) return isc_swap_prepare_loo(u, n, T, block.data(), 1, int(mem.size()), mem.data(), summary, w);
  std::vector<float> mat(size_t(4) * n * n);
  if (isc_corr_fill(2 * n, T, block.data(), 1, mat.data()) != 0) return false;
  return isc_swap_prepare_pairs(u, n, mat.data(), int(mem.size()), mem.data(), summary);
}

// The vector forms and the one-value forms give every row the same bits,
// so that a run's p values do not depend on the processor.
TEST(DravikConditionSwaps, LanesAndOneValueFormsGiveTheSameBits) {
  std::mt19937 rng(7);
  const int n = 11, T = 30, rows = 64;
  const std::vector<int> mem = {0, 1, 2, 4, 5, 6, 7, 8, 9, 10};  // subject 3 takes no part
  for (bool shared : {true, false}) {
    const std::vector<float> block = two_conditions(n, T, shared, rng);
    const std::vector<unsigned char> sw = swap_rows(n, rows, rng);
    for (bool loo : {false, true})
      for (int summary : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "shared " << shared << " loo " << loo << " summary " << summary);
        isc_swap_unit u;
        isc_swap_work on, off;
        off.lanes = false;
        ASSERT_TRUE(prepare(u, loo, summary, n, T, block, mem, on));
        std::vector<isc_stat_var> a(rows), b(rows);
        isc_swap_scores(u, rows, sw.data(), n, on, a.data());
        isc_swap_scores(u, rows, sw.data(), n, off, b.data());
        for (int r = 0; r < rows; r++) {
          EXPECT_EQ(std::memcmp(&a[size_t(r)].stat, &b[size_t(r)].stat, sizeof(double)), 0) << "row " << r;
          EXPECT_EQ(std::memcmp(&a[size_t(r)].var, &b[size_t(r)].var, sizeof(double)), 0) << "row " << r;
          EXPECT_TRUE(std::isfinite(a[size_t(r)].var) && a[size_t(r)].var > 0.0) << "row " << r;
        }
      }
  }
}

// The Fisher mean's rows from their two matrix products equal the mean and
// variance of the rows' own pair differences, and a row that swaps every
// subject mirrors the observed contrast (its variance the same), under
// every estimator and summary.
TEST(DravikConditionSwaps, RowsMatchTheirPairDifferencesAndTheFullSwapMirrors) {
  std::mt19937 rng(11);
  const int n = 8, T = 40, rows = 40;
  const std::vector<int> mem = {0, 1, 2, 3, 4, 5, 6, 7};
  const std::vector<float> block = two_conditions(n, T, false, rng);
  const std::vector<unsigned char> sw = swap_rows(n, rows, rng);
  isc_swap_unit u;
  isc_swap_work w;
  ASSERT_TRUE(prepare(u, false, 2, n, T, block, mem, w));
  std::vector<isc_stat_var> out(rows);
  isc_swap_scores(u, rows, sw.data(), n, w, out.data());
  const int m = n, P = m * (m - 1) / 2;
  auto fz = [](float r) { return std::atanh(std::clamp(double(r), -0.999999, 0.999999)); };
  for (int r = 0; r < rows; r++) {
    std::vector<double> d, R(size_t(m), 0.0);
    for (int k = 0, p = 0; k < m; k++)
      for (int l = k + 1; l < m; l++, p++) {
        const int c = 2 * sw[size_t(r) * n + k] + sw[size_t(r) * n + l];
        const double v = fz(u.quad[size_t(4 * p + c)]) - fz(u.quad[size_t(4 * p + 3 - c)]);
        d.push_back(v);
        R[size_t(k)] += v, R[size_t(l)] += v;
      }
    double S = 0.0, Q = 0.0, R2 = 0.0;
    for (double v : d) S += v, Q += v * v;
    for (double v : R) R2 += v * v;
    EXPECT_NEAR(out[size_t(r)].stat, S / P, 1e-12) << "row " << r;
    EXPECT_NEAR(out[size_t(r)].var, isc_stud_pair_mean_var(m, S, Q, R2), 1e-12 * std::fabs(out[size_t(r)].var))
        << "row " << r;
  }
  for (bool loo : {false, true})
    for (int summary : {1, 2}) {
      SCOPED_TRACE(testing::Message() << "loo " << loo << " summary " << summary);
      ASSERT_TRUE(prepare(u, loo, summary, n, T, block, mem, w));
      isc_swap_scores(u, 2, sw.data(), n, w, out.data());
      EXPECT_NEAR(out[1].stat, -out[0].stat, 1e-12);
      EXPECT_NEAR(out[1].var, out[0].var, 1e-12 * out[0].var);
      EXPECT_NE(out[0].stat, 0.0);
    }
}

// Rows that swap the members alike, or in mirror, share one scoring: each
// row still gets the bits it gets scored on its own (by the one-value
// forms, an odd number of members), whatever its non-members' states, and
// a second set of rows on the same scratch is scored afresh.
TEST(DravikConditionSwaps, RepeatedAndMirroredRowsGetTheirOwnBits) {
  std::mt19937 rng(13);
  const int n = 7, T = 40, rows = 90;
  const std::vector<int> mem = {0, 1, 2, 4, 6};  // subjects 3 and 5 take no part: 16 patterns and their mirrors
  const std::vector<float> block = two_conditions(n, T, false, rng);
  for (bool loo : {false, true})
    for (int summary : {1, 2}) {
      SCOPED_TRACE(testing::Message() << "loo " << loo << " summary " << summary);
      isc_swap_unit u;
      isc_swap_work w, alone;
      alone.lanes = false;
      ASSERT_TRUE(prepare(u, loo, summary, n, T, block, mem, w));
      for (int set = 0; set < 2; set++) {
        const std::vector<unsigned char> sw = swap_rows(n, rows, rng);
        std::vector<isc_stat_var> all(rows), one(1);
        isc_swap_scores(u, rows, sw.data(), n, w, all.data());
        for (int r = 0; r < rows; r++) {
          isc_swap_scores(u, 1, sw.data() + size_t(r) * n, n, alone, one.data());
          EXPECT_EQ(std::memcmp(&all[size_t(r)].stat, &one[0].stat, sizeof(double)), 0) << "set " << set << " row " << r;
          EXPECT_EQ(std::memcmp(&all[size_t(r)].var, &one[0].var, sizeof(double)), 0) << "set " << set << " row " << r;
          EXPECT_EQ(all[size_t(r)].df, one[0].df);
        }
      }
    }
}

// With one stimulus for both conditions the rows are the plain swap: a
// cross-condition pair keeps its own correlation.  With a stimulus of its
// own per condition the cross-condition pairs, near 0, take back about the
// share of the stimulus that the pairs of one condition have.
TEST(DravikConditionSwaps, OneStimulusKeepsThePlainSwapAndOwnStimuliRestoreTheCrossPairs) {
  std::mt19937 rng(5);
  const int n = 12, T = 200;
  const std::vector<int> mem = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  for (bool shared : {true, false}) {
    SCOPED_TRACE(shared ? "one stimulus" : "a stimulus of its own per condition");
    const std::vector<float> block = two_conditions(n, T, shared, rng);
    std::vector<float> mat(size_t(4) * n * n);
    ASSERT_EQ(isc_corr_fill(2 * n, T, block.data(), 1, mat.data()), 0);
    isc_swap_unit u;
    ASSERT_TRUE(isc_swap_prepare_pairs(u, n, mat.data(), n, mem.data(), 1));
    double within = 0.0, cross = 0.0, raw = 0.0;
    for (int k = 0, p = 0; k < n; k++)
      for (int l = k + 1; l < n; l++, p++) {
        within += 0.5 * (u.quad[size_t(4 * p)] + u.quad[size_t(4 * p + 3)]) / (n * (n - 1) / 2);
        cross += 0.5 * (u.quad[size_t(4 * p + 1)] + u.quad[size_t(4 * p + 2)]) / (n * (n - 1) / 2);
        raw += 0.5 * (mat[size_t(k) * 2 * n + n + l] + mat[size_t(n + k) * 2 * n + l]) / (n * (n - 1) / 2);
        if (shared && u.similarity == 1.0) {
          EXPECT_EQ(u.quad[size_t(4 * p + 1)], mat[size_t(k) * 2 * n + n + l]);
          EXPECT_EQ(u.quad[size_t(4 * p + 2)], mat[size_t(n + k) * 2 * n + l]);
        }
      }
    if (shared) {
      EXPECT_GT(u.similarity, 0.9);
    } else {
      EXPECT_LT(u.similarity, 0.2);
      EXPECT_LT(std::fabs(raw), 0.1 * within);
    }
    EXPECT_NEAR(cross, within, 0.2 * within);
  }
}

}  // namespace
