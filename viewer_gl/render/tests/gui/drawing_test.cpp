// The viewer's drawing under the private X server: the render loop's one
// redraw per burst of requests, projections against numpy, and the drawing
// of a surface mesh (its default colour, and a GL state left as found).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "surface/link/work_procedures.h"
#include "surface/log/command_lists.h"
#include "surface/log/message_log.h"
#include "surface/mesh/first_neighbours.h"
#include "surface/objects/axis_objects.h"
#include "surface/objects/box_ball_surfaces.h"
#include "surface/objects/surface_object.h"
#include "tests/support/gui/private_display.h"
#include "tests/support/oracle.h"
#include "viewer/surface_viewer.h"
#include "viewer_gl/render/convolution_kernels.h"
#include "viewer_gl/surfaces/crosshair_markers.h"
#include "viewer_gl/render/display_pass.h"
#include "viewer_gl/render/gl_context.h"
#include "viewer_gl/render/gl_state_track.h"
#include "viewer_gl/render/gl_windows.h"
#include "viewer_gl/objects/mask_drawing.h"
#include "viewer_gl/surfaces/mesh_drawing.h"
#include "viewer_gl/render/render_loop.h"
#include "viewer_gl/objects/plane_drawing.h"
#include "viewer_gl/render/screen_coords.h"
#include "viewer_gl/objects/segment_drawing.h"
#include "viewer_gl/render/text_box.h"
#include "viewer_gl/objects/sphere_point_drawing.h"
#include "viewer_gl/viewer_gl_startup.h"

// The X and GL headers come after GoogleTest's.
#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/glx.h>
#include <GL/freeglut.h>

namespace {

constexpr int kSize = 64;

// One viewer of the process's array drawing into a plain double-buffered GL
// window; its drawing-area "widget" is a stand-in address, which is all the
// render loop compares.
class GLViewer : public ::testing::Test {
 protected:
  PLIV_DrawingPassScope pass_;  // the pass in force again after each test
  void SetUp() override {
    ORNU_REQUIRE_DISPLAY();
    dpy_ = ornu_test::private_display();
    PLIV_viewer_gl_startup();
    int attrs[] = {GLX_RGBA, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, GLX_DEPTH_SIZE, 16,
                   GLX_DOUBLEBUFFER, None};
    vi_ = glXChooseVisual(dpy_, DefaultScreen(dpy_), attrs);
    ASSERT_NE(vi_, nullptr);
    ctx_ = glXCreateContext(dpy_, vi_, nullptr, True);
    ASSERT_NE(ctx_, nullptr);
    XSetWindowAttributes swa{};
    swa.colormap = cmap_ = XCreateColormap(dpy_, RootWindow(dpy_, vi_->screen), vi_->visual, AllocNone);
    win_ = XCreateWindow(dpy_, RootWindow(dpy_, vi_->screen), 0, 0, kSize, kSize, 0, vi_->depth, InputOutput,
                         vi_->visual, CWColormap, &swa);
    XMapWindow(dpy_, win_);
    XSync(dpy_, False);
    PLIVg_SVv = PLIV_Alloc_SurfaceViewer_Struct(1);
    ASSERT_NE(PLIVg_SVv, nullptr);
    PLIVg_N_SVv = 1;
    sv_ = &PLIVg_SVv[0];
    sv_->X->GLXAREA = reinterpret_cast<PLIV_Widget>(&area_);
    sv_->Open = 1;
    PLIV_reset_gl_windows();
    PLIV_GLWindow *w = PLIV_gl_window(0);
    w->display = dpy_;
    w->drawable = win_;
    w->context = ctx_;
    w->double_buffered = 1;
    ASSERT_TRUE(PLIV_glXMakeCurrent(dpy_, win_, ctx_, "test", "test", 1));
    sv_->DrawAreaWidthOffset = sv_->DrawAreaHeightOffset = 10;
    PLIV_context_Init(sv_);
    PLIV_resize_viewer(0, kSize, kSize);
    while (!PLIV_workproc_callback(nullptr)) {
    }
  }
  void TearDown() override {
    if (dpy_ == nullptr) return;
    glXMakeCurrent(dpy_, None, nullptr);
    PLIV_forget_current_context();
    PLIV_reset_gl_windows();
    if (PLIVg_SVv != nullptr) PLIV_Free_SurfaceViewer_Struct_Vect(PLIVg_SVv, PLIVg_N_SVv);
    PLIVg_SVv = nullptr;
    PLIVg_N_SVv = 0;
    if (ctx_ != nullptr) glXDestroyContext(dpy_, ctx_);
    if (win_ != 0) XDestroyWindow(dpy_, win_);
    if (cmap_ != 0) XFreeColormap(dpy_, cmap_);
    if (vi_ != nullptr) XFree(vi_);
    XSync(dpy_, False);
  }

