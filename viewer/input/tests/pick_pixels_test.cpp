// Colour ids read out of a pick buffer: the pixel itself, the search of
// its neighbourhood (the pixels up to two away in the table's order), the
// buffer's edges and the mark of the pick pixel.
#include "viewer/input/pick_pixels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int W = 9, H = 7;

struct Buffer {
  std::vector<unsigned char> px = std::vector<unsigned char>(4 * W * H, 0);
  void set(int x, int y, unsigned id) {
    for (int b = 0; b < 4; ++b) px[4 * (y * W + x) + b] = static_cast<unsigned char>(id >> (8 * b));
  }
};

TEST(PickPixels, NeighbourhoodSearch) {
  struct Case {
    const char *name;
    std::vector<std::array<int, 2>> coloured;  // pixels holding ids 100, 101, ...
    int x, y, layers;
    bool found;
    int fx, fy;
  };
  const std::vector<Case> cases = {
      {"background", {}, 4, 3, 2, false, 4, 3},
      {"on the pixel", {{4, 3}}, 4, 3, 0, true, 4, 3},
      {"next pixel without layers", {{5, 3}}, 4, 3, 0, false, 4, 3},
      {"two to the right", {{6, 3}}, 4, 3, 1, true, 6, 3},
      {"vertical line two to the right", {{6, 1}, {6, 2}, {6, 3}, {6, 4}, {6, 5}}, 4, 3, 2, true, 6, 1},
      // The table holds two offsets twice and never searches (-1, 1) and (-2, -1).
      {"offset (-1, 1)", {{3, 4}}, 4, 3, 2, false, 4, 3},
      {"offset (-2, -1)", {{2, 2}}, 4, 3, 2, false, 4, 3},
      {"offset (-1, -1)", {{3, 2}}, 4, 3, 1, true, 3, 2},
      {"offset (-2, 1)", {{2, 4}}, 4, 3, 1, true, 2, 4},
      {"the nearer ring first", {{2, 3}, {5, 4}}, 4, 3, 2, true, 5, 4},
      {"three away is too far", {{1, 3}}, 4, 3, 2, false, 4, 3},
      {"left and bottom edge", {{2, 0}}, 0, 0, 2, true, 2, 0},
      {"five layers are two", {{6, 5}}, 4, 3, 5, true, 6, 5},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Buffer b;
    unsigned id = 100;
    for (const auto &p : c.coloured) b.set(p[0], p[1], id++);
    int x = c.x, y = c.y;
    unsigned char col[4] = {0, 0, 0, 0};
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_GetColidInPickBuffer4(b.px.data(), W, H, &x, &y, c.layers, col), c.found);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("Not ready for more than two layers") != std::string::npos, c.layers > 2);
    EXPECT_EQ(x, c.fx);
    EXPECT_EQ(y, c.fy);
    if (c.found) {
      EXPECT_NE(col[0] | col[1] | col[2] | col[3], 0);
    }
  }
}

TEST(PickPixels, IdBytesAndBadInput) {
  Buffer b;
  b.set(1, 1, 256);
  b.set(2, 1, 0x7f010203u);
  unsigned char col[4];
  int x = 1, y = 1;
  ASSERT_TRUE(PLIV_GetColidInPickBuffer4(b.px.data(), W, H, &x, &y, 0, col));
  EXPECT_EQ(std::vector<int>(col, col + 4), (std::vector<int>{0, 1, 0, 0}));
  x = 2;
  ASSERT_TRUE(PLIV_GetColidInPickBuffer4(b.px.data(), W, H, &x, &y, 0, col));
  EXPECT_EQ(std::vector<int>(col, col + 4), (std::vector<int>{3, 2, 1, 0x7f}));
  for (auto xy : {std::array<int, 2>{0, H}, {W, 0}, {-1, 0}, {0, -1}}) {
    x = xy[0], y = xy[1];
    testing::internal::CaptureStderr();
    EXPECT_FALSE(PLIV_GetColidInPickBuffer4(b.px.data(), W, H, &x, &y, 2, col));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Bad input"), std::string::npos);
  }
}

TEST(PickPixels, MarkIsACrossAndIsTakenOut) {
  Buffer b;
  b.set(1, 0, 100);
  const auto before = b.px;
  PLIV_PickMark m;
  PLIV_MarkPickPixels(b.px.data(), W, H, 0, 0, &m);
  // At the corner only the pixels above and to the right exist.
  EXPECT_EQ(b.px[4 * (1 * W + 0)], 255);
  EXPECT_EQ(b.px[4 * (0 * W + 1)], 255);
  EXPECT_EQ(b.px[0], 0);
  int changed = 0;
  for (size_t i = 0; i < b.px.size(); ++i) changed += b.px[i] != before[i];
  EXPECT_EQ(changed, 8);  // two pixels of four bytes each, now all 255
  PLIV_UnmarkPickPixels(b.px.data(), W, &m);
  EXPECT_EQ(b.px, before);
}

}  // namespace
