// The colour bar under the private X server: its pixels, read from the
// back buffer before the swap and from the window after it, are the map's
// bands in order from the bottom; at the closest zoom two bands fill it.
// The large X11 bar's window shows the same bands, and a map flipped in
// place is painted again.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "surface/colour/colour_database.h"
#include "surface/colour/colour_map_builders.h"
#include "surface/colour/colour_map_files.h"
#include "tests/support/gui/private_display.h"
#include "tests/support/oracle.h"
#include "viewer/colour_bar/big_bar_picture.h"
#include "viewer/colour_bar/colour_bar_keys.h"
#include "viewer/colour_bar/colour_map_switching.h"
#include "viewer/colour_bar/tests/hemispheres.h"
#include "viewer_gl/render/gl_windows.h"
#include "viewer_gl/viewer_gl_startup.h"

// The X, toolkit and GL headers come after GoogleTest's and the viewer's.
#include <GL/glx.h>
#include <X11/Intrinsic.h>
#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <Xm/RowColumn.h>

#include "viewer_gl/colour_bar/big_colour_bar.h"
#include "viewer_gl/colour_bar/colour_bar_widget.h"

namespace {

using colour_bar_test::Hemispheres;

unsigned long rgb_at(const unsigned char *px, int x, int y) {
  const unsigned char *p = px + 3 * (y * PLIV_CMAP_BAR_WIDTH + x);
  return (static_cast<unsigned long>(p[0]) << 16) | (static_cast<unsigned long>(p[1]) << 8) | p[2];
}

unsigned long map_rgb(const PLIV_COLOR_MAP *CM, int i) {
  unsigned long v = 0;
  for (int c = 0; c < 3; ++c) v = (v << 8) | static_cast<unsigned long>(std::lround(CM->M[i][c] * 255.0f));
  return v;
}

TEST(ColourBar, PixelsAreTheMapsBandsInOrder) {
  ORNU_REQUIRE_DISPLAY();
  ornu_test::TempDir tmp;
  Hemispheres h;
  PLIV_OVERLAYS *P = Hemispheres::plane(h.L, "gui", {"a"}, 'l');
  ASSERT_NE(P, nullptr);
  // top colour first: yellow, blue, green, red from the top
  PLIV_COLOR_MAP *CM =
      Hemispheres::register_map(tmp.write("four.1D.cmap", "1 1 0\n0 0 1\n0 1 0\n1 0 0\n"), "four_bands", P);
  ASSERT_NE(CM, nullptr);

  PLIV_viewer_gl_startup();
  XtToolkitInitialize();
  XtAppContext app = XtCreateApplicationContext();
  int argc = 0;
  Display *dpy =
      XtOpenDisplay(app, ornu_test::private_display_name().c_str(), "bar", "Bar", nullptr, 0, &argc, nullptr);
  ASSERT_NE(dpy, nullptr);
  Widget shell = XtVaAppCreateShell("bar", "Bar", applicationShellWidgetClass, dpy, XtNwidth, PLIV_CMAP_BAR_WIDTH,
                                    XtNheight, PLIV_CMAP_BAR_HEIGHT, nullptr);
  Widget area = PLIV_CreateCmapArea(shell, h.L);
  ASSERT_NE(area, nullptr);
  // The bar of a closed controller opens it first; this one has no window
  // to open, so nothing is drawn.
  testing::internal::CaptureStderr();
  PLIV_cmap_wid_display(h.L);
  const std::string none = testing::internal::GetCapturedStderr();
  EXPECT_NE(none.find("oo     Warning PLIV_cmap_wid_display"), std::string::npos) << none;
  EXPECT_NE(none.find("++     Notice PLIV_cmap_wid_display"), std::string::npos) << none;
  // The shell stands for the open controller the bar belongs to.
  PLIV_SO_SurfCont(h.L)->IsOpen = 1;
  XtRealizeWidget(shell);
  PLIV_CmapRender *R = PLIV_SO_SurfCont(h.L)->CmapRender;
  auto pump = [&] {
    XSync(dpy, False);
    while (XtAppPending(app) != 0) XtAppProcessEvent(app, XtIMAll);
  };
  auto viewable = [&] {
    XWindowAttributes wa;
    return XtIsRealized(area) && XGetWindowAttributes(dpy, XtWindow(area), &wa) != 0 && wa.map_state == IsViewable;
  };
  ASSERT_TRUE(ornu_test::wait_until([&] { return R->CmapContext != nullptr && viewable(); }, 30000, nullptr, pump));

  unsigned char *px = PLIV_cmap_wid_grab(h.L);
  ASSERT_NE(px, nullptr);
  const int band = PLIV_CMAP_BAR_HEIGHT / CM->N_Col;
  for (int i = 0; i < CM->N_Col; ++i)
    for (int y : {i * band + 2, i * band + band / 2, (i + 1) * band - 3})
      for (int x : {1, 10, 18}) EXPECT_EQ(rgb_at(px, x, y), map_rgb(CM, i)) << "band " << i << " row " << y;
  std::free(px);

  // After a redraw the window shows the same bands (rows counted from the top there).
  ASSERT_TRUE(PLIV_cmap_wid_handleRedisplay(h.L));
  glXWaitGL();
  for (int i = 0; i < CM->N_Col; ++i)
    EXPECT_EQ(ornu_test::read_pixel(dpy, XtWindow(area), 10, PLIV_CMAP_BAR_HEIGHT - 1 - (i * band + band / 2)),
              map_rgb(CM, i))
        << "band " << i;

  // Zoomed in to the limit, the two middle bands fill the bar half and half.
  for (int k = 0; k < 60; ++k) PLIV_ColourBarKeyPress(h.L, PLIV_CBK_ZOOM_IN, false, false, nullptr);
  px = PLIV_cmap_wid_grab(h.L);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(rgb_at(px, 10, 10), map_rgb(CM, 1));
  EXPECT_EQ(rgb_at(px, 10, 140), map_rgb(CM, 1));
  EXPECT_EQ(rgb_at(px, 10, 160), map_rgb(CM, 2));
  EXPECT_EQ(rgb_at(px, 10, 290), map_rgb(CM, 2));
  std::free(px);

  // The bar's context goes with its widget.
  R->CmapContext = nullptr;
  R->CmapWidget = nullptr;
  PLIV_SO_SurfCont(h.L)->CmapArea = nullptr;
  XtDestroyWidget(shell);
  pump();
  // The display stays open: closing it unloads the GL driver, whose cached
  // allocations would then show as leaks of an unknown module.
}

TEST(ColourBar, LargeX11BarShowsTheBandsAndFollowsAFlip) {
  ORNU_REQUIRE_DISPLAY();
  ornu_test::TempDir tmp;
  Hemispheres h;
  PLIV_OVERLAYS *P = Hemispheres::plane(h.L, "big", {"a"}, 'l');
  ASSERT_NE(P, nullptr);
  // Five bands whose edges fall between pixel rows after resampling; one
  // colour has only negative components (painted grey).
  PLIV_COLOR_MAP *CM = Hemispheres::register_map(tmp.write("five.1D.cmap", "1 1 0\n0.5 0.5 0.5\n0 0 1\n0 1 0\n1 0 0\n"),
                                                 "five_bands", P);
  ASSERT_NE(CM, nullptr);
  for (int k = 0; k < 3; ++k) CM->M[3][k] = -1.0f;

  PLIV_viewer_gl_startup();
  XtToolkitInitialize();
  XtAppContext app = XtCreateApplicationContext();
  int argc = 0;
  Display *dpy =
      XtOpenDisplay(app, ornu_test::private_display_name().c_str(), "pbar", "Pbar", nullptr, 0, &argc, nullptr);
  ASSERT_NE(dpy, nullptr);
  Widget shell = XtVaAppCreateShell("pbar", "Pbar", applicationShellWidgetClass, dpy, nullptr);
  Widget rc = XtVaCreateManagedWidget("rc", xmRowColumnWidgetClass, shell, nullptr);
  // A controller built for snapshots gets the big bar beside a GL bar of
  // one pixel.
  PLIVg_CF->X11CmapForSnapshots = 1;
  testing::internal::CaptureStderr();
  Widget gl_bar = PLIV_CreateCmapBars(rc, h.L);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Creating X11 cmap for snapshot taking only!"),
            std::string::npos);
  PLIVg_CF->X11CmapForSnapshots = 0;
  ASSERT_NE(gl_bar, nullptr);
  auto pbar = static_cast<Widget>(PLIV_SO_SurfCont(h.L)->PbarWidget);
  ASSERT_NE(pbar, nullptr);
  Dimension gw = 0, gh = 0, pw = 0, ph = 0;
  XtVaGetValues(gl_bar, XtNwidth, &gw, XtNheight, &gh, nullptr);
  XtVaGetValues(pbar, XtNwidth, &pw, XtNheight, &ph, nullptr);
  EXPECT_EQ(gw, 1);
  EXPECT_EQ(gh, 1);
  EXPECT_EQ(pw, PLIV_BIG_BAR_WIDTH);
  EXPECT_EQ(ph, PLIV_BIG_BAR_HEIGHT);
  XtRealizeWidget(shell);
  auto pump = [&] {
    XSync(dpy, False);
    while (XtAppPending(app) != 0) XtAppProcessEvent(app, XtIMAll);
  };
  auto viewable = [&] {
    XWindowAttributes wa;
    return XtIsRealized(pbar) && XGetWindowAttributes(dpy, XtWindow(pbar), &wa) != 0 && wa.map_state == IsViewable;
  };
  ASSERT_TRUE(ornu_test::wait_until(viewable, 30000, nullptr, pump));
  pump();