  Display *dpy_ = nullptr;
  XVisualInfo *vi_ = nullptr;
  GLXContext ctx_ = nullptr;
  Colormap cmap_ = 0;
  Window win_ = 0;
  int area_ = 0;
  PLIV_SurfaceViewer *sv_ = nullptr;
};

int g_redraws = 0;
void counting_pass(PLIV_SurfaceViewer *, PLIV_DO *) { ++g_redraws; }

TEST_F(GLViewer, ABurstOfRedisplayRequestsGivesOneRedraw) {
  pass_.set(counting_pass);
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
}

std::vector<std::vector<int>> g_viewports;
void viewport_pass(PLIV_SurfaceViewer *, PLIV_DO *) {
  GLint vp[4];
  glGetIntegerv(GL_VIEWPORT, vp);
  g_viewports.push_back({vp[0], vp[1], vp[2], vp[3]});
}

TEST_F(GLViewer, FilteredRenderShiftsTheViewportPerKernelCell) {
  pass_.set(viewport_pass);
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

// A camera on the z axis looking at the origin through a 30 degree view.
void look_down_z() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(30.0, 1.0, 1.0, 900.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(0, 0, 30, 0, 0, 0, 0, 1, 0);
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
}

// The 0xRRGGBB colour of the back buffer at the window point of world point p.
unsigned long pixel_at(const double p[3]) {
  double w[3];
  PLIV_World2ScreenCoords(nullptr, 1, p, w, nullptr, false, false);
  unsigned char px[3] = {};
  glFinish();
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(static_cast<int>(w[0]), static_cast<int>(w[1]), 1, 1, GL_RGB, GL_UNSIGNED_BYTE, px);
  return (static_cast<unsigned long>(px[0]) << 16) | (px[1] << 8) | px[2];
}

TEST_F(GLViewer, SpheresAndPointsShowTheirColoursWhateverTheLight) {
  look_down_z();
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glLineWidth(1.0f);
  glPointSize(1.0f);
  PLIV_SphereDO *balls = PLIV_Alloc_SphereDO(2, "balls", nullptr, SP_type);
  ASSERT_NE(balls, nullptr);
  ASSERT_NE(balls->quadric, nullptr);  // made through the installed hook
  const float centres[6] = {-3, 0, 0, 3, 0, 0}, colours[8] = {1, 0, 0, 1, 0, 1, 0, 1};
  for (int k = 0; k < 6; ++k) balls->cxyz[k] = centres[k];
  balls->colv = static_cast<float *>(std::malloc(sizeof colours));
  for (int k = 0; k < 8; ++k) balls->colv[k] = colours[k];
  PLIV_SphereDO *points = PLIV_Alloc_SphereDO(1, "points", nullptr, PNT_type);
  ASSERT_NE(points, nullptr);
  points->cxyz[1] = 3.0f;
  points->DefaultRad = 5.0f;
  const float blue[4] = {0, 0, 1, 1};
  for (int k = 0; k < 4; ++k) points->DefaultCol[k] = blue[k];

  GLdouble mv_before[16], mv_after[16];
  glGetDoublev(GL_MODELVIEW_MATRIX, mv_before);
  EXPECT_TRUE(PLIV_DrawSphereDO(balls, sv_));
  EXPECT_TRUE(PLIV_DrawPointDO(points, sv_));
  glGetDoublev(GL_MODELVIEW_MATRIX, mv_after);
  for (int k = 0; k < 16; ++k) EXPECT_EQ(mv_before[k], mv_after[k]);
  GLfloat width = 0, size = 0, emission[4] = {1, 1, 1, 1};
  glGetFloatv(GL_LINE_WIDTH, &width);
  glGetFloatv(GL_POINT_SIZE, &size);
  glGetMaterialfv(GL_FRONT, GL_EMISSION, emission);
  EXPECT_EQ(width, 1.0f);
  EXPECT_EQ(size, 1.0f);
  EXPECT_EQ(emission[0] + emission[1] + emission[2], 0.0f);

  const double left[3] = {-3, 0, 0}, right[3] = {3, 0, 0}, top[3] = {0, 3, 0}, empty[3] = {0, -3, 0};
  EXPECT_EQ(pixel_at(left), 0xff0000UL);
  EXPECT_EQ(pixel_at(right), 0x00ff00UL);
  EXPECT_EQ(pixel_at(top), 0x0000ffUL);
  EXPECT_EQ(pixel_at(empty), 0UL);

  // A node-based object must name its parent; null draws nothing.
  PLIV_SphereDO *on_nodes = PLIV_Alloc_SphereDO(1, "nodes", "no-such-surface", NBSP_type);
  ASSERT_NE(on_nodes, nullptr);
  EXPECT_FALSE(PLIV_DrawSphereDO(on_nodes, sv_));  // parent not found
  EXPECT_FALSE(PLIV_DrawSphereDO(nullptr, sv_));
  PLIV_free_SphereDO(on_nodes);
  PLIV_free_SphereDO(points);
  PLIV_free_SphereDO(balls);
}

TEST_F(GLViewer, FreeSegmentsDrawInTheirColoursAndWidths) {
  look_down_z();
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glLineWidth(1.0f);
  const float n0[6] = {-5, 0, 0, 0, -5, 0}, n1[6] = {5, 0, 0, 0, 5, 0};
  const float colv[8] = {1, 0, 0, 1, 0, 1, 0, 1}, thickv[2] = {3, 5};
  PLIV_SegmentDO *SDO = PLIV_CreateSegmentDO(2, 0, 0, 1, "cross", "segments-1", 2.0f, nullptr, 0, "", nullptr,
                                             nullptr, nullptr, n0, n1, colv, thickv);
  ASSERT_NE(SDO, nullptr);
  SDO->StipPattern = 0xFFFF;
  const GLboolean stipple_before = glIsEnabled(GL_LINE_STIPPLE);
  ASSERT_TRUE(PLIV_DrawSegmentDO(SDO, sv_));
  GLfloat width = 0;
  glGetFloatv(GL_LINE_WIDTH, &width);
  EXPECT_EQ(width, 1.0f);
  EXPECT_EQ(glIsEnabled(GL_LINE_STIPPLE), stipple_before);
  const double on_red[3] = {3, 0, 0}, on_green[3] = {0, 3, 0}, off[3] = {3, 3, 0};
  EXPECT_EQ(pixel_at(on_red), 0xff0000UL);
  EXPECT_EQ(pixel_at(on_green), 0x00ff00UL);
  EXPECT_EQ(pixel_at(off), 0UL);
  SDO->Stipple = 7;
  EXPECT_FALSE(PLIV_DrawSegmentDO(SDO, sv_));
  glGetFloatv(GL_LINE_WIDTH, &width);
  EXPECT_EQ(width, 1.0f);
  PLIV_free_SegmentDO(SDO);
  EXPECT_FALSE(PLIV_DrawSegmentDO(nullptr, sv_));

  // node-based segments whose parent is neither a surface nor a graph
  const int ids[1] = {0};
  PLIV_SegmentDO *on_nodes = PLIV_CreateSegmentDO(1, 0, 2, 1, "nodes", "segments-2", 2.0f, "no-such-parent", 1, "",
                                                  nullptr, ids, ids, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(on_nodes, nullptr);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_DrawSegmentDO(on_nodes, sv_));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Object's parent surface/graph set not found."),
            std::string::npos);
  PLIV_free_SegmentDO(on_nodes);
}

TEST_F(GLViewer, CrossHairArmsShowTheAxesOutsideThePickPass) {
  look_down_z();
  glDisable(GL_DEPTH_TEST);
  glLineWidth(1.0f);
  ASSERT_NE(sv_->Ch, nullptr);  // made through the installed maker
  sv_->Ch->ShowSphere = 0;
  std::vector<unsigned char> px(kSize * kSize * 3);
  auto draw = [&] {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    EXPECT_TRUE(PLIV_DrawCrossHair(sv_));
    glFinish();
    glReadPixels(0, 0, kSize, kSize, GL_RGB, GL_UNSIGNED_BYTE, px.data());
  };
  auto count = [&](unsigned long rgb) {
    int n = 0;
    for (int i = 0; i < kSize * kSize; ++i)
      n += ((static_cast<unsigned long>(px[3 * i]) << 16) | (px[3 * i + 1] << 8) | px[3 * i + 2]) == rgb;
    return n;
  };
  draw();
  EXPECT_GT(count(0xff0000UL), 4);  // the x arms
  EXPECT_GT(count(0x00ff00UL), 4);  // the y arms
  const double centre[3] = {0, 0, 0};
  EXPECT_EQ(pixel_at(centre), 0UL);  // the gap
  GLfloat width = 0;
  glGetFloatv(GL_LINE_WIDTH, &width);
  EXPECT_EQ(width, 1.0f);
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  sv_->DO_PickMode = 1;
  draw();
  EXPECT_EQ(count(0UL), kSize * kSize);
  sv_->DO_PickMode = 0;
  glEnable(GL_DEPTH_TEST);
}

TEST_F(GLViewer, WindowLinesRunBetweenTheirPixels) {
  glEnable(GL_LIGHTING);
  PLIV_GeomViewStruct &g = sv_->GVS[sv_->StdView];
  const float identity[4] = {0, 0, 0, 1};
  for (int k = 0; k < 4; ++k) g.currentQuat[k] = identity[k];
  sv_->iState = 0;
  if (sv_->FOV == nullptr) sv_->FOV = static_cast<float *>(std::calloc(1, sizeof(float)));  // the viewer frees it
  ASSERT_NE(sv_->FOV, nullptr);
  sv_->FOV[0] = 30.0f;
  sv_->Aspect = 1.0f;
  for (float &t : g.translateVec) t = 0.0f;
  look_down_z();
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // Flushed rather than swapped, so the back buffer keeps the picture (the
  // fixture's window may not be on screen yet).
  PLIV_gl_window(0)->double_buffered = 0;
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_DrawWindowLine(sv_, 10, 20, 54, 20, 0));
  EXPECT_TRUE(PLIV_DrawWindowLine(sv_, 10, 20, 54, 20, 0));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("meth = 0"), err.rfind("meth = 0"));  // warned once
  EXPECT_NE(err.find("meth = 0"), std::string::npos);
  glFinish();
  glReadBuffer(GL_BACK);
  unsigned char px[3] = {};
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(32, kSize - 20 - 1, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, px);
  EXPECT_EQ(px[0], 255);  // magenta emission (the material's lighting adds to it)
  EXPECT_EQ(px[2], 255);
  glReadPixels(32, kSize - 40 - 1, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, px);
  EXPECT_EQ(px[0], 0);
  PLIV_gl_window(0)->double_buffered = 1;
}

