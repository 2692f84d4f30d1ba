// The pick buffer under the private X server: a pick-mode drawing of three
// objects read back and decoded pixel by pixel to the right object and
// primitive; the visual keeps all four bytes of an id (8 alpha bits); the
// buffer is drawn again only when the view changed or a mask is moved.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/support/gui/private_display.h"
#include "tests/support/gui/real_startups.h"
#include "viewer/records/colour_ids.h"
#include "viewer/input/pick_pixels.h"
#include "viewer/surface_viewer.h"
#include "viewer_gl/input/tests/gui/attached_viewer.h"
#include "viewer_gl/render/pick_buffer.h"
#include "viewer_gl/render/render_loop.h"

// The X and GL headers come after GoogleTest's.
#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/glx.h>

namespace {

constexpr int kSize = 64;

// The scene: object "A" one square, "B" eight columns, "C" three rows, and
// a patch in a raw colour whose top byte is set.
struct Rect {
  int x0, y0, x1, y1;
};
constexpr Rect kA{2, 2, 20, 20}, kB{24, 4, 56, 28}, kC{8, 34, 50, 58}, kRaw{56, 40, 62, 46};
constexpr unsigned kRawId = 0x80402010u;
int g_passes = 0;

bool inside(const Rect &r, int x, int y) { return x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1; }

void colour(const unsigned char *c) { glColor4ub(c[0], c[1], c[2], c[3]); }

void pick_pass(PLIV_SurfaceViewer *sv, PLIV_DO *) {
  ++g_passes;
  if (sv->pick_colid_list == nullptr) sv->pick_colid_list = PLIV_New_Pick_Colid_list();
  glViewport(0, 0, kSize, kSize);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluOrtho2D(0, kSize, 0, kSize);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_DITHER);
  glDisable(GL_BLEND);
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  // A range of 300 ids ahead of B puts B's ids past 255 (green byte used).
  unsigned char *pad = PLIV_New_colid(sv, "pad", "pad", "segments", nullptr, "pad", 8, 300);
  std::free(pad);
  unsigned char *a = PLIV_New_colid(sv, "A", "A", "segments", nullptr, "A", 8, 1);
  unsigned char *b = PLIV_New_colid(sv, "B", "B", "balls", nullptr, "B", 8, 8);
  unsigned char *c = PLIV_New_colid(sv, "C", "C", "tracts", nullptr, "C", 23, 3);
  ASSERT_TRUE(a && b && c);
  colour(a);
  glRecti(kA.x0, kA.y0, kA.x1, kA.y1);
  for (int k = 0; k < 8; ++k) {
    colour(b + 4 * k);
    glRecti(kB.x0 + 4 * k, kB.y0, kB.x0 + 4 * k + 4, kB.y1);
  }
  for (int k = 0; k < 3; ++k) {
    colour(c + 4 * k);
    glRecti(kC.x0, kC.y0 + 8 * k, kC.x1, kC.y0 + 8 * k + 8);
  }
  const unsigned char raw[4] = {0x10, 0x20, 0x40, 0x80};
  colour(raw);
  glRecti(kRaw.x0, kRaw.y0, kRaw.x1, kRaw.y1);
  std::free(a);
  std::free(b);
  std::free(c);
}

