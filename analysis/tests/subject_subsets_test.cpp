// Sets read on the subjects that have data at a location: an enumerated
// group stays exact, strata and the identity row are kept, sign flips and
// shifts follow their subjects, and bad subject lists are refused.
#include "analysis/subject_subsets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <map>
#include <vector>

#include "analysis/perm_sets.h"
#include "analysis/resample_sets.h"

namespace {

THD_perm_set *build(int n, int kind, int nperm, const int *blocks) {
  THD_perm_scheme *sc = THD_perm_scheme_new(n);
  if (sc == nullptr) return nullptr;
  sc->kind = kind, sc->prefer_exact = 0, sc->nperm = nperm, sc->seed = 11;
  if (blocks != nullptr) THD_perm_scheme_set_blocks(sc, blocks);
  THD_perm_set *s = THD_perm_set_build(sc);
  THD_perm_scheme_free(sc);
  return s;
}

TEST(SubjectSubsets, EnumeratedGroupOfSixOnFourKeptGivesEachOrderThirtyTimes) {
  THD_perm_set *all = build(6, PERM_KIND_RELABEL, 1000, nullptr);  // 720 orders, enumerated
  ASSERT_NE(all, nullptr);
  ASSERT_EQ(all->nperm, 720);
  const int kept[] = {0, 2, 3, 5};
  THD_perm_set *sub = THD_perm_set_restrict(all, 4, kept);
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->n, 4);
  EXPECT_EQ(sub->nperm, 720);
  std::map<std::vector<int>, int> seen;
  for (int r = 0; r < sub->nperm; r++) seen[std::vector<int>(sub->perm + r * 4, sub->perm + r * 4 + 4)]++;
  ASSERT_EQ(seen.size(), 24u);  // every order of the 4 ...
  for (const auto &e : seen) EXPECT_EQ(e.second, 30) << "an order of the kept subjects drawn unevenly";
  EXPECT_EQ(std::vector<int>(sub->perm, sub->perm + 4), (std::vector<int>{0, 1, 2, 3}));  // the identity stays
  THD_perm_set_free(sub);
  THD_perm_set_free(all);
}

TEST(SubjectSubsets, DrawsKeepTheirStrataAndSignsFollowTheirSubjects) {
  const int blocks[] = {0, 0, 0, 1, 1, 1, 1, 0};
  THD_perm_set *all = build(8, PERM_KIND_RELABEL | PERM_KIND_SIGN, 200, blocks);
  ASSERT_NE(all, nullptr);
  const int kept[] = {1, 2, 4, 6, 7};
  THD_perm_set *sub = THD_perm_set_restrict(all, 5, kept);
  ASSERT_NE(sub, nullptr);
  for (int r = 0; r < sub->nperm; r++)
    for (int a = 0; a < 5; a++) {
      const int src = kept[sub->perm[r * 5 + a]];
      EXPECT_EQ(blocks[src], blocks[kept[a]]) << "row " << r << " moves a subject across strata";
      EXPECT_EQ(sub->sign[r * 5 + a], all->sign[r * 8 + kept[a]]);
    }
  THD_perm_set_free(sub);
  THD_perm_set_free(all);
}

TEST(SubjectSubsets, ShiftsRowsAndRefusals) {
  THD_shift_set *ss = THD_shift_set_build(5, 20, 30, 2, 9);
  ASSERT_NE(ss, nullptr);
  const int kept[] = {1, 4};
  THD_shift_set *sub = THD_shift_set_restrict(ss, 2, kept);
  ASSERT_NE(sub, nullptr);
  for (int d = 0; d < 30; d++)
    for (int a = 0; a < 2; a++) EXPECT_EQ(sub->shift[d * 2 + a], ss->shift[d * 5 + kept[a]]);
  THD_shift_set_free(sub);
  THD_shift_set_free(ss);

  const float rows[] = {1, 2, 3, 4, 5, 6, 7, 8};  // 4 rows of 2
  const int two[] = {1, 3};
  float out[4];
  THD_rows_restrict(2, rows, 2, two, out);
  EXPECT_EQ(std::vector<float>(out, out + 4), (std::vector<float>{3, 4, 7, 8}));

  // Kept subjects out of order, repeated or beyond the set are refused.
  THD_perm_set *all = build(4, PERM_KIND_RELABEL, 10, nullptr);
  ASSERT_NE(all, nullptr);
  for (const std::vector<int> &bad : {std::vector<int>{2, 1}, std::vector<int>{1, 1}, std::vector<int>{0, 4}})
    EXPECT_EQ(THD_perm_set_restrict(all, 2, bad.data()), nullptr);
  THD_perm_set_free(all);
}