// A flat 5 x 5 grid of nodes one unit apart in the view's plane.
PLIV_SurfaceObject *grid() {
  const int n = 5;
  auto *nodes = static_cast<float *>(std::malloc(n * n * 3 * sizeof(float)));
  auto *faces = static_cast<int *>(std::malloc((n - 1) * (n - 1) * 6 * sizeof(int)));
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      float *p = &nodes[3 * (j * n + i)];
      p[0] = static_cast<float>(i - 2);
      p[1] = static_cast<float>(j - 2);
      p[2] = 0.0f;
    }
  int f = 0;
  for (int j = 0; j + 1 < n; ++j)
    for (int i = 0; i + 1 < n; ++i) {
      const int a = j * n + i;
      const int t[6] = {a, a + 1, a + n + 1, a, a + n + 1, a + n};
      for (int k = 0; k < 6; ++k) faces[f++] = t[k];
    }
  PLIV_SurfaceObject *SO = PLIV_NewSO(&nodes, n * n, &faces, (n - 1) * (n - 1) * 2, nullptr);
  if (SO != nullptr && SO->FN == nullptr && SO->EL != nullptr)
    SO->FN = PLIV_Build_FirstNeighb(SO->EL, SO->N_Node, nullptr, 0);
  return SO;
}

TEST_F(GLViewer, NeighbourAlongAScreenDirection) {
  PLIV_SurfaceObject *SO = grid();
  ASSERT_NE(SO, nullptr);
  ASSERT_NE(SO->FN, nullptr);
  look_down_z();
  PLIV_GeomViewStruct &g = sv_->GVS[sv_->StdView];
  const float identity[4] = {0, 0, 0, 1};
  for (int k = 0; k < 4; ++k) g.currentQuat[k] = identity[k];
  for (int k = 0; k < 3; ++k) g.translateVec[k] = g.RotaCenter[k] = 0.0f;
  // Node 12 is the centre; window y runs downward, so "up" is (0, -1).
  struct Case {
    float jump;
    int node;
    double dx, dy;
    int expected;
  } cases[] = {
      {1, 12, 1, 0, 13},   // right
      {1, 12, 0, -1, 17},  // up the screen: the row above
      {2, 12, 1, 0, 14},   // two rings out
      {3, 12, 1, 0, 9},    // third ring (the diagonals run one way): (4, 1), right and a bit down
      {1, 14, 1, 0, -1},   // at the right edge nothing lies further right
      {3, 14, 1, 0, -1},   // in no ring either
  };
  for (const Case &c : cases) {
    sv_->KeyNodeJump = c.jump;
    const double dir[2] = {c.dx, c.dy};
    EXPECT_EQ(PLIV_NodeNeighborAlongScreenDirection(sv_, SO, c.node, dir), c.expected)
        << "jump " << c.jump << " node " << c.node << " dir " << c.dx << "," << c.dy;
  }
  EXPECT_EQ(PLIV_NodeNeighborAlongScreenDirection(sv_, nullptr, 0, nullptr), -2);
  PLIV_Free_Surface_Object(SO);
}

// A square of two triangles facing the eye, filling the middle of the view.
PLIV_SurfaceObject *square() {
  auto *nodes = static_cast<float *>(std::malloc(12 * sizeof(float)));
  auto *faces = static_cast<int *>(std::malloc(6 * sizeof(int)));
  const float n[12] = {-5, -5, 0, 5, -5, 0, 5, 5, 0, -5, 5, 0};
  const int f[6] = {0, 1, 2, 0, 2, 3};
  for (int k = 0; k < 12; ++k) nodes[k] = n[k];
  for (int k = 0; k < 6; ++k) faces[k] = f[k];
  return PLIV_NewSO(&nodes, 4, &faces, 2, nullptr);
}

struct GLSnapshot {
  GLboolean caps[6];
  GLint poly[2];
  GLint client[3];
  bool operator==(const GLSnapshot &o) const {
    for (int k = 0; k < 6; ++k)
      if (caps[k] != o.caps[k]) return false;
    return poly[0] == o.poly[0] && poly[1] == o.poly[1] && client[0] == o.client[0] && client[1] == o.client[1] &&
           client[2] == o.client[2];
  }
};

