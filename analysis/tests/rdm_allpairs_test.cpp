// The all-pairs correlation and cosine sums against the per-pair routines,
// bit for bit, over sizes that exercise every tile shape (fewer patterns
// than a vector, partial tiles, several tiles), constant and all-zero
// patterns, and values of very different magnitudes; and from several
// threads at once (per-thread scratch).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "analysis/rdm_allpairs.h"
#include "dataset/series/correlation.h"

namespace {

// Sums run in single precision in index order, with one root over the product of both sums; the
// bit comparison in check depends on exactly this arithmetic. An all-zero pattern gives 0 instead
// of 0/0.
float cosine_pair(int n, const float *x, const float *y) {
  float sxy = 0.0f, sxx = 0.0f, syy = 0.0f;
  for (int t = 0; t < n; t++) {
    sxy += x[t] * y[t];
    sxx += x[t] * x[t];
    syy += y[t] * y[t];
  }
  return (sxx > 0.0f && syy > 0.0f) ? sxy / std::sqrt(sxx * syy) : 0.0f;
}

// Returns m patterns of n values each, stored one after another; the same seed gives the same
// data.
std::vector<float> patterns(int n, int m, unsigned seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<float> g(0.0f, 1.0f);
  std::vector<float> x((size_t)n * m);
  for (int k = 0; k < m; k++) {
    // The exponent runs from -18 to 18 in steps of 6: pattern 0 has scale 2^-18, pattern 6 has
    // 2^18, and pattern 7 starts over at 2^-18.
    const float scale = std::ldexp(1.0f, int(k % 7) * 6 - 18);
    for (int i = 0; i < n; i++) x[(size_t)k * n + i] = g(rng) * scale + (k % 3 == 0 ? 5.0f * scale : 0.0f);
  }
  // Overwriting after the draws leaves the random values of the other patterns unchanged.
  if (m > 2)
    for (int i = 0; i < n; i++) x[(size_t)1 * n + i] = 2.5f;  // constant: correlation 0
  if (m > 4)
    for (int i = 0; i < n; i++) x[(size_t)4 * n + i] = 0.0f;  // all zero: cosine 0
  return x;
}

// Stricter than ==: 0.0 and -0.0 differ, while a NaN equals a NaN of the same bits.
bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A failed ASSERT leaves only this function, so the caller still goes on to its next size.
void check(int n, int m, unsigned seed) {
  const std::vector<float> x = patterns(n, m, seed);
  const size_t np = (size_t)m * (m - 1) / 2;
  // No correlation or cosine can be -7, so an entry left unwritten fails the comparison.
  std::vector<float> corr(np, -7.0f), cosv(np, -7.0f), ref(np);
  ASSERT_EQ(THD_rdm_corr_allpairs(n, m, x.data(), corr.data()), 0);
  ASSERT_EQ(THD_rdm_cosine_allpairs(n, m, x.data(), cosv.data()), 0);
  THD_pearson_corr_allpairs(n, m, x.data(), ref.data());
  size_t p = 0;
  // p follows the packed upper triangle row by row: for m = 3, pairs (0,1), (0,2), (1,2) are
  // entries 0, 1, 2.
  for (int a = 0; a < m - 1; a++)
    for (int b = a + 1; b < m; b++, p++) {
      const float *xa = x.data() + (size_t)a * n, *xb = x.data() + (size_t)b * n;
      ASSERT_TRUE(same_bits(corr[p], ref[p])) << n << "x" << m << " pair " << a << "," << b;
      ASSERT_TRUE(same_bits(corr[p], THD_pearson_corr_float(n, xa, xb))) << n << "x" << m;
      ASSERT_TRUE(same_bits(cosv[p], cosine_pair(n, xa, xb))) << n << "x" << m << " pair " << a << "," << b;
    }
}

}  // namespace

TEST(RdmAllPairs, BitIdenticalToPerPairSums) {
  const int sizes[][2] = {{2, 2}, {3, 5}, {17, 8}, {5, 9}, {40, 16}, {200, 40}, {33, 47}, {7, 61}};
  unsigned seed = 1;
  for (const auto &s : sizes) check(s[0], s[1], seed++);
}

TEST(RdmAllPairs, ShortSeriesGiveZeros) {
  // The -1 fill shows that the zeros are really written.
  std::vector<float> x(6, 1.0f), out(3, -1.0f);
  ASSERT_EQ(THD_rdm_corr_allpairs(1, 3, x.data(), out.data()), 0);
  for (float v : out) EXPECT_EQ(v, 0.0f);
}

TEST(RdmAllPairs, ThreadsKeepTheirOwnScratch) {
  std::vector<std::thread> pool;
  // Ints rather than bools, since vector<bool> packs bits and threads writing neighbouring
  // elements would race.
  std::vector<int> ok(4, 0);
  for (int t = 0; t < 4; t++)
    pool.emplace_back([t, &ok] {
      // Sizes differ by thread, from 30x9 to 63x39, so scratch shared between threads would be
      // likely to spoil results.
      const int n = 30 + 11 * t, m = 9 + 10 * t;
      const std::vector<float> x = patterns(n, m, 100u + t);
      std::vector<float> got((size_t)m * (m - 1) / 2), ref(got.size());
      THD_pearson_corr_allpairs(n, m, x.data(), ref.data());
      bool same = true;
      for (int r = 0; r < 20; r++) {
        if (THD_rdm_corr_allpairs(n, m, x.data(), got.data()) != 0) same = false;
        same = same && std::memcmp(got.data(), ref.data(), got.size() * sizeof(float)) == 0;
      }
      ok[t] = same;
    });
  for (auto &th : pool) th.join();
  for (int t = 0; t < 4; t++) EXPECT_EQ(ok[t], 1) << "thread " << t;
}
