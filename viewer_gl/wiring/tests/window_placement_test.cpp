// A window placed beside another never covers it where it fits right,
// left, below or above; where it fits in none, it covers the least of it,
// and it is not placed inside it.
#include <gtest/gtest.h>

#include <algorithm>

// X after GoogleTest.
#include "viewer_gl/controls/window_placement.h"

namespace {

bool overlaps(int ax, int ay, int aw, int ah, int bx, int by, int bw, int bh) {
  return ax < bx + bw && bx < ax + aw && ay < by + bh && by < ay + ah;
}

TEST(WindowPlacement, BesideTheReferenceAndNeverOverIt) {
  const int sw = 1280, sh = 1024;
  const struct {
    const char *what;
    int rx, ry, rw, rh, w, h;
    bool left_too, placed;
    int x, y;
  } cases[] = {
      {"room on the right", 10, 20, 400, 300, 200, 150, true, true, 415, 20},
      {"only on the left", 800, 20, 400, 300, 300, 150, true, true, 495, 20},
      {"left not wanted: below", 800, 20, 400, 300, 300, 150, false, true, 800, 325},
      {"full width: below", 0, 0, 1280, 600, 300, 200, true, true, 0, 605},
      {"full width, bottom half: above", 0, 500, 1280, 524, 300, 200, true, true, 0, 295},
      {"full screen: nowhere", 0, 0, 1280, 1024, 300, 200, true, false, 0, 0},
      {"right edge of the screen", 10, 900, 400, 100, 200, 150, true, true, 415, 874},
  };
  // Where it fits whole nowhere: the spot that covers the least of the
  // reference once kept on the screen.
  const struct {
    const char *what;
    int rx, ry, rw, rh, w, h, x, y, covered_width;
  } tight[] = {
      {"a controller a little wider than the room right of a 640 viewer", 10, 10, 640, 640, 644, 605, 636, 10, 14},
      {"room a little short on the left", 630, 10, 640, 640, 644, 605, 0, 10, 14},
  };
  for (const auto &c : tight) {
    int x = -1, y = -1;
    ASSERT_TRUE(PLIV_PlaceBesideBox(c.rx, c.ry, c.rw, c.rh, c.w, c.h, sw, sh, true, &x, &y)) << c.what;
    EXPECT_EQ(x, c.x) << c.what;
    EXPECT_EQ(y, c.y) << c.what;
    EXPECT_EQ(std::min(x + c.w, c.rx + c.rw) - std::max(x, c.rx), c.covered_width) << c.what;
  }
  for (const auto &c : cases) {
    int x = -1, y = -1;
    EXPECT_EQ(PLIV_PlaceBesideBox(c.rx, c.ry, c.rw, c.rh, c.w, c.h, sw, sh, c.left_too, &x, &y), c.placed) << c.what;
    if (!c.placed) continue;
    EXPECT_EQ(x, c.x) << c.what;
    EXPECT_EQ(y, c.y) << c.what;
    EXPECT_FALSE(overlaps(x, y, c.w, c.h, c.rx, c.ry, c.rw, c.rh)) << c.what;
    EXPECT_TRUE(x >= 0 && y >= 0 && x + c.w <= sw && y + c.h <= sh) << c.what;
  }
}

}  // namespace