GLSnapshot snapshot() {
  GLSnapshot s{};
  const GLenum caps[6] = {GL_LIGHTING, GL_POLYGON_STIPPLE, GL_DEPTH_TEST, GL_POLYGON_OFFSET_FILL, GL_COLOR_MATERIAL,
                          GL_CULL_FACE};
  for (int k = 0; k < 6; ++k) s.caps[k] = glIsEnabled(caps[k]);
  glGetIntegerv(GL_POLYGON_MODE, s.poly);
  s.client[0] = glIsEnabled(GL_VERTEX_ARRAY);
  s.client[1] = glIsEnabled(GL_COLOR_ARRAY);
  s.client[2] = glIsEnabled(GL_NORMAL_ARRAY);
  return s;
}

TEST_F(GLViewer, MeshWithoutColoursDrawsPinkAndLeavesTheStateAsFound) {
  PLIV_SurfaceObject *SO = square();
  ASSERT_NE(SO, nullptr);
  glDisable(GL_LIGHTING);  // the flat colour itself, not its shading
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(30.0, 1.0, 1.0, 900.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(0, 0, 30, 0, 0, 0, 0, 1, 0);

  struct Case {
    int so_trans, sv_trans, sv_poly;
  } cases[] = {{1, 1, 1}, {9, 1, 1}, {0, 9, 2}, {17, 1, 1}};
  for (const Case &c : cases) {
    SO->TransMode = c.so_trans;
    sv_->TransMode = c.sv_trans;
    sv_->PolyMode = c.sv_poly;
    const GLSnapshot before = snapshot();
    PLIV_DrawMesh(SO, sv_);
    EXPECT_TRUE(before == snapshot()) << c.so_trans << " " << c.sv_trans;
    EXPECT_EQ(sv_->PolyMode, c.sv_poly);
  }

  SO->TransMode = 1;
  sv_->TransMode = 1;
  sv_->PolyMode = 1;
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  PLIV_DrawMesh(SO, sv_);
  glFinish();
  unsigned char px[4] = {};
  glReadBuffer(GL_BACK);
  glReadPixels(kSize / 2, kSize / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
  EXPECT_EQ(px[0], 255);
  EXPECT_EQ(px[1], 0);
  EXPECT_EQ(px[2], 255);
  glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
  EXPECT_EQ(px[0], 0);  // outside the square: the background

  // The selected node carries its marker sphere (emissive, so lit or not).
  SO->NodeMarker = PLIV_Alloc_SphereMarker();
  ASSERT_NE(SO->NodeMarker, nullptr);
  SO->SelectedNode = 2;
  sv_->ShowSelectedNode = 1;
  glEnable(GL_LIGHTING);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  const GLSnapshot marked = snapshot();
  PLIV_DrawMesh(SO, sv_);
  EXPECT_TRUE(marked == snapshot());
  glFinish();
  std::vector<unsigned char> all(kSize * kSize * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, kSize, kSize, GL_RGB, GL_UNSIGNED_BYTE, all.data());
  int marker = 0;
  for (int i = 0; i < kSize * kSize; ++i)
    marker += std::abs(all[3 * i] - 128) <= 1 && std::abs(all[3 * i + 1] - 128) <= 1 && all[3 * i + 2] == 255;
  EXPECT_GT(marker, 3);
  sv_->ShowSelectedNode = 0;
  glDisable(GL_LIGHTING);

  // Invisible: nothing drawn.
  SO->TransMode = 17;
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  PLIV_DrawMesh(SO, sv_);
  glFinish();
  glReadPixels(kSize / 2, kSize / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
  EXPECT_EQ(px[0], 0);
  PLIV_Free_Surface_Object(SO);
}

// A plane is seen from behind with back faces culled, and its own render
// mode and the viewer's culling are as found afterwards.
TEST_F(GLViewer, PlanesShowFromBothSidesAndLeaveModesAsFound) {
  look_down_z();
  glEnable(GL_LIGHTING);
  sv_->BF_Cull = 1;
  PLIV_CullOption(sv_, "Apply");
  PLIV_PlaneDO *PDO = PLIV_Alloc_PlaneDO(1, "plane", PL_type);
  ASSERT_NE(PDO, nullptr);
  const float eq[4] = {0, 0, -1, 0};  // its normal away from the eye: a back face
  for (int k = 0; k < 4; ++k) PDO->pleq[k] = eq[k];
  for (float &h : PDO->DefaultBox) h = 2.0f;
  const double centre[3] = {0, 0, 0}, outside[3] = {0, 4, 0};
  for (int poly : {1, 2}) {
    PDO->PolyMode = poly;
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const GLSnapshot before = snapshot();
    ASSERT_TRUE(PLIV_DrawPlaneDO(PDO, sv_));
    EXPECT_TRUE(before == snapshot()) << poly;
    EXPECT_EQ(pixel_at(outside), 0UL);
    std::vector<unsigned char> px(kSize * kSize * 3);
    glReadPixels(0, 0, kSize, kSize, GL_RGB, GL_UNSIGNED_BYTE, px.data());
    int lit = 0;
    for (int i = 0; i < kSize * kSize; ++i) lit += px[3 * i] != 0;
    if (poly == 1) {
      EXPECT_NE(pixel_at(centre), 0UL);
    } else {
      EXPECT_EQ(pixel_at(centre), 0UL);  // only the outline
      EXPECT_GT(lit, 10);
    }
  }
  PDO->PolyMode = 4;
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  ASSERT_TRUE(PLIV_DrawPlaneDO(PDO, sv_));
  EXPECT_EQ(pixel_at(centre), 0UL);
  PLIV_free_PlaneDO(PDO);
  sv_->BF_Cull = 0;
  PLIV_CullOption(sv_, "Apply");
}

// "Apply" sets the viewer's culling and says so, in the log as well;
// "Hold" and "Restore" change the GL state in silence, and a plane index
// past the sixth gives the first plane with a logged error.
TEST_F(GLViewer, CullingApplyIsAnnouncedAndLogged) {
  DList *log = PLIV_CreateMessageList();
  ASSERT_NE(log, nullptr);
  // The test's log is in force until the end of the test, also when an
  // assertion ends it early.
  struct LogInForce {
    DList *previous = PLIV_message_log();
    explicit LogInForce(DList *l) { PLIV_set_message_log(l); }
    ~LogInForce() { PLIV_set_message_log(previous); }
  };
  std::unique_ptr<DList, void (*)(DList *)> owned(log, [](DList *l) { PLIV_EmptyDestroyList(l); });
  LogInForce in_force(log);
  auto texts = [&] {
    std::vector<std::string> out;
    for (DListElmt *e = log->head; e != nullptr; e = e->next)
      out.emplace_back(static_cast<PLIV_MessageData *>(e->data)->text);
    return out;
  };
  const struct {
    int mode;
    const char *text;
    GLboolean enabled;
    GLint face;
  } cases[] = {{1, "BackFace Culling enabled.", GL_TRUE, GL_BACK},
               {2, "FrontFace Culling enabled.", GL_TRUE, GL_FRONT},
               {0, "Culling disabled.", GL_FALSE, -1}};
  for (const auto &c : cases) {
    sv_->BF_Cull = static_cast<decltype(sv_->BF_Cull)>(c.mode);
    testing::internal::CaptureStderr();
    PLIV_CullOption(sv_, "apply");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.text), std::string::npos) << err;
    EXPECT_NE(err.find("Notice PLIV_CullOption"), std::string::npos) << err;
    ASSERT_FALSE(texts().empty());
    EXPECT_EQ(texts().back(), c.text);
    EXPECT_EQ(static_cast<PLIV_MessageData *>(log->tail->data)->kind, MLK_Notice);
    EXPECT_EQ(glIsEnabled(GL_CULL_FACE), c.enabled) << c.mode;
    if (c.face >= 0) {
      GLint face = 0;
      glGetIntegerv(GL_CULL_FACE_MODE, &face);
      EXPECT_EQ(face, c.face);
    }
  }
  sv_->BF_Cull = 1;
  const std::size_t logged = texts().size();
  testing::internal::CaptureStderr();
  PLIV_CullOption(sv_, "Hold");
  EXPECT_EQ(glIsEnabled(GL_CULL_FACE), GL_FALSE);
  PLIV_CullOption(sv_, "Restore");
  EXPECT_EQ(glIsEnabled(GL_CULL_FACE), GL_TRUE);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(texts().size(), logged);
  EXPECT_EQ(sv_->BF_Cull, 1);

  EXPECT_EQ(PLIV_index_to_clip_plane(5), 12293);
  for (int bad : {6, -1}) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_index_to_clip_plane(bad), 12288);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("You are not to have more than 6 planes!!!"),
              std::string::npos);
    EXPECT_EQ(texts().back(), "You are not to have more than 6 planes!!!");
    EXPECT_EQ(static_cast<PLIV_MessageData *>(log->tail->data)->kind, MLK_Error);
  }
  sv_->BF_Cull = 0;
  PLIV_CullOption(sv_, "Restore");
}

