// Oversampled snapshots under the private X server: the picture joined
// from the tiles equals the scene drawn at the larger size, cell by cell,
// and equals the frame-buffer reads of the tiles joined here; the joined
// file never replaces an existing one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "surface/link/work_procedures.h"
#include "tests/support/gui/private_display.h"
#include "tests/support/gui/real_startups.h"
#include "tests/support/oracle.h"
#include "viewer/keys/clip_planes.h"
#include "viewer/keys/key_handlers.h"
#include "viewer/surface_viewer.h"
#include "viewer/viewer.h"
#include "viewer_gl/render/display_pass.h"
#include "viewer_gl/render/gl_context.h"
#include "viewer_gl/windows/gl_windows.h"
#include "viewer_gl/keys/oversampled_snapshot.h"
#include "viewer_gl/render/render_loop.h"
#include "viewer_gl/viewer_gl_startup.h"
#include "widgets/imseq/snapshot_viewer.h"
#include "widgets/tests/gui/widget_kit_support.h"

// The X and GL headers come after GoogleTest's.
#include <GL/gl.h>
#include <GL/glx.h>

namespace {

constexpr int kW = 48, kH = 32;
constexpr int kCells = 4;  // the scene: 4 x 4 cells of distinct colours

// Colour of cell (row from the bottom, column from the left).
void cell_colour(int r, int c, unsigned char rgb[3]) {
  rgb[0] = static_cast<unsigned char>(40 + 60 * c);
  rgb[1] = static_cast<unsigned char>(30 + 70 * r);
  rgb[2] = static_cast<unsigned char>((r * kCells + c) * 15);
}

// Draws the cells over the whole viewport.
void cells_pass(PLIV_SurfaceViewer *, PLIV_DO *) {
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, kCells, 0, kCells, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glClear(GL_COLOR_BUFFER_BIT);
  for (int r = 0; r < kCells; ++r)
    for (int c = 0; c < kCells; ++c) {
      unsigned char rgb[3];
      cell_colour(r, c, rgb);
      glColor3ub(rgb[0], rgb[1], rgb[2]);
      glRectf(static_cast<float>(c), static_cast<float>(r), c + 1.0f, r + 1.0f);
    }
}

class Snapshot : public ::testing::Test {
 protected:
  PLIV_DrawingPassScope pass_;  // the pass in force again after each test
  void SetUp() override {
    ORNU_REQUIRE_DISPLAY();
    dpy_ = ornu_test::private_display();
    ASSERT_TRUE(ornu_test::run_real_startups());
    int attrs[] = {GLX_RGBA, GLX_RED_SIZE,   8,  GLX_GREEN_SIZE,   8,   GLX_BLUE_SIZE, 8, GLX_ALPHA_SIZE,
                   8,        GLX_DEPTH_SIZE, 16, GLX_DOUBLEBUFFER, None};
    vi_ = glXChooseVisual(dpy_, DefaultScreen(dpy_), attrs);
    ASSERT_NE(vi_, nullptr);
    ctx_ = glXCreateContext(dpy_, vi_, nullptr, True);
    ASSERT_NE(ctx_, nullptr);
    XSetWindowAttributes swa{};
    swa.colormap = cmap_ = XCreateColormap(dpy_, RootWindow(dpy_, vi_->screen), vi_->visual, AllocNone);
    win_ = XCreateWindow(dpy_, RootWindow(dpy_, vi_->screen), 0, 0, kW, kH, 0, vi_->depth, InputOutput, vi_->visual,
                         CWColormap, &swa);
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
    PLIV_resize_viewer(0, kW, kH);
    while (!PLIV_workproc_callback(nullptr)) {
    }
    pass_.set(cells_pass);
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

TEST_F(Snapshot, TwoByTwoEqualsTheJoinedFrameBufferReads) {
  ASSERT_EQ(sv_->X->aWIDTH, kW);
  int w = 0, h = 0;
  testing::internal::CaptureStderr();
  unsigned char *pic = PLIV_OversampledPicture(sv_, 2, &w, &h);
  const std::string notices = testing::internal::GetCapturedStderr();
  ASSERT_NE(pic, nullptr);
  EXPECT_NE(notices.find("Size OK"), std::string::npos);
  ASSERT_EQ(w, 2 * kW);
  ASSERT_EQ(h, 2 * kH);
  // The tiles read here, each with the viewport that shows it.
  std::vector<unsigned char> joined(static_cast<size_t>(w) * h * 3);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      glViewport(-j * kW, -(1 - i) * kH, 2 * kW, 2 * kH);
      cells_pass(sv_, nullptr);
      glFinish();
      std::vector<unsigned char> tile(kW * kH * 3);
      glReadBuffer(GL_BACK);
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glReadPixels(0, 0, kW, kH, GL_RGB, GL_UNSIGNED_BYTE, tile.data());
      for (int y = 0; y < kH; ++y)
        std::memcpy(&joined[((1 - i) * kH + y) * w * 3 + j * kW * 3], &tile[y * kW * 3], kW * 3);
    }
  glViewport(0, 0, kW, kH);
  EXPECT_EQ(std::memcmp(pic, joined.data(), joined.size()), 0);
  // And every pixel has the colour of the cell of the enlarged scene it
  // lies in (cells are 24 x 16 pixels at this size).
  int wrong = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      unsigned char want[3];
      cell_colour(y * kCells / h, x * kCells / w, want);
      if (std::memcmp(pic + (static_cast<size_t>(y) * w + x) * 3, want, 3) != 0) ++wrong;
    }
  EXPECT_EQ(wrong, 0);
  std::free(pic);
}

TEST_F(Snapshot, TheRKeyRecordsOnePictureAndNeverReplacesTheFile) {
  ornu_test::TempDir dir("keys_snap");
  ASSERT_TRUE(dir.ok());
  ASSERT_TRUE(ornu_test::write_file(dir.file("HighRes_Pliv_tmp.ppm"), "keep me"));
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  // The image recorder draws on the widget kit's connection.
  SNAP_make_dc(widget_kit_test::shell(0, 0, 20, 20));
  const int before = SNAP_count();
  sv_->Record = 1;  // continuous recording leaves the tiles out
  PLIVg_CF->SnapshotOverSampling = 3;
  testing::internal::CaptureStderr();
  const bool ok = PLIV_KeySnapshot(sv_, 0, false);
  testing::internal::GetCapturedStderr();
  sv_->Record = 0;
  ASSERT_EQ(chdir(cwd), 0);
  EXPECT_TRUE(ok);
  EXPECT_EQ(SNAP_count(), before + 9);  // the nine tiles: the redraws are not frames
  // Closing the recorder releases its pictures.
  if (SNAP_viewer() != nullptr) drive_KDX_imseq(SNAP_viewer(), ISQ_DRIVE_DESTROY, nullptr);
  widget_kit_test::pump();
  EXPECT_EQ(ornu_test::read_file(dir.file("HighRes_Pliv_tmp.ppm")), "keep me");
  const std::string ppm = ornu_test::read_file(dir.file("HighRes_Pliv_tmp_1.ppm"));
  const std::string head = "P6\n144 96\n255\n";
  ASSERT_EQ(ppm.substr(0, head.size()), head);
  EXPECT_EQ(ppm.size(), head.size() + 144u * 96u * 3u);
  // The top row of the file is the top row of cells.
  unsigned char top_left[3];
  cell_colour(kCells - 1, 0, top_left);
  EXPECT_EQ(std::memcmp(ppm.data() + head.size(), top_left, 3), 0);
}

// Draws the cells under the screen-fixed clipping planes.
void clipped_cells_pass(PLIV_SurfaceViewer *sv, PLIV_DO *dov) {
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glClearColor(0, 0, 0, 1);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, kCells, 0, kCells, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  PLIV_ApplyClipPlanes(PLIV_SCREEN_CLIP);
  cells_pass(sv, dov);
  for (int i = 0; i < 6; ++i) glDisable(GL_CLIP_PLANE0 + i);
}

// A plane typed as text reaches the drawing through the engine and clips;
// deleting it stops the clipping.
TEST_F(Snapshot, TypedScreenPlanesClipTheDrawingUntilDeleted) {
  testing::internal::CaptureStderr();
  PLIV_SetScreenClip("half: -1, 0, 0, 2", sv_, PLIV_SCREEN_CLIP);  // keeps x <= 2 of the 4 cells
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(PLIVg_CF->ClipPlaneCount, 1);
  auto pixel = [&](int x, int y, unsigned char rgb[3]) {
    glViewport(0, 0, kW, kH);
    clipped_cells_pass(sv_, nullptr);
    glFinish();
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
  };
  unsigned char left[3], right[3], want_left[3], want_right[3];
  cell_colour(0, 0, want_left);
  cell_colour(0, 3, want_right);
  pixel(2, 2, left);
  pixel(kW - 3, 2, right);
  EXPECT_EQ(std::memcmp(left, want_left, 3), 0);
  const unsigned char black[3] = {0, 0, 0};
  EXPECT_EQ(std::memcmp(right, black, 3), 0);
  testing::internal::CaptureStderr();
  PLIV_SetScreenClip("half:", sv_, PLIV_SCREEN_CLIP);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(PLIVg_CF->ClipPlaneCount, 0);
  pixel(kW - 3, 2, right);
  EXPECT_EQ(std::memcmp(right, want_right, 3), 0);
}

// The window routines the drawing library installs for the keys act on
// the current context.
TEST_F(Snapshot, KeysSetTheRenderAndBlendingModesOfTheContext) {
  struct Case {
    int (*handler)(PLIV_SurfaceViewer *, const char *, const char *);
    const char *key;
    GLenum query;
    GLint want;
  };
  sv_->PolyMode = 1;
  sv_->Blend_Mode = 0;
  PLIVg_CF->DeveloperMode = 1;
  const Case cases[] = {
      {PLIV_P_Key, "p", GL_POLYGON_MODE, GL_LINE},
      {PLIV_P_Key, "p", GL_POLYGON_MODE, GL_POINT},
      {PLIV_P_Key, "Shift+P", GL_POLYGON_MODE, GL_FILL},
      {PLIV_B_Key, "Shift+ctrl+B", GL_BLEND_SRC, GL_ONE},
      {PLIV_B_Key, "Shift+ctrl+B", GL_BLEND_SRC, GL_SRC_ALPHA},
  };
  testing::internal::CaptureStderr();
  for (const Case &c : cases) {
    EXPECT_EQ(c.handler(sv_, c.key, "pelvane"), 1) << c.key;
    GLint v[2] = {0, 0};
    glGetIntegerv(c.query, v);
    EXPECT_EQ(v[0], c.want) << c.key;
  }
  EXPECT_EQ(PLIV_B_Key(sv_, "Shift+ctrl+B", "pelvane"), 1);
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

}  // namespace
