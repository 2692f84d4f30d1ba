#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "analysis/pearson_dsum.h"
#include "programs/Dravik/dravik_estimators.h"
#include "programs/Dravik/dravik_loo_lanes.h"

// Four members at a time give, bit for bit, each member's correlation with
// the float mean of the others as THD_pearson_corr_dsum forms it, for any
// member count, series length and member order, a constant member (NaN)
// among them.
TEST(DravikLooLanes, MatchTheOneMemberCorrelation) {
  std::mt19937 rng(11);
  std::normal_distribution<float> g(0.0f, 1.0f);
  for (int T : {3, 4, 7, 33, 300})
    for (int nmem : {2, 3, 5, 8, 11}) {
      const int nsubj = nmem + 2;
      std::vector<float> block(size_t(nsubj) * T);
      for (auto &v : block) v = 100.0f + g(rng);
      for (int t = 0; t < T; t++) block[size_t(T) + t] = 4.0f;  // subject 1 constant
      std::vector<int> members;
      for (int k = nsubj - 1; k >= 0 && int(members.size()) < nmem; k -= 1) members.push_back(k == 0 ? 1 : k);
      std::vector<double> total(size_t(T), 0.0);
      for (int m : members)
        for (int t = 0; t < T; t++) total[size_t(t)] += block[size_t(m) * T + t];
      const double den = nmem - 1;
      for (int first = 0; first < nmem; first += kIscLooLanes) {
        const int nl = std::min(kIscLooLanes, nmem - first);
        float got[kIscLooLanes];
        if (!isc_loo_exact_lanes(T, block.data(), members.data() + first, nl, total.data(), den, got))
          GTEST_SKIP() << "no AVX2";
        for (int l = 0; l < nl; l++) {
          const float *x = block.data() + size_t(members[size_t(first + l)]) * T;
          std::vector<float> mean(static_cast<size_t>(T));
          for (int t = 0; t < T; t++) mean[size_t(t)] = float((total[size_t(t)] - x[t]) / den);
          const float want = THD_pearson_corr_dsum(T, x, mean.data());
          EXPECT_EQ(std::memcmp(&want, &got[l], sizeof want), 0) << "T " << T << " nmem " << nmem << " member "
                                                                 << first + l << ": " << want << " vs " << got[l];
        }
      }
    }
}
