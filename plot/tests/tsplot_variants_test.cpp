// Error-bar plots (bars, caps, skipped points) and the live plot's frame
// and added pieces, read from the elements of the built plots.
#include "plot/tsplot_variants.h"

#include <cmath>
#include <vector>

#include "plot/plotpak.h"
#include "plot/tests/plot_fixture.h"

namespace {

struct bar_count {
  int vertical = 0, horizontal = 0;
};

// Lines in the colour of series entry 2 (0.9, 0, 0), the bars' colour.
bar_count bars_of(const memplot_record *mp) {
  bar_count c;
  memplot_set_color(0.9f, 0.0f, 0.0f);
  const float red = memplot_get_color();
  for (int i = 0; i < mp->element_count; ++i) {
    const memplot_element &e = mp->elements[i];
    if (e.thick < 0.0f || e.colour != red) continue;
    if (e.x1 == e.x2 && e.y1 != e.y2) ++c.vertical;
    if (e.y1 == e.y2 && e.x1 != e.x2) ++c.horizontal;
  }
  return c;
}

using ErrorBarPlot = PlotTest;

TEST_F(ErrorBarPlot, BarsOnlyBelow334PointsAndNoneWhereDyIsZero) {
  struct Case {
    int n, vertical, caps;
  } cases[] = {{300, 299, 2 * 299}, {333, 332, 2 * 332}, {334, 0, 2 * 333}, {400, 0, 2 * 399}};
  for (const Case &c : cases) {
    std::vector<float> y(c.n), dy(c.n, 0.2f);
    for (int i = 0; i < c.n; ++i) y[i] = std::sin(0.05f * i);
    dy[7] = 0.0f;
    plot_ts_set_yaxis(1, 10, -2.0f, 2.0f);  // every cap inside the frame
    memplot_record *mp = plot_ts_errorbar_mem(c.n, nullptr, y.data(), dy.data(), "x", "y", "bars");
    ASSERT_NE(mp, nullptr);
    const bar_count b = bars_of(mp);
    EXPECT_EQ(b.vertical, c.vertical) << c.n;
    EXPECT_EQ(b.horizontal, c.caps) << c.n;
    memplot_delete(mp);
  }
}

TEST_F(ErrorBarPlot, HugeValuesAreSkippedAndBadArgumentsRefused) {
  std::vector<float> x{0, 1, 2, 3}, y{1, 2, 1e11f, 2}, dy{0.1f, 0.1f, 0.1f, 0.1f};
  memplot_record *mp = plot_ts_errorbar_mem(4, x.data(), y.data(), dy.data(), nullptr, nullptr, nullptr);
  ASSERT_NE(mp, nullptr);
  // The y range spans every value, the huge one too, though that point is not drawn.
  EXPECT_GE(zzzplt_.ymax, 1e11f);
  EXPECT_LE(zzzplt_.ymin, 1.0f);
  for (int i = 0; i < mp->element_count; ++i) ASSERT_TRUE(std::isfinite(mp->elements[i].y1));
  memplot_delete(mp);
  EXPECT_EQ(plot_ts_errorbar_mem(1, nullptr, y.data(), dy.data(), nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(plot_ts_errorbar_mem(4, nullptr, nullptr, dy.data(), nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(plot_ts_errorbar_mem(4, nullptr, y.data(), nullptr, nullptr, nullptr, nullptr), nullptr);
  std::vector<float> same{2, 2, 2, 2};
  EXPECT_EQ(plot_ts_errorbar_mem(4, same.data(), y.data(), dy.data(), nullptr, nullptr, nullptr), nullptr);
}

using LivePlotFrame = PlotTest;

TEST_F(LivePlotFrame, BoxesWithZeroLinesAndPiecesAdded) {
  plot_ts_live params{};
  memplot_record *mp = plot_ts_live_mem(-3, "t", "v", nullptr, nullptr, 0.0f, 100.0f, -1.0f, 1.0f, &params);
  ASSERT_NE(mp, nullptr);
  EXPECT_STREQ(mp->name, "Tsplot");
  EXPECT_FLOAT_EQ(params.frame_left, 0.15f);
  EXPECT_FLOAT_EQ(params.frame_right, 1.27f);
  EXPECT_FLOAT_EQ(params.frame_bottom, 0.1f);
  EXPECT_FLOAT_EQ(params.frame_top, 0.95f);
  EXPECT_FLOAT_EQ(params.xbot, 0.0f);
  EXPECT_FLOAT_EQ(params.xtop, 100.0f);
  EXPECT_FLOAT_EQ(params.ybot, -1.0f);
  EXPECT_FLOAT_EQ(params.ytop, 1.0f);

  // The dotted zero line of box i lies at the middle of the box (y = 0 of
  // -1..1), drawn as many short pieces at one height.
  const float h = (0.95f - 0.1f) / (3 * 1.07f - 0.07f);
  for (int i = 0; i < 3; ++i) {
    const float mid = 0.1f + 1.07f * i * h + 0.5f * h;
    int pieces = 0;
    for (int k = 0; k < mp->element_count; ++k) {
      const memplot_element &e = mp->elements[k];
      if (e.thick >= 0.0f && std::fabs(e.y1 - mid) < 1e-4f && std::fabs(e.y2 - mid) < 1e-4f &&
          std::fabs(e.x2 - e.x1) < 0.1f)
        ++pieces;
    }
    EXPECT_GT(pieces, 10) << "box " << i;
  }

  const int before = mp->element_count;
  std::vector<float> x{0, 50, 100}, a{0.5f, 0.5f, 0.5f}, b{-0.5f, 2e10f, -0.5f}, c{0, 0, 0};
  const float *ys[] = {a.data(), b.data(), c.data()};
  EXPECT_EQ(plot_ts_live_add_mem(mp, &params, 3, x.data(), -3, ys), before);
  EXPECT_EQ(mp->element_count - before, 2 + 0 + 2);  // the huge value drops both of its lines
  EXPECT_EQ(plot_ts_live_add_mem(mp, &params, 1, x.data(), -3, ys), -1);
  EXPECT_EQ(plot_ts_live_add_mem(mp, nullptr, 3, x.data(), -3, ys), -1);

  EXPECT_EQ(plot_ts_live_mem(0, nullptr, nullptr, nullptr, nullptr, 0, 1, 0, 1, &params), nullptr);
  EXPECT_EQ(plot_ts_live_mem(1, nullptr, nullptr, nullptr, nullptr, 0, 1, 1, 1, &params), nullptr);
}

}  // namespace
