// The values without data of one subject at one location: exact zeros that
// stand out of the subject's own values (and those that do not: integer or
// rounded data reaching 0), conditions and voxels of a pattern, maps, and
// all-zero volumes, on data drawn with fixed seeds.
#include "analysis/no_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "analysis/subject_subsets.h"

namespace {

// Normal draws from a fixed generator (the same on every library).
struct draws {
  uint64_t st;
  explicit draws(uint64_t seed) : st(seed * 0x9e3779b97f4a7c15ULL + 1) {}
  double uniform() {
    st = st * 6364136223846793005ULL + 1442695040888963407ULL;
    return (double(st >> 11) + 0.5) / 9007199254740992.0;
  }
  double normal() { return std::sqrt(-2.0 * std::log(uniform())) * std::cos(6.283185307179586 * uniform()); }
};

// n values of base + sd * AR(1) noise (coefficient rho), rounded to step
// (0: float values).
std::vector<float> series(uint64_t seed, size_t n, double base, double sd, double rho = 0.5, double step = 0.0) {
  draws g(seed);
  std::vector<float> x(n);
  double e = g.normal();
  for (size_t t = 0; t < n; t++) {
    if (t > 0) e = rho * e + std::sqrt(1.0 - rho * rho) * g.normal();
    const double v = base + sd * e;
    x[t] = float(step > 0.0 ? std::nearbyint(v / step) * step : v);
  }
  return x;
}

std::vector<float> with_zeros(std::vector<float> x, const std::vector<size_t> &at) {
  for (size_t t : at) x[t] = 0.0f;
  return x;
}

size_t count_kind(const std::vector<unsigned char> &f, unsigned char bit) {
  size_t n = 0;
  for (unsigned char b : f) n += (b & bit) != 0;
  return n;
}

TEST(NoData, ZerosStandOutOnlyWhereTheValuesMakeThemUnlikely) {
  struct Case {
    const char *what;
    std::vector<float> x;
    bool want;
  };
  // Differences of two counts of mean 0.6: 0 is their commonest value.
  std::vector<float> counts(2000);
  {
    draws g(7);
    auto poisson = [&](double mu) {
      int k = 0;
      for (double p = g.uniform(); p > std::exp(-mu); p *= g.uniform()) k++;
      return k;
    };
    for (float &v : counts) v = float(poisson(0.6) - poisson(0.6));
  }
  std::vector<float> binary(50, 1.0f);
  for (size_t t = 0; t < binary.size(); t += 3) binary[t] = 0.0f;
  const std::vector<Case> cases = {
      {"one zero in float data at a baseline of 100", with_zeros(series(1, 100, 100, 5), {40}), true},
      {"two zeros in int16 data at 100, s.d. 5", with_zeros(series(2, 100, 100, 5, 0.5, 1), {10, 70}), true},
      {"one zero in int16 data at 100, s.d. 5, is chance", with_zeros(series(2, 100, 100, 5, 0.5, 1), {70}), false},
      {"one zero in int16 data at 1000, s.d. 10", with_zeros(series(3, 150, 1000, 10, 0.5, 1), {3}), true},
      {"five of 15 int16 points at 50, s.d. 1", with_zeros(series(4, 15, 50, 1, 0.5, 1), {2, 3, 4, 5, 6}), true},
      {"int16 data at 30, s.d. 20, reach 0", with_zeros(series(5, 300, 30, 20, 0.9, 1), {5, 6, 100}), false},
      {"two exact zeros in float data about 0", with_zeros(series(6, 300, 0, 1), {17, 200}), true},
      {"one exact zero in float data about 0 is chance", with_zeros(series(6, 300, 0, 1), {17}), false},
      {"floats rounded to 0.1 about 0", series(8, 300, 0, 1, 0.5, 0.1), false},
      // The least gap, of 4.31 and 4.30 as floats, is a little off the step of 0.01.
      {"floats rounded to 0.01 reaching 4.31, two zeros",
       {4.30f, 4.31f, 3.12f, -2.17f, 1.03f, 0.58f, -0.44f, 0.21f, -1.36f, 2.47f, 0.0f, -0.09f, 0.0f, 0.93f}, false},
      {"floats rounded to 0.1 at 5, s.d. 0.2", with_zeros(series(9, 200, 5, 0.2, 0.5, 0.1), {50, 51}), true},
      {"differences of counts", counts, false},
      {"zeros and ones", binary, false},
      {"too few other values", {0, 0, 0, 5, 7}, false},
      {"no zero", series(10, 50, 100, 5), false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(THD_zeros_stand_out(c.x.size(), c.x.data()), c.want);
  }
  // A map rounded to 0.01 (a fine grid: zeros as common as its values beside
  // 0, which they are without gaps) with half its voxels outside the
  // subject's mask, given as 0.
  std::vector<float> rounded = series(15, 1000, 0.0, 1.0, 0.0, 0.01);
  EXPECT_FALSE(THD_zeros_stand_out(rounded.size(), rounded.data()));
  for (size_t v = 0; v < 500; v++) rounded[v] = 0.0f;
  EXPECT_TRUE(THD_zeros_stand_out(rounded.size(), rounded.data()));
  // The same counts about 40: two zeros among 2,000 values are chance
  // under the rule's heavy tails, three are not.
  std::vector<float> shifted = counts;
  for (float &v : shifted) v += 40.0f;
  shifted[3] = shifted[900] = 0.0f;
  EXPECT_FALSE(THD_zeros_stand_out(shifted.size(), shifted.data()));
  shifted[1500] = 0.0f;
  EXPECT_TRUE(THD_zeros_stand_out(shifted.size(), shifted.data()));
}

TEST(NoData, SeriesFlagsEachKind) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Float data at 100: one zero frame, three zero frames, a NaN, and the
  // last value repeated over the last 20 points (a padded recording).
  std::vector<float> x = series(11, 120, 100, 3);
  x[10] = 0.0f;
  for (size_t t = 50; t < 53; t++) x[t] = 0.0f;
  x[70] = nan;
  for (size_t t = 100; t < 120; t++) x[t] = x[99];
  std::vector<unsigned char> f(x.size(), 9);
  EXPECT_EQ(THD_series_no_data_kinds(x.size(), x.data(), f.data()), 1u + 4u + 21u);
  EXPECT_EQ(f[10], THD_NODATA_ZERO);
  EXPECT_EQ(f[51], THD_NODATA_ZERO);
  EXPECT_EQ(f[70], THD_NODATA_NONFINITE);
  EXPECT_EQ(count_kind(f, THD_NODATA_STRETCH), 21u);  // the last real value joins its copies
  EXPECT_EQ(f[98], 0);
  EXPECT_EQ(THD_series_no_data_kinds(x.size(), x.data(), nullptr), 26u);
  // The points without data the Dravik rule keeps apart from non-finite ones.
  std::vector<unsigned char> none(x.size(), 9);
  EXPECT_EQ(THD_series_no_data(x.size(), x.data(), none.data()), 25u);
  EXPECT_EQ(none[70], 0);
  EXPECT_EQ(none[10], 1);
  // Flat: every point.
  const std::vector<float> flat(20, 3.0f);
  std::vector<unsigned char> ff(flat.size());
  EXPECT_EQ(THD_series_no_data_kinds(flat.size(), flat.data(), ff.data()), 20u);
  EXPECT_EQ(count_kind(ff, THD_NODATA_FLAT), 20u);
  // Int16 data that reach 0 keep their zeros, and their own runs.
  std::vector<float> low = with_zeros(series(12, 300, 3, 2, 0.5, 1), {40, 41, 42});
  EXPECT_EQ(THD_series_no_data_kinds(low.size(), low.data(), nullptr), 0u);
}

// Stretches of equal values that real data hold, and fillers beside them.
TEST(NoData, StretchesTheDataReachAreData) {
  auto clip = [](std::vector<float> x, float lo, float hi) {
    for (float &v : x) v = std::min(std::max(v, lo), hi);
    return x;
  };
  struct Case {
    const char *what;
    std::vector<float> x;
    size_t want;  // points flagged
  };
  // A ceiling reached for 15 points at once, beside its other visits.
  std::vector<float> ceiling = clip(series(41, 300, 1000, 20, 0.9, 1), -32768, 1020);
  for (size_t t = 100; t < 115; t++) ceiling[t] = 1020;
  // The 0 of low-intensity data, reached once for 15 points on a descent.
  std::vector<float> floor0 = clip(series(42, 300, 8, 3, 0.9, 1), 0, 32767);
  for (size_t t = 100; t < 115; t++) floor0[t] = 0;
  floor0[99] = 2, floor0[98] = 4, floor0[115] = 3, floor0[116] = 5;
  // A level that slowly drifting integer data hold for 60 points.
  std::vector<float> drift = series(43, 300, 0, 0.2, 0.5, 0);
  for (size_t t = 0; t < drift.size(); t++) drift[t] = std::nearbyint(100.0f + drift[t] + (t < 100 ? -1.0f : t < 160 ? 0.0f : 1.0f));
  for (size_t t = 100; t < 160; t++) drift[t] = 100;
  // Thirteen of fifteen low-intensity integers alike.
  std::vector<float> near_flat(15, 30.0f);
  near_flat[0] = 31, near_flat[1] = 29;
  // One value beside 39 zeros, and integers at 800 padded with their last value over 40 of 200.
  std::vector<float> filler(40, 0.0f);
  filler[0] = 800;
  std::vector<float> padded = series(44, 200, 800, 10, 0.5, 1);
  for (size_t t = 160; t < 200; t++) padded[t] = padded[159];
  const std::vector<Case> cases = {
      {"a ceiling", ceiling, 0},
      {"the 0 of low-intensity data", floor0, 0},
      {"a plateau of drifting integers", drift, 0},
      {"thirteen of fifteen low integers", near_flat, 0},
      {"one value beside 39 zeros", filler, 39},
      {"integers padded with their last value", padded, 41},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(THD_series_no_data_kinds(c.x.size(), c.x.data(), nullptr), c.want);
  }
}

TEST(NoData, ScreenFindsEveryValueTheRuleCanFlag) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  std::vector<float> x = series(13, 40, 100, 5);
  EXPECT_FALSE(THD_values_may_lack_data(x.size(), x.data()));
  for (float bad : {0.0f, -0.0f, nan, inf, -inf}) {
    std::vector<float> y = x;
    y[39] = bad;
    EXPECT_TRUE(THD_values_may_lack_data(y.size(), y.data())) << bad;
  }
  std::vector<float> three = x;
  three[20] = three[21] = three[22];
  EXPECT_TRUE(THD_values_may_lack_data(three.size(), three.data()));
  three[21] = 1.0f;
  EXPECT_FALSE(THD_values_may_lack_data(three.size(), three.data()));
  EXPECT_TRUE(THD_values_may_lack_data(2, x.data()));
}

