// What a viewer window writes, on the private X server: a snapshot holds
// the frame the window shows, two snapshots never share a name, and the
// off-screen render writes its picture under the next free number.
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/gui/private_display.h"
#include "tests/support/gui/real_startups.h"
#include "tests/support/oracle.h"
#include "viewer/common_fields.h"
#include "viewer/surface_viewer.h"
#include "viewer_gl/windows/gl_windows.h"
#include "viewer_gl/render/render_loop.h"
#include "viewer_gl/windows/eps_output.h"
#include "viewer_gl/windows/snapshots.h"
#include "viewer_gl/windows/viewer_window.h"

// The X and GL headers come after GoogleTest's.
#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Intrinsic.h>

namespace {

// Dark blue with a red square in the lower left quarter.
void pattern(PLIV_SurfaceViewer *sv, PLIV_DO *) {
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0.0f, 0.0f, 0.5f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, sv->X->aWIDTH / 2, sv->X->aHEIGHT / 2);
  glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
}

// An open viewer whose context exists, current.
PLIV_SurfaceViewer *open_viewer(int *index) {
  if (!ornu_test::run_real_startups()) return nullptr;
  if (PLIVg_CF == nullptr || PLIVg_CF->OpenViewerCount == 0) {
    if (!PLIV_X_SurfaceViewer_Create()) return nullptr;
  }
  int i = 0;
  while (i < PLIVg_N_SVv && !PLIVg_SVv[i].Open) ++i;
  if (i == PLIVg_N_SVv) return nullptr;
  PLIV_GLWindow *gw = PLIV_gl_window(i);
  if (!ornu_test::wait_until([&] { return gw->context != nullptr && gw->drawable != 0; }, 30000, nullptr,
                             PLIV_viewer_process_pending))
    return nullptr;
  PLIV_glXMakeCurrent(gw->display, gw->drawable, gw->context, "test", "viewer", 1);
  *index = i;
  return &PLIVg_SVv[i];
}

bool read_ppm(const std::string &path, int *w, int *h, std::vector<unsigned char> *rgb) {
  std::istringstream in(ornu_test::read_file(path));
  std::string magic;
  int maxval = 0;
  in >> magic >> *w >> *h >> maxval;
  if (magic != "P6" || maxval != 255) return false;
  in.get();
  rgb->resize(static_cast<size_t>(*w) * *h * 3);
  in.read(reinterpret_cast<char *>(rgb->data()), static_cast<std::streamsize>(rgb->size()));
  return static_cast<size_t>(in.gcount()) == rgb->size();
}

TEST(ViewerOutputs, SnapshotHoldsTheFrameTheWindowShows) {
  ORNU_REQUIRE_DISPLAY();
  int isv = -1;
  PLIV_SurfaceViewer *sv = open_viewer(&isv);
  ASSERT_NE(sv, nullptr);
  ornu_test::TempDir dir("snaps");
  PLIV_Free_Parsed_Name(PLIVg_CF->autorecord);
  PLIVg_CF->autorecord = PLIV_SetAutoRecord(dir.file("snap.ppm").c_str());
  std::optional<PLIV_DrawingPassScope> pass(std::in_place, pattern);
  PLIV_run_drawing_pass(sv, nullptr);
  ASSERT_TRUE(PLIV_SnapToDisk(sv, 0, 0));  // reads the frame, then shows it
  const std::string first = PLIV_last_snapshot_name();
  ASSERT_TRUE(PLIV_SnapToDisk(sv, 0, 1));
  const std::string second = PLIV_last_snapshot_name();
  pass.reset();
  EXPECT_NE(first, second);
  const std::string stem = dir.file("snap.") + static_cast<char>('A' + isv) + ".";
  EXPECT_EQ(first.compare(0, stem.size(), stem), 0) << first;
  EXPECT_EQ(first.substr(first.size() - 4), ".ppm");

  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
  ASSERT_TRUE(read_ppm(first, &w, &h, &rgb));
  ASSERT_EQ(w, sv->X->aWIDTH);
  ASSERT_EQ(h, sv->X->aHEIGHT);
  Display *dpy = static_cast<Display *>(PLIV_gl_window(isv)->display);
  glFinish();
  XSync(dpy, False);
  const unsigned long win = PLIV_gl_window(isv)->drawable;
  int mismatches = 0;
  for (int y = 0; y < h; y += 7)
    for (int x = 0; x < w; x += 7) {
      const unsigned long p = ornu_test::read_pixel(dpy, win, x, y);
      const unsigned char *f = &rgb[3 * (static_cast<size_t>(y) * w + x)];
      if (((p >> 16) & 255) != f[0] || ((p >> 8) & 255) != f[1] || (p & 255) != f[2]) ++mismatches;
    }
  EXPECT_EQ(mismatches, 0);
  // The red square is at the bottom left of the picture file's rows.
  const unsigned char *bl = &rgb[3 * (static_cast<size_t>(h - 1) * w)];
  EXPECT_EQ(bl[0], 255);
  EXPECT_EQ(bl[2], 0);
  EXPECT_EQ(rgb[2], 128);
}

TEST(ViewerOutputs, OffscreenRenderTakesTheNextFreeNumber) {
  ORNU_REQUIRE_DISPLAY();
  int isv = -1;
  PLIV_SurfaceViewer *sv = open_viewer(&isv);
  ASSERT_NE(sv, nullptr);
  ornu_test::TempDir dir("offscreen");
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  dir.write("pliv_img0000.eps", "taken");
  dir.write("pliv_img0001.eps", "taken");
  std::optional<PLIV_DrawingPassScope> pass(std::in_place, pattern);
  std::string name;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const bool ok = PLIV_RenderToPixMap(sv, nullptr, &name);
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  pass.reset();
  ASSERT_EQ(chdir(cwd), 0);
  ASSERT_TRUE(ok) << err;
  EXPECT_EQ(name, "pliv_img0002.eps");
  EXPECT_NE(out.find("Writing image to pliv_img0002.eps ...Done."), std::string::npos) << out;
  EXPECT_EQ(dir.read("pliv_img0000.eps"), "taken");
  const std::string eps = dir.read("pliv_img0002.eps");
  EXPECT_NE(eps.find("%%BoundingBox: 0 0 " + std::to_string(sv->X->aWIDTH) + " " + std::to_string(sv->X->aHEIGHT)),
            std::string::npos);
  // The first pixel written is the bottom-left one: red.
  const size_t hex = eps.find("colorimage\n");
  ASSERT_NE(hex, std::string::npos);
  EXPECT_EQ(eps.substr(hex + 11, 6), "ff0000");
  // The viewer's own context is current again.
  EXPECT_EQ(glXGetCurrentContext(), PLIV_gl_window(isv)->context);
  // Names made from labels keep to safe characters.
  EXPECT_EQ(PLIV_offscreen_eps_name("../lh pial").substr(0, 12), "_._lh_pial_0");
}

}  // namespace
