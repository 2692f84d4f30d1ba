// The render loop and the coordinates of a viewer drawing under the private
// X server: one redraw per burst of requests, the filtered render's
// viewports, pixel grabs, projections against numpy, depth sorting and
// selection lines, and GL states tracked and put back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "surface/link/work_procedures.h"
#include "tests/support/oracle.h"
#include "viewer/surface_viewer.h"
#include "viewer_gl/render/convolution_kernels.h"
#include "viewer_gl/render/gl_state_track.h"
#include "viewer_gl/render/gl_windows.h"
#include "viewer_gl/render/render_loop.h"
#include "viewer_gl/render/screen_coords.h"
#include "viewer_gl/render/tests/gui/drawing_fixture.h"

// The X and GL headers come after GoogleTest's.
#include <GL/gl.h>
#include <GL/glu.h>

using namespace drawing_test;

namespace {

int g_redraws = 0;
void counting_pass(PLIV_SurfaceViewer *, PLIV_DO *) { ++g_redraws; }

TEST_F(GLViewer, ABurstOfRedisplayRequestsGivesOneRedraw) {
  pass_.set(&PLIV_DrawingPassHooks::pass, counting_pass);
  g_redraws = 0;
  for (int k = 0; k < 10; ++k) PLIV_postRedisplay(reinterpret_cast<PLIV_Widget>(&area_), nullptr, nullptr);
  EXPECT_EQ(PLIV_workproc_count(), 1);
  while (!PLIV_workproc_callback(nullptr)) {
  }
  EXPECT_EQ(g_redraws, 1);
  PLIV_postRedisplay(reinterpret_cast<PLIV_Widget>(&area_), nullptr, nullptr);
  while (!PLIV_workproc_callback(nullptr)) {
  }
  EXPECT_EQ(g_redraws, 2);

  // A request of a closed viewer, or of one without a context yet, is done
  // with undrawn (asking to run again would have the toolkit call it at
  // once, over and over); the next request after it is queued and drawn.
  // A switch of nothing makes no GL call.
  sv_->Open = 0;
  PLIV_postRedisplay(reinterpret_cast<PLIV_Widget>(&area_), nullptr, nullptr);
  PLIV_forget_current_context();
  EXPECT_TRUE(PLIV_workproc_callback(nullptr));
  EXPECT_EQ(PLIV_workproc_count(), 0);
  EXPECT_EQ(PLIV_gl_window(0)->redisplay_pending, 0);
  EXPECT_EQ(g_redraws, 2);
  sv_->Open = 1;
  PLIV_gl_window(0)->context = nullptr;
  PLIV_postRedisplay(reinterpret_cast<PLIV_Widget>(&area_), nullptr, nullptr);
  EXPECT_TRUE(PLIV_workproc_callback(nullptr));
  EXPECT_EQ(g_redraws, 2);
  PLIV_gl_window(0)->context = ctx_;
  PLIV_postRedisplay(reinterpret_cast<PLIV_Widget>(&area_), nullptr, nullptr);
  EXPECT_TRUE(PLIV_workproc_callback(nullptr));
  EXPECT_EQ(g_redraws, 3);
  const long calls = PLIV_glXMakeCurrent_calls();
  EXPECT_TRUE(PLIV_glXMakeCurrent(dpy_, win_, ctx_, "test", "again", 0));
  EXPECT_EQ(PLIV_glXMakeCurrent_calls(), calls);
  // A failed attempt names the routine itself, and the next call retries.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_glXMakeCurrent(nullptr, win_, ctx_, "a caller", "nowhere", 0));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Failed in glXMakeCurrent.\n\n"), std::string::npos) << err;
  EXPECT_NE(err.find("Called from PLIV_glXMakeCurrent\n"), std::string::npos) << err;
  EXPECT_TRUE(PLIV_glXMakeCurrent(dpy_, win_, ctx_, "test", "again", 0));
  EXPECT_EQ(PLIV_glXMakeCurrent_calls(), calls + 2);
}

std::vector<std::vector<int>> g_viewports;
void viewport_pass(PLIV_SurfaceViewer *, PLIV_DO *) {
  GLint vp[4];
  glGetIntegerv(GL_VIEWPORT, vp);
  g_viewports.push_back({vp[0], vp[1], vp[2], vp[3]});
}

TEST_F(GLViewer, FilteredRenderShiftsTheViewportPerKernelCell) {
  pass_.set(&PLIV_DrawingPassHooks::pass, viewport_pass);
  g_viewports.clear();
  PLIV_ConvKernel *k = PLIV_kernel(1, 1);
  ASSERT_NE(k, nullptr);
  PLIV_kernel_sobel(k);
  PLIV_convolve_display(sv_, nullptr, k);
  ASSERT_EQ(g_viewports.size(), 9u);
  for (int i = 0, n = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j, ++n) EXPECT_EQ(g_viewports[n], (std::vector<int>{-j, -i, kSize, kSize})) << n;
  GLint vp[4];
  glGetIntegerv(GL_VIEWPORT, vp);
  EXPECT_EQ(std::vector<int>(vp, vp + 4), (std::vector<int>{0, 0, kSize, kSize}));
  PLIV_kernel_free(k);
}

TEST_F(GLViewer, GrabRefusesUnknownDepths) {
  for (int depth : {2, GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA, 7}) EXPECT_EQ(PLIV_grabPixels(depth, 4, 4), nullptr);
  unsigned char *px = PLIV_grabPixels(0, 4, 4);  // taken as luminance
  EXPECT_NE(px, nullptr);
  std::free(px);
}

std::string doubles(const double *v, int n) {
  std::ostringstream s;
  s.precision(17);
  for (int i = 0; i < n; ++i) s << (i ? "," : "") << v[i];
  return s.str();
}

TEST_F(GLViewer, ProjectionsAgreeWithNumpy) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(30.0, 1.0, 1.0, 900.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(3, 2, 40, 0, 0, 0, 0, 1, 0);
  const double world[9] = {0, 0, 0, 4.5, -2, 3, -6, 5, -10};
  double screen[9], check[9];
  int quad[3];
  ASSERT_TRUE(PLIV_World2ScreenCoords(sv_, 3, world, screen, quad, false, true));
  GLdouble mv[16], pr[16];
  glGetDoublev(GL_MODELVIEW_MATRIX, mv);
  glGetDoublev(GL_PROJECTION_MATRIX, pr);
  // Independent projection: clip = P M x, window from the viewport, y flipped.
  const std::string script =
      "import numpy as np\n"
      "M=np.array([" + doubles(mv, 16) + "]).reshape(4,4).T\n"
      "P=np.array([" + doubles(pr, 16) + "]).reshape(4,4).T\n"
      "W=np.array([" + doubles(world, 9) + "]).reshape(3,3)\n"
      "for w in W:\n"
      "  c=P@M@np.append(w,1); n=c[:3]/c[3]\n"
      "  x=(n[0]+1)/2*64; y=(n[1]+1)/2*64; z=(n[2]+1)/2\n"
      "  print('%.12f %.12f %.12f'%(x,64-y-1,z))\n";
  const std::string out = ornu_test::run_python(script).out;
  std::istringstream in(out);
  for (double &v : check) in >> v;
  ASSERT_TRUE(in) << out;
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(screen[k], check[k], 1e-6) << k;
  // The window centre is quadrant 2 (x >= W/2, y <= H/2 after the flip).
  EXPECT_EQ(quad[0], screen[0] >= 32 ? (screen[1] > 32 ? 3 : 2) : (screen[1] > 32 ? 0 : 1));

  // Back from the window: the near and far points under a projected point
  // lie on the line through it and the eye.
  double nearp[3], farp[3];
  ASSERT_TRUE(PLIV_NormScreenToWorld(nullptr, screen[3] / 64, (64 - 1 - screen[4]) / 64, nearp, farp, false));
  double back[3];
  ASSERT_TRUE(PLIV_World2ScreenCoords(nullptr, 1, farp, back, nullptr, false, true));
  EXPECT_NEAR(back[0], screen[3], 1e-6);
  EXPECT_NEAR(back[1], screen[4], 1e-6);
  EXPECT_FALSE(PLIV_World2ScreenCoords(nullptr, 1, world, screen, nullptr, true, false));
}

TEST_F(GLViewer, DepthSortOrdersFarToNearAndSelectionLinesMeetTheirPixel) {
  look_down_z();
  float pts[9] = {0, 0, 20, 1, 1, -200, -1, 0, -20};  // near, far, between
  float win[9];
  int *order = PLIV_DepthSort(pts, 3, nullptr, 0, win);
  ASSERT_NE(order, nullptr);
  EXPECT_EQ(order[0], 1);
  EXPECT_EQ(order[1], 2);
  EXPECT_EQ(order[2], 0);
  std::free(order);
  order = PLIV_DepthSort(pts, 3, nullptr, 1, nullptr);  // the kept buffer, copied back
  ASSERT_NE(order, nullptr);
  std::free(order);
  EXPECT_FLOAT_EQ(pts[0], win[0]);
  EXPECT_FLOAT_EQ(pts[5], win[5]);
  EXPECT_EQ(PLIV_DepthSort(nullptr, -1, nullptr, 0, nullptr), nullptr);

  // The near and far points under window position (x, y from the top)
  // project back onto it, at depths 0 and 1, also under a rotated view; the
  // extra positions come out as their own near points.
  PLIV_GeomViewStruct &g = sv_->GVS[sv_->StdView];
  const float q[4] = {0.0f, 0.38268343f, 0.0f, 0.92387953f};  // 45 degrees about y
  for (int k = 0; k < 4; ++k) g.currentQuat[k] = q[k];
  g.translateVec[0] = 2.0f;
  double p0[3], p1[3], extra[6];
  const int xs[2] = {5, 60}, ys[2] = {7, 50};
  ASSERT_TRUE(PLIV_GetSelectionLine(sv_, 20, 10, p0, p1, 0, nullptr, nullptr, nullptr));
  EXPECT_EQ(PLIV_gl_window(0)->last_sel_win[0], 20);
  EXPECT_EQ(PLIV_gl_window(0)->last_sel_win[1], kSize - 10 - 1);
  ASSERT_TRUE(PLIV_GetSelectionLine(sv_, 20, 10, nullptr, nullptr, 2, xs, ys, extra));
  double both[6] = {p0[0], p0[1], p0[2], p1[0], p1[1], p1[2]}, back[6];
  ASSERT_TRUE(PLIV_World2ScreenCoords(sv_, 2, both, back, nullptr, true, true));
  for (int k : {0, 3}) {
    EXPECT_NEAR(back[k], 20, 1e-4);
    EXPECT_NEAR(back[k + 1], 10, 1e-4);
  }
  EXPECT_NEAR(back[2], 0, 1e-6);
  EXPECT_NEAR(back[5], 1, 1e-6);
  ASSERT_TRUE(PLIV_World2ScreenCoords(sv_, 2, extra, back, nullptr, true, true));
  EXPECT_NEAR(back[0], 5, 1e-4);
  EXPECT_NEAR(back[1], 7, 1e-4);
  EXPECT_NEAR(back[3], 60, 1e-4);
  EXPECT_NEAR(back[4], 50, 1e-4);
}

TEST_F(GLViewer, TrackedStatesArePutBackOrKept) {
  glDisable(GL_POLYGON_STIPPLE);
  glEnable(GL_LIGHTING);
  DList *stu = nullptr;
  ASSERT_TRUE(PLIV_GLStateTrack("new", &stu, "test", nullptr, 0));
  ASSERT_TRUE(PLIV_GLStateTrack("set", &stu, "test", "GL_POLYGON_STIPPLE", 1));
  ASSERT_TRUE(PLIV_GLStateTrack("set", &stu, "test", "GL_LIGHTING", 0));
  EXPECT_TRUE(glIsEnabled(GL_POLYGON_STIPPLE));
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  ASSERT_TRUE(PLIV_GLStateTrack("r", &stu, "test", nullptr, 0));
  EXPECT_FALSE(glIsEnabled(GL_POLYGON_STIPPLE));
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  ASSERT_TRUE(PLIV_GLStateTrack("new", &stu, "test", nullptr, 0));
  ASSERT_TRUE(PLIV_GLStateTrack("set", &stu, "test", "GL_POLYGON_STIPPLE", 1));
  ASSERT_TRUE(PLIV_GLStateTrack("k", &stu, "test", nullptr, 0));
  EXPECT_TRUE(glIsEnabled(GL_POLYGON_STIPPLE));
  glDisable(GL_POLYGON_STIPPLE);
  // A capability outside the tracked four reaches GL as an invalid code,
  // and GL reports it.
  while (glGetError() != GL_NO_ERROR) {
  }
  ASSERT_TRUE(PLIV_GLStateTrack("new", &stu, "test", nullptr, 0));
  EXPECT_TRUE(PLIV_GLStateTrack("set", &stu, "test", "GL_FOG", 1));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_ENUM));
  EXPECT_FALSE(glIsEnabled(GL_FOG));
  while (glGetError() != GL_NO_ERROR) {
  }
  ASSERT_TRUE(PLIV_GLStateTrack("r", &stu, "test", nullptr, 0));
  while (glGetError() != GL_NO_ERROR) {
  }
}


}  // namespace