// A box mask is drawn filled, and as a wire box of square faces (no
// diagonal across its front) while the viewer moves it.
TEST_F(GLViewer, BoxMasksAreFilledOrWireBoxes) {
  look_down_z();
  glDisable(GL_LIGHTING);
  float hw[3] = {2, 2, 2};
  const float red[4] = {1, 0, 0, 1};
  PLIV_MaskDO mask{};
  std::snprintf(mask.mtype, sizeof mask.mtype, "box");
  char id[] = "mask-1";
  mask.idcode_str = id;
  mask.SO = PLIV_box_surface(hw, nullptr, red, 1);
  ASSERT_NE(mask.SO, nullptr);
  const double centre[3] = {0, 0, 2};
  std::vector<unsigned char> px(kSize * kSize * 3);
  auto lit_near_centre = [&] {
    glFinish();
    glReadPixels(0, 0, kSize, kSize, GL_RGB, GL_UNSIGNED_BYTE, px.data());
    int lit = 0;
    for (int y = kSize / 2 - 2; y <= kSize / 2 + 2; ++y)
      for (int x = kSize / 2 - 2; x <= kSize / 2 + 2; ++x) lit += px[3 * (y * kSize + x)] != 0;
    return lit;
  };
  for (int moving : {0, 1}) {
    char moving_id[] = "mask-1";
    sv_->MouseMode = moving ? 2 : 0;
    sv_->MouseMode_ado_idcode_str = moving ? moving_id : nullptr;
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const GLSnapshot before = snapshot();
    ASSERT_TRUE(PLIV_DrawMaskDO(&mask, sv_));
    EXPECT_TRUE(before == snapshot());
    if (moving) {
      EXPECT_EQ(lit_near_centre(), 0);
      int lit = 0;
      for (int i = 0; i < kSize * kSize; ++i) lit += px[3 * i] != 0;
      EXPECT_GT(lit, 20);  // the edges
    } else {
      EXPECT_EQ(pixel_at(centre), 0xff0000UL);
      EXPECT_EQ(lit_near_centre(), 25);
    }
  }
  sv_->MouseMode = 0;
  sv_->MouseMode_ado_idcode_str = nullptr;
  EXPECT_EQ(mask.SO->FaceSetDim, 3);  // its triangles back in place
  EXPECT_EQ(mask.SO->N_FaceSet, 12);
  mask.SO->PolyMode = 1;
  mask.SO = (PLIV_Free_Surface_Object(mask.SO), nullptr);
  EXPECT_FALSE(PLIV_DrawMaskDO(&mask, sv_));  // no drawing surface
}

// With the hemispheres pried apart, a mask dropped at a point also shows a
// copy of its corners as points centred on that point.
TEST_F(GLViewer, PriedMaskShowsAPointCopyAtItsDropPoint) {
  look_down_z();
  glDisable(GL_LIGHTING);
  float hw[3] = {2, 2, 2}, cen[3] = {0, 0, 0};
  const float red[4] = {1, 0, 0, 1};
  PLIV_MaskDO mask{};
  std::snprintf(mask.mtype, sizeof mask.mtype, "Box");  // any case
  char id[] = "mask-2", host[] = "no-such-surface";
  mask.idcode_str = id;
  mask.cen = cen;
  mask.N_obj = 1;
  mask.SO = PLIV_box_surface(hw, nullptr, red, 1);
  ASSERT_NE(mask.SO, nullptr);
  mask.Parent_idcode_str = host;
  mask.Parent_datum_index = -1;
  const float drop[3] = {5, 5, 0};
  for (int k = 0; k < 3; ++k) mask.drop_xyz[k] = drop[k];
  mask.has_drop_xyz = 1;
  const double corner[3] = {7, 7, 2}, far_corner[3] = {3, 3, -2}, centre[3] = {0, 0, 2};
  PLIV_GeomViewStruct &g = sv_->GVS[sv_->StdView];
  for (float pry : {0.0f, 30.0f}) {
    g.LHpry[0] = pry;
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ASSERT_TRUE(PLIV_DrawMaskDO(&mask, sv_));
    EXPECT_EQ(pixel_at(centre), 0xff0000UL);  // the box itself
    EXPECT_EQ(pixel_at(corner), pry != 0 ? 0xff0000UL : 0UL) << pry;
    EXPECT_EQ(pixel_at(far_corner), pry != 0 ? 0xff0000UL : 0UL) << pry;
  }
  g.LHpry[0] = 0;
  EXPECT_EQ(mask.SO->PolyMode, 1);  // filled again after the point copy
  EXPECT_EQ(mask.SO->N_FaceSet, 12);
  mask.SO = (PLIV_Free_Surface_Object(mask.SO), nullptr);
}

