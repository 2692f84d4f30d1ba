// Scale-box axis edges: geometry, order on the screen, ticks and labels.

#include "viewer/graphs/axis_segments.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

PLIV_Axis box_axis() {
  PLIV_Axis ax{};
  ax.Style = 1;
  const float br[3][2] = {{0, 25}, {0, 10}, {0, 5}};
  for (int a = 0; a < 3; ++a) ax.BR[a][0] = br[a][0], ax.BR[a][1] = br[a][1];
  return ax;
}

TEST(AxisSegments, EdgesRunAlongTheirAxesAndSortByScreenCorner) {
  PLIV_Axis ax = box_axis();
  double corners[24], screen[24];
  PLIV_AxisBoxCorners(&ax, corners);
  // a plain projection: screen x = 10 x, screen y from the top = 400 - 10 y
  for (int c = 0; c < 8; ++c) {
    screen[3 * c] = 10 * corners[3 * c];
    screen[3 * c + 1] = 400 - 10 * corners[3 * c + 1];
    screen[3 * c + 2] = corners[3 * c + 2];
  }
  const double near_pt[3] = {0, 0, 100};
  const auto s = PLIV_AxisSegments(&ax, screen, nullptr, near_pt, 400, 3);
  ASSERT_EQ(s.size(), 12u);
  for (const auto &e : s) {
    int moves = 0;
    for (int k = 0; k < 3; ++k) moves += e.P0[k] != e.P1[k] ? (k == e.axis ? 1 : 10) : 0;
    EXPECT_EQ(moves, 1) << "edge " << e.edge;
    const double len[3] = {25, 10, 5};
    EXPECT_DOUBLE_EQ(e.world_length, len[e.axis]);
  }
  for (size_t k = 1; k < s.size(); ++k) EXPECT_LE(s[k - 1].corner_distance, s[k].corner_distance);
  EXPECT_EQ(s[0].corner_distance, 0);  // edges from corner 0 at the bottom left come first
  // equal keys keep the edges' order
  EXPECT_LT(s[0].edge, s[1].edge);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_AxisSegments(&ax, screen, nullptr, near_pt, 400, 5).empty());
  ax.Style = 0;
  EXPECT_TRUE(PLIV_AxisSegments(&ax, screen, nullptr, near_pt, 400, 3).empty());
  EXPECT_NE(testing::internal::GetCapturedStderr().find("For Scale Box type axis only."), std::string::npos);
}

TEST(AxisSegments, TicksStartNearTheOriginAndNeverDivideByZero) {
  const struct {
    double P0[3], L, t;
    std::vector<double> want;
  } cases[] = {
      {{0, 0, 0}, 25, 2, {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24}},
      {{0, 0, 0}, 25, 10, {0, 10, 20}},
      {{3, 0, 0}, 25, 10, {0, 10, 20}},  // within 1000 spacings of the origin: from the first end
      {{0, 0, 0}, 25, 0.0005, {}},       // spacing below a thousandth: no ticks
      {{0, 0, 0}, 25, 0, {}},
      {{0, 0, 0}, 25, -2, {}},
      {{0, 0, 0}, 1e9, 1, {}},  // far too many ticks
  };
  for (const auto &c : cases) {
    double start = -1;
    EXPECT_EQ(PLIV_AxisTickOffsets(c.P0, c.L, c.t, &start), c.want) << c.t;
  }
  double start = 0;
  const double far[3] = {12345, 0, 0};
  const auto f = PLIV_AxisTickOffsets(far, 30, 10, &start);
  EXPECT_DOUBLE_EQ(start, 10);  // q = (12345000 / 10000) / 1000 = 1 spacing in
}

TEST(AxisSegments, LabelsGoOnTheLongestAndOnEdgesNotParallelToIt) {
  auto seg = [](double dx, double dy) {
    PLIV_AxisSegment s{};
    s.screen_delta[0] = dx, s.screen_delta[1] = dy;
    s.screen_length = std::hypot(dx, dy);
    return s;
  };
  const struct {
    PLIV_AxisSegment a, b, c;
    bool want[3];
  } cases[] = {
      {seg(100, 0), seg(0, 50), seg(30, 30), {true, true, true}},
      {seg(100, 0), seg(90, 5), seg(0, 20), {true, false, true}},   // the second runs along the first
      {seg(10, 0), seg(100, 1), seg(50, 0), {false, true, false}},  // all parallel: the longest only
      {seg(50, 0), seg(50, 0), seg(0, 5), {false, true, true}},     // equal lengths: the later counts as longer
  };
  for (const auto &c : cases) {
    const PLIV_AxisSegment *three[3] = {&c.a, &c.b, &c.c};
    bool flags[3];
    PLIV_AxisLabelFlags(three, flags);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(flags[k], c.want[k]) << k;
  }
  EXPECT_EQ(PLIV_AxisSegmentsCosine(nullptr, &cases[0].a), 0);
}

}  // namespace
