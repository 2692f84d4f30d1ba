// Oversampled snapshots of the README's viewer, drawn by the real drawing
// pass: the r key records N x N tiles of the window's size, and their
// joined picture, N times the window, shows the surface where the window
// shows it and the background at its corners; the joined file never
// replaces an existing one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "image/mri_image.h"
#include "tests/support/gui/private_display.h"
#include "tests/support/oracle.h"
#include "viewer/common_fields.h"
#include "viewer/keys/key_dispatch.h"
#include "viewer/surface_viewer.h"
#include "viewer_gl/keys/oversampled_snapshot.h"
#include "viewer_gl/render/gl_windows.h"
#include "viewer_gl/render/render_loop.h"
#include "viewer_gl/wiring/tests/gui/actions/actions_support.h"
#include "widgets/imseq/imseq.h"
#include "widgets/imseq/snapshot_viewer.h"

namespace {

using viewer_actions::ReadmeViewer;

// The README's viewer with its own context current, or null.
PLIV_SurfaceViewer *current_viewer() {
  ReadmeViewer &v = ReadmeViewer::get();
  if (v.sv == nullptr || !v.set_up) return nullptr;
  PLIV_GLWindow *gw = PLIV_gl_window(static_cast<int>(v.sv - PLIVg_SVv));
  if (!ornu_test::wait_until([&] { return gw->context != nullptr && gw->drawable != 0; }, 30000, nullptr,
                             PLIV_viewer_process_pending))
    return nullptr;
  PLIV_glXMakeCurrent(gw->display, gw->drawable, gw->context, "test", "viewer", 1);
  return v.sv;
}

// What a picture of w x h RGB pixels (rows from the bottom) shows: the
// share of pixels that are not the background, and whether its centre is
// the surface and its four corners the background.
struct Shown {
  double covered = 0;
  bool centre = false, corners = false;
};

Shown shown(const unsigned char *rgb, int w, int h, const PLIV_SurfaceViewer *sv) {
  int bg[3];
  for (int k = 0; k < 3; ++k) bg[k] = static_cast<int>(std::lround(sv->clear_color[k] * 255));
  auto drawn = [&](int x, int y) {
    const unsigned char *p = rgb + 3 * (static_cast<size_t>(y) * w + x);
    return std::abs(p[0] - bg[0]) + std::abs(p[1] - bg[1]) + std::abs(p[2] - bg[2]) > 6;
  };
  Shown s;
  long n = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) n += drawn(x, y);
  s.covered = static_cast<double>(n) / (static_cast<double>(w) * h);
  s.centre = drawn(w / 2, h / 2);
  s.corners = !drawn(0, 0) && !drawn(w - 1, 0) && !drawn(0, h - 1) && !drawn(w - 1, h - 1);
  return s;
}

// The share of the window the surface covers, from the window's own frame.
double window_coverage(PLIV_SurfaceViewer *sv) {
  const double all = static_cast<double>(sv->X->WIDTH) * sv->X->HEIGHT;
  return static_cast<double>(viewer_actions::surface_pixels(sv).size()) / all;
}