// The drawing pass of a redraw: a registered surface in the viewer's view,
// drawn or left out by the side the viewer shows.
TEST_F(GLViewer, RedrawDrawsTheRegisteredSurfacesOfTheShownSides) {
  PLIVg_DOv = PLIV_Alloc_DisplayObject_Struct(PLIV_MAX_DISPLAYABLE_OBJECTS);
  ASSERT_NE(PLIVg_DOv, nullptr);
  PLIVg_N_DOv = 0;
  PLIV_SurfaceObject *SO = square();
  ASSERT_NE(SO, nullptr);
  ASSERT_TRUE(PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, SO, SO_type, PLIV_LOCAL));
  sv_->RegistDO[0].iDO = 0;
  std::snprintf(sv_->RegistDO[0].idcode_str, PLIV_DO_REF_IDCODE_LENGTH, "%s", SO->idcode_str);
  sv_->N_DO = 1;
  sv_->iState = 0;
  if (sv_->FOV == nullptr) sv_->FOV = static_cast<float *>(std::calloc(1, sizeof(float)));  // the viewer frees it
  sv_->FOV[0] = 30.0f;
  sv_->ortho = 0;
  sv_->Aspect = 1.0f;
  PLIV_GeomViewStruct &g = sv_->GVS[sv_->StdView];
  const float eye[3] = {0, 0, 30}, up[3] = {0, 1, 0}, identity[4] = {0, 0, 0, 1};
  for (int k = 0; k < 3; ++k) {
    g.ViewFrom[k] = eye[k];
    g.ViewCenter[k] = 0.0f;
    g.ViewCamUp[k] = up[k];
    g.translateVec[k] = g.RotaCenter[k] = 0.0f;
  }
  for (int k = 0; k < 4; ++k) g.currentQuat[k] = identity[k];
  for (float &c : sv_->clear_color) c = 0.0f;
  sv_->clear_color[3] = 1.0f;
  sv_->ShowCrossHair = 0;
  PLIV_context_Init(sv_);
  glDisable(GL_LIGHTING);
  const double centre[3] = {0, 0, 0}, corner[3] = {9, 9, 0};
  struct Case {
    int side;
    unsigned char show_left;
    unsigned long expected;
  } cases[] = {{PLIV_NO_SIDE, 0, 0xff00ffUL}, {PLIV_LEFT, 1, 0xff00ffUL}, {PLIV_LEFT, 0, 0UL}, {7, 1, 0UL}};
  for (const Case &c : cases) {
    SO->Side = c.side;
    sv_->ShowLeft = c.show_left;
    PLIV_GLWindow *w = PLIV_gl_window(0);
    w->double_buffered = 0;  // flushed: the back buffer keeps the picture
    PLIV_postRedisplay(reinterpret_cast<PLIV_Widget>(&area_), nullptr, nullptr);
    while (!PLIV_workproc_callback(nullptr)) {
    }
    w->double_buffered = 1;
    EXPECT_EQ(pixel_at(centre), c.expected) << "side " << c.side;
    EXPECT_EQ(pixel_at(corner), 0UL);
  }
  PLIV_Free_Displayable_Object_Vect(PLIVg_DOv, PLIVg_N_DOv);  // releases the surface
  PLIVg_DOv = nullptr;
  PLIVg_N_DOv = 0;
  sv_->N_DO = 0;
}

// Screen-door transparency: at level L a surface covering the window lets
// (17 - L) / 16 of the pixels through; level 0 on the surface follows the
// viewer's level.
TEST_F(GLViewer, StippleLevelsCoverTheirFractionOfPixels) {
  PLIV_SurfaceObject *SO = square();
  ASSERT_NE(SO, nullptr);
  glDisable(GL_LIGHTING);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-4, 4, -4, 4, 1, 900);  // the square of side 10 covers the whole window
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(0, 0, 30, 0, 0, 0, 0, 1, 0);
  struct Case {
    int so_trans, sv_trans, level;
  } cases[] = {{1, 9, 1}, {2, 1, 2}, {5, 1, 5}, {9, 1, 9}, {0, 9, 9}, {13, 1, 13}, {16, 1, 16}, {0, 17, 17}};
  std::vector<unsigned char> px(kSize * kSize * 3);
  for (const Case &c : cases) {
    SO->TransMode = c.so_trans;
    sv_->TransMode = c.sv_trans;
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    PLIV_DrawMesh(SO, sv_);
    glFinish();
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kSize, kSize, GL_RGB, GL_UNSIGNED_BYTE, px.data());
    int lit = 0;
    for (int i = 0; i < kSize * kSize; ++i) lit += px[3 * i] != 0;
    EXPECT_EQ(lit, kSize * kSize * (17 - c.level) / 16) << "level " << c.level;
  }
  PLIV_Free_Surface_Object(SO);
}

