// What the drawing tests share: one viewer of the process's array drawing
// into a plain double-buffered GL window on the private X server, a camera
// down the z axis, the colour of a pixel under a world point, and a square
// surface facing the eye.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#include "surface/link/work_procedures.h"
#include "surface/objects/surface_object.h"
#include "tests/support/gui/private_display.h"
#include "tests/support/gui/real_startups.h"
#include "viewer/surface_viewer.h"
#include "viewer_gl/render/gl_context.h"
#include "viewer_gl/render/gl_windows.h"
#include "viewer_gl/render/render_loop.h"
#include "viewer_gl/render/screen_coords.h"
#include "viewer_gl/viewer_gl_startup.h"

// The X and GL headers come after GoogleTest's.
#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/glx.h>

namespace drawing_test {

inline constexpr int kSize = 64;

// One viewer of the process's array drawing into a plain double-buffered GL
// window; its drawing-area "widget" is a stand-in address, which is all the
// render loop compares.
class GLViewer : public ::testing::Test {
 protected:
  PLIV_DrawingPassScope pass_;  // the pass in force again after each test
  void SetUp() override {
    ORNU_REQUIRE_DISPLAY();
    dpy_ = ornu_test::private_display();
    ASSERT_TRUE(ornu_test::run_real_startups());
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
    PLIV_viewer_shutdown();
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

// A camera on the z axis looking at the origin through a 30 degree view.
inline void look_down_z() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(30.0, 1.0, 1.0, 900.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(0, 0, 30, 0, 0, 0, 0, 1, 0);
}

// The 0xRRGGBB colour of the back buffer at the window point of world point p.
inline unsigned long pixel_at(const double p[3]) {
  double w[3];
  PLIV_World2ScreenCoords(nullptr, 1, p, w, nullptr, false, false);
  unsigned char px[3] = {};
  glFinish();
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(static_cast<int>(w[0]), static_cast<int>(w[1]), 1, 1, GL_RGB, GL_UNSIGNED_BYTE, px);
  return (static_cast<unsigned long>(px[0]) << 16) | (px[1] << 8) | px[2];
}

// A square of two triangles facing the eye, filling the middle of the view.
inline PLIV_SurfaceObject *square() {
  auto *nodes = static_cast<float *>(std::malloc(12 * sizeof(float)));
  auto *faces = static_cast<int *>(std::malloc(6 * sizeof(int)));
  const float n[12] = {-5, -5, 0, 5, -5, 0, 5, 5, 0, -5, 5, 0};
  const int f[6] = {0, 1, 2, 0, 2, 3};
  for (int k = 0; k < 12; ++k) nodes[k] = n[k];
  for (int k = 0; k < 6; ++k) faces[k] = f[k];
  return PLIV_NewSO(&nodes, 4, &faces, 2, nullptr);
}

}  // namespace drawing_test
