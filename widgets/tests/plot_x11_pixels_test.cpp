// Plot colours to pixel values on visual records filled by hand: TrueColor
// masks of several depths and the weighted nearest colour-map cell.
// clang-format off
#include <gtest/gtest.h>

// X after GoogleTest (its macros clash with GoogleTest's templates).
#include <X11/X.h>

#include "widgets/plot_x11.h"
// clang-format on

namespace {

memplot_X11_visual true_color(unsigned long r, unsigned long g, unsigned long b, int rs, int gs, int bs) {
  memplot_X11_visual v{};
  v.classKIND = TrueColor;
  v.red_mask = r;
  v.green_mask = g;
  v.blue_mask = b;
  v.red_shift = rs;
  v.green_shift = gs;
  v.blue_shift = bs;
  return v;
}

TEST(PlotPixels, TrueColorMasksAndShifts) {
  // Shifts are 7 minus the top bit of each mask (negative: to the left).
  const memplot_X11_visual v24 = true_color(0xff0000, 0x00ff00, 0x0000ff, -16, -8, 0);
  const memplot_X11_visual v16 = true_color(0xf800, 0x07e0, 0x001f, -8, -3, 3);
  const memplot_X11_visual v15 = true_color(0x7c00, 0x03e0, 0x001f, -7, -2, 3);
  struct Case {
    const memplot_X11_visual *v;
    unsigned char r, g, b;
    unsigned long pixel;
  } cases[] = {
      {&v24, 0x12, 0x34, 0x56, 0x123456}, {&v24, 255, 255, 255, 0xffffff},  {&v16, 255, 0, 0, 0xf800},
      {&v16, 0, 255, 0, 0x07e0},          {&v16, 0, 0, 255, 0x001f},        {&v16, 0x80, 0x80, 0x80, 0x8410},
      {&v15, 255, 255, 255, 0x7fff},      {&v15, 0x08, 0x08, 0x08, 0x0421},
  };
  for (const Case &c : cases)
    EXPECT_EQ(memplot_X11_rgb_to_pixel(c.r, c.g, c.b, c.v), c.pixel) << int(c.r) << "," << int(c.g) << "," << int(c.b);
  EXPECT_EQ(memplot_X11_rgb_to_pixel(1, 2, 3, nullptr), 0UL);
}

TEST(PlotPixels, PseudoColorNearestCellWeightsGreenMost) {
  unsigned char red[] = {0, 255, 0, 0, 100, 100};
  unsigned char green[] = {0, 0, 255, 0, 100, 100};
  unsigned char blue[] = {0, 0, 0, 255, 100, 100};
  memplot_X11_visual v{};
  v.classKIND = PseudoColor;
  v.ncolour = 6;
  v.red = red;
  v.green = green;
  v.blue = blue;
  struct Case {
    unsigned char r, g, b;
    unsigned long cell;
  } cases[] = {
      {255, 0, 0, 1},  {0, 255, 0, 2},
      {0, 0, 255, 3},  {100, 100, 100, 4},  // exact match: the first of two equal cells
      {60, 0, 60, 0},                       // 2*60 + 60 to black beats 2*40 + 4*100 + 40 to grey
      {80, 80, 80, 4}, {150, 50, 0, 4},     // grey 100+200+100 beats red 210+200 (unweighted, red would win)
  };
  for (const Case &c : cases) {
    EXPECT_EQ(memplot_X11_rgb_to_pixel(c.r, c.g, c.b, &v), c.cell) << int(c.r) << "," << int(c.g) << "," << int(c.b);
  }
}

}  // namespace
