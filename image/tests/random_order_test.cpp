#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "image/random_order.h"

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