  // Band c fills picture rows 256 (n - 1 - c) / n .. 256 (n - c) / n from the
  // top before the resampling to 300 rows; its middle row is read back.
  auto shown = [&](int c) {
    const int n = CM->N_Col;
    const double mid = (256.0 * (n - 1 - c) + 128.0) / n * PLIV_BIG_BAR_HEIGHT / 256.0;
    return ornu_test::read_pixel(dpy, XtWindow(pbar), 10, static_cast<int>(mid));
  };
  auto expected = [&](int c) {
    if (CM->M[c][0] < 0 && CM->M[c][1] < 0 && CM->M[c][2] < 0) return 0x808080ul;
    unsigned long v = 0;
    for (int k = 0; k < 3; ++k) v = (v << 8) | static_cast<unsigned long>(CM->M[c][k] * 255.0f);
    return v;
  };
  // The resampling truncates, so a component may come out one below.
  auto near = [](unsigned long a, unsigned long b) {
    for (int s = 0; s < 24; s += 8)
      if (std::labs(static_cast<long>((a >> s) & 0xff) - static_cast<long>((b >> s) & 0xff)) > 1) return false;
    return true;
  };
  PLIV_PBAR_bigexpose_CB(pbar, h.L, nullptr);
  XSync(dpy, False);
  for (int c = 0; c < CM->N_Col; ++c) EXPECT_PRED2(near, shown(c), expected(c)) << "band " << c;
  EXPECT_PRED2(near, shown(3), 0x808080ul);  // the colour without a positive component

