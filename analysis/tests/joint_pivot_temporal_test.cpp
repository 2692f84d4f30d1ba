// The temporal form of the joint statistic: a joint fit's profile that
// shares the fit's design gives the same bits as one made on its own, and
// eight draws side by side give each draw its own bits.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/joint_pivot.h"
#include "analysis/joint_regression.h"
#include "analysis/rdm.h"

namespace {

TEST(JointPivotTemporal, SharedDesignGivesTheSameBitsAsItsOwnProfile) {
  const int n = 11, K = 3, P = n * (n - 1) / 2;
  std::mt19937 rng(5);
  std::normal_distribution<float> g;
  std::vector<std::vector<float>> col(K, std::vector<float>(P));
  for (auto &c : col)
    for (float &x : c) x = g(rng);
  const float *cols[K] = {col[0].data(), col[1].data(), col[2].data()};
  for (int rank_mode : {1, 2}) {
    THD_rdm_pivot fit, alone;
    ASSERT_TRUE(THD_rdm_pivot_from_columns(fit, n, K, cols, rank_mode, 2));
    alone = fit;
    THD_rdm_profile own, shared;
    ASSERT_TRUE(THD_rdm_profile_prepare(own, n, K, cols, rank_mode));
    ASSERT_TRUE(THD_rdm_profile_prepare_design(shared, fit));
    for (int draw = 0; draw < 4; draw++) {
      std::vector<float> y(P), sums(n);
      // A shared signal seen unevenly (products of loadings) beside noise, so that the profile is found.
      std::vector<float> load(n);
      for (float &x : load) x = g(rng);
      for (int i = 0, p = 0; i < n; i++)
        for (int j = i + 1; j < n; j++, p++) y[p] = load[i] * load[j] + 0.5f * g(rng) + 0.3f * col[0][p];
      if (rank_mode == 1) THD_rdm_rank(P, y.data(), y.data());
      ASSERT_TRUE(THD_vec_standardize(P, y.data()));
      THD_pair_item_sums(n, y.data(), sums.data());
      THD_rdm_profile_of(own, y.data(), sums.data());
      THD_rdm_profile_of(shared, y.data(), sums.data());
      ASSERT_EQ(own.have, shared.have);
      EXPECT_TRUE(own.have) << "draw " << draw;
      float a[2], b[2];
      THD_rdm_pivot_stats_temporal(alone, own, y.data(), sums.data(), a);
      THD_rdm_pivot_stats_temporal(fit, shared, y.data(), sums.data(), b);
      EXPECT_EQ(0, std::memcmp(a, b, sizeof a)) << "rank mode " << rank_mode << ", draw " << draw << ": " << a[0]
                                                << " " << a[1] << " against " << b[0] << " " << b[1];
      EXPECT_EQ(0, std::memcmp(alone.coef.data(), fit.coef.data(), sizeof(float) * K));
    }
  }
}

}  // namespace