// An icosahedron of radius 8, each node with a colour of its own.
PLIV_SurfaceObject *icosahedron() {
  const double t = (1.0 + std::sqrt(5.0)) / 2.0, r = 8.0 / std::sqrt(1 + t * t);
  const double v[12][3] = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                           {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
  const int f[20][3] = {{0, 11, 5}, {0, 5, 1}, {0, 1, 7}, {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                        {11, 10, 2}, {10, 7, 6}, {7, 1, 8}, {3, 9, 4}, {3, 4, 2}, {3, 2, 6}, {3, 6, 8},
                        {3, 8, 9}, {4, 9, 5}, {2, 4, 11}, {6, 2, 10}, {8, 6, 7}, {9, 8, 1}};
  auto *nodes = static_cast<float *>(std::malloc(36 * sizeof(float)));
  auto *faces = static_cast<int *>(std::malloc(60 * sizeof(int)));
  for (int i = 0; i < 12; ++i)
    for (int c = 0; c < 3; ++c) nodes[3 * i + c] = static_cast<float>(v[i][c] * r);
  for (int i = 0; i < 20; ++i)
    for (int c = 0; c < 3; ++c) faces[3 * i + c] = f[i][c];
  PLIV_SurfaceObject *SO = PLIV_NewSO(&nodes, 12, &faces, 20, nullptr);
  if (SO == nullptr) return nullptr;
  SO->PermCol = static_cast<float *>(std::malloc(48 * sizeof(float)));
  for (int i = 0; i < 12; ++i) {
    SO->PermCol[4 * i] = static_cast<float>((i * 37) % 256) / 255.0f;
    SO->PermCol[4 * i + 1] = static_cast<float>((i * 91 + 40) % 256) / 255.0f;
    SO->PermCol[4 * i + 2] = static_cast<float>((i * 53 + 200) % 256) / 255.0f;
    SO->PermCol[4 * i + 3] = 1.0f;
  }
  return SO;
}

template <typename T>
std::string list(const T *v, int n) {
  std::ostringstream s;
  s.precision(17);
  for (int i = 0; i < n; ++i) s << (i ? "," : "") << v[i];
  return s.str();
}

// The picture of a rotated icosahedron with a colour per node, drawn with
// the viewer's transform under an orthographic view, against numpy's own
// rasterisation of the same view: the nearest triangle under each pixel
// centre, its colour interpolated from the nodes (pixels within a pixel of
// an edge are left out).
TEST_F(GLViewer, IcosahedronWithNodeColoursDrawsTheExpectedPixels) {
  PLIV_SurfaceObject *SO = icosahedron();
  ASSERT_NE(SO, nullptr);
  glDisable(GL_LIGHTING);  // colours as given, unshaded
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-10, 10, -10, 10, 1, 900);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(0, 0, 50, 0, 0, 0, 0, 1, 0);
  PLIV_GeomViewStruct &g = sv_->GVS[sv_->StdView];
  const float q[4] = {0.2f, 0.3f, 0.1f, 0.927f};  // about 44 degrees, any axis
  const float norm = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  for (int k = 0; k < 4; ++k) g.currentQuat[k] = q[k] / norm;
  g.translateVec[0] = 1.0f;
  g.translateVec[1] = -0.5f;
  for (float &c : g.RotaCenter) c = 0.0f;
  PLIV_push_viewer_transform(sv_);
  GLdouble mv[16], pr[16];
  glGetDoublev(GL_MODELVIEW_MATRIX, mv);
  glGetDoublev(GL_PROJECTION_MATRIX, pr);
  PLIV_DrawMesh(SO, sv_);
  PLIV_pop_viewer_transform();
  glFinish();
  std::vector<unsigned char> px(kSize * kSize * 3);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, kSize, kSize, GL_RGB, GL_UNSIGNED_BYTE, px.data());

  const std::string script =
      "import numpy as np\n"
      "M=np.array([" + list(mv, 16) + "]).reshape(4,4).T\n"
      "P=np.array([" + list(pr, 16) + "]).reshape(4,4).T\n"
      "V=np.array([" + list(SO->NodeList, 36) + "]).reshape(12,3)\n"
      "C=np.array([" + list(SO->PermCol, 48) + "]).reshape(12,4)[:,:3]\n"
      "F=np.array([" + list(SO->FaceSetList, 60) + "]).reshape(20,3)\n"
      "h=np.c_[V,np.ones(12)]@(P@M).T; n=h[:,:3]/h[:,3:]\n"
      "S=np.c_[(n[:,0]+1)/2*64,(n[:,1]+1)/2*64,(n[:,2]+1)/2]\n"
      "for y in range(64):\n"
      " for x in range(64):\n"
      "  p=np.array([x+0.5,y+0.5]); best=None\n"
      "  for f in F:\n"
      "   a,b,c=S[f]; d=(b[0]-a[0])*(c[1]-a[1])-(c[0]-a[0])*(b[1]-a[1])\n"
      "   if abs(d)<1e-12: continue\n"
      "   l1=((b[0]-p[0])*(c[1]-p[1])-(c[0]-p[0])*(b[1]-p[1]))/d\n"
      "   l2=((c[0]-p[0])*(a[1]-p[1])-(a[0]-p[0])*(c[1]-p[1]))/d\n"
      "   l=np.array([l1,l2,1-l1-l2])\n"
      "   if l.min()<0: continue\n"
      "   z=l@S[f,2]\n"
      "   if best is None or z<best[0]: best=(z,l,f)\n"
      "  if best is None: print(x,y,0,0,0); continue\n"
      "  z,l,f=best\n"
      "  a,b,c=S[f][:,:2]; A=abs((b[0]-a[0])*(c[1]-a[1])-(c[0]-a[0])*(b[1]-a[1]))\n"
      "  e=[np.linalg.norm(c-b),np.linalg.norm(a-c),np.linalg.norm(b-a)]\n"
      "  if min(l[i]*A/e[i] for i in range(3))<1.0: continue\n"
      "  r=np.rint(255*(l@C[f])); print(x,y,int(r[0]),int(r[1]),int(r[2]))\n";
  const ornu_test::RunResult run = ornu_test::run_python(script);
  ASSERT_TRUE(run.ok()) << run.err;
  std::istringstream in(run.out);
  int x, y, r, gg, b, checked = 0, inside = 0, bad = 0;
  while (in >> x >> y >> r >> gg >> b) {
    const unsigned char *p = &px[(y * kSize + x) * 3];
    ++checked;
    if (r + gg + b > 0) ++inside;
    if (std::abs(p[0] - r) > 3 || std::abs(p[1] - gg) > 3 || std::abs(p[2] - b) > 3) {
      if (++bad <= 5)
        ADD_FAILURE() << "pixel " << x << "," << y << ": " << int(p[0]) << " " << int(p[1]) << " " << int(p[2])
                      << " expected " << r << " " << gg << " " << b;
    }
  }
  EXPECT_GT(checked, 2000);
  EXPECT_GT(inside, 1000);
  EXPECT_EQ(bad, 0);
  PLIV_Free_Surface_Object(SO);
}

TEST_F(GLViewer, TextBoxesMeasureBitmapFontGlyphs) {
  // Helvetica 12 is proportional: "iii" is narrower than "WWW".
  int w = 0, h = 0, n = 0, wide = 0;
  ASSERT_TRUE(PLIV_TextBoxSize("iii", &w, &h, &n, GLUT_BITMAP_HELVETICA_12));
  EXPECT_EQ(w, 3 * glutBitmapWidth(GLUT_BITMAP_HELVETICA_12, 'i'));
  EXPECT_EQ(h, 12);
  EXPECT_EQ(n, 1);
  ASSERT_TRUE(PLIV_TextBoxSize("WWW\nii", &wide, &h, &n, GLUT_BITMAP_HELVETICA_12));
  EXPECT_EQ(wide, 3 * glutBitmapWidth(GLUT_BITMAP_HELVETICA_12, 'W'));  // the break is not measured
  EXPECT_GT(wide, w);
  EXPECT_EQ(h, 24);
  EXPECT_EQ(n, 2);
}

}  // namespace

