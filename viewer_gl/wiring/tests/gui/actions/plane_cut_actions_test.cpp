// A plane cut shown in the README's viewer: its segment and sphere objects
// are registered with the viewer and drawn before the call returns, not
// left to a later redraw.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "surface/geometry/surface_plane_intersection.h"
#include "tests/support/gui/private_display.h"
#include "viewer/surface_viewer.h"
#include "viewer_gl/render/gl_windows.h"
#include "viewer_gl/render/render_loop.h"
#include "viewer_gl/wiring/tests/gui/actions/actions_support.h"

#include <X11/Xutil.h>

namespace {

using viewer_actions::ReadmeViewer;

// The picture shown in the viewer's window on the screen, as 24-bit pixels.
std::vector<unsigned long> window_picture(const PLIV_SurfaceViewer *sv) {
  Widget w = static_cast<Widget>(sv->X->GLXAREA);
  XSync(XtDisplay(w), False);
  XImage *xi = XGetImage(XtDisplay(w), XtWindow(w), 0, 0, sv->X->WIDTH, sv->X->HEIGHT, AllPlanes, ZPixmap);
  std::vector<unsigned long> out;
  if (xi == nullptr) return out;
  for (int y = 0; y < sv->X->HEIGHT; ++y)
    for (int x = 0; x < sv->X->WIDTH; ++x) out.push_back(XGetPixel(xi, x, y) & 0xffffff);
  XDestroyImage(xi);
  return out;
}

TEST(PlaneCutActions, ShownCutIsDrawnAtOnce) {
  ORNU_REQUIRE_DISPLAY();
  ReadmeViewer &v = ReadmeViewer::get();
  ASSERT_TRUE(v.set_up) << v.setup_errors;
  PLIV_SurfaceViewer *sv = v.sv;
  ASSERT_NE(v.SO, nullptr);
  ASSERT_NE(v.SO->EL, nullptr);
  const float plane[4] = {1.0f, 0.0f, 0.0f, -5.0f};
  PLIV_SURF_PLANE_INTERSECT *S = PLIV_Surf_Plane_Intersect(v.SO, plane);
  ASSERT_NE(S, nullptr);
  ASSERT_GT(S->N_IntersEdges, 0);

  PLIV_GLWindow *gw = PLIV_gl_window(static_cast<int>(sv - PLIVg_SVv));
  viewer_actions::settle();
  ASSERT_TRUE(PLIV_handleRedisplay(sv->X->GLXAREA));  // the screen shows the viewer as it stands
  ASSERT_EQ(gw->redisplay_pending, 0);
  const std::vector<unsigned long> before = window_picture(sv);
  ASSERT_FALSE(before.empty());
  const int registered = sv->N_DO;

  FILE *out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  testing::internal::CaptureStderr();
  const bool ok = PLIV_Show_SPI(S, out, v.SO, nullptr, sv);
  const std::string err = testing::internal::GetCapturedStderr();
  std::fclose(out);
  PLIV_free_SPI(S);
  ASSERT_TRUE(ok) << err;
  EXPECT_EQ(sv->N_DO, registered + 2);
  // Drawn now: nothing is left queued, and the screen already shows the cut.
  EXPECT_EQ(gw->redisplay_pending, 0);
  const std::vector<unsigned long> after = window_picture(sv);
  ASSERT_EQ(after.size(), before.size());
  EXPECT_NE(after, before);
  viewer_actions::settle();
}

}  // namespace
