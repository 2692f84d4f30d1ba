#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "plot/plotpak.h"
#include "plot/tests/plot_fixture.h"

namespace {

using PlotpakTest = PlotTest;

// The line elements written since element `from`.
std::vector<memplot_element> lines_from(int from) {
  const memplot_record *mp = memplot_get_active();
  std::vector<memplot_element> v;
  for (int i = from; i < mp->element_count; ++i)
    if (mp->elements[i].thick >= 0.0f) v.push_back(mp->elements[i]);
  return v;
}

TEST_F(PlotpakTest, PageOfANewPlotMapsUserToPlotUnits) {
  memplot_create("p", 2.0f);
  EXPECT_EQ(zzzplt_.xpgmax, 2.0f);
  EXPECT_EQ(zzzplt_.xcltop, 2.0f);
  plotpak_line(0, 0, 2, 1);
  const auto v = lines_from(1);
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0].x2, 2.0f);
  EXPECT_EQ(v[0].y2, 1.0f);
}

TEST_F(PlotpakTest, PenDrawingEntriesAndTheEntriesWithoutEffect) {
  memplot_create("p", 1.0f);
  plotpak_line(0, 0, 0.5f, 0.5f);
  plotpak_drawto(1.0f, 0.25f);  // on from where the pen stopped
  auto v = lines_from(1);
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[1].x1, 0.5f);
  EXPECT_EQ(v[1].y1, 0.5f);
  EXPECT_EQ(v[1].x2, 1.0f);
  EXPECT_EQ(v[1].y2, 0.25f);
  const int before = memplot_get_active()->element_count;
  const float xs[] = {0.1f, 0.2f, 0.3f}, ys[] = {0.9f, 0.8f, 0.9f};
  plotpak_polyline(3, xs, ys);
  v = lines_from(before);
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0].x1, 0.1f);
  EXPECT_EQ(v[1].x2, 0.3f);
  const int after = memplot_get_active()->element_count;
  plotpak_frame();
  plotpak_noop();
  EXPECT_EQ(memplot_get_active()->element_count, after);
}

TEST_F(PlotpakTest, LogarithmicMappingAndRefusedParameters) {
  memplot_create("p", 1.0f);
  ASSERT_EQ(plotpak_set(0.1f, 0.9f, 0.1f, 0.9f, 1, 1000, 0, 1, 3), 0);
  float px, py;
  plotpak_zzphys(10, 0.5f, &px, &py);
  EXPECT_NEAR(px, 0.1f + 0.8f / 3.0f, 1e-6);
  EXPECT_NEAR(py, 0.5f, 1e-6);
  plotpak_zzphys(0, 0, &px, &py);  // log10(1e-37) before scaling
  EXPECT_NEAR(px, -37.0f * (0.8f / 3.0f) + 0.1f, 1e-4);
  float ux;
  plotpak_unphys(0.1f + 0.8f / 1.5f, 0.5f, &ux, nullptr);
  EXPECT_NEAR(ux, 100.0f, 1e-3);
  // Refused: the mapping stays, and the process goes on.
  testing::internal::CaptureStderr();
  EXPECT_EQ(plotpak_set(0.1f, 0.9f, 0.1f, 0.9f, 5, 5, 0, 1, 1), 1);
  EXPECT_EQ(plotpak_set(0.1f, 0.9f, 0.1f, 0.9f, 0, 5, 0, 1, 3), 1);  // log of 0
  EXPECT_EQ(plotpak_set(0.0f, 2.0f, 0.0f, 1.0f, 0, 5, 0, 1, 1), 1);  // beyond the page
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(" ********** Illegal parameters in SET **********"), std::string::npos);
  EXPECT_EQ(zzzplt_.ixcoor, -1);
  EXPECT_EQ(zzzplt_.xmax, 1000.0f);
}

TEST_F(PlotpakTest, DashesContinueAcrossLines) {
  memplot_create("p", 1.0f);
  plotpak_setlin(2);
  plotpak_phline(0, 0.5f, 0.021f, 0.5f);
  // The exact walk may end a line with a piece of no length where a dash
  // ends on the line's end: count what is drawn.
  const auto drawn = [](int from) {
    std::vector<memplot_element> v;
    for (const auto &e : lines_from(from))
      if (std::fabs(e.x2 - e.x1) + std::fabs(e.y2 - e.y1) > 1e-6f) v.push_back(e);
    return v;
  };
  auto v = drawn(1);
  ASSERT_EQ(v.size(), 2u);
  EXPECT_NEAR(v[0].x1, 0.0f, 1e-6);
  EXPECT_NEAR(v[0].x2, 0.007f, 1e-6);
  EXPECT_NEAR(v[1].x1, 0.014f, 1e-6);
  EXPECT_NEAR(v[1].x2, 0.021f, 1e-6);
  // The last dash ended with the line: the pattern goes on with its gap.
  plotpak_phline(0.021f, 0.5f, 0.028f, 0.5f);
  EXPECT_EQ(drawn(1).size(), 2u);
  plotpak_phline(0.028f, 0.5f, 0.031f, 0.5f);
  v = drawn(1);
  ASSERT_EQ(v.size(), 3u);
  EXPECT_NEAR(v[2].x1, 0.028f, 1e-6);
  EXPECT_NEAR(v[2].x2, 0.031f, 1e-6);
  // A solid pattern draws even a zero-length line (a dot).
  plotpak_setlin(1);
  const int before = memplot_get_active()->element_count;
  plotpak_phline(0.3f, 0.3f, 0.3f, 0.3f);
  EXPECT_EQ(lines_from(before).size(), 1u);
}

