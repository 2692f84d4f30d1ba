/*
 * Checks that text and axes come out as the right strokes. Strings pass through the escape parser
 * to become codes, the glyph tables hold packed pen moves for those codes, and the drawing calls
 * append line elements to the active plot record. The drawing tests read those elements back, so
 * they create a plot first and often note the element count beforehand to separate new strokes
 * from old ones. The axis tests also rely on plotpak_set, which fixes the frame and user range
 * that later calls map through.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "plot/plotpak.h"
#include "plot/stroke_glyphs.h"
#include "plot/tests/plot_fixture.h"

namespace {

using TextTest = PlotTest;

// The parser takes its lengths through pointers and reports the number of codes in nc, so only the
// first nc of the 200 bytes count. The buffer is unsigned because codes go up to 255; as signed
// chars those above 127 could turn negative when widened to int.
std::vector<int> codes_of(const std::string &text) {
  std::vector<unsigned char> codes(200);
  pp_int n = (pp_int)text.size(), nc = 0;
  zzesc_(text.c_str(), &n, codes.data(), &nc, 200);
  return std::vector<int>(codes.begin(), codes.begin() + nc);
}

std::vector<int> chars(const std::string &s) { return std::vector<int>(s.begin(), s.end()); }

// Layout codes come in pairs, so "x^2" gives 144 before the raised part and 145 after it; 146 and
// 147 do the same for subscripts. One blank after a command name is swallowed, and a second one
// survives. A lone closing brace or a trailing caret stays literal, while an unknown command
// disappears together with its blank.
TEST(EscapeParser, TableOfCases) {
  struct Case {
    const char *text;
    std::vector<int> codes;
  } cases[] = {
      {"x^2", {'x', 144, '2', 145}},
      {"x^{10}", {'x', 144, '1', '0', 145}},
      {"a_{ij}^2", {'a', 146, 'i', 'j', 147, 144, '2', 145}},
      {"\\alpha x", {225, 'x'}},
      {"\\alpha  x", {225, ' ', 'x'}},
      {"\\Omega\\infty", {216, 255}},
      {"\\noesc a^b\\esc c^d", {'a', '^', 'b', ' ', 'c', 144, 'd', 145}},
      {"\\color:f00Red", {157, 'f', '0', '0', 'R', 'e', 'd'}},
      {"\\red x", {149, 'x'}},
      {"a}b", chars("a}b")},
      {"a^", chars("a^")},
      {"\\#\\\\\\{", chars("#\\{")},
      {"\\nosuchthing y", {'y'}},
      {"\\Plus\\Octagon\\uparrow\\newline", {176, 185, 96, 10}},
  };
  for (const Case &c : cases) EXPECT_EQ(codes_of(c.text), c.codes) << c.text;
}

// The advance of a glyph in font units.
int advance(int code) {
  int sum = 0;
  // A word packs the pen flag in bit 14, dx + 64 in bits 7 to 13 and dy + 64 in bits 0 to 6. The
  // mask drops the pen flag, which would otherwise spill into dx. The move {1, -7, -21} is 16384 +
  // 57 * 128 + 43 = 23723.
  for (int w = 0; w < stroke_glyph_count[code]; ++w)
    sum += ((stroke_glyph_words[stroke_glyph_start[code] + w] & 16383) >> 7) - 64;
  // The dx of a glyph are summed from its centred origin, so the fixed 24 is added back: the moves
  // of "A" sum to -4, which gives 20.
  return sum + 24;
}

TEST(StrokeFont, MetricsOfTheGlyphs) {
  EXPECT_EQ(advance('A'), 20);
  EXPECT_EQ(advance('1'), 20);
  EXPECT_EQ(advance(' '), 16);
  // "A" is the writer's own 13 words, (pen, dx, dy).
  const int a[13][3] = {{0, -2, 11}, {1, -7, -21}, {0, 7, 21}, {1, 7, -21}, {0, -7, 18}, {1, 6, -18}, {0, -11, 6},
                        {1, 9, 0},   {0, -13, -6}, {1, 6, 0},  {0, 6, 0},   {1, 6, 0},   {0, -11, 10}};
  // This must stop the test on a mismatch, since the loop below reads exactly 13 words from the
  // start of the glyph.
  ASSERT_EQ(stroke_glyph_count['A'], 13);
  for (int w = 0; w < 13; ++w) {
    const int word = stroke_glyph_words[stroke_glyph_start['A'] + w];
    EXPECT_EQ((std::vector<int>{word >> 14, ((word & 16383) >> 7) - 64, (word & 127) - 64}),
              (std::vector<int>{a[w][0], a[w][1], a[w][2]}))
        << w;
  }
  // Every named code has strokes; layout codes have none.
  for (int code : {128, 143, 160, 175, 176, 185, 186, 191, 193, 216, 225, 248, 255, 94, 96})
    EXPECT_GT(stroke_glyph_count[code], 1) << code;
  for (int code = 144; code <= 159; ++code) EXPECT_EQ(stroke_glyph_count[code], 0) << code;
  // Capitals from 10 below to 11 above the pen line; each glyph returns to it.
  int y = 0, ymin = 0, ymax = 0;
  // The dy values are relative moves, so the running sum is the pen height after each word. The
  // limits start at 0 and therefore include the pen line itself.
  for (int w = 0; w < stroke_glyph_count['E']; ++w) {
    y += (stroke_glyph_words[stroke_glyph_start['E'] + w] & 127) - 64;
    ymin = std::min(ymin, y);
    ymax = std::max(ymax, y);
  }
  EXPECT_EQ(y, 0);
  EXPECT_EQ(ymin, -10);
  EXPECT_EQ(ymax, 11);
}

TEST_F(TextTest, JustificationPlacesTheStrokeBox) {
  memplot_create("p", 1.0f);
  for (int just : {-1, 0, 1}) {
    memplot_record *mp = memplot_get_active();
    // The record already holds strokes from earlier rounds of the loop, so only elements from this
    // index on belong to the current text.
    const int from = mp->element_count;
    plotpak_pwritf(0.5f, 0.5f, "Hello", 16, 0, just);
    float lo = 1e9f, hi = -1e9f, ylo = 1e9f, yhi = -1e9f;
    for (int i = from; i < mp->element_count; ++i) {
      const memplot_element &e = mp->elements[i];
      lo = std::fmin(lo, std::fmin(e.x1, e.x2));
      hi = std::fmax(hi, std::fmax(e.x1, e.x2));
      ylo = std::fmin(ylo, std::fmin(e.y1, e.y2));
      yhi = std::fmax(yhi, std::fmax(e.y1, e.y2));
    }
    ASSERT_GT(mp->element_count, from);
    // The reference point is the left edge for -1, the right edge for 1 and the middle for 0;
    // whichever applies must land on the requested x of 0.5.
    const float ref = just == -1 ? lo : just == 1 ? hi : 0.5f * (lo + hi);
    EXPECT_NEAR(ref, 0.5f, 1e-4) << just;
    EXPECT_NEAR(0.5f * (ylo + yhi), 0.5f, 1e-4) << just;
    // Capitals about 16/1000 of the page wide times 21 * 0.051 high.
    EXPECT_NEAR(yhi - ylo, 0.016f * 21 * 0.051f, 0.004f);
  }
}

TEST_F(TextTest, BlankTextDrawsNothingAndRotationTurnsIt) {
  memplot_create("p", 1.0f);
  plotpak_frstpt(0.3f, 0.3f);
  plotpak_pwritf(0.5f, 0.5f, "   ", 16, 0, 0);
  EXPECT_EQ(memplot_active_count(), 1);
  // Blank text must not move the held pen position set by plotpak_frstpt. The extents keep a
  // bottom far above the top, the inverted state of a box that no stroke has widened.
  EXPECT_FLOAT_EQ(zzzplt_.xphold, 0.3f);
  EXPECT_FLOAT_EQ(zzzplt_.xbot, 6.66e33f);
  EXPECT_FLOAT_EQ(zzzplt_.xtop, -6.66e33f);
  plotpak_pwritf(0.5f, 0.5f, "----", 16, 90, 0);  // bottom to top
  const memplot_record *mp = memplot_get_active();
  ASSERT_GT(mp->element_count, 1);
  // Dashes consist of horizontal strokes, so after a quarter turn both ends of each must share the
  // same x. The element from before this text is skipped.
  for (int i = 1; i < mp->element_count; ++i) EXPECT_NEAR(mp->elements[i].x1, mp->elements[i].x2, 1e-5);
}

TEST(AxisLabels, NumberFormatTable) {
  struct Case {
    float v;
    const char *text;
  } cases[] = {{0, "0"},        {0.5f, "0.5"},        {2, "2."},           {1.25f, "1.25"},
               {1000, "1000."}, {12345, "1.23E+04"}, {-0.001f, "-1.00E-03"}, {-7.5f, "-7.5"}};
  for (const Case &c : cases) {
    char buf[32];
    pp_int len = 0;
    float v = c.v;
    zznumf_(&v, buf, &len);
    EXPECT_STREQ(buf, c.text) << c.v;
    EXPECT_EQ(len, (pp_int)std::strlen(c.text));
  }
  struct Decade {
    float v;
    pp_int e;
  } decades[] = {{1000, 3}, {999, 2}, {3, 0}, {0.05f, -2}, {0.01f, -2}};
  // The exponent is the decade at or below the value: 999 gives 2, and 0.05 is 5 * 10^-2, so it
  // gives -2. The float nearest 0.01 lies slightly below it but must still give -2 rather than -3.
  for (const Decade &d : decades) {
    float v = d.v, p;
    pp_int e;
    zzlgin_(&v, &p, &e);
    EXPECT_EQ(e, d.e) << d.v;
  }
}

using AxesTest = PlotTest;

// The x positions of vertical ticks on the bottom axis (lines starting at
// physical y 0.1 that rise).
std::vector<float> bottom_ticks(const memplot_record *mp, int from, float ybase, float *maxlen) {
  std::vector<float> xs;
  *maxlen = 0;
  for (int i = from; i < mp->element_count; ++i) {
    const memplot_element &e = mp->elements[i];
    // Elements with negative thickness are not counted as lines. The length limit keeps out the
    // sides of the frame, which also rise from the base line but are far longer than a tick.
    if (e.thick >= 0 && e.x1 == e.x2 && std::fabs(e.y1 - ybase) < 1e-6 && e.y2 > e.y1 &&
        e.y2 - e.y1 < 0.05f) {
      xs.push_back(e.x1);
      *maxlen = std::fmax(*maxlen, e.y2 - e.y1);
    }
  }
  return xs;
}

TEST_F(AxesTest, TickPlacementTable) {
  struct Case {
    float x1, x2;
    int code, major, minor;
    // Expected positions in user units, in no particular order, because both lists are sorted
    // before they are compared. On a logarithmic axis three decades give 1 + 3 * 9 = 28 ticks.
    std::vector<float> user_ticks;
  } cases[] = {
      {0, 10, 1, 5, 2, {0, 2, 1, 3, 4, 5, 6, 7, 8, 9, 10}},
      {1, 1000, 3, 5, 10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100,
                            200, 300, 400, 500, 600, 700, 800, 900, 1000}},
      {3, 50, 3, 5, 10, {  // drawn from 1 to 100
                         1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}},
      {0, 10, 1, 5, 0, {0, 2, 4, 6, 8, 10}},  // a minor count of 0: no minor ticks
  };
  for (const Case &c : cases) {
    memplot_delete_all();
    memplot_create("p", 1.0f);
    // A narrow frame keeps the widened logarithmic axes on the page.
    ASSERT_EQ(plotpak_set(0.4f, 0.6f, 0.1f, 0.9f, c.x1, c.x2, 0, 1, c.code), 0);
    plotpak_perim(c.major, c.minor, 1, 1);
    float maxlen;
    std::vector<float> got = bottom_ticks(memplot_get_active(), 1, 0.1f, &maxlen);
    std::vector<float> want;
    for (float u : c.user_ticks) {
      float px, py;
      // Expected ticks go through the mapping currently in force, so the widened range of the 3 to
      // 50 case is accounted for. Only px is used.
      plotpak_zzphys(u, 0, &px, &py);
      want.push_back(px);
    }
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    // The sizes have to agree before the loop, which indexes both lists by the length of got.
    ASSERT_EQ(got.size(), want.size()) << c.x1 << ".." << c.x2;
    for (size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], want[k], 1e-5);
  }
}

// A major tick of length 0 is still drawn (as a dot) when the minor ticks
// have a length; only both lengths 0 leave the axis line alone.
TEST_F(AxesTest, AZeroMajorLengthStillDrawsItsTicks) {
  memplot_create("p", 1.0f);
  // Returns how many elements one drawing call added, whatever the record held before it.
  const auto count_after = [](auto draw) {
    const int before = memplot_get_active()->element_count;
    draw();
    return memplot_get_active()->element_count - before;
  };
  // The axis routines take their arguments by address, so even constants need a variable.
  float a = 0.1f, b = 0.9f, pos = 0.2f, zero = 0.0f, minor_len = 0.01f;
  pp_int maj = 2, min = 2, ndec = 1;
  // The axis line, the first major tick, then per major step one minor and one major tick.
  EXPECT_EQ(count_after([&] { zzlinx_(&a, &b, &pos, &maj, &zero, &min, &minor_len); }), 6);
  EXPECT_EQ(count_after([&] { zzliny_(&a, &b, &pos, &maj, &zero, &min, &minor_len); }), 6);
  // One decade: the axis line, two major ticks and the eight minor ones.
  EXPECT_EQ(count_after([&] { zzlogx_(&a, &b, &pos, &ndec, &zero, &minor_len); }), 11);
  EXPECT_EQ(count_after([&] { zzlogy_(&a, &b, &pos, &ndec, &zero, &minor_len); }), 11);
  EXPECT_EQ(count_after([&] { zzlinx_(&a, &b, &pos, &maj, &zero, &min, &zero); }), 1);
}

TEST_F(AxesTest, LabelledPerimeterAndTickLengths) {
  memplot_create("p", 1.0f);
  ASSERT_EQ(plotpak_set(0.2f, 0.8f, 0.2f, 0.8f, 0, 10, 0, 10, 1), 0);
  plotpak_tick4(10, 5, 20, 4);  // lengths in thousandths of the page width
  EXPECT_FLOAT_EQ(zzzplt_.tmajx, 0.010f);
  EXPECT_FLOAT_EQ(zzzplt_.tminx, 0.005f);
  EXPECT_FLOAT_EQ(zzzplt_.tmajy, 0.020f);
  EXPECT_FLOAT_EQ(zzzplt_.tminy, 0.004f);
  const int bare_from = memplot_get_active()->element_count;
  plotpak_perim(5, 2, 5, 2);
  const int bare = memplot_get_active()->element_count - bare_from;
  // A fresh start index keeps the strokes of the unlabelled perimeter, which has the same ticks,
  // out of the tick count below.
  const int labelled_from = memplot_get_active()->element_count;
  plotpak_periml(5, 2, 5, 2);
  const int labelled = memplot_get_active()->element_count - labelled_from;
  EXPECT_GT(labelled, bare) << "the labels add strokes";
  float maxlen = 0;
  const std::vector<float> ticks = bottom_ticks(memplot_get_active(), labelled_from, 0.2f, &maxlen);
  EXPECT_EQ(ticks.size(), 11u);  // 5 major divisions with 2 minor each: 11 ticks
  EXPECT_NEAR(maxlen, 0.010f, 1e-6);
}

}  // namespace