TEST(SubjectSubsets, FlatValues) {
  const float zeros[] = {0, 0, 0, 0}, one[] = {2.5f, 2.5f, 2.5f}, some[] = {0, 0, 1e-30f, 0};
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float with_nan[] = {1, nan, 1};
  EXPECT_TRUE(THD_values_flat(4, zeros));
  EXPECT_TRUE(THD_values_flat(3, one));
  EXPECT_FALSE(THD_values_flat(4, some));  // partly zero holds data
  EXPECT_FALSE(THD_values_flat(3, with_nan));
}

// A series that never repeats a value, of n points.
std::vector<float> varying(int n) {
  std::vector<float> x((size_t)n);
  for (int t = 0; t < n; t++) x[(size_t)t] = float(std::sin(1.3 * t) + 0.5 * std::cos(2.9 * t + 0.4));
  return x;
}

// The points THD_series_no_data marks, as a list of their indices.
std::vector<int> marked(const std::vector<float> &x) {
  std::vector<unsigned char> none(x.size(), 7);
  const size_t n = THD_series_no_data(x.size(), x.data(), none.data());
  std::vector<int> at;
  for (size_t t = 0; t < x.size(); t++)
    if (none[t]) at.push_back(int(t));
  EXPECT_EQ(n, at.size());
  EXPECT_EQ(THD_series_no_data(x.size(), x.data(), nullptr), n);
  return at;
}

std::vector<int> span(int a, int b) {
  std::vector<int> v;
  for (int t = a; t < b; t++) v.push_back(t);
  return v;
}

TEST(SubjectSubsets, StretchesWithoutDataInSeriesThatVary) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char *what;
    int n;
    std::vector<std::pair<int, int>> zeros;  // [from, to) set to fill
    std::vector<int> nans;
    std::vector<int> want;
    float fill = 0.0f;  // zeros, or a value inside the series' range (exact zeros of float data hold no data)
  };
  std::vector<int> three;  // three stretches of 10 zeros: each judged without the others' pairs
  for (int a : {5, 25, 45})
    for (int t = a; t < a + 10; t++) three.push_back(t);
  std::vector<int> many;  // ten stretches of 5 and one of 10: the longer one is no data as surely
  for (int k = 0; k < 10; k++)
    for (int t = 20 * k + 3; t < 20 * k + 8; t++) many.push_back(t);
  for (int t = 250; t < 260; t++) many.push_back(t);
  std::vector<std::pair<int, int>> many_z;
  for (int k = 0; k < 10; k++) many_z.push_back({20 * k + 3, 20 * k + 8});
  many_z.push_back({250, 260});
  std::vector<int> split = span(10, 20);
  std::vector<int> split2 = span(21, 31);
  split.insert(split.end(), split2.begin(), split2.end());
  const std::vector<Case> cases = {
      {"ten zeros in 40", 40, {{10, 20}}, {}, span(10, 20)},
      {"three equal values in 40 are chance", 40, {{10, 13}}, {}, {}, 0.25f},
      {"six equal values in 40 are chance", 40, {{10, 16}}, {}, {}, 0.25f},
      {"seven equal values in 40", 40, {{10, 17}}, {}, span(10, 17), 0.25f},
      {"seven zeros in 40", 40, {{10, 17}}, {}, span(10, 17)},
      {"four equal values in 300 are chance", 300, {{100, 104}}, {}, {}, 0.25f},
      {"five equal values in 300", 300, {{100, 105}}, {}, span(100, 105), 0.25f},
      {"five zeros in 300", 300, {{100, 105}}, {}, span(100, 105)},
      {"zeros at both ends",
       40,
       {{0, 8}, {32, 40}},
       {},
       [] {
         std::vector<int> v = span(0, 8), w = span(32, 40);
         v.insert(v.end(), w.begin(), w.end());
         return v;
       }()},
      {"three stretches in 60", 60, {{5, 15}, {25, 35}, {45, 55}}, {}, three},
      {"eleven stretches in 300", 300, many_z, {}, many},
      {"a NaN splits a stretch and is not marked", 60, {{10, 31}}, {20}, split},
      {"six equal values in 40 beside NaN points are chance", 40, {{10, 16}}, {25, 31, 35}, {}, 0.25f},
      {"all but one point", 40, {{1, 40}}, {}, span(1, 40)},
      // Short series: fewer than 3 values beside a stretch, whatever its chance.
      {"one point beside eight zeros", 9, {{1, 9}}, {}, span(1, 9)},
      {"two points beside eight zeros", 10, {{2, 10}}, {}, span(2, 10)},
      {"three points beside eight equal values are chance", 11, {{3, 11}}, {}, {}, 0.25f},
      {"two points and a NaN beside eight zeros", 11, {{3, 11}}, {2}, span(3, 11)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<float> x = varying(c.n);
    for (auto [a, b] : c.zeros)
      for (int t = a; t < b; t++) x[(size_t)t] = c.fill;
    for (int t : c.nans) x[(size_t)t] = nan;
    EXPECT_EQ(marked(x), c.want);
  }
  const std::vector<float> flat(30, 2.5f);
  EXPECT_EQ(marked(flat), span(0, 30));
  // A value far from the series' own (about 100) in 300 points: four in a
  // row are the fewest found there, three are chance.
  std::vector<float> far = varying(300);
  for (float &v : far) v += 100.0f;
  const float kept = far[103];
  for (int t = 100; t < 104; t++) far[(size_t)t] = 40.0f;
  EXPECT_EQ(marked(far), span(100, 104));
  far[103] = kept;
  EXPECT_TRUE(marked(far).empty());
  // A value the series holds as an equal pair elsewhere repeats as its own
  // neighbours do (one pair of two): 12 in a row of it are chance, 13 are not.
  std::vector<float> pair = varying(100);
  pair[10] = pair[11] = 5.0f;
  for (int t = 70; t < 82; t++) pair[(size_t)t] = 5.0f;
  EXPECT_TRUE(marked(pair).empty());
  pair[82] = 5.0f;
  EXPECT_EQ(marked(pair), span(70, 83));
}

