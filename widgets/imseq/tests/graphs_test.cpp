// The data the viewer's graphs hand to the plot package: grey-map curves
// against numpy, which rows the row graphs take, the flag markers, and the
// surface plot's refusals and angle wrapping.
// clang-format off
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "image/mri_image.h"
#include "plot/memplot.h"
#include "tests/support/oracle.h"
// X after GoogleTest (its macros clash with its templates).
#include "widgets/imseq/graphs.h"
// clang-format on

namespace {

// Builds the single command-line argument that carries the values to Python. A not-a-number is
// spelled "nan" here because the C library may print it with a sign or another form. An empty
// vector gives an empty string, which the script turns into an empty array.
std::string join(const std::vector<float> &v) {
  std::string s;
  for (float f : v) s += (std::isnan(f) ? std::string("nan") : std::to_string(f)) + " ";
  return s;
}

// numpy's version of the grey-map curves, printed as x, y, h lines.
const char *kGreyMapOracle = R"(
import sys, numpy as np
nlev, bot, top = int(sys.argv[1]), float(sys.argv[2]), float(sys.argv[3])
grey = np.array(sys.argv[4].split(), dtype=float)
vals = np.array(sys.argv[5].split(), dtype=float) if sys.argv[5].strip() else np.zeros(0)
d = np.float32((np.float32(top) - np.float32(bot)) / nlev)
x = np.empty(2 * nlev + 2); y = np.empty(2 * nlev + 2)
x[0] = bot
i = np.arange(nlev)
x[2 * i + 1] = bot + i * d; x[2 * i + 2] = bot + (i + 1) * d; x[-1] = top
g = np.clip(grey / 256.0, 0, 255)
y[2 * i + 1] = g; y[2 * i + 2] = g; y[0] = y[1]; y[-1] = y[-2]
vals = vals[np.isfinite(vals)]
b = np.trunc((vals - bot) * (nlev / (top - bot)))
b = np.clip(b, 0, nlev - 1).astype(int)
counts = np.bincount(b, minlength=nlev)
hmax = counts[1:].max() if nlev >= 2 else 0
h = []
if hmax > 0:
    hh = np.minimum(255, 255 / np.sqrt(hmax) * np.sqrt(counts))
    h = np.zeros(2 * nlev + 2); h[2 * i + 1] = hh; h[2 * i + 2] = hh
for row in (x, y, h):
    print(' '.join('%.6g' % v for v in row))
)";

