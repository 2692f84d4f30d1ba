// The r key under the private X server with the viewer's own drawing pass:
// an oversampled snapshot puts every one of its N x N tiles into the image
// recorder, identical tiles included, says so before the first tile, and
// joins them into one file; without oversampling one picture is recorded
// and no file is written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "surface/link/work_procedures.h"
#include "tests/support/gui/private_display.h"
#include "tests/support/oracle.h"
#include "viewer/keys/key_handlers.h"
#include "viewer/surface_viewer.h"
#include "viewer/viewer.h"
#include "viewer_gl/render/gl_context.h"
#include "viewer_gl/render/gl_windows.h"
#include "viewer_gl/render/render_loop.h"
#include "viewer_gl/viewer_gl_startup.h"
#include "widgets/imseq/snapshot_viewer.h"
#include "widgets/tests/gui/widget_kit_support.h"

// The X and GL headers come after GoogleTest's.
#include <GL/gl.h>
#include <GL/glx.h>

namespace {

constexpr int kW = 40, kH = 24;

class TileRecording : public ::testing::Test {
 protected:
  void SetUp() override {
    ORNU_REQUIRE_DISPLAY();
    dpy_ = ornu_test::private_display();
    ASSERT_TRUE(PLIV_viewer_startup());
    PLIV_viewer_gl_startup();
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
    // The recorder opens beside the viewer's drawing area: a real widget.
    area_ = widget_kit_test::shell(0, 0, 20, 20);
    sv_->X->GLXAREA = reinterpret_cast<PLIV_Widget>(area_);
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
    // An empty scene in view state 0: every tile is the viewer's background.
    sv_->iState = 0;
    sv_->FOV = static_cast<float *>(std::calloc(1, sizeof(float)));
    sv_->FOV[0] = 30.0f;
    const float bg[4] = {0.2f, 0.4f, 0.6f, 1.0f};
    std::memcpy(sv_->clear_color, bg, sizeof bg);
    SNAP_make_dc(area_);
    ASSERT_TRUE(dir_.ok());
    ASSERT_NE(getcwd(cwd_, sizeof cwd_), nullptr);
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
  }
  void TearDown() override {
    if (dpy_ == nullptr) return;
    EXPECT_EQ(chdir(cwd_), 0);
    if (SNAP_viewer() != nullptr) drive_KDX_imseq(SNAP_viewer(), ISQ_DRIVE_DESTROY, nullptr);
    widget_kit_test::pump();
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
  Widget area_ = nullptr;
  PLIV_SurfaceViewer *sv_ = nullptr;
  ornu_test::TempDir dir_{"tile_recording"};
  char cwd_[4096] = {};
};

TEST_F(TileRecording, EveryTileGoesToTheRecorderAndTheJoinedFileIsWritten) {
  const int before = SNAP_count();
  PLIVg_CF->SnapshotOverSampling = 2;
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_R_Key(sv_, "r", "interactive"), 1);
  const std::string err = testing::internal::GetCapturedStderr();
  // Four identical tiles, none dropped as a duplicate.
  EXPECT_EQ(SNAP_count(), before + 4) << err;
  EXPECT_NE(err.find("Size OK"), std::string::npos) << err;
  const size_t first = err.find("Resampling factor of 2.");
  EXPECT_NE(first, std::string::npos) << err;
  EXPECT_EQ(err.find("Resampling factor", first + 1), std::string::npos) << "said once, before the first tile";
  EXPECT_EQ(err.find("Failed to record image."), std::string::npos) << err;
  EXPECT_NE(err.find("Writing resultant image\n to HighRes_Pliv_tmp.ppm ..."), std::string::npos);
  const std::string ppm = ornu_test::read_file(dir_.file("HighRes_Pliv_tmp.ppm"));
  const std::string head = "P6\n80 48\n255\n";
  ASSERT_EQ(ppm.substr(0, head.size()), head);
  ASSERT_EQ(ppm.size(), head.size() + 80u * 48u * 3u);
  int wrong = 0;
  const unsigned char want[3] = {51, 102, 153};  // 0.2, 0.4, 0.6 of 255
  for (size_t p = head.size(); p < ppm.size(); p += 3)
    for (int c = 0; c < 3; ++c) wrong += std::abs(static_cast<unsigned char>(ppm[p + c]) - want[c]) > 1;
  EXPECT_EQ(wrong, 0);
  // The recorder rejects duplicates again afterwards.
  PLIVg_CF->SnapshotOverSampling = 1;
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_R_Key(sv_, "r", "interactive"), 1);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(SNAP_count(), before + 4);
}

// The factor is taken as set (up to 10 from the environment), and the
// notice names the file written: the next numbered name when an older
// picture, or a link, holds the first.
TEST_F(TileRecording, TheFactorIsTakenAsSetAndTheNoticeNamesTheFileWritten) {
  ASSERT_TRUE(ornu_test::write_file(dir_.file("HighRes_Pliv_tmp.ppm"), "keep me"));
  ASSERT_EQ(symlink("nowhere", dir_.file("HighRes_Pliv_tmp_1.ppm").c_str()), 0);
  const int before = SNAP_count();
  PLIVg_CF->SnapshotOverSampling = 5;
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_R_Key(sv_, "r", "interactive"), 1);
  const std::string err = testing::internal::GetCapturedStderr();
  PLIVg_CF->SnapshotOverSampling = 1;
  EXPECT_EQ(SNAP_count(), before + 25) << err;
  EXPECT_NE(err.find("Writing resultant image\n to HighRes_Pliv_tmp_2.ppm ..."), std::string::npos) << err;
  EXPECT_EQ(err.find("to HighRes_Pliv_tmp.ppm"), std::string::npos) << err;
  EXPECT_EQ(ornu_test::read_file(dir_.file("HighRes_Pliv_tmp.ppm")), "keep me");
  EXPECT_NE(access(dir_.file("nowhere").c_str(), F_OK), 0);
  const std::string ppm = ornu_test::read_file(dir_.file("HighRes_Pliv_tmp_2.ppm"));
  EXPECT_EQ(ppm.rfind("P6\n200 120\n255\n", 0), 0u);
}

TEST_F(TileRecording, WithoutOversamplingOnePictureAndNoFile) {
  const int before = SNAP_count();
  PLIVg_CF->SnapshotOverSampling = 1;
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_R_Key(sv_, "r", "interactive"), 1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(SNAP_count(), before + 1) << err;
  EXPECT_EQ(err.find("Resampling factor"), std::string::npos);
  EXPECT_EQ(err.find("HighRes_Pliv_tmp"), std::string::npos);
  EXPECT_NE(access(dir_.file("HighRes_Pliv_tmp.ppm").c_str(), F_OK), 0);
}

}  // namespace
