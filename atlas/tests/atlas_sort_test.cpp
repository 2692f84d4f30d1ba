// The most frequent value and sorted unique values of int, short and byte
// arrays.
#include <gtest/gtest.h>

#include <cstdlib>

#include "atlas/atlas_sort.h"

namespace {

TEST(AtlasSort, ModeAndUnique) {
  int m[] = {3, 1, 3, 1, 2};
  EXPECT_EQ(z_imode(m, 5), 1);
  EXPECT_EQ(std::vector<int>(m, m + 5), (std::vector<int>{1, 1, 2, 3, 3}));
  int single[] = {42};
  EXPECT_EQ(z_imode(single, 1), 42);

  int u[] = {4, -1, 4, 0};
  int k = 0;
  int* r = UniqueInt(u, 4, &k, 0);
  EXPECT_EQ(k, 3);
  EXPECT_EQ(std::vector<int>(r, r + 3), (std::vector<int>{-1, 0, 4}));
  std::free(r);
  r = UniqueInt(u, 4, &k, 1);
  EXPECT_EQ(k, 4);
  std::free(r);
  unsigned char by[] = {5, 200, 5};
  unsigned char* rb = UniqueByte(by, 3, &k, 0);
  ASSERT_EQ(k, 2);
  EXPECT_EQ(rb[0], 200);  // bytes order as signed values
  EXPECT_EQ(rb[1], 5);
  std::free(rb);
  EXPECT_EQ(UniqueShort(nullptr, 0, &k, 0), nullptr);
  EXPECT_EQ(k, 0);
}

}  // namespace
