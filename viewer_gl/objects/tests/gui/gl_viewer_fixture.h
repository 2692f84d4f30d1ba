// A started viewer library (headless services and the drawing library)
// with one viewer drawing into a 64 x 64 GL window of the private X server
// (double-buffered, with alpha, depth and stencil), looking down -z at the square
// -10..10 in x and y with an orthographic projection, lighting off.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

#include "tests/support/gui/private_display.h"
#include "tests/support/gui/real_startups.h"
#include "viewer/surface_viewer.h"
#include "viewer/viewer.h"
#include "viewer_gl/viewer_gl_startup.h"

// The X and GL headers come after GoogleTest's.
#include <GL/gl.h>
#include <GL/glx.h>

namespace objects_drawing_test {

constexpr int kSize = 64;

// The world coordinate of the centre of pixel k (0..63) along x or y.
inline float centre_of(int k) { return (static_cast<float>(k) + 0.5f) * 20.0f / kSize - 10.0f; }

class GLViewer : public ::testing::Test {
 protected:
  void SetUp() override {
    // Mesa's software renderer draws on one thread here: the leak checker's
    // stop of all threads at exit crashes now and then on llvmpipe's worker
    // threads left from contexts of several visuals.  Pixels do not depend
    // on it.
    setenv("LP_NUM_THREADS", "0", 0);
    ORNU_REQUIRE_DISPLAY();
    dpy_ = ornu_test::private_display();
    ASSERT_TRUE(ornu_test::run_real_startups());
    int attrs[] = {GLX_RGBA, GLX_RED_SIZE,   8,  GLX_GREEN_SIZE,   8, GLX_BLUE_SIZE,    8,   GLX_ALPHA_SIZE,
                   8,        GLX_DEPTH_SIZE, 16, GLX_STENCIL_SIZE, 8, GLX_DOUBLEBUFFER, None};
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
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-10, 10, -10, 10, -50, 50);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_DITHER);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    testing::internal::CaptureStderr();
    PLIVg_SVv = PLIV_Alloc_SurfaceViewer_Struct(1);
    testing::internal::GetCapturedStderr();
    ASSERT_NE(PLIVg_SVv, nullptr);
    PLIVg_N_SVv = 1;
    sv_ = &PLIVg_SVv[0];
    sv_->Open = 1;
  }
  void TearDown() override {
    if (PLIVg_SVv != nullptr) PLIV_Free_SurfaceViewer_Struct_Vect(PLIVg_SVv, PLIVg_N_SVv);
    PLIVg_SVv = nullptr;
    PLIVg_N_SVv = 0;
    PLIV_viewer_shutdown();
    if (dpy_ == nullptr) return;
    glXMakeCurrent(dpy_, None, nullptr);
    if (ctx_ != nullptr) glXDestroyContext(dpy_, ctx_);
    if (win_ != 0) XDestroyWindow(dpy_, win_);
    if (cmap_ != 0) XFreeColormap(dpy_, cmap_);
    if (vi_ != nullptr) XFree(vi_);
    XSync(dpy_, False);
  }
  void clear() {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  }
  // The RGBA bytes of pixel (x, y), from the bottom left.
  std::array<unsigned char, 4> pixel(int x, int y) {
    glFinish();
    std::array<unsigned char, 4> px{};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
  }
  Display *dpy_ = nullptr;
  XVisualInfo *vi_ = nullptr;
  GLXContext ctx_ = nullptr;
  Colormap cmap_ = 0;
  Window win_ = 0;
  PLIV_SurfaceViewer *sv_ = nullptr;
};

}  // namespace objects_drawing_test
