// Plots drawn into pixmaps of the private server: the plot-to-pixel mapping
// with and without free aspect, line widths and caps, polyline chaining,
// elements without an X form, drawables of another depth, substitute
// drawing functions, and plots drawn through RGB images compared with the
// headless renderer's image of the same plot.
// clang-format off
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "widgets/tests/gui/plot_test_support.h"

// The support header brings the X headers, after GoogleTest's.
#include "image/mri_image.h"
#include "plot/memplot.h"
#include "plot/memplot_rgb.h"
#include "widgets/plot_rgb_window.h"
#include "widgets/plot_x11.h"
#include "widgets/x_images.h"
// clang-format on

namespace {

using plot_test::connection;

constexpr unsigned long kWhite = 0xffffff, kRed = 0xff0000, kBlue = 0x0000ff, kBlack = 0;

// A new active plot of aspect 1.3 (the old one with that name is removed).
memplot_record *fresh_plot(const char *name) {
  memplot_delete(memplot_find(name));
  memplot_create(name, 1.3f);
  return memplot_get_active();
}

TEST(PlotToX11, MappingOfBoxesWithAndWithoutFreeAspect) {
  ORNU_REQUIRE_DISPLAY();
  auto &t = connection();
  ASSERT_NE(t.dc, nullptr);
  memplot_record *mp = fresh_plot("mapping");
  memplot_set_color(1.0f, 0.0f, 0.0f);
  memplot_fill_box(0.1f, 0.1f, 0.5f, 0.4f);

  // Expected pixel ranges worked out by hand from the scales:
  // 400 x 200 kept aspect: both scales 199.999; free: x 307.69, y 199.999;
  // 651 x 501 kept aspect: both 500.77.
  struct Case {
    int w, h, mask, left, right, top, bottom;  // the filled columns and rows, inclusive
  } cases[] = {
      {400, 200, 0, 19, 98, 119, 178},
      {400, 200, MEMPLOT_FREE_ASPECT, 30, 152, 119, 178},
      {651, 501, 0, 50, 249, 300, 449},
  };
  for (const Case &c : cases) {
    Pixmap p = plot_test::filled_pixmap(c.w, c.h, kWhite);
    memplot_to_X11(t.dpy, p, mp, 0, 0, c.mask);
    const auto px = plot_test::read_all(t.dpy, p, c.w, c.h);
    ASSERT_EQ(px.size(), static_cast<size_t>(c.w * c.h));
    auto at = [&](int x, int y) { return px[static_cast<size_t>(y * c.w + x)]; };
    const std::string where = std::to_string(c.w) + "x" + std::to_string(c.h) + " mask " + std::to_string(c.mask);
    EXPECT_EQ(at(c.left, c.top), kRed) << where;
    EXPECT_EQ(at(c.right, c.bottom), kRed) << where;
    EXPECT_EQ(at(c.left - 1, c.top), kWhite) << where;
    EXPECT_EQ(at(c.right + 1, c.bottom), kWhite) << where;
    EXPECT_EQ(at(c.left, c.top - 1), kWhite) << where;
    EXPECT_EQ(at(c.right, c.bottom + 1), kWhite) << where;
    XFreePixmap(t.dpy, p);
  }

  // Erase mode draws the same box in white.
  Pixmap p = plot_test::filled_pixmap(400, 200, kBlack);
  memplot_to_X11(t.dpy, p, mp, 0, 0, MEMPLOT_ERASE);
  EXPECT_EQ(ornu_test::read_pixel(t.dpy, p, 50, 150), kWhite);
  EXPECT_EQ(ornu_test::read_pixel(t.dpy, p, 150, 150), kBlack);
  XFreePixmap(t.dpy, p);
  memplot_delete(mp);
}

TEST(PlotToX11, OutlinedBoxesAreFilledOnlyWithTheSwitch) {
  ORNU_REQUIRE_DISPLAY();
  auto &t = connection();
  memplot_record *mp = fresh_plot("outline");
  memplot_set_color(1.0f, 0.0f, 0.0f);
  memplot_box(0.1f, 0.1f, 0.5f, 0.4f);  // columns 19..98, rows 119..178 on 400 x 200
  for (int fill : {0, 1}) {
    memplot_X11_set_fill_rects(fill);
    Pixmap p = plot_test::filled_pixmap(400, 200, kWhite);
    memplot_to_X11(t.dpy, p, mp, 0, 0, 0);
    EXPECT_EQ(ornu_test::read_pixel(t.dpy, p, 19, 150), kRed) << fill;
    EXPECT_EQ(ornu_test::read_pixel(t.dpy, p, 60, 150), fill ? kRed : kWhite) << fill;
    XFreePixmap(t.dpy, p);
  }
  memplot_X11_set_fill_rects(0);
  const int old = memplot_X11_get_debug();
  memplot_X11_set_debug(1);
  EXPECT_EQ(memplot_X11_get_debug(), 1);
  memplot_X11_set_debug(old);
  memplot_delete(mp);
}

TEST(PlotToX11, LineWidthsAndCaps) {
  ORNU_REQUIRE_DISPLAY();
  auto &t = connection();
  // On 651 x 501 the thickness scale is 500.77: 0.004 gives width 2 with
  // butt caps, 0.008 width 4 with round caps.  The line runs from column 300
  // to 600 on row 100.
  struct Case {
    float thick;
    std::vector<int> rows_on, rows_off;
    bool past_end_on;
  } cases[] = {
      {0.0f, {100}, {99, 101}, false},
      {0.004f, {99, 100}, {98, 101}, false},
      {0.008f, {98, 99, 100, 101}, {97, 102}, true},
  };
  for (const Case &c : cases) {
    memplot_record *mp = fresh_plot("widths");
    memplot_set_color(0.0f, 0.0f, 1.0f);
    memplot_set_thick(c.thick);
    memplot_line(0.6f, 0.8f, 1.2f, 0.8f);
    Pixmap p = plot_test::filled_pixmap(651, 501, kWhite);
    memplot_to_X11(t.dpy, p, mp, 0, 0, 0);
    for (int r : c.rows_on) EXPECT_EQ(ornu_test::read_pixel(t.dpy, p, 450, r), kBlue) << c.thick << " row " << r;
    for (int r : c.rows_off) EXPECT_EQ(ornu_test::read_pixel(t.dpy, p, 450, r), kWhite) << c.thick << " row " << r;
    EXPECT_EQ(ornu_test::read_pixel(t.dpy, p, 300, 100), kBlue) << c.thick;
    EXPECT_EQ(ornu_test::read_pixel(t.dpy, p, 299, 100), c.past_end_on ? kBlue : kWhite) << c.thick;
    EXPECT_EQ(ornu_test::read_pixel(t.dpy, p, 601, 100), c.past_end_on ? kBlue : kWhite) << c.thick;
    XFreePixmap(t.dpy, p);
    memplot_delete(mp);
  }
}

TEST(PlotToX11, ChainedSegmentsBecomeOnePolyline) {
  ORNU_REQUIRE_DISPLAY();
  auto &t = connection();
  memplot_record *mp = fresh_plot("chain");
  memplot_set_color(0.0f, 0.0f, 0.0f);
  // P->Q, R->Q (drawn reversed), R->S; then a lone segment elsewhere.
  memplot_line(0.1f, 0.1f, 0.5f, 0.5f);
  memplot_line(0.9f, 0.1f, 0.5f, 0.5f);
  memplot_line(0.9f, 0.1f, 1.2f, 0.9f);
  memplot_line(0.1f, 0.9f, 0.3f, 0.9f);
  Pixmap p = plot_test::filled_pixmap(200, 150, kWhite);
  memplot_X11_set_debug(1);
  testing::internal::CaptureStderr();
  memplot_to_X11(t.dpy, p, mp, 0, 0, 0);
  const std::string err = testing::internal::GetCapturedStderr();
  memplot_X11_set_debug(0);
  EXPECT_NE(err.find("polyline of 3 segments"), std::string::npos) << err;
  EXPECT_EQ(err.find("polyline of", err.find("polyline of") + 1), std::string::npos) << err;
  XFreePixmap(t.dpy, p);
  memplot_delete(mp);
}

TEST(PlotToX11, NothingDrawnForOpacityOnlyOtherDepthsOrBadArguments) {
  ORNU_REQUIRE_DISPLAY();
  auto &t = connection();
  memplot_record *mp = fresh_plot("nothing");
  memplot_set_opacity(0.5f);
  Pixmap p = plot_test::filled_pixmap(60, 40, kWhite);
  memplot_to_X11(t.dpy, p, mp, 0, 0, 0);
  for (unsigned long v : plot_test::read_all(t.dpy, p, 60, 40)) ASSERT_EQ(v, kWhite);

  memplot_set_color(1.0f, 0.0f, 0.0f);
  memplot_fill_box(0.0f, 0.0f, 1.3f, 1.0f);
  // A start past the end, and a bitmap of depth 1: untouched, no X error.
  memplot_to_X11(t.dpy, p, mp, mp->element_count, 0, 0);
  EXPECT_EQ(ornu_test::read_pixel(t.dpy, p, 30, 20), kWhite);
  Pixmap bitmap = XCreatePixmap(t.dpy, DefaultRootWindow(t.dpy), 60, 40, 1);
  GC gc = XCreateGC(t.dpy, bitmap, 0, nullptr);
  XSetForeground(t.dpy, gc, 0);
  XFillRectangle(t.dpy, bitmap, gc, 0, 0, 60, 40);
  memplot_to_X11(t.dpy, bitmap, mp, 0, 0, 0);
  XImage *xi = XGetImage(t.dpy, bitmap, 0, 0, 60, 40, 1, XYPixmap);
  ASSERT_NE(xi, nullptr);
  EXPECT_EQ(XGetPixel(xi, 30, 20), 0UL);
  XDestroyImage(xi);
  XFreeGC(t.dpy, gc);
  XFreePixmap(t.dpy, bitmap);
  memplot_to_X11(t.dpy, p, nullptr, 0, 0, 0);
  memplot_to_X11(nullptr, p, mp, 0, 0, 0);
  // The same plot on the 24-bit pixmap is drawn.
  memplot_to_X11(t.dpy, p, mp, 0, 0, 0);
  EXPECT_EQ(ornu_test::read_pixel(t.dpy, p, 30, 20), kRed);
  XFreePixmap(t.dpy, p);
  memplot_delete(mp);
}

TEST(PlotToX11, PseudoColorScreenGetsTheNearestCells) {
  ORNU_REQUIRE_DISPLAY();
  // A connection of its own: the renderer describes one display's visual.
  Display *dpy = XOpenDisplay(ornu_test::private_display_name().c_str());
  ASSERT_NE(dpy, nullptr);
  ASSERT_GE(ScreenCount(dpy), 3);
  const int screen = 2;
  ASSERT_EQ(DefaultDepth(dpy, screen), 8);
  Pixmap p = XCreatePixmap(dpy, RootWindow(dpy, screen), 40, 30, 8);
  GC gc = XCreateGC(dpy, p, 0, nullptr);
  XSetForeground(dpy, gc, BlackPixel(dpy, screen));
  XFillRectangle(dpy, p, gc, 0, 0, 40, 30);
  memplot_X11_visual *v = memplot_X11_visual_info(dpy, p);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->classKIND, PseudoColor);
  EXPECT_EQ(v->depth, 8);
  EXPECT_GE(v->ncolour, 2);
  memplot_X11_free_visual(v);

