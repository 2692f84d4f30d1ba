/*
 * Checks the values behind time-series plots: number text, colour strings, colour scales, axis
 * ranges, settings and finally the rendered image. The setters write to the shared plot_ts state,
 * plot_ts_mem builds a plot record from it and the data, and the tests read the result back
 * through the record or plotpak_getset. Settings outlive a single plot, so the order of setter and
 * plot calls matters and several tests put values back, while extras are consumed by the next
 * plot.
 */
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "image/mri_image.h"
#include "plot/colour_names.h"
#include "plot/colour_scales.h"
#include "plot/memplot_rgb.h"
#include "plot/plotpak.h"
#include "plot/tests/plot_fixture.h"
#include "plot/tsplot_state.h"
#include "plot/value_text.h"
#include "tests/support/env_guard.h"
#include "tests/support/oracle.h"

namespace {

// A blank stands where a minus sign would go, so 7 and -7 take equal width. Whole numbers print in
// full up to 9999998 and turn to exponent form from 9999999; small values do so between 0.0001 and
// 0.00001. A negative number in exponent form gives up one decimal and keeps nine characters.
// Negative zero prints without a sign.
TEST(ValueText, TableOfCases) {
  struct Case {
    float x;
    const char *text;
  } cases[] = {
      {0, " 0"},           {7, " 7"},           {-7, "-7"},           {9999998, " 9999998"},
      {9999999, "1.000e+07"}, {0.5f, " 0.5"},    {3.14159f, " 3.14159"}, {123.456f, " 123.456"},
      {12345.678f, " 12345.68"}, {0.0001f, " 0.0001"}, {0.00001f, "1.000e-05"},
      {-0.00001f, "-1.00e-05"}, {1e8f, "1.000e+08"}, {9.9999f, "  9.9999"}, {-0.0f, " 0"},
  };
  for (const Case &c : cases) {
    char buf[16];
    AV_format_fval(buf, c.x);
    EXPECT_STREQ(buf, c.text) << c.x;
  }
  EXPECT_STREQ(AV_fval_text_noblank(7), "7");
  EXPECT_STREQ(AV_fval_text_noblank(-7), "-7");
  // Just one leading blank is removed: the full text of 9.9999 starts with two, so one remains.
  EXPECT_STREQ(AV_fval_text_noblank(9.9999f), " 9.9999");
  EXPECT_STREQ(AV_fval_text(0.5f), " 0.5");
}

// Components after "RGB:" may be fractions or values up to 255, and larger ones are clamped, so
// 300 reads as 1. Hexadecimal groups have one or two digits depending on the length: "#f00"
// divides by 15 and "#ff8000" by 255. In "#f8z" the groups are f, 8 and none, giving 1, 8/15 and
// 0. The last pair of an eight-digit string does not affect the colour.
TEST(ColourStrings, TableOfCases) {
  struct Case {
    const char *text;
    int result;  // -1 failure, 0 numeric, 1 a table name
    float r, g, b;
  } cases[] = {
      {"RGB:255/0/0", 0, 1, 0, 0},    {"rgb:1/0/0", 0, 1, 0, 0},     {"RGB:0.5/0.5/0.5", 0, 0.5f, 0.5f, 0.5f},
      {"RGB:300/0/0", 0, 1, 0, 0},    {"RGB:1,0.5,0", 0, 1, 0.5f, 0}, {"RGB:1/2", -1, 0, 0, 0},
      {"#FFF", 0, 1, 1, 1},           {"#f00", 0, 1, 0, 0},          {"#ff000080", 0, 1, 0, 0},
      {"#ff8000", 0, 1, 128 / 255.0f, 0}, {"#ab", -1, 0, 0, 0},      {"", -1, 0, 0, 0},
      {"darkslategrey", 1, 47 / 255.0f, 79 / 255.0f, 79 / 255.0f},   {"RebeccaPurple", 1, 0.4f, 0.2f, 0.6f},
      {"nosuchcolour", -1, 0, 0, 0},
      // Each group is read up to its first character that is not a
      // hexadecimal digit; a group with none reads as 0.
      {"#zzzzzz", 0, 0, 0, 0},        {"#ffzz00", 0, 1, 0, 0},       {"#f0g", 0, 1, 0, 0},
      {"#f8z", 0, 1, 8 / 15.0f, 0},   {"#fa0z00", 0, 250 / 255.0f, 0, 0},
      {"#0000", 0, 0, 0, 0},
  };
  for (const Case &c : cases) {
    // Impossible starting values show whether the outputs were written; a failed lookup must leave
    // red as it was.
    float r = -9, g = -9, b = -9;
    const int got = find_color_name(c.text, &r, &g, &b);
    if (c.result < 0) {
      EXPECT_EQ(got, -1) << c.text;
      EXPECT_EQ(r, -9.0f) << c.text;
      continue;
    }
    if (c.result == 0) EXPECT_EQ(got, 0) << c.text;
    else EXPECT_GT(got, 0) << c.text;
    EXPECT_NEAR(r, c.r, 1e-6) << c.text;
    EXPECT_NEAR(g, c.g, 1e-6) << c.text;
    EXPECT_NEAR(b, c.b, 1e-6) << c.text;
  }
  float r, g, b;
  EXPECT_EQ(find_color_name(nullptr, &r, &g, &b), -1);
  EXPECT_EQ(find_color_name("red", &r, nullptr, &b), -1);
  // A positive result is the index into the name table. The lookup ignores case, while the table
  // keeps its own spelling.
  const int i = find_color_name("darkslategrey", &r, &g, &b);
  EXPECT_STREQ(colour_name_table[i].name, "DarkSlateGrey");
}

// Packs red into the lowest byte, the layout the hue functions return: rgb(255, 5, 0) is 255 + 5 *
// 256 = 1535.
int rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }

