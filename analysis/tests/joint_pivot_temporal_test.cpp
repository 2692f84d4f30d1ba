// The temporal form of the joint statistic: a joint fit's profile that
// shares the fit's design gives the same bits as one made on its own.
#include <cstring>
#include <random>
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
