// What a viewer window writes, on the private X server, with a surface
// drawn by the real drawing pass: a snapshot holds the frame the window
// shows, two snapshots never share a name, and the off-screen render writes
// its picture under the next free number.
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "tests/support/gui/private_display.h"
#include "tests/support/gui/real_startups.h"
#include "tests/support/oracle.h"
#include "viewer/common_fields.h"
#include "viewer/surface_viewer.h"
#include "viewer_gl/render/gl_windows.h"
#include "viewer_gl/render/render_loop.h"
#include "viewer_gl/render/snapshots.h"
#include "viewer_gl/windows/eps_output.h"
#include "viewer_gl/windows/viewer_window.h"
#include "viewer_gl/wiring/tests/gui/actions/actions_support.h"

// The X and GL headers come after GoogleTest's.
#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Intrinsic.h>

namespace {

// The README's viewer showing an icosahedron of radius 50, its own context
// current.
PLIV_SurfaceViewer *open_viewer(int *index) {
  viewer_actions::ReadmeViewer &v = viewer_actions::ReadmeViewer::get();
  if (v.sv == nullptr || !v.set_up) return nullptr;
  const int i = static_cast<int>(v.sv - PLIVg_SVv);
  PLIV_GLWindow *gw = PLIV_gl_window(i);
  if (!ornu_test::wait_until([&] { return gw->context != nullptr && gw->drawable != 0; }, 30000, nullptr,
                             PLIV_viewer_process_pending))
    return nullptr;
  PLIV_glXMakeCurrent(gw->display, gw->drawable, gw->context, "test", "viewer", 1);
  *index = i;
  return v.sv;
}

// The background colour as the bytes of a picture.
std::array<int, 3> background(const PLIV_SurfaceViewer *sv) {
  std::array<int, 3> bg{};
  for (int k = 0; k < 3; ++k) bg[k] = static_cast<int>(std::lround(sv->clear_color[k] * 255));
  return bg;
}

bool is_background(const unsigned char *p, const std::array<int, 3> &bg) {
  return std::abs(p[0] - bg[0]) + std::abs(p[1] - bg[1]) + std::abs(p[2] - bg[2]) <= 6;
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
  PLIV_run_drawing_pass(sv, nullptr);
  ASSERT_TRUE(PLIV_SnapToDisk(sv, 0, 0));  // reads the frame, then shows it
  const std::string first = PLIV_last_snapshot_name();
  ASSERT_TRUE(PLIV_SnapToDisk(sv, 0, 1));
  const std::string second = PLIV_last_snapshot_name();
  EXPECT_NE(first, second);
  // The directory part keeps its own "/" and one more joins the name.
  const std::string stem = dir.path() + "//snap." + static_cast<char>('A' + isv) + ".";
  EXPECT_EQ(first.compare(0, stem.size(), stem), 0) << first;
  EXPECT_EQ(first.substr(first.size() - 4), ".ppm");

  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
  ASSERT_TRUE(read_ppm(first, &w, &h, &rgb));
  ASSERT_EQ(w, sv->X->WIDTH);
  ASSERT_EQ(h, sv->X->HEIGHT);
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
  // The surface fills the centre; the corners are background.
  const std::array<int, 3> bg = background(sv);
  EXPECT_FALSE(is_background(&rgb[3 * (static_cast<size_t>(h / 2) * w + w / 2)], bg));
  EXPECT_TRUE(is_background(&rgb[0], bg));
  EXPECT_TRUE(is_background(&rgb[3 * (static_cast<size_t>(h - 1) * w)], bg));
}

// Without a display to open for the off-screen picture: the error, with no
// line end after it, and nothing written.
TEST(ViewerOutputs, OffscreenRenderWithoutADisplaySaysSo) {
  ORNU_REQUIRE_DISPLAY();
  int isv = -1;
  PLIV_SurfaceViewer *sv = open_viewer(&isv);
  ASSERT_NE(sv, nullptr);
  const char *display = std::getenv("DISPLAY");
  ASSERT_NE(display, nullptr);
  const std::string kept = display;
  unsetenv("DISPLAY");
  std::string name;
  testing::internal::CaptureStderr();
  const bool ok = PLIV_RenderToPixMap(sv, nullptr, &name);
  const std::string err = testing::internal::GetCapturedStderr();
  setenv("DISPLAY", kept.c_str(), 1);
  EXPECT_FALSE(ok);
  const std::string want = "Error PLIV_RenderToPixMap: could not open display";
  ASSERT_GE(err.size(), want.size()) << err;
  EXPECT_EQ(err.substr(err.size() - want.size()), want) << err;
  EXPECT_TRUE(name.empty());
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
  dir.write("lh.ico.asc_0000.eps", "taken");  // named after the surface in focus
  dir.write("lh.ico.asc_0001.eps", "taken");
  std::string name;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const bool ok = PLIV_RenderToPixMap(sv, nullptr, &name);
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_EQ(chdir(cwd), 0);
  ASSERT_TRUE(ok) << err;
  EXPECT_EQ(name, "lh.ico.asc_0002.eps");
  EXPECT_NE(out.find("Writing image to lh.ico.asc_0002.eps ...Done."), std::string::npos) << out;
  EXPECT_EQ(dir.read("lh.ico.asc_0000.eps"), "taken");
  const std::string eps = dir.read("lh.ico.asc_0002.eps");
  EXPECT_NE(eps.find("%%BoundingBox: 0 0 " + std::to_string(sv->X->WIDTH) + " " + std::to_string(sv->X->HEIGHT)),
            std::string::npos);
  // The first pixel written is the bottom-left one: background; the
  // surface is drawn (not every pixel is background).
  const size_t hex = eps.find("colorimage\n");
  ASSERT_NE(hex, std::string::npos);
  const std::array<int, 3> bg = background(sv);
  char bg_hex[8];
  std::snprintf(bg_hex, sizeof bg_hex, "%02x%02x%02x", bg[0], bg[1], bg[2]);
  EXPECT_EQ(eps.substr(hex + 11, 6), bg_hex);
  const size_t end = eps.find("grestore", hex);
  ASSERT_NE(end, std::string::npos);
  std::string digits;
  for (size_t at = hex + 11; at < end; ++at)
    if (std::isxdigit(static_cast<unsigned char>(eps[at]))) digits += eps[at];
  int drawn = 0;
  for (size_t at = 0; at + 6 <= digits.size(); at += 6)
    if (digits.compare(at, 6, bg_hex) != 0) ++drawn;
  EXPECT_GT(drawn, 100);
  // The viewer's own context is current again.
  EXPECT_EQ(glXGetCurrentContext(), PLIV_gl_window(isv)->context);
  // Names made from labels keep to safe characters.
  EXPECT_EQ(PLIV_offscreen_eps_name("../lh pial").substr(0, 12), "_._lh_pial_0");
}

}  // namespace