// Six conditions of one subject at five voxels (rows of 5), float betas
// or integer ones.
std::vector<float> patterns(uint64_t seed, double step) {
  std::vector<float> p = series(seed, 30, 0.0, 2.0, 0.0, step);
  return p;
}

TEST(NoData, PatternsFlagConditionsAndVoxelsWithoutData) {
  // Float betas: condition 0 zero at 3 of 5 voxels (ZERO there), condition
  // 3 zero throughout (FLAT), voxel 2 outside the mask in every condition.
  std::vector<float> p = patterns(21, 0.0);
  for (size_t j : {0, 1, 3}) p[j] = 0.0f;
  for (size_t j = 0; j < 5; j++) p[15 + j] = 0.0f;
  for (size_t k = 0; k < 6; k++) p[k * 5 + 2] = 0.0f;
  std::vector<unsigned char> f(p.size(), 7);
  EXPECT_EQ(THD_patterns_no_data(6, 5, p.data(), f.data()), 4u + 5u + 4u);
  for (size_t j = 0; j < 4; j++) EXPECT_EQ(f[j], THD_NODATA_ZERO) << j;
  EXPECT_EQ(f[4], 0);
  for (size_t j = 0; j < 5; j++) EXPECT_EQ(f[15 + j], THD_NODATA_FLAT) << j;
  for (size_t k : {1, 2, 4, 5}) EXPECT_EQ(f[k * 5 + 2], THD_NODATA_ZERO) << k;
  EXPECT_EQ(f[6], 0);
  // Integer betas: a condition all 0 at five voxels, and zeros, are data.
  std::vector<float> q = patterns(22, 1.0);
  for (size_t j = 0; j < 5; j++) q[j] = 0.0f;
  EXPECT_EQ(THD_patterns_no_data(6, 5, q.data(), f.data()), 0u);
  // Float betas, which never repeat: a row of five equal values is a
  // condition without data there.
  std::vector<float> r = patterns(23, 0.0);
  for (size_t j = 0; j < 5; j++) r[5 + j] = 1.5f;
  EXPECT_EQ(THD_patterns_no_data(6, 5, r.data(), f.data()), 5u);
  EXPECT_EQ(f[5], THD_NODATA_FLAT);
  // One value throughout: no data anywhere; a NaN is flagged alone.
  const std::vector<float> same(12, 0.0f);
  EXPECT_EQ(THD_patterns_no_data(3, 4, same.data(), f.data()), 12u);
  std::vector<float> s = patterns(24, 0.0);
  s[7] = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(THD_patterns_no_data(6, 5, s.data(), f.data()), 1u);
  EXPECT_EQ(f[7], THD_NODATA_NONFINITE);
}