TEST(OversampledSnapshot, TheRKeyRecordsTheTilesAndNeverReplacesTheJoinedFile) {
  ORNU_REQUIRE_DISPLAY();
  PLIV_SurfaceViewer *sv = current_viewer();
  ASSERT_NE(sv, nullptr);
  const int w = sv->X->WIDTH, h = sv->X->HEIGHT;
  const double coverage = window_coverage(sv);
  ASSERT_GT(coverage, 0.01);  // the surface is in view
  ornu_test::TempDir dir("oversampled_r");
  ASSERT_TRUE(dir.ok());
  ASSERT_TRUE(ornu_test::write_file(dir.file("HighRes_Pliv_tmp.ppm"), "keep me"));
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  const int before = SNAP_count();
  // alt+r steps the oversampling factor through 1, 2, 3, 4 and back to 1.
  const int was = PLIVg_CF->SnapshotOverSampling;
  auto alt_r = [&] {
    PLIV_DispatchKeyPress(sv, 'r', Mod1Mask, false, false, sv->X->GLXAREA, nullptr, nullptr);
    viewer_actions::settle();
  };
  testing::internal::CaptureStderr();
  for (int k = 0; k < 4 && PLIVg_CF->SnapshotOverSampling != 3; ++k) alt_r();
  const std::string set = testing::internal::GetCapturedStderr();
  ASSERT_EQ(PLIVg_CF->SnapshotOverSampling, 3) << set;
  EXPECT_NE(set.find("Oversampling now set to 3"), std::string::npos) << set;
  testing::internal::CaptureStderr();
  PLIV_DispatchKeyPress(sv, 'r', 0, false, false, sv->X->GLXAREA, nullptr, nullptr);
  viewer_actions::settle();
  const std::string err = testing::internal::GetCapturedStderr();
  testing::internal::CaptureStderr();
  for (int k = 0; k < 4 && PLIVg_CF->SnapshotOverSampling != was; ++k) alt_r();
  (void)testing::internal::GetCapturedStderr();
  EXPECT_EQ(PLIVg_CF->SnapshotOverSampling, was);
  ASSERT_EQ(chdir(cwd), 0);
  EXPECT_FALSE(viewer_actions::says_missing(err)) << err;
  EXPECT_EQ(err.find("Failed to record image."), std::string::npos) << err;
  // Nine tiles, each of the window's size.
  ASSERT_EQ(SNAP_count(), before + 9) << err;
  int centre_tile_drawn = 0;
  for (int t = before; t < before + 9; ++t) {
    MRI_IMAGE *im = static_cast<MRI_IMAGE *>(SNAP_imseq_getim(t, ISQ_GET_IMAGE, nullptr));
    ASSERT_NE(im, nullptr) << t;
    EXPECT_EQ(im->nx, w) << t;
    EXPECT_EQ(im->ny, h) << t;
    if (t == before + 4) centre_tile_drawn = shown(mri_byte_ptr(im), im->nx, im->ny, sv).centre;
    mri_free(im);
  }
  EXPECT_TRUE(centre_tile_drawn);  // the middle tile holds the middle of the surface
  if (SNAP_viewer() != nullptr) drive_KDX_imseq(SNAP_viewer(), ISQ_DRIVE_DESTROY, nullptr);
  viewer_actions::settle();
  // The joined picture went beside the file that was there.
  EXPECT_EQ(dir.read("HighRes_Pliv_tmp.ppm"), "keep me");
  const std::string ppm = dir.read("HighRes_Pliv_tmp_1.ppm");
  const std::string head = "P6\n" + std::to_string(3 * w) + " " + std::to_string(3 * h) + "\n255\n";
  ASSERT_EQ(ppm.substr(0, head.size()), head);
  ASSERT_EQ(ppm.size(), head.size() + 9u * w * h * 3u);
  const Shown s = shown(reinterpret_cast<const unsigned char *>(ppm.data() + head.size()), 3 * w, 3 * h, sv);
  EXPECT_TRUE(s.centre);
  EXPECT_TRUE(s.corners);
  // The enlarged scene covers the same share of its picture as the scene
  // covers of the window.
  EXPECT_NEAR(s.covered, coverage, 0.1 * coverage);
}

TEST(OversampledSnapshot, TheJoinedPictureIsTheSceneEnlarged) {
  ORNU_REQUIRE_DISPLAY();
  PLIV_SurfaceViewer *sv = current_viewer();
  ASSERT_NE(sv, nullptr);
  const double coverage = window_coverage(sv);
  int w = 0, h = 0;
  testing::internal::CaptureStderr();
  unsigned char *pic = PLIV_OversampledPicture(sv, 2, &w, &h);
  const std::string notices = testing::internal::GetCapturedStderr();
  ASSERT_NE(pic, nullptr) << notices;
  EXPECT_NE(notices.find("Size OK"), std::string::npos) << notices;
  EXPECT_EQ(w, 2 * sv->X->WIDTH);
  EXPECT_EQ(h, 2 * sv->X->HEIGHT);
  const Shown s = shown(pic, w, h, sv);
  std::free(pic);
  EXPECT_TRUE(s.centre);
  EXPECT_TRUE(s.corners);
  EXPECT_NEAR(s.covered, coverage, 0.1 * coverage);
  // The window is given back its size and shows the surface again.
  EXPECT_NEAR(window_coverage(sv), coverage, 0.02 * coverage);
}

}  // namespace