namespace {

// Eight draws side by side in vector lanes give each draw the bits of the
// one-draw routines, at every vector width the processor has: designs from
// the smallest group to 33 subjects, joint fits sharing the profile's
// design and designs beside a profile of more columns, a column the others
// hold up to rounding and a nearly collinear one; draws with a profile,
// without one (a zero vector), with an outlying subject and with a NaN; a
// last batch of fewer than eight draws.
TEST(JointPivotTemporal, LanesGiveEachDrawItsOwnBits) {
  struct Design {
    const char *what;
    int n, K, ntest, rank_mode, kind;  // kind 0 independent columns, 1 the last the sum of the first two, 2 nearly
                                       // collinear with the first
  } designs[] = {{"3 subjects, one column", 3, 1, 1, 1, 0},
                 {"4 subjects, two columns", 4, 2, 1, 2, 0},
                 {"11 subjects, three columns", 11, 3, 2, 1, 0},
                 {"20 subjects, three columns", 20, 3, 2, 1, 0},
                 {"33 subjects, four columns", 33, 4, 4, 2, 0},
                 {"12 subjects, the third column the sum of two", 12, 3, 2, 2, 1},
                 {"12 subjects, a nearly collinear column", 12, 3, 1, 1, 2}};
  const int D = 21, L = THD_RDM_LANES;
  std::mt19937 rng(11);
  std::normal_distribution<float> g;
  int with = 0, without = 0;
  for (const Design &d : designs) {
    SCOPED_TRACE(d.what);
    const int n = d.n, K = d.K, P = n * (n - 1) / 2;
    std::vector<std::vector<float>> col(K, std::vector<float>(P));
    for (auto &c : col)
      for (float &x : c) x = g(rng);
    if (d.kind == 1)
      for (int p = 0; p < P; p++) col[K - 1][p] = col[0][p] + col[1][p];
    if (d.kind == 2)
      for (int p = 0; p < P; p++) col[K - 1][p] = col[0][p] + 1e-3f * g(rng);
    std::vector<const float *> cols(K);
    for (int k = 0; k < K; k++) cols[k] = col[k].data();
    // The draws: a shared signal seen unevenly beside noise, then the odd ones.
    std::vector<std::vector<float>> y(D, std::vector<float>(P)), sums(D, std::vector<float>(n));
    for (int k = 0; k < D; k++) {
      std::vector<float> load(n);
      for (float &x : load) x = g(rng);
      if (k == 5) load[0] *= 25.0f;  // an outlying subject
      for (int i = 0, p = 0; i < n; i++)
        for (int j = i + 1; j < n; j++, p++) y[k][p] = load[i] * load[j] + 0.5f * g(rng) + 0.3f * col[0][p];
      if (d.rank_mode == 1) THD_rdm_rank(P, y[k].data(), y[k].data());
      ASSERT_TRUE(THD_vec_standardize(P, y[k].data()));
      if (k == 3) std::fill(y[k].begin(), y[k].end(), 0.0f);  // nothing to profile
      if (k == 9) y[k][P / 2] = std::nanf("");
      THD_pair_item_sums(n, y[k].data(), sums[k].data());
    }
    for (int shared = 0; shared < 2; shared++) {
      SCOPED_TRACE(shared ? "the profile shares the design" : "the profile of every column beside a design");
      // One copy of each design and profile for the one-draw routines (they keep scratch), one for the lanes.
      THD_rdm_pivot one, lane;
      const int ncol = shared ? K : 1, ntest = shared ? d.ntest : 1;
      ASSERT_TRUE(THD_rdm_pivot_from_columns(one, n, ncol, cols.data(), d.rank_mode, ntest));
      lane = one;
      THD_rdm_profile pr_one, pr_lane;
      if (shared) {
        ASSERT_TRUE(THD_rdm_profile_prepare_design(pr_one, one));
        ASSERT_TRUE(THD_rdm_profile_prepare_design(pr_lane, lane));
      } else {
        ASSERT_TRUE(THD_rdm_profile_prepare(pr_one, n, K, cols.data(), d.rank_mode));
        pr_lane = pr_one;
      }
      std::vector<std::vector<float>> want(D, std::vector<float>(ntest));
      std::vector<char> have(D);
      for (int k = 0; k < D; k++) {
        THD_rdm_profile_of(pr_one, y[k].data(), sums[k].data());
        have[k] = pr_one.have;
        (pr_one.have ? with : without)++;
        THD_rdm_pivot_stats_temporal(one, pr_one, y[k].data(), sums[k].data(), want[k].data());
      }
      THD_rdm_lanes lz;
      ASSERT_TRUE(THD_rdm_lanes_prepare(lz, n, K));
      const int top = THD_rdm_lanes_level(2);
      for (int level = 0; level <= top; level++) {
        SCOPED_TRACE("vector level " + std::to_string(level));
        ASSERT_EQ(level, THD_rdm_lanes_level(level));
        for (int k0 = 0; k0 < D; k0 += L) {
          const float *yp[L], *sp[L];
          std::vector<std::vector<float>> got(L, std::vector<float>(ntest, -7.0f));
          float *out[L];
          for (int b = 0; b < L; b++) {
            const int k = std::min(k0 + b, D - 1);  // the last batch repeats its last draw
            yp[b] = y[k].data(), sp[b] = sums[k].data(), out[b] = got[b].data();
          }
          THD_rdm_lanes_load(lz, yp, sp);
          THD_rdm_profile_of_lanes(lz, &pr_lane);
          THD_rdm_pivot_stats_temporal_lanes(lane, lz, out);
          for (int b = 0; b < L && k0 + b < D; b++) {
            const int k = k0 + b;
            EXPECT_EQ(have[k] != 0, lz.have[b] != 0) << "draw " << k;
            EXPECT_EQ(0, std::memcmp(want[k].data(), got[b].data(), sizeof(float) * ntest))
                << "draw " << k << ": " << want[k][0] << " against " << got[b][0];
          }
        }
      }
      THD_rdm_lanes_level(2);
    }
  }
  EXPECT_GT(with, 0);
  EXPECT_GT(without, 0);
}

}  // namespace