// Hues outside 0 to 360 wrap by whole turns, so -30 matches 330 and 725 matches 5. The two ends
// stay distinct: 0 gives (255, 5, 0) but 360 gives (255, 0, 5), with 720 following 360 and -360
// following 0. A gamma of zero or below acts as 1, and an infinite hue gives the colour of hue 0.
TEST(ColourScales, HueCirclesAndScales) {
  struct Case {
    double angle, gamma;
    bool quadrant;
    int colour;
  } cases[] = {
      {0, 1, false, rgb(255, 5, 0)},   {60, 1, false, rgb(255, 255, 0)}, {120, 1, false, rgb(0, 255, 5)},
      {360, 1, false, rgb(255, 0, 5)}, {-30, 1, false, hue_circle_rgb(330, 1)},
      {725, 1, false, hue_circle_rgb(5, 1)}, {30, 0, false, hue_circle_rgb(30, 1)},
      {90, 1, true, rgb(0, 128, 255)}, {270, 1, true, rgb(255, 255, 0)}, {90, -2, true, rgb(0, 128, 255)},
      {720, 1, false, rgb(255, 0, 5)}, {-360, 1, false, rgb(255, 5, 0)},
      // Huge hues wrap at once (whole turns subtracted one at a time never
      // change them).
      {1e30, 1, false, hue_circle_rgb(std::fmod(1e30, 360.0), 1)},
      {-1e30, 1, false, hue_circle_rgb(360.0 + std::fmod(-1e30, 360.0), 1)},
      {1e300, 0.8, true, hue_quadrant_rgb(std::fmod(1e300, 360.0), 0.8)},
      {HUGE_VAL, 1, false, rgb(255, 5, 0)},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.quadrant ? hue_quadrant_rgb(c.angle, c.gamma) : hue_circle_rgb(c.angle, c.gamma), c.colour)
        << c.angle << " " << c.gamma;
  char **names = nullptr;
  uint8_t **maps = nullptr;
  // Asking for 8 entries is refused with 1 and leaves the output pointers alone, whereas 9 is
  // accepted.
  EXPECT_EQ(DC_init_bigmaps(8, &names, &maps), 1);
  EXPECT_EQ(names, nullptr);
  ASSERT_EQ(DC_init_bigmaps(9, &names, &maps), 0);
  EXPECT_STREQ(names[0], "Spectrum:red_to_blue");
  EXPECT_STREQ(names[8], "Reds_and_Blues_w_Green");
  // Each map stores three bytes per entry in the order red, green, blue, so entry i starts at byte
  // 3 * i.
  auto entry = [&](int s, int i) { return rgb(maps[s][3 * i], maps[s][3 * i + 1], maps[s][3 * i + 2]); };
  // Maps 1 and 3 have a black band of 17 entries centred on 128.
  for (int i = 120; i <= 136; ++i) {
    EXPECT_EQ(entry(1, i), 0) << i;
    EXPECT_EQ(entry(3, i), 0) << i;
  }
  EXPECT_EQ(entry(2, 128), hue_circle_rgb(300, 0.8));
  EXPECT_EQ(entry(0, 0), hue_circle_rgb(356, 0.8));
  EXPECT_EQ(entry(8, 127), entry(8, 128));
  // The caller owns everything that was returned: each name and map is freed first, then the two
  // pointer arrays that lead to them.
  for (int s = 0; s < 9; ++s) {
    free(names[s]);
    free(maps[s]);
  }
  free(names);
  free(maps);
}