TEST(NoData, MapsKeepTheZerosOfIntegerMaps) {
  std::vector<float> m = series(31, 5000, 0.0, 1.0, 0.0);  // float statistics
  for (size_t v = 0; v < 400; v++) m[v] = 0.0f;            // outside the subject's own mask
  std::vector<unsigned char> f(m.size());
  EXPECT_EQ(THD_map_no_data(m.size(), m.data(), f.data()), 400u);
  EXPECT_EQ(f[0], THD_NODATA_ZERO);
  EXPECT_EQ(f[400], 0);
  std::vector<float> counts = series(32, 5000, 0.0, 1.0, 0.0, 1.0);  // integers, 0 the commonest
  EXPECT_EQ(THD_map_no_data(counts.size(), counts.data(), f.data()), 0u);
  const std::vector<float> flat(10, 2.0f);
  EXPECT_EQ(THD_map_no_data(flat.size(), flat.data(), f.data()), 10u);
  EXPECT_EQ(f[3], THD_NODATA_FLAT);
}

TEST(NoData, ZeroVolumes) {
  // 100 voxels that never hold 0 in the other 99 volumes: no data.
  std::vector<uint32_t> none(100, 0);
  EXPECT_TRUE(THD_zero_volumes_no_data(none.size(), none.data(), 99, 100));
  // Three voxels of integer data near 0 that hold 0 in 40 of 99 volumes: chance.
  std::vector<uint32_t> low(3, 40);
  EXPECT_FALSE(THD_zero_volumes_no_data(low.size(), low.data(), 99, 100));
  // Voxels zero throughout (outside the subject's mask) count for nothing:
  // two voxels with data are too few to tell, four are enough.
  std::vector<uint32_t> edge(50, 99);
  edge.push_back(0), edge.push_back(0);
  EXPECT_FALSE(THD_zero_volumes_no_data(edge.size(), edge.data(), 99, 100));
  edge.push_back(0), edge.push_back(0);
  EXPECT_TRUE(THD_zero_volumes_no_data(edge.size(), edge.data(), 99, 100));
  EXPECT_FALSE(THD_zero_volumes_no_data(0, edge.data(), 99, 100));
}

}  // namespace