  memplot_record *mp = fresh_plot("pseudo");
  memplot_set_color(1.0f, 1.0f, 1.0f);
  memplot_fill_box(0.0f, 0.0f, 1.3f, 1.0f);
  memplot_to_X11(dpy, p, mp, 0, 0, MEMPLOT_FREE_ASPECT);
  XImage *xi = XGetImage(dpy, p, 0, 0, 40, 30, AllPlanes, ZPixmap);
  ASSERT_NE(xi, nullptr);
  XColor c;
  c.pixel = XGetPixel(xi, 20, 15);
  XDestroyImage(xi);
  XQueryColor(dpy, DefaultColormap(dpy, screen), &c);
  EXPECT_EQ(c.red >> 8, 255);
  EXPECT_EQ(c.green >> 8, 255);
  EXPECT_EQ(c.blue >> 8, 255);
  memplot_X11_forget_display(dpy);
  XFreeGC(dpy, gc);
  XFreePixmap(dpy, p);
  XCloseDisplay(dpy);
  memplot_delete(mp);
}

int g_calls = 0, g_start = -1;
void counting_drawfunc(Display *, Drawable, memplot_record *, int start, int, int) {
  ++g_calls;
  g_start = start;
}

TEST(PlotToX11, SubstituteDrawingFunctionsStayBound) {
  ORNU_REQUIRE_DISPLAY();
  auto &t = connection();
  memplot_record *mp = fresh_plot("bound");
  memplot_set_color(1.0f, 0.0f, 0.0f);
  memplot_fill_box(0.0f, 0.0f, 1.3f, 1.0f);
  memplot_fill_box(0.0f, 0.0f, 1.3f, 1.0f);
  Pixmap a = plot_test::filled_pixmap(40, 40, kWhite), b = plot_test::filled_pixmap(40, 40, kWhite);
  g_calls = 0;
  memplot_set_X11_drawfunc(counting_drawfunc);
  memplot_to_X11(t.dpy, a, mp, 1, 0, 0);
  EXPECT_EQ(memplot_get_X11_drawfunc(), nullptr);
  memplot_to_X11(t.dpy, a, mp, -5, 0, 0);
  EXPECT_EQ(g_calls, 2);
  EXPECT_EQ(g_start, 0);
  EXPECT_EQ(ornu_test::read_pixel(t.dpy, a, 20, 20), kWhite);
  memplot_to_X11(t.dpy, b, mp, 0, 0, 0);  // not bound: drawn with X requests
  EXPECT_EQ(g_calls, 2);
  EXPECT_EQ(ornu_test::read_pixel(t.dpy, b, 20, 20), kRed);
  memplot_X11_forget_drawable(a);
  memplot_to_X11(t.dpy, a, mp, 0, 0, 0);
  EXPECT_EQ(g_calls, 2);
  XFreePixmap(t.dpy, a);
  XFreePixmap(t.dpy, b);
  memplot_delete(mp);
}

