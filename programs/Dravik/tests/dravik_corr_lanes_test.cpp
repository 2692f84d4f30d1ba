#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "analysis/subject_subsets.h"
#include "programs/Dravik/dravik_corr_lanes.h"
#include "programs/Dravik/dravik_estimators.h"

namespace {

bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Eight lanes of nsubj x T blocks with the awkward cases of the one-unit
// routine planted in some lanes: a constant series (correlates 0), a NaN,
// an infinity, values whose squares overflow, ties (for ranks).
std::vector<std::vector<float>> make_blocks(int n, int T, unsigned seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<float> g(0.0f, 1.0f);
  std::vector<std::vector<float>> b(kIscLanes, std::vector<float>(size_t(n) * T));
  for (int l = 0; l < kIscLanes; l++)
    for (auto &v : b[size_t(l)]) v = 3.0f + g(rng);
  for (int t = 0; t < T; t++) b[1][size_t(t)] = 2.5f;                  // constant subject 0
  b[2][size_t(T) + 1] = std::numeric_limits<float>::quiet_NaN();       // NaN
  b[3][size_t(n - 1) * T] = std::numeric_limits<float>::infinity();    // infinity
  for (int t = 0; t < T; t++) b[4][size_t(t)] = (t % 2 ? 3e38f : -3e38f);  // squares overflow
  for (int t = 0; t < T; t++) b[5][size_t(T) + t] = float(t % 3);     // ties
  for (int t = T - 3; t < T; t++) b[6][size_t(n - 1) * T + t] = 1.25f;  // three equal values in a row
  b[7][1] = b[7][2] = 1.25f;                                           // two, not at 2i and 2i + 1
  if (T > 5) b[0][4] = b[0][5] = 1.25f;                               // two at 4 and 5
  else b[0][size_t(T) + 1] = 0.0f;                                     // a lone exact zero
  return b;
}

}  // namespace

// Every lane's matrix and validity are those of isc_corr_fill on its block,
// bit for bit, for Pearson and Spearman, any lane count, and series lengths
// around the eight-point transpose; a lane whose values are valid says
// whether some series holds equal values at 2i and 2i + 1 (as every three
// equal values in a row do) or an exact zero.
TEST(DravikCorrLanes, MatchesTheOneUnitRoutineBitForBit) {
  for (int corr : {1, 2})
    for (int n : {2, 3, 13, 20})
      for (int T : {3, 8, 9, 31, 300}) {
        const auto blocks = make_blocks(n, T, unsigned(n * 1000 + T + corr));
        for (int nl : {1, 5, 8}) {
          std::vector<std::vector<float>> mats(kIscLanes, std::vector<float>(size_t(n) * n, -7.0f));
          std::vector<const float *> rows;
          float *mp[kIscLanes];
          for (int l = 0; l < kIscLanes; l++) {
            for (int s = 0; s < n; s++) rows.push_back(blocks[size_t(l)].data() + size_t(s) * T);
            mp[l] = mats[size_t(l)].data();
          }
          unsigned char ok[kIscLanes] = {}, rep[kIscLanes] = {};
          isc_corr_lanes_work w;
          isc_corr_fill_lanes(n, T, corr, nl, rows.data(), mp, ok, w, rep);
          // Without the pairs' flags the matrices and validity are the same.
          std::vector<std::vector<float>> plain(kIscLanes, std::vector<float>(size_t(n) * n, -7.0f));
          float *pp[kIscLanes];
          for (int l = 0; l < kIscLanes; l++) pp[l] = plain[size_t(l)].data();
          unsigned char ok2[kIscLanes] = {};
          isc_corr_fill_lanes(n, T, corr, nl, rows.data(), pp, ok2, w);
          for (int l = 0; l < nl; l++) {
            ASSERT_EQ(ok2[l], ok[l]);
            if (ok[l]) {
              ASSERT_EQ(std::memcmp(plain[size_t(l)].data(), mats[size_t(l)].data(), plain[0].size() * 4), 0);
            }
          }
          for (int l = 0; l < nl; l++) {
            std::vector<float> ref(size_t(n) * n);
            const int rc = isc_corr_fill(n, T, blocks[size_t(l)].data(), corr, ref.data());
            SCOPED_TRACE(testing::Message() << "corr " << corr << " n " << n << " T " << T << " lane " << l);
            bool pair = false, may = false;
            for (int s = 0; s < n; s++) {
              const float *x = rows[size_t(l * n + s)];
              for (int t = 1; t < T; t += 2) pair = pair || x[t] == x[t - 1];
              for (int t = 0; t < T; t++) pair = pair || x[t] == 0.0f;
              may = may || THD_values_may_lack_data(size_t(T), x);
            }
            if (rc == 0) {
              ASSERT_EQ(rep[l] != 0, pair) << "equal values at 2i and 2i + 1, or a zero";
            }
            if (may) {
              ASSERT_TRUE(rep[l] != 0 || rc != 0) << "a zero or three equal values in a row are seen";
            }
            ASSERT_EQ(int(ok[l]), rc == 0 ? 1 : 0);
            if (rc != 0) continue;
            for (size_t k = 0; k < ref.size(); k++) ASSERT_TRUE(same_bits(ref[k], mats[size_t(l)][k])) << k;
          }
          for (int l = nl; l < kIscLanes; l++) EXPECT_EQ(mats[size_t(l)][0], -7.0f);  // lanes past nl untouched
        }
      }
}
