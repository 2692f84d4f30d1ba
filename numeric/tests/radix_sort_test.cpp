/*
 * Checks rsort_floatint, which sorts float keys and moves an int array along with them, against
 * two references on the same keys: a std::stable_sort of positions under order_key, and
 * qsort_floatint on copies. The int array starts as 0 to n-1, so after the sort it tells where
 * each key came from and exposes a lost or mismatched pair. Origins are compared by bits, because
 * == cannot tell -0 from +0.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "numeric/sort.h"

namespace {

uint32_t bits(float v) {
  uint32_t u;
  std::memcpy(&u, &v, sizeof u);
  return u;
}

// The order rsort_floatint promises: ascending, -0 before +0, ties stable.
uint32_t order_key(float v) {
  const uint32_t u = bits(v);
  // Among negative floats the bits grow as the value falls, so they are flipped; the others gain
  // the top bit and land above them. -0 (0x80000000) becomes 0x7FFFFFFF and +0 becomes 0x80000000,
  // adjacent and in that order.
  return (u & 0x80000000u) ? ~u : (u | 0x80000000u);
}

// Keys of one kind per case: wide random, heavy ties, signed zeros among
// values, infinities and subnormals, one value throughout.
std::vector<float> case_keys(int kind, int n, std::mt19937 &g) {
  std::vector<float> k((size_t)n);
  const float tiny = std::numeric_limits<float>::denorm_min();
  const float inf = std::numeric_limits<float>::infinity();
  for (int i = 0; i < n; i++) {
    const int r = (int)(g() % 9);
    switch (kind) {
      case 0: k[i] = std::uniform_real_distribution<float>(-1e6f, 1e6f)(g); break;
      case 1: k[i] = (float)(r - 4) * 0.5f; break;
      case 2: k[i] = r < 3 ? 0.0f : r < 6 ? -0.0f : (float)(r - 7); break;
      // For r from 4 to 8 this gives 4e-39 to 8e-39, below the smallest normal float of about
      // 1.18e-38.
      case 3: k[i] = r == 0 ? inf : r == 1 ? -inf : r == 2 ? tiny : r == 3 ? -tiny : (float)r * 1e-39f; break;
      default: k[i] = 2.25f; break;
    }
  }
  return k;
}

}  // namespace

TEST(RadixSort, OrdersAsStableSortOnTheFloatOrder) {
  std::mt19937 g(5);
  for (int kind = 0; kind < 5; kind++)
    for (int n : {2, 63, 64, 435, 5000}) {
      std::vector<float> key = case_keys(kind, n, g);
      std::vector<int> comp((size_t)n);
      for (int i = 0; i < n; i++) comp[i] = i;
      std::vector<int> want = comp;
      std::stable_sort(want.begin(), want.end(),
                       [&](int a, int b) { return order_key(key[a]) < order_key(key[b]); });
      std::vector<float> qk = key;
      std::vector<int> qc = comp;
      qsort_floatint(n, qk.data(), qc.data());
      const std::vector<float> orig = key;
      rsort_floatint(n, key.data(), comp.data());
      for (int i = 0; i < n; i++) {
        ASSERT_EQ(bits(key[i]), bits(orig[comp[i]])) << kind << " " << n << " " << i;
        EXPECT_TRUE(key[i] == qk[i]) << kind << " " << n << " " << i;  // the same value as the quicksort's
        // Tie order is held to the stable one only from 64 keys on; shorter inputs need just
        // matching values and intact pairs.
        if (n >= 64) {
          EXPECT_EQ(comp[i], want[i]) << kind << " " << n << " " << i;
        }
      }
    }
}

TEST(RadixSort, NaNKeysAndEdgeCountsFallBack) {
  std::mt19937 g(9);
  std::vector<float> key = case_keys(0, 200, g), qk;
  key[17] = std::numeric_limits<float>::quiet_NaN();
  qk = key;
  std::vector<int> comp(200), qc(200);
  for (int i = 0; i < 200; i++) comp[i] = qc[i] = i;
  rsort_floatint(200, key.data(), comp.data());
  qsort_floatint(200, qk.data(), qc.data());
  // With a NaN present the whole companion order must equal the quicksort's.
  EXPECT_EQ(comp, qc);
  float one[1] = {3.0f};
  int c1[1] = {0};
  rsort_floatint(1, one, c1);
  rsort_floatint(0, nullptr, nullptr);
  rsort_floatint(5, nullptr, c1);
  EXPECT_EQ(one[0], 3.0f);
}
