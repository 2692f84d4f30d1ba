#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <random>
#include <vector>

#include "programs/Dravik/dravik_estimators.h"
#include "programs/Dravik/dravik_pair_summary.h"

// The table's summary of every list equals isc_pairwise on the list's
// members, bit for bit: medians of odd and even pair counts, Fisher means,
// tied values, matrices of at most and of more than 256 pairs.
TEST(DravikPairSummary, EveryListMatchesThePairwiseEstimator) {
  std::mt19937 rng(7);
  for (int n : {5, 20, 23, 24, 30})
    for (int kind : {1, 2}) {
      std::vector<float> mat(size_t(n) * n, 1.0f);
      std::uniform_int_distribution<int> coarse(-20, 20);
      for (int i = 0; i < n; i++)
        for (int j = i + 1; j < n; j++)
          mat[size_t(i) * n + j] = mat[size_t(j) * n + i] = float(coarse(rng)) / 21.0f;  // many ties
      isc_pair_lists pl;
      pl.nsubj = n;
      std::vector<std::vector<int>> lists;
      for (int r = 0; r < 40; r++) {
        std::vector<int> all(static_cast<size_t>(n));
        std::iota(all.begin(), all.end(), 0);
        std::shuffle(all.begin(), all.end(), rng);
        const int m = 2 + r % (n - 1);  // odd and even pair counts
        all.resize(size_t(m));
        lists.push_back(all);
        ASSERT_TRUE(isc_pair_lists_add(pl, m, all.data()));
      }
      isc_pair_table t;
      isc_pair_table_fill(n, mat.data(), kind, t);
      std::vector<float> buf(size_t(n) * n);
      for (size_t l = 0; l < lists.size(); l++) {
        const float want =
            isc_pairwise(n, mat.data(), int(lists[l].size()), lists[l].data(), kind, buf.data(), nullptr);
        const float got = isc_pair_table_summary(t, pl, int(l));
        EXPECT_EQ(std::memcmp(&want, &got, sizeof want), 0) << "n " << n << " kind " << kind << " list " << l;
      }
    }
}