TEST(SubjectSubsets, StretchesInValuesThatRepeat) {
  // Integers 0..2 of a weak signal, drawn by a fixed generator: their own
  // runs (up to 7 here) are data, a stretch of 25 is not, and neither is
  // a stretch of 8 where one of them equals its neighbours a third of the time.
  std::vector<float> x(300);
  uint32_t st = 12345;
  int longest = 0, run = 0;
  for (size_t t = 0; t < x.size(); t++) {
    st = st * 1664525u + 1013904223u;
    x[t] = float((st >> 16) % 3);
    run = t > 0 && x[t] == x[t - 1] ? run + 1 : 1;
    longest = std::max(longest, run);
  }
  ASSERT_GE(longest, 5);
  EXPECT_TRUE(marked(x).empty());
  EXPECT_TRUE(THD_values_repeat_three(x.size(), x.data()));
  std::vector<float> y = x;
  for (int t = 100; t < 125; t++) y[(size_t)t] = 1.0f;
  // The stretch joins its neighbours where they hold 1 as well.
  std::vector<int> got = marked(y);
  ASSERT_FALSE(got.empty());
  EXPECT_LE(got.front(), 100);
  EXPECT_GE(got.back(), 124);
  EXPECT_LE(got.size(), 25u + 2u * (size_t)longest);
  for (int t = 150; t < 158; t++) y[(size_t)t] = 2.0f;
  EXPECT_EQ(marked(y), got);
  // Seventeen points of a value far from the series' own (30 amid values
  // 1-3) are no data, nor are fourteen of a value it holds a third of the
  // time.  Zeros a step below its least value are a floor the values reach
  // (the 0 of low-intensity data), whatever their length; three steps below
  // (amid values 3-5) sixteen are chance and seventeen are not.
  std::vector<float> z = x;
  for (float &v : z) v += 1.0f;
  for (int t = 200; t < 214; t++) z[(size_t)t] = 2.0f;
  std::vector<float> far = z, near = z;
  for (int t = 40; t < 57; t++) far[(size_t)t] = 30.0f;
  for (int t = 40; t < 100; t++) near[(size_t)t] = 0.0f;
  EXPECT_EQ(marked(far), span(40, 57));
  EXPECT_TRUE(marked(near).empty());
  std::vector<float> below = z;
  for (float &v : below) v += 2.0f;
  for (int t = 40; t < 56; t++) below[(size_t)t] = 0.0f;
  EXPECT_TRUE(marked(below).empty());
  below[56] = 0.0f;
  EXPECT_EQ(marked(below), span(40, 57));
}

TEST(SubjectSubsets, RepeatThree) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float a[] = {1, 2, 2, 3, 3}, b[] = {1, 2, 2, 2}, c[] = {nan, nan, nan, 1}, d[] = {0, 0};
  EXPECT_FALSE(THD_values_repeat_three(5, a));
  EXPECT_TRUE(THD_values_repeat_three(4, b));
  EXPECT_FALSE(THD_values_repeat_three(4, c));
  EXPECT_FALSE(THD_values_repeat_three(2, d));
}

}  // namespace
