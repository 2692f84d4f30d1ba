// The triangle ranks the Mantel tests use: the radix-sorted ranking gives
// the same average ranks, bit for bit, as ranking through the quicksort.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "analysis/rdm.h"
#include "numeric/sort.h"

namespace {

// Average 1-based ranks of runs of equal values after the quicksort.
std::vector<float> quicksort_ranks(const std::vector<float> &in) {
  const int n = (int)in.size();
  std::vector<float> val = in, out((size_t)n);
  std::vector<int> pos((size_t)n);
  for (int i = 0; i < n; i++) pos[i] = i;
  qsort_floatint(n, val.data(), pos.data());
  // Each pass takes the run [b, k) of equal values, whose 1-based ranks b+1 to k average (b + 1 +
  // k) / 2. With b = 1 and k = 3, ranks 2 and 3 both become 2.5. Since 0.0f == -0.0f, zeros of
  // either sign share a run.
  for (int b = 0; b < n;) {
    int k = b + 1;
    while (k < n && val[k] == val[b]) k++;
    for (int q = b; q < k; q++) out[pos[q]] = (float)(b + 1 + k) / 2.0f;
    b = k;
  }
  return out;
}

}  // namespace

TEST(MantelRanks, SameRanksAsTheQuicksortOnTiesAndSignedZeros) {
  std::mt19937 g(23);
  for (int kind = 0; kind < 4; kind++)
    for (int n : {3, 64, 435, 4950}) {
      std::vector<float> v((size_t)n);
      for (int i = 0; i < n; i++) {
        const int r = (int)(g() % 7);
        // Kind 0 is practically free of ties, kind 1 has seven levels, kind 2 mixes both zeros
        // with -1 and 1, and kind 3 holds three values so close to 1 that any rounding of the sort
        // key would merge them.
        v[i] = kind == 0   ? std::uniform_real_distribution<float>(-1.0f, 1.0f)(g)
               : kind == 1 ? (float)r * 0.25f
               : kind == 2 ? (r < 2 ? 0.0f : r < 4 ? -0.0f : (float)(r - 5))
                           : 1.0f - (float)(i % 3) * std::numeric_limits<float>::epsilon();
      }
      std::vector<float> got((size_t)n);
      THD_rdm_rank(n, v.data(), got.data());
      const std::vector<float> want = quicksort_ranks(v);
      EXPECT_EQ(std::memcmp(got.data(), want.data(), sizeof(float) * (size_t)n), 0) << kind << " " << n;
    }
}

TEST(MantelRanks, NonFiniteValuesGiveNaNRanks) {
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    std::vector<float> v(100, 1.0f), got(100, 0.0f);
    // One bad value among 100 must turn the whole ranking to NaN, not only its own place.
    v[40] = bad;
    THD_rdm_rank(100, v.data(), got.data());
    for (float r : got) EXPECT_TRUE(std::isnan(r));
  }
}
