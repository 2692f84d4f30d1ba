// What the graph and markup drawing tests share: a GL window on the private
// X server sized for a matrix image of 19 x 19 pixels, the viewer records
// of the real start-ups, the matrix image's world, and an orthographic view
// down the z axis lit by a white ambient.
#pragma once

#include <gtest/gtest.h>

#include "tests/support/gui/private_display.h"
#include "tests/support/gui/real_startups.h"
#include "viewer/graphs/tests/graph_fixture.h"
#include "viewer/surface_viewer.h"
#include "viewer/viewer_startup.h"

// The X and GL headers come after GoogleTest's.
#include <GL/gl.h>
#include <GL/glx.h>

namespace graph_drawing_test {

inline constexpr int kCell = 10;  // screen pixels per image pixel
inline constexpr int kSide = 19;  // image pixels a side: 3 x 3 cells of 5 with borders of 1
inline constexpr int kSize = kSide * kCell;

class GraphDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    ORNU_REQUIRE_DISPLAY();
    dpy_ = ornu_test::private_display();
    ASSERT_TRUE(ornu_test::run_real_startups());
    int attrs[] = {GLX_RGBA, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, GLX_ALPHA_SIZE, 8,
                   GLX_DEPTH_SIZE, 16, GLX_DOUBLEBUFFER, None};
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
    ASSERT_TRUE(glXMakeCurrent(dpy_, win_, ctx_));
    glViewport(0, 0, kSize, kSize);
    testing::internal::CaptureStderr();
    PLIVg_SVv = PLIV_Alloc_SurfaceViewer_Struct(1);
    (void)testing::internal::GetCapturedStderr();
    PLIVg_N_SVv = 1;
    sv_ = &PLIVg_SVv[0];
  }
  void TearDown() override {
    if (PLIVg_SVv != nullptr) PLIV_Free_SurfaceViewer_Struct_Vect(PLIVg_SVv, PLIVg_N_SVv);
    PLIVg_SVv = nullptr;
    PLIVg_N_SVv = 0;
    graph_fixture::release_planes();
    PLIV_viewer_shutdown();
    if (dpy_ == nullptr) return;
    glXMakeCurrent(dpy_, None, nullptr);
    if (ctx_ != nullptr) glXDestroyContext(dpy_, ctx_);
    if (win_ != 0) XDestroyWindow(dpy_, win_);
    if (cmap_ != 0) XFreeColormap(dpy_, cmap_);
    if (vi_ != nullptr) XFree(vi_);
    XSync(dpy_, False);
  }

  // The world of the image: s = 240 / 19 world units per image pixel,
  // columns along +x, rows along -y; one image pixel is kCell screen pixels.
  void look_at_image() {
    const double s = 240.0 / kSide;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-0.5 * s, (kSide - 0.5) * s, -(kSide - 0.5) * s, 0.5 * s, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }

  // 0xRRGGBB of the screen pixel at the centre of image pixel (p, q).
  unsigned long image_pixel(int p, int q) {
    unsigned char px[3] = {};
    glFinish();
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(q * kCell + kCell / 2, kSize - 1 - (p * kCell + kCell / 2), 1, 1, GL_RGB, GL_UNSIGNED_BYTE, px);
    return (static_cast<unsigned long>(px[0]) << 16) | (px[1] << 8) | px[2];
  }

  Display *dpy_ = nullptr;
  XVisualInfo *vi_ = nullptr;
  GLXContext ctx_ = nullptr;
  Colormap cmap_ = 0;
  Window win_ = 0;
  PLIV_SurfaceViewer *sv_ = nullptr;
};

// Looking down -z at the square -10..10 of the xy plane, 5 screen pixels a
// unit, lit only by a white global ambient (so ambient-and-diffuse and
// emission materials show as they are), without depth test.
inline void look_down_z() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-10, 10, -10, 10, -50, 50);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_LIGHTING);
  glDisable(GL_LIGHT0);
  const GLfloat white[4] = {1, 1, 1, 1};
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, white);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

inline unsigned long world_pixel(double x, double y) {
  unsigned char px[3] = {};
  glFinish();
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(static_cast<int>((x + 10) * kSize / 20), static_cast<int>((y + 10) * kSize / 20), 1, 1, GL_RGB,
               GL_UNSIGNED_BYTE, px);
  return (static_cast<unsigned long>(px[0]) << 16) | (px[1] << 8) | px[2];
}

}  // namespace graph_drawing_test
