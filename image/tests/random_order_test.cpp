#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "image/random_order.h"
#include "runtime/startup.h"

TEST(RandomOrder, IsAPermutationAndRepeatable) {
  int* p1 = z_rand_order(5, 2, 1234);
  int* p2 = z_rand_order(2, 5, 1234);
  ASSERT_TRUE(p1 && p2);
  std::vector<int> v1(p1, p1 + 4), v2(p2, p2 + 4);
  EXPECT_EQ(v1, v2);
  std::sort(v1.begin(), v1.end());
  EXPECT_EQ(v1, (std::vector<int>{2, 3, 4, 5}));
  std::free(p1);
  std::free(p2);
  int* one = z_rand_order(4, 4, 9);
  EXPECT_EQ(one[0], 4);
  std::free(one);
}

// Seed 0 takes the process seed (ORNU_RANDOM_SEEDVAL or the start-up's
// pick), never the clock: the same order on every call of one run.
TEST(RandomOrder, SeedZeroTakesTheProcessSeed) {
  int *a = z_rand_order(0, 40, 0), *b = z_rand_order(0, 40, 0), *c = z_rand_order(0, 40, (long)ORNU_process_seed());
  ASSERT_TRUE(a && b && c);
  EXPECT_TRUE(std::equal(a, a + 41, b));
  EXPECT_TRUE(std::equal(a, a + 41, c));
  std::free(a);
  std::free(b);
  std::free(c);
}
