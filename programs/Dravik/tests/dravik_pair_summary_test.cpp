#include <gtest/gtest.h>

#include <algorithm>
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

// A median's parts by the pairs' ranks equal those counted pair by pair:
// the median, the order statistics at two places, each member's pairs below
// the median (a tie a half) summed, squared and summed per member, with
// many tied values, lists of one word of ranks and of several.
TEST(DravikPairSummary, MedianPartsMatchCountsPairByPair) {
  std::mt19937 rng(11);
  for (int n : {6, 12, 26, 40}) {
    std::vector<float> mat(size_t(n) * n, 1.0f);
    std::uniform_int_distribution<int> coarse(-12, 12);
    for (int i = 0; i < n; i++)
      for (int j = i + 1; j < n; j++) mat[size_t(i) * n + j] = mat[size_t(j) * n + i] = float(coarse(rng)) / 13.0f;
    isc_pair_lists pl;
    pl.nsubj = n;
    std::vector<std::vector<int>> lists;
    for (int r = 0; r < 30; r++) {
      std::vector<int> all(static_cast<size_t>(n));
      std::iota(all.begin(), all.end(), 0);
      std::shuffle(all.begin(), all.end(), rng);
      all.resize(size_t(3 + r % (n - 2)));
      lists.push_back(all);
      ASSERT_TRUE(isc_pair_lists_add(pl, int(all.size()), all.data()));
    }
    isc_pair_table t;
    isc_pair_table_fill(n, mat.data(), 1, t);
    std::vector<float> buf(size_t(n) * n);
    for (size_t l = 0; l < lists.size(); l++) {
      const std::vector<int> &mem = lists[l];
      const int m = int(mem.size()), P = m * (m - 1) / 2;
      std::vector<float> v;
      for (int i = 0; i < m; i++)
        for (int j = i + 1; j < m; j++) v.push_back(mat[size_t(mem[i]) * n + mem[j]]);
      std::sort(v.begin(), v.end());
      const int plo = P / 4, phi = P - 1 - P / 5;
      isc_pair_median_parts got;
      ASSERT_TRUE(isc_pair_table_median_parts(t, pl, int(l), m, mem.data(), plo, phi, got));
      const float med = isc_pairwise(n, mat.data(), m, mem.data(), 1, buf.data(), nullptr);
      double S = 0.0, Q = 0.0, R2 = 0.0;
      for (int i = 0; i < m; i++) {
        double hi = 0.0;
        for (int j = 0; j < m; j++) {
          if (j == i) continue;
          const float r = mat[size_t(mem[i]) * n + mem[j]];
          const double h = r < med ? 1.0 : (r == med ? 0.5 : 0.0);
          hi += h;
          if (j > i) S += h, Q += h * h;
        }
        R2 += hi * hi;
      }
      EXPECT_EQ(got.med, med) << "n " << n << " list " << l;
      EXPECT_EQ(got.lo, v[size_t(plo)]);
      EXPECT_EQ(got.hi, v[size_t(phi)]);
      EXPECT_EQ(got.S, S);
      EXPECT_EQ(got.Q, Q);
      EXPECT_EQ(got.R2, R2);
    }
  }
}
