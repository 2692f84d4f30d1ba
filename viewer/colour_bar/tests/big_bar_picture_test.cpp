// The large bar's picture rows and the key that tells a changed map.
#include "viewer/colour_bar/big_bar_picture.h"

#include <gtest/gtest.h>

#include "surface/colour/colour_map_builders.h"
#include "surface/colour/standard_colour_maps.h"
#include "viewer/viewer_startup.h"

namespace {

TEST(BigBarPicture, RowsRunFromTheLastColourDownToTheFirst) {
  const struct {
    int row, n, want;
  } cases[] = {
      {0, 64, 63}, {3, 64, 63}, {4, 64, 62},   {255, 64, 0},
      {0, 1, 0},   {255, 1, 0}, {0, 300, 299}, {255, 300, 1},  // more colours than rows: some never shown
      {128, 3, 1}, {171, 3, 0}, {-5, 4, 3},    {400, 4, 0},    // outside the rows: clamped
  };
  for (const auto &k : cases) EXPECT_EQ(PLIV_BigBarRowColour(k.row, k.n), k.want) << k.row << " of " << k.n;
}

TEST(BigBarPicture, KeyChangesWhenTheMapIsFlippedInPlace) {
  ASSERT_TRUE(PLIV_viewer_startup());
  PLIV_COLOR_MAP *CM = PLIV_FindNamedColMap("byr64");
  ASSERT_NE(CM, nullptr);
  const PLIV_BigBarKey key = PLIV_BigBarKeyOf(CM);
  EXPECT_TRUE(PLIV_BigBarKeySame(key, CM));
  PLIV_Flip_Color_Map(CM);
  EXPECT_FALSE(PLIV_BigBarKeySame(key, CM));
  PLIV_Flip_Color_Map(CM);
  EXPECT_TRUE(PLIV_BigBarKeySame(key, CM));
  EXPECT_FALSE(PLIV_BigBarKeySame(key, nullptr));
  EXPECT_EQ(PLIV_BigBarImage(nullptr), nullptr);
}

}  // namespace