class PickBuffer : public ::testing::Test {
 protected:
  PLIV_DrawingPassScope pass_;  // the pass in force again after each test
  void SetUp() override {
    ORNU_REQUIRE_DISPLAY();
    dpy_ = ornu_test::private_display();
    ASSERT_TRUE(ornu_test::run_real_startups());
    int attrs[] = {GLX_RGBA,       GLX_RED_SIZE,   8, GLX_GREEN_SIZE,      8, GLX_BLUE_SIZE, 8, GLX_ALPHA_SIZE, 8,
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
    PLIVg_SVv = PLIV_Alloc_SurfaceViewer_Struct(1);
    ASSERT_NE(PLIVg_SVv, nullptr);
    PLIVg_N_SVv = 1;
    sv_ = &PLIVg_SVv[0];
    sv_->Open = 1;
    ASSERT_TRUE(input_gui_test::attach_viewer(sv_, dpy_, win_, ctx_, &area_, kSize, 10));
    pass_.set(&PLIV_DrawingPassHooks::pass, pick_pass);
    g_passes = 0;
  }
  void TearDown() override {
    if (dpy_ == nullptr) return;
    glXMakeCurrent(dpy_, None, nullptr);
    input_gui_test::detach_viewer();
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

TEST_F(PickBuffer, EveryPixelDecodesToItsObject) {
  GLint alpha = 0;
  glGetIntegerv(GL_ALPHA_BITS, &alpha);
  ASSERT_EQ(alpha, 8);
  ASSERT_TRUE(PLIV_PickBuffer(sv_, PLIV_PICKBUF_RENDER, nullptr));
  ASSERT_NE(sv_->PickRenderBuffer, nullptr);
  EXPECT_EQ(sv_->DO_PickMode, 0);
  int counted[3] = {0, 0, 0};
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      SCOPED_TRACE("pixel " + std::to_string(x) + "," + std::to_string(y));
      int px = x, py = y;
      unsigned char col[4];
      const bool found = PLIV_GetColidInPickBuffer4(sv_->PickRenderBuffer, kSize, kSize, &px, &py, 0, col);
      const char *want = inside(kA, x, y) ? "A" : inside(kB, x, y) ? "B" : inside(kC, x, y) ? "C" : nullptr;
      if (inside(kRaw, x, y)) {
        ASSERT_TRUE(found);
        EXPECT_EQ(PLIV_colid_from_rgba(col), kRawId);  // all four bytes, the top one too
        continue;
      }
      ASSERT_EQ(found, want != nullptr);
      if (!found) continue;
      int64_t datum = -1;
      const PLIV_PICK_COLID_RANGE *r = PLIV_Find_Colid_Range(sv_, PLIV_colid_from_rgba(col), &datum);
      ASSERT_NE(r, nullptr);
      ASSERT_STREQ(r->idcode_str, want);
      const int64_t want_datum = *want == 'A' ? 0 : *want == 'B' ? (x - kB.x0) / 4 : (y - kC.y0) / 8;
      ASSERT_EQ(datum, want_datum);
      ++counted[*want - 'A'];
    }
  EXPECT_EQ(counted[0], 18 * 18);
  EXPECT_EQ(counted[1], 32 * 24);
  EXPECT_EQ(counted[2], 42 * 24);
}

TEST_F(PickBuffer, DrawnAgainOnlyWhenNeeded) {
  ASSERT_TRUE(PLIV_PickBuffer(sv_, PLIV_PICKBUF_IF_NEEDED, nullptr));
  ASSERT_TRUE(PLIV_PickBuffer(sv_, PLIV_PICKBUF_IF_NEEDED, nullptr));
  EXPECT_EQ(g_passes, 1);  // the view is unchanged: the buffer is reused
  sv_->GVS[sv_->StdView].translateVec[0] += 5.0f;
  ASSERT_TRUE(PLIV_PickBuffer(sv_, PLIV_PICKBUF_IF_NEEDED, nullptr));
  EXPECT_EQ(g_passes, 2);
  sv_->MouseMode = 2;  // a mask moves under the pointer
  ASSERT_TRUE(PLIV_PickBuffer(sv_, PLIV_PICKBUF_IF_NEEDED, nullptr));
  ASSERT_TRUE(PLIV_PickBuffer(sv_, PLIV_PICKBUF_IF_NEEDED, nullptr));
  EXPECT_EQ(g_passes, 4);
  sv_->MouseMode = 0;
  ASSERT_TRUE(PLIV_PickBuffer(sv_, PLIV_PICKBUF_FLUSH, nullptr));
  EXPECT_EQ(sv_->PickRenderBuffer, nullptr);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_PickBuffer(sv_, 3, nullptr));
  EXPECT_FALSE(PLIV_PickBuffer(nullptr, 1, nullptr));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Bad action value 3"), std::string::npos);
  EXPECT_NE(err.find("Null sv!"), std::string::npos);
}

}  // namespace
