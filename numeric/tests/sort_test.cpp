/*
 * Checks the in-place sorts against std::sort and against fixed examples, some of which pin down
 * where equal keys end up. The pair sorts move a second array with the keys; the tests fill it
 * with positions or with a function of the key, so pairs can be checked afterwards. The partial
 * and coarse forms stop once blocks are no longer than a cutoff, and an insertion pass can then
 * finish the order.
 */
#include "numeric/sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

TEST(Sorts, EverySmallSizeAscending) {
  std::mt19937 rng(7);
  // Each length from 0 to 300 is tried so that a change of method at some size is crossed. The
  // ints take 50 values and the shorts 40, so longer arrays are full of duplicates.
  for (int n = 0; n <= 300; ++n) {
    std::vector<float> f(n);
    std::vector<int> i(n);
    std::vector<short> s(n);
    for (int k = 0; k < n; ++k) {
      f[k] = std::uniform_real_distribution<float>(-5, 5)(rng);
      i[k] = int(rng() % 50) - 25;
      s[k] = short(rng() % 40);
    }
    auto ef = f;
    auto ei = i;
    auto es = s;
    std::sort(ef.begin(), ef.end());
    std::sort(ei.begin(), ei.end());
    std::sort(es.begin(), es.end());
    qsort_float(n, f.data());
    qsort_int(n, i.data());
    qsort_short(n, s.data());
    EXPECT_EQ(f, ef) << n;
    EXPECT_EQ(i, ei) << n;
    EXPECT_EQ(s, es) << n;
  }
}

TEST(Sorts, NegativeAndTinyCountsUntouched) {
  float a[3] = {3, 2, 1};
  qsort_float(-4, a);
  qsort_float(1, a);
  qsort_float(0, a);
  EXPECT_EQ(a[0], 3);
  // A null array with a positive count must return without being read.
  qsort_float(5, nullptr);
}

TEST(Sorts, AdversarialLargeInputsDoNotOverflowStack) {
  const int n = 200000;
  std::vector<int> up(n), down(n), organ(n);
  for (int k = 0; k < n; ++k) {
    up[k] = k;
    down[k] = n - k;
    // Rises to 100000 in the middle and falls back to 1. Such patterns, like sorted input, can
    // drive a poor pivot choice to a recursion depth near n.
    organ[k] = k < n / 2 ? k : n - k;
  }
  for (auto* v : {&up, &down, &organ}) {
    auto e = *v;
    std::sort(e.begin(), e.end());
    qsort_int(n, v->data());
    EXPECT_EQ(*v, e);
  }
  std::vector<float> eq(n, 1.5f);
  qsort_float(n, eq.data());
  EXPECT_TRUE(std::all_of(eq.begin(), eq.end(), [](float x) { return x == 1.5f; }));
}

TEST(Sorts, SignedZerosKeepOrderInNetworksAndInsertion) {
  for (int n : {5, 16, 30}) {
    std::vector<float> a(n, 0.0f);
    // -0 and +0 compare equal, so a sort that leaves ties in place keeps the alternating pattern;
    // only signbit can show it.
    for (int k = 0; k < n; k += 2) a[k] = -0.0f;
    qsort_float(n, a.data());
    for (int k = 0; k < n; ++k) EXPECT_EQ(std::signbit(a[k]), k % 2 == 0) << n << " " << k;
  }
}

TEST(Sorts, DescendingAndPartial) {
  float a[3] = {1, 3, 2};
  qsort_float_desc(3, a);
  EXPECT_EQ(a[0], 3);
  EXPECT_EQ(a[1], 2);
  EXPECT_EQ(a[2], 1);

  std::mt19937 rng(3);
  std::vector<int> v(1000);
  for (auto& x : v) x = int(rng() % 100000);
  auto sorted = v;
  std::sort(sorted.begin(), sorted.end());
  qsort_int_partial(1000, v.data(), 50);
  // Every element sits within its block: the multiset of each maximal run of
  // positions whose values are not in final place spans at most 50 entries.
  int run = 0, longest = 0;
  for (int k = 0; k < 1000; ++k) {
    // Values are compared, not origins, so a duplicate standing in the right place counts as
    // placed and ends the run.
    if (v[k] == sorted[k]) {
      run = 0;
    } else {
      longest = std::max(longest, ++run);
    }
  }
  EXPECT_LE(longest, 50);
  // Sorting a copy back to the full order shows that the partial sort only moved entries and lost
  // none.
  std::vector<int> copy = v;
  std::sort(copy.begin(), copy.end());
  EXPECT_EQ(copy, sorted);
  // Below the thresholds it is a full sort.
  std::vector<int> w = {5, 4, 3, 2, 1};
  qsort_int_partial(5, w.data(), 50);
  EXPECT_TRUE(std::is_sorted(w.begin(), w.end()));
}