namespace {

// The viewer looks down -z from (0, 0, 30) through an orthographic
// projection of half height 0.5 tan(30 deg) 30.
constexpr double kOrthoHalf = 0.5 * 0.57735026918962573 * 30.0;

void look_down_z_ortho(PLIV_SurfaceViewer *sv) {
  sv->iState = 0;
  if (sv->FOV == nullptr) sv->FOV = static_cast<float *>(std::calloc(1, sizeof(float)));  // the viewer frees it
  sv->FOV[0] = 30.0f;
  sv->ortho = 1;
  sv->Aspect = 1.0f;
  PLIV_GeomViewStruct &g = sv->GVS[sv->StdView];
  const float eye[3] = {0, 0, 30}, up[3] = {0, 1, 0}, identity[4] = {0, 0, 0, 1};
  for (int k = 0; k < 3; ++k) {
    g.ViewFrom[k] = eye[k];
    g.ViewCenter[k] = 0.0f;
    g.ViewCamUp[k] = up[k];
    g.translateVec[k] = g.RotaCenter[k] = 0.0f;
  }
  for (int k = 0; k < 4; ++k) g.currentQuat[k] = identity[k];
  for (float &c : sv->clear_color) c = 0.0f;
  sv->clear_color[3] = 1.0f;
  sv->ShowCrossHair = 0;
}

// The window pixel column (or row) of world x (or y) in that projection.
double window_of(double x) { return (x + kOrthoHalf) / (2 * kOrthoHalf) * kSize; }

}  // namespace

// The screen-fixed pass draws the eye axis (red x and green y lines through
// its centre) and the object pass the world axis (the edges of its box,
// which the orthographic view shows as a square outline).
TEST_F(GLViewer, RedrawDrawsTheEyeAxisAndTheWorldAxis) {
  PLIVg_DOv = PLIV_Alloc_DisplayObject_Struct(PLIV_MAX_DISPLAYABLE_OBJECTS);
  ASSERT_NE(PLIVg_DOv, nullptr);
  PLIVg_N_DOv = 0;
  PLIV_Axis *eye = PLIV_Alloc_Axis("Eye Axis", AO_type);
  ASSERT_NE(eye, nullptr);
  ASSERT_TRUE(PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, eye, AO_type, PLIV_SCREEN));
  sv_->RegistDO[0].iDO = 0;
  std::snprintf(sv_->RegistDO[0].idcode_str, PLIV_DO_REF_IDCODE_LENGTH, "%s", eye->idcode_str);
  sv_->N_DO = 1;
  look_down_z_ortho(sv_);
  PLIV_context_Init(sv_);
  ASSERT_NE(sv_->WAx, nullptr);
  PLIV_Axis *wax = sv_->WAx;
  wax->Style = 1;
  for (int a = 0; a < 3; ++a) {
    wax->BR[a][0] = -5.0f;
    wax->BR[a][1] = 5.0f;
    wax->Center[a] = 0.0f;
  }
  wax->MajorSpacing = wax->MinorSpacing = 10.0;
  wax->MajorSize = wax->MinorSize = 0.0;
  auto redraw = [&](std::vector<unsigned char> *rgb) {
    PLIV_GLWindow *w = PLIV_gl_window(0);
    w->double_buffered = 0;  // flushed: the back buffer keeps the picture
    PLIV_postRedisplay(reinterpret_cast<PLIV_Widget>(&area_), nullptr, nullptr);
    while (!PLIV_workproc_callback(nullptr)) {
    }
    w->double_buffered = 1;
    glFinish();
    rgb->assign(kSize * kSize * 3, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kSize, kSize, GL_RGB, GL_UNSIGNED_BYTE, rgb->data());
  };
  auto at = [](const std::vector<unsigned char> &rgb, int x, int y) {
    const size_t i = (static_cast<size_t>(y) * kSize + x) * 3;
    return (static_cast<unsigned long>(rgb[i]) << 16) | (rgb[i + 1] << 8) | rgb[i + 2];
  };
  auto lit = [&](const std::vector<unsigned char> &rgb) {
    int n = 0;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) n += at(rgb, x, y) != 0;
    return n;
  };
  std::vector<unsigned char> rgb;

  // Nothing shown: an empty picture.
  sv_->ShowEyeAxis = 0;
  sv_->ShowWorldAxis = 0;
  redraw(&rgb);
  EXPECT_EQ(lit(rgb), 0);

  // The eye axis, solid, through (2.1, 2.1): a red row and a green column
  // (the first redraw fitted it to the view; one viewer does not refit it).
  eye->Center[0] = eye->Center[1] = 2.1f;
  eye->Center[2] = 0.0f;
  eye->Stipple = 0;
  sv_->ShowEyeAxis = 1;
  redraw(&rgb);
  const int row = static_cast<int>(window_of(2.1)), col = row;
  for (int x : {2, 12, 50, 61}) EXPECT_EQ(at(rgb, x, row), 0xff0000UL) << "x " << x;
  for (int y : {2, 12, 50, 61}) EXPECT_EQ(at(rgb, col, y), 0x00ff00UL) << "y " << y;
  EXPECT_EQ(at(rgb, 5, 5), 0UL);
  EXPECT_EQ(lit(rgb), 2 * kSize - 1);

  // The world axis alone: every lit pixel lies on the outline of the box's
  // square, and the outline is drawn.
  sv_->ShowEyeAxis = 0;
  sv_->ShowWorldAxis = 3;
  redraw(&rgb);
  const double lo = window_of(-5.0), hi = window_of(5.0);
  auto near_edge = [&](int k) { return std::abs(k + 0.5 - lo) <= 1.0 || std::abs(k + 0.5 - hi) <= 1.0; };
  int on_outline = 0;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      if (at(rgb, x, y) == 0) continue;
      const bool inside_x = x + 0.5 >= lo - 1 && x + 0.5 <= hi + 1, inside_y = y + 0.5 >= lo - 1 && y + 0.5 <= hi + 1;
      EXPECT_TRUE((near_edge(x) && inside_y) || (near_edge(y) && inside_x)) << "stray pixel " << x << ", " << y;
      ++on_outline;
    }
  EXPECT_GE(on_outline, static_cast<int>(hi - lo));  // at least one whole side

  PLIV_Free_Displayable_Object_Vect(PLIVg_DOv, PLIVg_N_DOv);
  PLIV_Free_Axis(eye);  // axes are their owners' to release
  PLIVg_DOv = nullptr;
  PLIVg_N_DOv = 0;
  sv_->N_DO = 0;
}