  // Flipped in place (the same map record): the bar is painted anew, the
  // first colour now at the top.
  PLIV_Flip_Color_Map(CM);
  ASSERT_EQ(PLIV_SwitchCmap(h.L, CM, 0), 1);
  XSync(dpy, False);
  EXPECT_EQ(shown(CM->N_Col - 1), 0xff0000ul);
  for (int c = 0; c < CM->N_Col; ++c) EXPECT_PRED2(near, shown(c), expected(c)) << "flipped band " << c;

  // A bar on the 16-bit screen gets a display context of its own: the
  // bands in 5-6-5 pixels, never a picture of the wrong depth.
  Widget shell16 =
      XtVaAppCreateShell("pbar16", "Pbar", applicationShellWidgetClass, dpy, XtNscreen, ScreenOfDisplay(dpy, 1),
                         XtNwidth, PLIV_BIG_BAR_WIDTH, XtNheight, PLIV_BIG_BAR_HEIGHT, nullptr);
  Widget pbar16 = PLIV_CreatePbarArea(shell16, h.L);
  ASSERT_NE(pbar16, nullptr);
  XtRealizeWidget(shell16);
  auto viewable16 = [&] {
    XWindowAttributes wa;
    return XGetWindowAttributes(dpy, XtWindow(pbar16), &wa) != 0 && wa.map_state == IsViewable;
  };
  ASSERT_TRUE(ornu_test::wait_until(viewable16, 30000, nullptr, pump));
  pump();
  PLIV_PBAR_bigexpose_CB(pbar16, h.L, nullptr);
  XSync(dpy, False);
  auto pixel16 = [&](int c) {
    const int n = CM->N_Col;
    const int y = static_cast<int>((256.0 * (n - 1 - c) + 128.0) / n * PLIV_BIG_BAR_HEIGHT / 256.0);
    XImage *im = XGetImage(dpy, XtWindow(pbar16), 10, y, 1, 1, AllPlanes, ZPixmap);
    const unsigned long px = im != nullptr ? XGetPixel(im, 0, 0) : ~0ul;
    if (im != nullptr) XDestroyImage(im);
    return px;
  };
  // after the flip: red, green, blue, grey, yellow from the top
  EXPECT_EQ(pixel16(4), 0xf800ul);
  EXPECT_EQ(pixel16(3), 0x07e0ul);
  EXPECT_EQ(pixel16(2), 0x001ful);
  EXPECT_EQ(pixel16(0), 0xffe0ul);
  PLIV_SO_SurfCont(h.L)->PbarWidget = pbar;
  XtDestroyWidget(shell16);
  pump();

  // Callbacks without an object say so and change nothing.
  testing::internal::CaptureStderr();
  PLIV_PBAR_bigexpose_CB(pbar, nullptr, nullptr);
  PLIV_PBAR_bigresize_CB(pbar, nullptr, nullptr);
  PLIV_PBAR_biginput_CB(pbar, nullptr, nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("NULL DO or Cont"), std::string::npos) << err;

  PLIV_CmapRender *R = PLIV_SO_SurfCont(h.L)->CmapRender;
  R->CmapContext = nullptr;  // destroyed with the bar's widget
  R->CmapWidget = nullptr;
  PLIV_SO_SurfCont(h.L)->CmapArea = nullptr;
  PLIV_SO_SurfCont(h.L)->PbarWidget = nullptr;
  XtDestroyWidget(shell);
  pump();
}

}  // namespace