// The headless renderer's image of the whole plot for a w x h drawable.
std::vector<unsigned long> expected_rgb(const memplot_record *mp, int w, int h, bool twice) {
  const int nx = twice ? 2 * w : w, ny = twice ? 2 * h : h;
  MRI_IMAGE *im = mri_new(nx, ny, MRI_rgb);
  std::memset(mri_rgb_bytes(im), 255, static_cast<size_t>(nx * ny * 3));
  memplot_RGB_set_flag(1);
  memplot_to_RGB_sef(im, mp, 0, 0, 1);
  memplot_RGB_set_flag(0);
  if (twice) {
    MRI_IMAGE *half = mri_rgb_halve(im);
    mri_free(im);
    im = half;
  }
  std::vector<unsigned long> out;
  const uint8_t *p = mri_rgb_bytes(im);
  for (int i = 0; i < w * h; ++i)
    out.push_back((static_cast<unsigned long>(p[3 * i]) << 16) | (p[3 * i + 1] << 8) | p[3 * i + 2]);
  mri_free(im);
  return out;
}

TEST(PlotThroughRgb, MatchesTheHeadlessImageAtEachSizeRule) {
  ORNU_REQUIRE_DISPLAY();
  auto &t = connection();
  memplot_window_set_DC(t.dc);
  memplot_record *mp = fresh_plot("through_rgb");
  memplot_set_color(0.0f, 0.0f, 0.9f);
  memplot_set_thick(0.01f);
  memplot_line(0.1f, 0.1f, 1.2f, 0.9f);
  memplot_set_color(0.9f, 0.2f, 0.0f);
  memplot_fill_circle(0.65f, 0.5f, 0.2f);
  struct Case {
    int w, h;
    bool twice;
  } cases[] = {{19, 19, true}, {130, 100, true}, {2047, 30, true}, {2048, 30, false}};
  for (const Case &c : cases) {
    Pixmap p = plot_test::filled_pixmap(c.w, c.h, kBlack);
    memplot_to_window_CB(t.dpy, p, mp, 0, 0, 0);
    const auto got = plot_test::read_all(t.dpy, p, c.w, c.h);
    const auto want = expected_rgb(mp, c.w, c.h, c.twice);
    ASSERT_EQ(got.size(), want.size());
    size_t differ = 0;
    for (size_t i = 0; i < got.size(); ++i) differ += got[i] != want[i];
    EXPECT_EQ(differ, 0U) << c.w << "x" << c.h;
    size_t white = 0;
    for (unsigned long v : got) white += v == kWhite;
    EXPECT_GT(white, 0U) << "the white fill shows where nothing is drawn";
    XFreePixmap(t.dpy, p);
  }

  // Below 19 pixels in either direction nothing is drawn.
  Pixmap narrow = plot_test::filled_pixmap(18, 300, kBlack);
  memplot_to_window_CB(t.dpy, narrow, mp, 0, 0, 0);
  for (unsigned long v : plot_test::read_all(t.dpy, narrow, 18, 300)) ASSERT_EQ(v, kBlack);
  XFreePixmap(t.dpy, narrow);

  // Bound as the substitute of a pixmap, the X renderer hands it over.
  Pixmap q = plot_test::filled_pixmap(60, 50, kBlack);
  memplot_set_X11_drawfunc(memplot_to_window_CB);
  memplot_to_X11(t.dpy, q, mp, 0, 0, 0);
  EXPECT_EQ(plot_test::read_all(t.dpy, q, 60, 50), expected_rgb(mp, 60, 50, true));
  memplot_X11_forget_drawable(q);
  XFreePixmap(t.dpy, q);
  memplot_delete(mp);
}

}  // namespace
