// The keys' routines on the GL context of the program's viewer window under
// the private X server, with the start-ups' members: typed screen planes clip
// the drawing until deleted, and the render and blending keys set the
// context's modes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "markup/ni_element.h"
#include "surface/link/work_procedures.h"
#include "surface/log/engine_field_codes.h"
#include "viewer/engine/engine.h"
#include "tests/support/gui/private_display.h"
#include "tests/support/gui/real_startups.h"
#include "tests/support/oracle.h"
#include "viewer/keys/clip_planes.h"
#include "viewer/keys/driver_keys.h"
#include "viewer/keys/key_handlers.h"
#include "viewer/surface_viewer.h"
#include "viewer/viewer.h"
#include "viewer_gl/render/display_pass.h"
#include "viewer_gl/render/gl_context.h"
#include "viewer_gl/render/gl_windows.h"
#include "viewer_gl/render/render_loop.h"
#include "viewer_gl/viewer_gl_startup.h"
#include "viewer_gl/windows/viewer_window.h"

// The X and GL headers come after GoogleTest's.
#include <X11/Intrinsic.h>
#include <GL/gl.h>
#include <GL/glx.h>

namespace {

constexpr int kCells = 4;  // the scene: 4 x 4 cells of distinct colours

// Colour of cell (row from the bottom, column from the left).
void cell_colour(int r, int c, unsigned char rgb[3]) {
  rgb[0] = static_cast<unsigned char>(40 + 60 * c);
  rgb[1] = static_cast<unsigned char>(30 + 70 * r);
  rgb[2] = static_cast<unsigned char>((r * kCells + c) * 15);
}

// Draws the cells over the whole viewport.
void draw_cells(PLIV_SurfaceViewer *, PLIV_DO *) {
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

// The program's viewer window, made once by the window code after the
// real start-ups: its drawing area, size, open state and GL context come
// from the window's creation and its own events.  Its context is made
// current for each test.
class KeyContext : public ::testing::Test {
 protected:
  void SetUp() override {
    ORNU_REQUIRE_DISPLAY();
    if (sv_ == nullptr) make();
    ASSERT_NE(sv_, nullptr);
    PLIV_GLWindow *w = PLIV_gl_window(0);
    ASSERT_TRUE(PLIV_glXMakeCurrent(w->display, w->drawable, w->context, "test", "test", 1));
    W_ = sv_->X->WIDTH;
    H_ = sv_->X->HEIGHT;
    ASSERT_GT(W_, 8);
    ASSERT_GT(H_, 8);
    while (!PLIV_workproc_callback(nullptr)) {
    }
  }

  static void make() {
    ornu_test::private_display();
    ASSERT_TRUE(ornu_test::run_real_startups());
    testing::internal::CaptureStderr();
    const bool made = PLIV_X_SurfaceViewer_Create();
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(made) << err;
    PLIV_SurfaceViewer *sv = &PLIVg_SVv[0];
    ASSERT_EQ(sv->Open, 1);
    PLIV_GLWindow *w = PLIV_gl_window(0);
    ASSERT_TRUE(ornu_test::wait_until([&] { return w->context != nullptr && sv->X->WIDTH > 0; }, 30000, nullptr,
                                      [] { PLIV_viewer_process_pending(); }));
    sv_ = sv;
  }

  // The tests after these start without a display or viewer: the window
  // goes from the screen as a close takes it (the last close would end the
  // program), and the records and the viewer state go.
  static void TearDownTestSuite() {
    if (sv_ == nullptr) return;
    PLIV_GLWindow *w = PLIV_gl_window(0);
    Display *dpy = static_cast<Display *>(w->display);
    glXMakeCurrent(dpy, None, nullptr);
    PLIV_forget_current_context();
    XtUnrealizeWidget(static_cast<Widget>(sv_->X->TOPLEVEL));
    XSync(dpy, False);
    PLIV_reset_gl_windows();
    PLIV_Free_SurfaceViewer_Struct_Vect(PLIVg_SVv, PLIVg_N_SVv);
    PLIVg_SVv = nullptr;
    PLIVg_N_SVv = 0;
    PLIV_viewer_shutdown();
    sv_ = nullptr;
  }

  static inline PLIV_SurfaceViewer *sv_ = nullptr;
  int W_ = 0, H_ = 0;
};

// Draws the cells under the screen-fixed clipping planes.
void draw_clipped_cells(PLIV_SurfaceViewer *sv, PLIV_DO *dov) {
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glClearColor(0, 0, 0, 1);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, kCells, 0, kCells, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  PLIV_ApplyClipPlanes(PLIV_SCREEN_CLIP);
  draw_cells(sv, dov);
  for (int i = 0; i < 6; ++i) glDisable(GL_CLIP_PLANE0 + i);
}

// A plane typed as text reaches the drawing through the engine and clips;
// deleting it stops the clipping.
TEST_F(KeyContext, TypedScreenPlanesClipTheDrawingUntilDeleted) {
  testing::internal::CaptureStderr();
  char half[] = "half: -1, 0, 0, 2";  // keeps x <= 2 of the 4 cells
  PLIV_SetScreenClip(half, sv_, PLIV_SCREEN_CLIP);
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(PLIVg_CF->ClipPlaneCount, 1);
  auto pixel = [&](int x, int y, unsigned char rgb[3]) {
    glViewport(0, 0, W_, H_);
    draw_clipped_cells(sv_, nullptr);
    glFinish();
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
  };
  unsigned char left[3], right[3], want_left[3], want_right[3];
  cell_colour(0, 0, want_left);
  cell_colour(0, 3, want_right);
  pixel(2, 2, left);
  pixel(W_ - 3, 2, right);
  EXPECT_EQ(std::memcmp(left, want_left, 3), 0);
  const unsigned char black[3] = {0, 0, 0};
  EXPECT_EQ(std::memcmp(right, black, 3), 0);
  testing::internal::CaptureStderr();
  char half_off[] = "half:";
  PLIV_SetScreenClip(half_off, sv_, PLIV_SCREEN_CLIP);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(PLIVg_CF->ClipPlaneCount, 0);
  pixel(W_ - 3, 2, right);
  EXPECT_EQ(std::memcmp(right, want_right, 3), 0);
}

// The window routines the drawing library installs for the keys act on
// the current context.
TEST_F(KeyContext, KeysSetTheRenderAndBlendingModesOfTheContext) {
  struct Case {
    int (*handler)(PLIV_SurfaceViewer *, const char *, const char *);
    const char *key;
    GLenum query;
    GLint want;
  };
  // The modes the viewer's allocation gives; nothing in the program turns
  // developer mode on, which the blending key asks for.
  ASSERT_EQ(sv_->PolyMode, 1);
  ASSERT_EQ(sv_->Blend_Mode, 0);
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

// The commands the driver's options run, with their source codes.
std::vector<std::pair<int, int>> g_driver_runs;
PLIV_EngineHandler g_real_redisplay = nullptr, g_real_redisplay_now = nullptr;
PLIV_EngineStep note_source(DList *list, DListElmt *el, EngineData *ED, PLIV_SurfaceViewer *sv, const char *name) {
  g_driver_runs.emplace_back(ED->CommandCode, ED->Src);
  EXPECT_EQ(ED->Srcp, sv) << name;
  return (ED->CommandCode == SE_Redisplay ? g_real_redisplay : g_real_redisplay_now)(list, el, ED, sv, name);
}

// The driver's key replay draws the viewer in place of its pending redraw:
// the queued request is gone and none is left pending; a new background
// colour queues a redraw instead of drawing at once.
TEST_F(KeyContext, DriverKeysDrawInPlaceOfThePendingRedrawAndANewBackgroundQueuesOne) {
  PLIV_GLWindow *w = PLIV_gl_window(0);
  ASSERT_EQ(PLIV_workproc_count(), 0);
  PLIV_postRedisplay(sv_->X->GLXAREA, nullptr, nullptr);
  ASSERT_EQ(PLIV_workproc_count(), 1);
  ASSERT_EQ(w->redisplay_pending, 1);
  NI_group *keys = NI_new_group_element();
  NI_set_attribute(keys, "N_Key", "1");
  NI_set_attribute(keys, "Key_0", "b");
  NI_set_attribute(keys, "Key_rep_0", "1");
  NI_set_attribute(keys, "Key_redis_0", "1");
  // The redraws come from the viewer acting on another program's request
  // (source code 5), through the start-up's real handlers.
  PLIV_EngineHandlersScope handlers;
  g_real_redisplay = PLIV_engine_handlers().by_code[SE_Redisplay];
  g_real_redisplay_now = PLIV_engine_handlers().by_code[SE_RedisplayNow];
  handlers.set(&PLIV_EngineHandlers::by_code, SE_Redisplay, note_source);
  handlers.set(&PLIV_EngineHandlers::by_code, SE_RedisplayNow, note_source);
  g_driver_runs.clear();
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_ViewerContOptions(sv_, keys));
  testing::internal::GetCapturedStderr();
  NI_free_element(keys);
  EXPECT_EQ(PLIV_workproc_count(), 0) << "the pending redraw was dropped";
  EXPECT_EQ(w->redisplay_pending, 0);

  NI_group *bkg = NI_new_group_element();
  NI_set_attribute(bkg, "bkg_col", "0.1 0.2 0.3 1");
  EXPECT_TRUE(PLIV_ViewerContOptions(sv_, bkg));
  NI_free_element(bkg);
  EXPECT_FLOAT_EQ(sv_->clear_color[2], 0.3f);
  EXPECT_EQ(w->redisplay_pending, 1) << "a Redisplay queues the redraw";
  // The key's own redraw comes from the viewer (source 2); the driver's from
  // a request of another program (source 5).
  const std::vector<std::pair<int, int>> want = {
      {SE_Redisplay, SES_Pliv}, {SE_RedisplayNow, SES_PlivFromAny}, {SE_Redisplay, SES_PlivFromAny}};
  EXPECT_EQ(g_driver_runs, want);
  while (!PLIV_workproc_callback(nullptr)) {
  }
  EXPECT_EQ(w->redisplay_pending, 0);
}

}  // namespace