using TsplotTest = PlotTest;

// With rounding on, 0 to 37 grows to 37.5, a multiple of the 2.5 step. With rounding off, the
// range only gains a margin of 0.5% at each end, so 10 to 20 becomes 9.95 to 20.05.
TEST_F(TsplotTest, AxisRoundingTable) {
  struct Case {
    int nx;
    float lo, hi;  // y data from lo to hi (a ramp)
    int yround;
    float ybot, ytop;
  } cases[] = {
      {10, 0, 37, 1, 0, 37.5f},
      {10, 10, 20, 0, 9.95f, 20.05f},
      {10, 4, 4, 1, 3.3f, 4.7f},  // all equal: 3.3..4.7 before rounding, then rounded
  };
  for (const Case &c : cases) {
    memplot_delete_all();
    plot_ts_set_axis_rounding(1, c.yround);
    std::vector<float> y(c.nx);
    for (int i = 0; i < c.nx; ++i) y[i] = c.lo + (c.hi - c.lo) * i / (c.nx - 1);
    const float *ys[] = {y.data()};
    ASSERT_NE(plot_ts_mem(c.nx, nullptr, 1, 0, ys, nullptr, nullptr, nullptr, nullptr), nullptr);
    float xs1, xs2, ys1, ys2;
    plotpak_getset(nullptr, nullptr, nullptr, nullptr, &xs1, &xs2, &ys1, &ys2);
    // Without an x array the sample index serves as x, so ten points run from 0 to 9.
    EXPECT_FLOAT_EQ(xs1, 0.0f);
    EXPECT_FLOAT_EQ(xs2, 9.0f);
    if (c.lo != c.hi) {
      EXPECT_NEAR(ys1, c.ybot, 1e-4) << c.lo << ".." << c.hi;
      EXPECT_NEAR(ys2, c.ytop, 1e-4) << c.lo << ".." << c.hi;
    } else {
      // For constant data the table holds the range before rounding, and rounding may only widen
      // it, hence inequalities instead of exact values.
      EXPECT_LE(ys1, c.ybot);
      EXPECT_GE(ys2, c.ytop);
    }
  }
  // The table leaves y rounding at its last value, so both roundings are switched on again before
  // the x range is checked.
  plot_ts_set_axis_rounding(1, 1);
  memplot_delete_all();
  std::vector<float> x{0.5f, 97.0f}, y{1, 2};
  const float *ys[] = {y.data()};
  plot_ts_mem(2, x.data(), 1, 0, ys, nullptr, nullptr, nullptr, nullptr);
  float xs1, xs2;
  plotpak_getset(nullptr, nullptr, nullptr, nullptr, &xs1, &xs2, nullptr, nullptr);
  EXPECT_FLOAT_EQ(xs1, 0.0f);
  EXPECT_FLOAT_EQ(xs2, 100.0f);
}