TEST(PairSorts, ExamplesFromTheirContracts) {
  float k[5] = {3, 1, 2, 1, 0.5f};
  int c[5] = {0, 1, 2, 3, 4};
  qsort_floatint(5, k, c);
  EXPECT_EQ(std::vector<float>(k, k + 5), (std::vector<float>{0.5f, 1, 1, 2, 3}));
  // The two keys of 1 came from positions 1 and 3 and stay in that order.
  EXPECT_EQ(std::vector<int>(c, c + 5), (std::vector<int>{4, 1, 3, 2, 0}));

  int ik[4] = {3, 1, 2, 1}, ic[4] = {10, 11, 12, 13};
  qsort_intint(4, ik, ic);
  EXPECT_EQ(std::vector<int>(ic, ic + 4), (std::vector<int>{11, 13, 12, 10}));

  float pk[3] = {3, 1, 2};
  int pc[3] = {0, 1, 2};
  qsort_pair(3, pk, pc);
  EXPECT_EQ(std::vector<int>(pc, pc + 3), (std::vector<int>{1, 2, 0}));
  float dk[3] = {3, 1, 2};
  int dc[3] = {0, 1, 2};
  qsort_pair_desc(3, dk, dc);
  EXPECT_EQ(std::vector<float>(dk, dk + 3), (std::vector<float>{3, 2, 1}));
  EXPECT_EQ(std::vector<int>(dc, dc + 3), (std::vector<int>{0, 2, 1}));

  // Here the companion array comes first and the key second, the reverse of the other pair sorts.
  int comp[3] = {7, 8, 9}, key[3] = {5, 5, 1};
  qsort_intpair(3, comp, key);
  EXPECT_EQ(std::vector<int>(comp, comp + 3), (std::vector<int>{9, 7, 8}));
  EXPECT_EQ(std::vector<int>(key, key + 3), (std::vector<int>{1, 5, 5}));
}

TEST(PairSorts, EqualKeysFollowThePartitionSteps) {
  std::vector<float> k9(9, 1.0f), k10(10, 1.0f);
  std::vector<int> c9(9), c10(10);
  for (int i = 0; i < 10; ++i) c10[i] = i;
  for (int i = 0; i < 9; ++i) c9[i] = i;
  qsort_floatint(9, k9.data(), c9.data());
  qsort_floatint(10, k10.data(), c10.data());
  EXPECT_EQ(c9, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
  // Nine equal keys stay put, but ten go through a partition step: the ends remain and places 1 to
  // 8 are reversed, as when two scans stop on equal keys and swap 1 with 8, 2 with 7, 3 with 6 and
  // 4 with 5. For qsort_pair the same change comes between 39 and 40.
  EXPECT_EQ(c10, (std::vector<int>{0, 8, 7, 6, 5, 4, 3, 2, 1, 9}));

  std::vector<float> k39(39, 2.0f), k40(40, 2.0f);
  std::vector<int> c39(39), c40(40);
  for (int i = 0; i < 40; ++i) c40[i] = i;
  for (int i = 0; i < 39; ++i) c39[i] = i;
  qsort_pair(39, k39.data(), c39.data());
  qsort_pair(40, k40.data(), c40.data());
  for (int i = 0; i < 39; ++i) EXPECT_EQ(c39[i], i);
  EXPECT_EQ(c40[0], 0);
  EXPECT_EQ(c40[39], 39);
  for (int i = 1; i < 39; ++i) EXPECT_EQ(c40[i], 39 - i);
}

TEST(PairSorts, NullArraysChangeNothing) {
  float k[3] = {3, 1, 2};
  int c[3] = {0, 1, 2};
  qsort_pair(3, k, nullptr);
  qsort_pair_desc(3, k, nullptr);
  qsort_floatint(3, k, nullptr);
  // The keys are still unsorted, so a missing companion array stops the whole sort and not just
  // the companion's moves.
  EXPECT_EQ(k[0], 3);
  EXPECT_EQ(k[1], 1);
  qsort_pair(3, nullptr, c);
  EXPECT_EQ(c[0], 0);
}

TEST(PairSorts, LargeRandomCompanionsFollowKeys) {
  std::mt19937 rng(11);
  const int n = 5000;
  std::vector<double> k(n);
  std::vector<int> c(n);
  for (int i = 0; i < n; ++i) {
    k[i] = std::uniform_real_distribution<double>(0, 1)(rng);
    c[i] = i;
  }
  auto orig = k;
  qsort_doubleint(n, k.data(), c.data());
  EXPECT_TRUE(std::is_sorted(k.begin(), k.end()));
  // c started as the positions, so c[i] must lead back to the original place of the key now at i.
  for (int i = 0; i < n; ++i) EXPECT_EQ(orig[c[i]], k[i]);
}

// The quicksort phase alone leaves blocks of at most the cutoff in their
// final ranges; the insertion pass alone then finishes the order.  The
// companion of the int pair forms follows its key through both.
TEST(Sorts, PhaseAndPassRunSeparately) {
  std::mt19937 rng(11);
  std::vector<short> s(500);
  for (auto& x : s) x = short(int(rng() % 20001) - 10000);
  auto want = s;
  std::sort(want.begin(), want.end());
  qsort_short_coarse(500, s.data(), 30);
  int run = 0, longest = 0;
  for (int k = 0; k < 500; ++k) longest = std::max(longest, run = (s[k] == want[k]) ? 0 : run + 1);
  EXPECT_LE(longest, 30);
  isort_short(500, s.data());
  EXPECT_EQ(s, want);

  std::vector<int> key(300), comp(300);
  // The companion is computed from the key (key 3 gives 22), so each pair can be checked without
  // knowing its origin, and ties cannot upset the check.
  for (int k = 0; k < 300; ++k) key[k] = int(rng() % 1000), comp[k] = 7 * key[k] + 1;
  qsort_intpair_coarse(300, comp.data(), key.data(), 20);
  isort_intpair(300, comp.data(), key.data());
  EXPECT_TRUE(std::is_sorted(key.begin(), key.end()));
  for (int k = 0; k < 300; ++k) EXPECT_EQ(comp[k], 7 * key[k] + 1);
}