TEST(ImseqGraphs, GreyMapCurvesAgreeWithNumpy) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct grey_case {
    const char *what;
    int nlev;
    float bot, top;
    std::vector<float> values;
  };
  // With 8 levels over 0 to 80 a bin is 10 wide, and 80 and 95 are clipped into bin 7 beside 79.
  // Bin 0 is left out when the histogram's scale is chosen, so the second case has a largest count
  // of 0 and an empty h. In the third case the scale comes from the single counts in bins 1 to 3,
  // so bin 0 would pass 255 and is cut there.
  const std::vector<grey_case> cases = {
      {"spread values", 8, 0.0f, 80.0f, {1, 15, 22, 22, 37, 41, 59, 60, 61, 79, 80, 95}},
      {"all at or below bot: no histogram", 4, 10.0f, 20.0f, {10, 5, 10, -3}},
      {"a large bin 0 is clipped at 255", 4, 0.0f, 4.0f, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3}},
      {"values that are not numbers go nowhere", 5, -1.0f, 1.0f, {nan, inf, -inf, 0.5f, -0.5f, 0.9f}},
      {"no image", 6, 2.0f, 8.0f, {}},
  };
  for (const grey_case &c : cases) {
    std::vector<int> grey(c.nlev);
    for (int i = 0; i < c.nlev; ++i) grey[i] = -300 + i * 70000 / c.nlev;  // below 0 and above 255 * 256 too
    std::vector<float> x, y, h;
    // An empty vector's data() need not be null, so the case without an image passes an explicit
    // null with a count of 0.
    ASSERT_TRUE(ISQ_graymap_curves(c.nlev, c.bot, c.top, grey.data(), c.values.empty() ? nullptr : c.values.data(),
                                   static_cast<int>(c.values.size()), &x, &y, &h))
        << c.what;
    std::string g;
    for (int v : grey) g += std::to_string(v) + " ";
    const auto r = ornu_test::run_python(
        kGreyMapOracle, {std::to_string(c.nlev), std::to_string(c.bot), std::to_string(c.top), g, join(c.values)});
    ASSERT_TRUE(r.ok()) << c.what << r.out;
    std::vector<std::vector<double>> rows;
    size_t at = 0;
    // Each print ends its row with a newline, so find succeeds for every row. An empty h arrives
    // as a blank line and must still become a row of its own, or the count of three below would
    // fail.
    while (at < r.out.size()) {
      const size_t end = r.out.find('\n', at);
      rows.push_back(ornu_test::parse_numbers(r.out.substr(at, end - at)));
      at = end + 1;
    }
    ASSERT_EQ(rows.size(), 3u) << c.what;
    const std::vector<float> *mine[3] = {&x, &y, &h};
    for (int k = 0; k < 3; ++k) {
      ASSERT_EQ(mine[k]->size(), rows[k].size()) << c.what << " curve " << k;
      // The script prints six significant digits, so the allowed difference grows with the size of
      // the value.
      for (size_t i = 0; i < rows[k].size(); ++i)
        EXPECT_NEAR((*mine[k])[i], rows[k][i], 1e-4 * (1 + std::fabs(rows[k][i]))) << c.what << " curve " << k;
    }
  }
  std::vector<float> x, y, h;
  const int grey[4] = {0, 1, 2, 3};
  EXPECT_FALSE(ISQ_graymap_curves(4, 3.0f, 3.0f, grey, nullptr, 0, &x, &y, &h)) << "no range, no map";
}

// Counts the plot elements drawn in one colour. The colour goes through memplot's own set and get,
// so it is packed exactly as the elements' colours are and can be compared with ==. The current
// colour is black afterwards.
int count_colour(const memplot_record *mp, float r, float g, float b) {
  memplot_set_color(r, g, b);
  const float packed = memplot_get_color();
  memplot_set_color(0, 0, 0);
  int n = 0;
  for (int i = 0; i < mp->element_count; ++i)
    if (mp->elements[i].colour == packed) ++n;
  return n;
}

TEST(ImseqGraphs, RowGraphsTakeTheCrosshairRowAndThoseAbove) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct row_case {
    int count, jbot, xmark;
    bool marker;
    int rows;   // graphed rows
    int marks;  // marker lines of each colour
  };
  // The graphed rows run upwards from jbot and stop at row 0: a count of 9 at jbot 3 gives rows 3,
  // 2, 1 and 0, and a count of 2 at jbot 6 gives rows 6 and 5. An xmark of 40 or -1 lies outside
  // the 16 columns, so no marker is drawn although it is asked for.
  const row_case cases[] = {
      {9, 0, 5, true, 1, 4},  {9, 3, 5, true, 4, 4},  {2, 6, 5, true, 2, 4},
      {3, 5, 5, false, 3, 0}, {3, 5, 40, true, 3, 0}, {3, 5, -1, true, 3, 0},
  };
  for (const row_case &c : cases) {
    MRI_IMAGE *im = mri_new(16, 8, MRI_float);
    float *v = mri_float_ptr(im);
    for (int i = 0; i < 16 * 8; ++i) v[i] = static_cast<float>(i % 7);
    // These values act as tracers: the plot call replaces them in the image itself, but only in
    // rows it graphs, so the loop after the call can tell which rows were taken.
    for (int y = 0; y < 8; ++y) v[3 + y * 16] = nan;  // one column not a number in every row
    memplot_record *mp = ISQ_rowgraph_plot(im, c.count, c.jbot, c.xmark, c.marker);
    ASSERT_NE(mp, nullptr);
    for (int y = 0; y < 8; ++y) {
      const bool graphed = y <= c.jbot && y > c.jbot - c.rows;
      EXPECT_EQ(std::isnan(v[3 + y * 16]), !graphed) << "row " << y << " of jbot " << c.jbot;
    }
    EXPECT_EQ(count_colour(mp, 0.8f, 0.0f, 0.2f), c.marks) << c.jbot << " " << c.xmark;
    EXPECT_EQ(count_colour(mp, 0.2f, 0.0f, 0.8f), c.marks) << c.jbot << " " << c.xmark;
    memplot_delete(mp);
    mri_free(im);
  }
  // Rows count from 0, so in an image of 8 rows a jbot of 8 is the first one past the end.
  MRI_IMAGE *im = mri_new(16, 8, MRI_float);
  EXPECT_EQ(ISQ_rowgraph_plot(im, 3, 8, 0, true), nullptr) << "crosshair below the image";
  EXPECT_EQ(ISQ_rowgraph_plot(im, 3, -1, 0, true), nullptr);
  mri_free(im);
}