// Separate boxes: every box carries y labels and only the bottom box x
// labels, sized as the axes of 10 or more boxes are.  The strokes outside
// the boxes are compared with the axes of each box drawn alone, labelled
// so (x major 9, minor 2; a 0..10 box of one major and five minor steps).
TEST_F(TsplotTest, SeparateBoxesLabelEveryBoxInYAndOnlyTheBottomInX) {
  struct Stroke {
    float x1, y1, x2, y2;
    // Ordering by all four coordinates lets the stroke lists be sorted, so the comparison ignores
    // the order in which strokes were drawn.
    bool operator<(const Stroke &o) const {
      return std::tie(x1, y1, x2, y2) < std::tie(o.x1, o.y1, o.x2, o.y2);
    }
    bool operator==(const Stroke &o) const { return !(*this < o) && !(o < *this); }
  };
  for (const int ny : {3, 12}) {
    SCOPED_TRACE(ny);
    memplot_delete_all();
    const int nx = 10;
    std::vector<std::vector<float>> y(ny, std::vector<float>(nx));
    std::vector<const float *> ys;
    for (int j = 0; j < ny; ++j) {
      // The values stay between 1 and 9, inside the fixed 0 to 10 axis set below.
      for (int i = 0; i < nx; ++i) y[j][i] = 5.0f + 4.0f * std::sin(0.7f * i + j);
      ys.push_back(y[j].data());
    }
    plot_ts_set_xaxis(9, 2, 0.0f, 9.0f);
    plot_ts_set_yaxis(1, 5, 0.0f, 10.0f);
    memplot_record *mp = plot_ts_mem(nx, nullptr, ny, 1, ys.data(), nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(mp, nullptr);
    // The frame without names or title: 0.15 .. 1.27 (at aspect 1.3) by 0.1 .. 0.95.
    const float fx = mp->aspect / 1.3f, xo1 = 0.15f * fx, xo2 = 1.27f * fx, yo1 = 0.1f;
    // Boxes are separated by 0.07 of their height, so ny boxes and ny - 1 gaps fill the 0.85 of
    // the frame. For three boxes h is 0.85 / 3.14, about 0.2707, and the top one ends at 0.1 +
    // 2.14 * h + h = 0.95.
    const float h = 0.85f / (ny * 1.07f - 0.07f);
    auto box_bottom = [&](int j) { return yo1 + 1.07f * j * h; };
    // Strokes with an end outside every box, rounded to 1e-5 plot units.
    auto outside = [&](const memplot_record *p) {
      std::vector<Stroke> out;
      // A point in the gap between two boxes counts as outside, so labels that reach into a gap
      // are kept too.
      auto in_box = [&](float x, float yy) {
        if (x < xo1 - 1e-5f || x > xo2 + 1e-5f) return false;
        for (int j = 0; j < ny; ++j)
          if (yy >= box_bottom(j) - 1e-5f && yy <= box_bottom(j) + h + 1e-5f) return true;
        return false;
      };
      // Rounding absorbs the small float differences between the plot's own arithmetic and the
      // positions computed here; otherwise the exact comparison of strokes could fail.
      auto r = [](float v) { return std::round(v * 1e5f) / 1e5f; };
      for (int k = 0; k < p->element_count; ++k) {
        const memplot_element &e = p->elements[k];
        // Data lines and inward ticks have both ends in a box and drop out, as do elements with
        // negative thickness, which leaves the label strokes.
        if (e.thick < 0.0f || (in_box(e.x1, e.y1) && in_box(e.x2, e.y2))) continue;
        out.push_back({r(e.x1), r(e.y1), r(e.x2), r(e.y2)});
      }
      std::sort(out.begin(), out.end());
      return out;
    };
    const std::vector<Stroke> got = outside(mp);

    ASSERT_EQ(memplot_create("axes alone", mp->aspect), 0);
    // The plot uses a different label size from ten boxes on, so the reference needs the same
    // setting before its axes are drawn.
    if (ny >= 10) plotpak_labmod(0, 7);
    std::vector<int> left_of_box(ny, 0);
    for (int j = ny - 1; j >= 0; --j) {
      ASSERT_EQ(plotpak_set(xo1, xo2, box_bottom(j), box_bottom(j) + h, 0.0f, 9.0f, 0.0f, 10.0f, 1), 0);
      // Box 0 is the bottom one. Mode 1 labels both axes, while mode 3 leaves out the x labels.
      plotpak_perimm(9, 2, 1, 5, j == 0 ? 1 : 3);
    }
    const memplot_record *ref = memplot_get_active();
    const std::vector<Stroke> want = outside(ref);
    for (const Stroke &s : want)
      for (int j = 0; j < ny; ++j)
        if (std::fmax(s.x1, s.x2) < xo1 && s.y1 >= box_bottom(j) && s.y1 <= box_bottom(j) + h) ++left_of_box[j];
    // Guards the reference itself: if it had no y labels, two equally bare plots would compare
    // equal.
    for (int j = 0; j < ny; ++j) EXPECT_GT(left_of_box[j], 0) << "y labels of box " << j;
    EXPECT_EQ(got, want);
  }
}

// An x range of the whole float line: the rounded ends would be infinite,
// so the range stays as given with one division (the counts were casts of
// infinity before).
TEST_F(TsplotTest, RangeWiderThanTheFloatsKeepsItsEnds) {
  // The difference of these ends is 6.8e38, above the float maximum of about 3.4e38, so a width
  // computed in float becomes infinite.
  float a = -3.4e38f, b = 3.4e38f;
  // Starting from -7 shows that both counts are really assigned.
  int major = -7, minor = -7;
  plot_ts_round_range(a, b, 1e38f, major, minor);
  EXPECT_EQ(a, -3.4e38f);
  EXPECT_EQ(b, 3.4e38f);
  EXPECT_EQ(major, 1);
  EXPECT_EQ(minor, 10);
  // Ordinary ranges round as before.
  a = 0.0f, b = 37.0f;
  plot_ts_round_range(a, b, 10.0f, major, minor);
  EXPECT_FLOAT_EQ(b, 37.5f);
  // 15 divisions over 37.5 are steps of 2.5, a quarter of the step of 10 passed in.
  EXPECT_EQ(major, 15);
  // Through a plot whose series carry their own x values.
  memplot_delete_all();
  std::vector<float> x{-3.4e38f, 3.4e38f}, y{1, 2};
  const float *ys[] = {y.data()};
  ASSERT_EQ(plot_ts_add_xmulti(2, x.data()), 1);
  EXPECT_NE(plot_ts_mem(2, nullptr, 1, 0, ys, nullptr, nullptr, nullptr, nullptr), nullptr);
  // The per-series x arrays are kept apart from the arguments of plot_ts_mem, so they are cleared
  // here to keep them out of later plots.
  plot_ts_clear_xmulti();
  float xs1, xs2;
  plotpak_getset(nullptr, nullptr, nullptr, nullptr, &xs1, &xs2, nullptr, nullptr);
  EXPECT_TRUE(std::isfinite(xs1) && std::isfinite(xs2)) << xs1 << " " << xs2;
}

TEST_F(TsplotTest, SettersStoreTheirSettingsAndExtrasAreUsedOnce) {
  plot_ts_set_aspect(2.0f);
  // Axes are switched on first, so the 0 read back below can only come from plot_ts_set_naked.
  plot_ts_set_axes(1);
  plot_ts_set_naked(1);  // also turns the axes off
  plot_ts_set_boxsize(0.01f);
  plot_ts_set_noline(2);
  plot_ts_set_steps(1);
  plot_ts_set_xaxis(4, 2, -1.0f, 3.0f);
  plot_ts_set_frame_thick(0.9f);  // clamped
  const int dashes[] = {2, 3};
  plot_ts_set_dashes(2, dashes);
  EXPECT_EQ(plot_ts.aspect, 2.0f);
  EXPECT_EQ(plot_ts.naked, 1);
  EXPECT_EQ(plot_ts.axes, 0);
  EXPECT_EQ(plot_ts.boxsize, 0.01f);
  EXPECT_EQ(plot_ts.noline, 2);
  EXPECT_EQ(plot_ts.steps, 1);
  EXPECT_EQ(plot_ts.xaxis.major, 4);
  EXPECT_EQ(plot_ts.xaxis.limit2, 3.0f);
  EXPECT_EQ(plot_ts.frame_thick, 0.005f);
  EXPECT_EQ(plot_ts.user_dash, 1);
  EXPECT_EQ(plot_ts.dash[1], 2);  // the table counts from 1
  EXPECT_EQ(plot_ts.dash[2], 3);
  // A count of zero needs no array; it just switches the custom dashes off.
  plot_ts_set_dashes(0, nullptr);
  EXPECT_EQ(plot_ts.user_dash, 0);
  EXPECT_EQ(plot_ts.dash[2], 3) << "the table stays";
  // The odd aspect, bare frame and step style must not carry over into the plot drawn below.
  plot_ts_reset_settings();

  plot_ts_add_xband(0, 1.0f, 2.0f, 1, 0, 0);
  plot_ts_add_box(0, 0.5f, 1.0f, 1.5f, 2.0f, 1.5f, 0, 1, 0, 0, 0, 1);
  plot_ts_add_segment(0, 2, 0.0f, 1.0f, 3.0f, 2.0f, 0, 0, 1);
  // Extras are kept in the order they were added, and kind tells them apart: 1 for a band, 2 for a
  // box, 3 for a segment.
  ASSERT_EQ(plot_ts.extras.size(), 3u);
  EXPECT_EQ(plot_ts.extras[0].kind, 1);
  EXPECT_EQ(plot_ts.extras[1].kind, 2);
  EXPECT_EQ(plot_ts.extras[2].kind, 3);
  EXPECT_EQ(plot_ts.extras[2].dash, 2);
  std::vector<float> y{1, 2, 3, 2};
  const float *ys[] = {y.data()};
  memplot_record *mp = plot_ts_mem(4, nullptr, 1, 0, ys, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(mp, nullptr);
  EXPECT_TRUE(plot_ts.extras.empty()) << "the next plot draws the extras, then they are cleared";
  plot_ts_add_xband(0, 1.0f, 2.0f, 1, 0, 0);
  // Clearing drops pending extras without any plot having used them.
  plot_ts_clear_extras();
  EXPECT_TRUE(plot_ts.extras.empty());

  const float xa[] = {0, 1, 2}, xb[] = {5, 6};
  ASSERT_GE(plot_ts_add_xmulti(3, xa), 0);
  ASSERT_GE(plot_ts_add_xmulti(2, xb), 0);
  int count = 0;
  const int *lengths = nullptr;
  const float *const *arrays = nullptr;
  plot_ts_get_xmulti(&count, &lengths, &arrays);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(lengths[0], 3);
  EXPECT_EQ(lengths[1], 2);
  EXPECT_EQ(arrays[1][1], 6.0f);
  // Null output pointers are accepted, so a caller can skip results it does not need.
  plot_ts_get_xmulti(nullptr, nullptr, nullptr);
}

// The rejected inputs are a single point, no series, no list of series, a null series, and x
// values that are all equal and so span no range. The final count shows that a refused plot leaves
// no record behind.
TEST_F(TsplotTest, BadInputGivesNoPlot) {
  std::vector<float> y{1, 2, 3}, flat{5, 5, 5};
  const float *ys[] = {y.data()};
  const float *none[] = {nullptr};
  EXPECT_EQ(plot_ts_mem(1, nullptr, 1, 0, ys, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(plot_ts_mem(3, nullptr, 0, 0, ys, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(plot_ts_mem(3, nullptr, 1, 0, nullptr, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(plot_ts_mem(3, nullptr, 1, 0, none, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(plot_ts_mem(3, flat.data(), 1, 0, ys, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(memplot_list_count(), 0);
}

TEST_F(TsplotTest, EnvironmentColoursAndThickness) {
  EnvGuard env;
  env.set("ORNU_SKERROW_COLOR_02", "#f00");
  env.set("ORNU_SKERROW_COLOR_3", "pink");
  env.set("ORNU_SKERROW_COLOR_O4", "not-a-colour");
  env.set("ORNU_SKERROW_THIK", nullptr);
  env.set("ORNU_SKERROW_THICK", "0.5");
  // Capturing has to begin before the environment is read, because the bad colour is reported
  // during that call.
  testing::internal::CaptureStderr();
  plot_ts_read_env();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("** ERROR: ORNU_SKERROW_COLOR_O4 = not-a-colour is not a recognizable color"),
            std::string::npos);
  float r, g, b;
  // Series are numbered from 0 but the colour entries from 1, so series 1 reads entry 2.
  plot_ts_series_colour(1, &r, &g, &b);  // entry 2: full red
  EXPECT_FLOAT_EQ(r, 1.0f);
  EXPECT_FLOAT_EQ(g, 0.0f);
  plot_ts_series_colour(2, &r, &g, &b);
  EXPECT_FLOAT_EQ(r, 0.9f);
  EXPECT_FLOAT_EQ(b, 0.5f);
  // The unrecognized fourth colour does not extend the list, so series 3 wraps round: 3 modulo 3
  // is 0, the first entry.
  plot_ts_series_colour(3, &r, &g, &b);  // the count is 3: series 3 uses entry 1
  EXPECT_FLOAT_EQ(r, 0.0f);
  EXPECT_FLOAT_EQ(b, 0.0f);
  plot_ts_set_thick_range(2, 1, 0.004f);
  EXPECT_EQ(plot_ts_set_colors(0, nullptr, nullptr, nullptr), 0);
}

TEST_F(TsplotTest, ThreeSeriesPlotRendersToAPngThatDecodesToItsImage) {
  // The image layer's PNG writer runs netpbm's converter; the decoder is Pillow's.
  if (access("/usr/bin/pnmtopng", X_OK) != 0) GTEST_SKIP() << "netpbm's pnmtopng is not installed";
  if (!ornu_test::run_python("import PIL.Image\n").ok()) GTEST_SKIP() << "python3-pil is not installed";
  ornu_test::TempDir dir;
  EnvGuard env;
  // This sets the image width in pixels. At the aspect of 1.3 the height is 400 / 1.3 = 307.7, cut
  // to the 307 expected below.
  env.set("ORNU_SKERROW_IMSIZE", "400");
  const int n = 50;
  std::vector<float> a(n), b(n), c(n);
  // The three shapes are easy to tell apart in pixels: one rises, one falls and one stays level at
  // the middle value.
  for (int i = 0; i < n; ++i) {
    a[i] = (float)i;
    b[i] = 50.0f - i;
    c[i] = 25.0f;
  }
  const float *ys[] = {a.data(), b.data(), c.data()};
  const char *names[] = {"rising", "falling", "flat"};
  memplot_record *mp = plot_ts_mem(n, nullptr, 3, 0, ys, "time", "value", "Three series", names);
  ASSERT_NE(mp, nullptr);
  const std::string png = dir.file("ts.png");
  ASSERT_EQ(memplot_write_png(png.c_str(), mp), 1);
  MRI_IMAGE *im = memplot_to_RGB_image(mp);
  ASSERT_NE(im, nullptr);
  const std::string raw = dir.file("ts.raw");
  FILE *fp = fopen(raw.c_str(), "wb");
  // The raw dump is three bytes per pixel, row by row, with no header, so the script can reshape
  // it using the size of the decoded PNG.
  fwrite(mri_data_pointer(im), 1, (size_t)im->nx * im->ny * 3, fp);
  fclose(fp);
  // The PNG is decoded independently (Pillow) and compared with
  // the image; the colours of the three series are found in their places.
  const ornu_test::RunResult r = ornu_test::run_python(R"(
import sys, numpy as np
from PIL import Image
img = np.asarray(Image.open(sys.argv[1]).convert('RGB'))
h, w = img.shape[:2]
ref = np.fromfile(sys.argv[2], np.uint8).reshape(h, w, 3)
red = (img[..., 0] > 200) & (img[..., 1] < 60) & (img[..., 2] < 60)
green = (img[..., 1] > 140) & (img[..., 0] < 60) & (img[..., 2] < 60)
blue = (img[..., 2] > 200) & (img[..., 0] < 60) & (img[..., 1] < 60)
dark = img.max(axis=2) < 80
ry, rx = np.nonzero(red)
print(w, h, int((img != ref).sum()), int(red.sum()), int(green.sum()), int(blue.sum()),
      int(dark[: h // 8].sum()), np.corrcoef(rx, ry)[0, 1] if len(rx) > 2 else 0)
)", {png, raw});
  // The image is released before the assertions, since a failing ASSERT returns from the test at
  // once.
  mri_free(im);
  ASSERT_TRUE(r.ok()) << r.out;
  const std::vector<double> v = ornu_test::parse_numbers(r.out);
  // The values are indexed up to 7 below, so a short reply from the script has to end the test
  // here.
  ASSERT_EQ(v.size(), 8u) << r.out;
  EXPECT_EQ(v[0], 400);
  EXPECT_EQ(v[1], 307);
  EXPECT_EQ(v[2], 0);       // the file holds exactly the rendered image
  EXPECT_GT(v[3], 100);     // series 2 (falling) in red
  EXPECT_GT(v[4], 100);     // series 3 (flat) in green
  EXPECT_EQ(v[5], 0);       // no fourth colour
  EXPECT_GT(v[6], 50);      // the title's strokes near the top
  EXPECT_GT(v[7], 0.5);     // red falls: rows grow with columns (the legend line aside)
}

}  // namespace
