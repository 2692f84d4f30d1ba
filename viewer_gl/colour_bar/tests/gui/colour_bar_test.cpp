// The colour bar under the private X server: its pixels, read from the
// back buffer before the swap and from the window after it, are the map's
// bands in order from the bottom; at the closest zoom two bands fill it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "surface/colour/colour_database.h"
#include "surface/colour/colour_map_files.h"
#include "tests/support/gui/private_display.h"
#include "tests/support/oracle.h"
#include "viewer/colour_bar/colour_bar_keys.h"
#include "viewer/colour_bar/tests/hemispheres.h"
#include "viewer_gl/gl_windows.h"
#include "viewer_gl/viewer_gl_startup.h"

// The X, toolkit and GL headers come after GoogleTest's and the viewer's.
#include <GL/glx.h>
#include <X11/Intrinsic.h>
#include <X11/Shell.h>
#include <X11/StringDefs.h>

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

  glXMakeCurrent(dpy, None, nullptr);
  PLIV_forget_current_context();
  glXDestroyContext(dpy, static_cast<GLXContext>(R->CmapContext));
  R->CmapContext = nullptr;
  R->CmapWidget = nullptr;
  PLIV_SO_SurfCont(h.L)->CmapArea = nullptr;
  XtDestroyWidget(shell);
  pump();
  // The display stays open: closing it unloads the GL driver, whose cached
  // allocations would then show as leaks of an unknown module.
}

}  // namespace
