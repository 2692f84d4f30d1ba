// The no-data rule at one unit: which series with stretches without data
// leave the unit, where their points leave every series instead, and the
// counts the run's warning gives.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "programs/Dravik/dravik_data_subjects.h"

namespace {

constexpr int kT = 40;

// nser series of kT values beside a baseline of 50 that never repeat a value.
std::vector<float> block_of(int nser) {
  std::vector<float> b(size_t(nser) * kT);
  for (int r = 0; r < nser; r++)
    for (int t = 0; t < kT; t++) b[size_t(r) * kT + t] = 50.0f + float(std::sin(1.3 * t + r) + 0.5 * std::cos(2.9 * t));
  return b;
}

struct Case {
  const char *what;
  std::vector<std::pair<int, std::pair<int, int>>> zeros;  // series, [from, to)
  bool intact;
  int nan_at;                   // a non-finite point of series 0 (-1: none)
  std::vector<int> left;        // the series left out (0 throughout)
  std::vector<int> dropped;     // the points set to NaN in the series that stay
  bool gaps;                    // isc_unit_stretches' answer
  int drop;                     // the points the stretches took from every series (-1: none)
};

TEST(DravikUnitStretches, SeriesLeaveOrTheirPointsLeaveEverySeries) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<Case> cases = {
      // 4 x 34 values kept against 3 x 40: the points leave.
      {"six zeros at the start", {{1, {0, 6}}}, false, -1, {}, {0, 1, 2, 3, 4, 5}, true, 6},
      {"under a temporal null the series leaves", {{1, {0, 6}}}, true, -1, {1}, {}, false, -1},
      // 4 x 20 against 3 x 40: the series leaves.
      {"half the run", {{1, {10, 30}}}, false, -1, {1}, {}, false, -1},
      // 4 x 30 = 3 x 40: on a tie the series stays.
      {"a tie keeps the series", {{2, {30, 40}}}, false, -1, {}, {30, 31, 32, 33, 34, 35, 36, 37, 38, 39}, true, 10},
      // Both stay: 4 x 28 against 3 x 34 and 2 x 40.
      {"two short stretches", {{1, {0, 6}}, {3, {30, 36}}}, false, -1, {}, {0, 1, 2, 3, 4, 5, 30, 31, 32, 33, 34, 35},
       true, 12},
      // The longer one leaves first: 3 x 34 beats 4 x 14 and 2 x 40.
      {"the longer stretch leaves first", {{1, {0, 20}}, {2, {20, 26}}}, false, -1, {1}, {20, 21, 22, 23, 24, 25},
       true, 6},
      // A point that series 0 lacks (non-finite) leaves every series anyway: the stretches took 6 more.
      {"beside a non-finite point", {{1, {30, 36}}}, false, 39, {}, {30, 31, 32, 33, 34, 35}, true, 6},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<float> b = block_of(4);
    for (auto [r, span] : c.zeros)
      for (int t = span.first; t < span.second; t++) b[size_t(r) * kT + t] = 0.0f;
    if (c.nan_at >= 0) b[size_t(c.nan_at)] = nan;
    const std::vector<float> before = b;
    isc_gap_work w;
    isc_gap_tally tally;
    EXPECT_EQ(isc_unit_stretches(b.data(), 4, kT, c.intact, nullptr, w, tally), c.gaps);
    EXPECT_EQ(tally.units, 1);
    EXPECT_EQ(tally.series, (long long)c.zeros.size());
    EXPECT_EQ(tally.left_out, (long long)c.left.size());
    EXPECT_EQ(tally.dropped_units, c.gaps ? 1 : 0);
    EXPECT_EQ(tally.drop_lo, c.drop);
    EXPECT_EQ(tally.drop_hi, c.drop);
    for (int r = 0; r < 4; r++) {
      const bool left = std::find(c.left.begin(), c.left.end(), r) != c.left.end();
      bool stretched = false;
      for (auto [s, span] : c.zeros) stretched = stretched || s == r;
      for (int t = 0; t < kT; t++) {
        const float v = b[size_t(r) * kT + t], was = before[size_t(r) * kT + t];
        const bool drop = stretched && std::find(c.dropped.begin(), c.dropped.end(), t) != c.dropped.end() && [&] {
          for (auto [s, span] : c.zeros)
            if (s == r && t >= span.first && t < span.second) return true;
          return false;
        }();
        if (left)
          ASSERT_EQ(v, 0.0f) << "series " << r << " point " << t;
        else if (drop)
          ASSERT_TRUE(std::isnan(v)) << "series " << r << " point " << t;
        else
          ASSERT_TRUE(v == was || (std::isnan(v) && std::isnan(was))) << "series " << r << " point " << t;
      }
    }
  }
}

// Only the series marked for judging are looked at; a unit without any
// stretch is not counted.
TEST(DravikUnitStretches, JudgesTheMarkedSeries) {
  std::vector<float> b = block_of(3);
  for (int t = 0; t < 20; t++) b[size_t(2) * kT + t] = 0.0f;
  const unsigned char none[3] = {1, 1, 0}, third[3] = {0, 0, 1};
  isc_gap_work w;
  isc_gap_tally tally;
  EXPECT_FALSE(isc_unit_stretches(b.data(), 3, kT, false, none, w, tally));
  EXPECT_EQ(tally.units, 0);
  EXPECT_FALSE(isc_unit_stretches(b.data(), 3, kT, false, third, w, tally));
  EXPECT_EQ(tally.units, 1);
  EXPECT_EQ(tally.left_out, 1);
}

}  // namespace