TEST(ImseqGraphs, SurfacePlotRefusalsMarkerAndAngles) {
  MRI_IMAGE *small = mri_new(2, 9, MRI_float);
  EXPECT_EQ(plot_image_surface(nullptr, 0, 0, 1, 55, 285), nullptr);
  EXPECT_EQ(plot_image_surface(small, 0, 0, 1, 55, 285), nullptr);
  mri_free(small);
  // An image whose pixels cannot be turned leaves no plot behind.
  MRI_IMAGE *bare = mri_new_3D_nodata(12, 10, 1, MRI_float);
  // The count is compared before and after, since a plot opened before the refusal would otherwise
  // stay in the list.
  const int plots = memplot_list_count();
  EXPECT_EQ(plot_image_surface(bare, 0, 0, 1, 55, 285), nullptr);
  EXPECT_EQ(memplot_list_count(), plots);
  EXPECT_EQ(memplot_find("imsurf"), nullptr);
  mri_free(bare);
  MRI_IMAGE *im = mri_new(12, 10, MRI_float);
  float *v = mri_float_ptr(im);
  for (int i = 0; i < 120; ++i) v[i] = static_cast<float>((i % 12) * (i / 12));
  struct mark_case {
    int column, row, marks;
  };
  // Row 0 is a valid place for the marker, while column 12 is one past the last of 12.
  for (const mark_case &c : {mark_case{4, 0, 4}, mark_case{6, 5, 4}, mark_case{12, 3, 0}, mark_case{-1, -1, 0}}) {
    memplot_record *mp = plot_image_surface(im, c.column, c.row, -1, 55, 285);
    ASSERT_NE(mp, nullptr);
    // Guards the counts of 0 below, which an empty plot would also give.
    EXPECT_GT(mp->element_count, 100) << "the mesh is drawn";
    EXPECT_EQ(count_colour(mp, 0.8f, 0.0f, 0.2f), c.marks) << c.column << "," << c.row;
    EXPECT_EQ(count_colour(mp, 0.2f, 0.0f, 0.8f), c.marks) << c.column << "," << c.row;
    // Searching backwards from position 0 is a prefix test, so the name may carry a suffix.
    EXPECT_EQ(std::string(mp->name).rfind("imsurf", 0), 0u);
    memplot_delete(mp);
  }
  mri_free(im);
  // Whole turns are added or removed until the angle is at least 0 and below 360: -725 + 3 * 360 =
  // 355, and 360 itself becomes 0.
  const std::pair<float, float> angles[] = {{5 - 90, 275}, {365, 5}, {-725, 355}, {360, 0}, {359.5f, 359.5f}};
  for (const auto &[in, out] : angles) EXPECT_FLOAT_EQ(ISQ_surfgraph_wrap(in), out) << in;
}

}  // namespace