// Patterns that cannot be walked are refused, and no line is cut into
// more pieces than a page can show: each of these used to loop for ever or
// make about a billion elements.
TEST_F(PlotpakTest, UnusableOrTooDenseDashesDrawTheLineWhole) {
  memplot_create("p", 1.0f);
  plotpak_setlin(2);
  const float zeros[2] = {0.0f, 0.0f}, nans[2] = {NAN, -0.01f}, huge[2] = {INFINITY, -1.0f};
  testing::internal::CaptureStderr();
  for (const float *bad : {zeros, nans, huge}) {
    pp_int n = 2;
    EXPECT_EQ(setdsh_(&n, bad), 1);
    EXPECT_EQ(zzdash_.ndash, 2);
    EXPECT_FLOAT_EQ(zzdash_.xldash[0], 0.007f);  // style 2 stays
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("dash pattern refused"), std::string::npos) << err;
  // A state written directly is not walked either.
  for (const float *bad : {zeros, nans}) {
    zzdash_.ndash = 2;
    zzdash_.xldash[0] = bad[0];
    zzdash_.xldash[1] = bad[1];
    zzdash_.xid = 0.0f;
    const int before = memplot_get_active()->element_count;
    plotpak_phline(0, 0.5f, 1, 0.5f);
    EXPECT_EQ(lines_from(before).size(), 1u);
  }
  // Dashes of 1e-7 over a line of 1: drawn whole.
  const float tiny[2] = {1e-7f, -1e-7f};
  plotpak_setdsh(2, tiny);
  int before = memplot_get_active()->element_count;
  plotpak_phline(0, 0.5f, 1, 0.5f);
  EXPECT_EQ(lines_from(before).size(), 1u);
  // A page 1e10 wide: its dashed frame line stays a handful of elements.
  memplot_create("wide", 1e10f);
  plotpak_setlin(2);
  before = memplot_get_active()->element_count;
  plotpak_phline(0, 0.5f, 1e10f, 0.5f);
  EXPECT_EQ(lines_from(before).size(), 1u);
  // Ordinary dashes are untouched by the cap (1 / 0.014 periods, 72 dashes).
  plotpak_setlin(2);
  before = memplot_get_active()->element_count;
  plotpak_phline(0, 0.5f, 1.0f, 0.5f);
  EXPECT_NEAR(static_cast<double>(lines_from(before).size()), 72.0, 1.0);
}

TEST_F(PlotpakTest, ClippingKeepsDirectionAndMovesThePenToTheUnclippedEnd) {
  memplot_create("p", 2.0f);
  plotpak_setclip(0, 0, 1, 1);
  plotpak_line(2, 0.5f, -1, 0.5f);
  auto v = lines_from(1);
  ASSERT_EQ(v.size(), 1u);
  EXPECT_FLOAT_EQ(v[0].x1, 1.0f);
  EXPECT_FLOAT_EQ(v[0].x2, 0.0f);
  EXPECT_FLOAT_EQ(zzzplt_.xphold, -1.0f);
  plotpak_dotpt(1.5f, 0.5f);  // outside: no dot, the pen moves
  EXPECT_EQ(lines_from(1).size(), 1u);
  EXPECT_FLOAT_EQ(zzzplt_.xphold, 1.5f);
  plotpak_setclip(0.5f, 0, 0.2f, 1);  // x min >= x max: the whole page
  EXPECT_EQ(zzzplt_.xclbot, 0.0f);
  EXPECT_EQ(zzzplt_.xcltop, 2.0f);
}

TEST_F(PlotpakTest, ColourIndexTableIsClamped) {
  memplot_create("p", 1.0f);
  struct Case {
    pp_int index;
    float packed;
  } cases[] = {{0, 0.0f}, {2, 255.0f * 65536}, {3, 255.0f}, {9, 255.0f * 256 + 255}};
  for (const Case &c : cases) {
    pp_int i = c.index;
    colidx_(&i);
    EXPECT_EQ(memplot_get_color(), c.packed) << c.index;
  }
}

}  // namespace
