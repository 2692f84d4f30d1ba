// A viewer opened with the main controller's "Viewer" button beside the
// README's viewer: it shows the same surface, drawn at once (no pointer
// event), and loading the surface list again redraws both at once.  The
// pictures are read from the X server, as the screen shows them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "viewer/common_fields.h"
#include "viewer/engine/engine.h"
#include "viewer/surface_viewer.h"
#include "viewer_gl/controllers/main_controller.h"
#include "viewer_gl/render/gl_windows.h"
#include "viewer_gl/wiring/tests/gui/actions/actions_support.h"

// X after GoogleTest and the viewer records.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace viewer_actions;

namespace {

// The number of pixels of the viewer's window, as the X server holds them,
// that differ from the background.
int shown_pixels(PLIV_SurfaceViewer *sv) {
  PLIV_GLWindow *gw = PLIV_gl_window_of(sv);
  if (gw == nullptr || gw->drawable == 0) return -1;
  Display *dpy = static_cast<Display *>(gw->display);
  XSync(dpy, False);
  const int w = sv->X->WIDTH, h = sv->X->HEIGHT;
  XImage *img = XGetImage(dpy, gw->drawable, 0, 0, w, h, AllPlanes, ZPixmap);
  if (img == nullptr) return -1;
  int bg[3], n = 0;
  for (int k = 0; k < 3; ++k) bg[k] = static_cast<int>(std::lround(sv->clear_color[k] * 255));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned long p = XGetPixel(img, x, y);
      const int r = static_cast<int>((p & img->red_mask) >> __builtin_ctzl(img->red_mask));
      const int g = static_cast<int>((p & img->green_mask) >> __builtin_ctzl(img->green_mask));
      const int b = static_cast<int>((p & img->blue_mask) >> __builtin_ctzl(img->blue_mask));
      if (std::abs(r - bg[0]) + std::abs(g - bg[1]) + std::abs(b - bg[2]) > 6) ++n;
    }
  XDestroyImage(img);
  return n;
}

// Paints the window with the background, as a picture not yet drawn.
void blank_window(PLIV_SurfaceViewer *sv) {
  PLIV_GLWindow *gw = PLIV_gl_window_of(sv);
  Display *dpy = static_cast<Display *>(gw->display);
  XGCValues v;
  v.foreground = (static_cast<unsigned long>(std::lround(sv->clear_color[0] * 255)) << 16) |
                 (static_cast<unsigned long>(std::lround(sv->clear_color[1] * 255)) << 8) |
                 static_cast<unsigned long>(std::lround(sv->clear_color[2] * 255));
  GC gc = XCreateGC(dpy, gw->drawable, GCForeground, &v);
  XFillRectangle(dpy, gw->drawable, gc, 0, 0, sv->X->WIDTH, sv->X->HEIGHT);
  XFreeGC(dpy, gc);
  XSync(dpy, False);
}

// "Load_Group" on the surface list file for the given viewers, the surfaces
// already loaded (as a peer that sends the list again asks).
std::string load_list_again(const std::string &list, std::vector<int> viewers) {
  DList *l = PLIV_CreateList();
  EngineData *ED = PLIV_InitializeEngineListData(SE_Load_Group);
  DListElmt *el = PLIV_RegisterEngineListCommand(l, ED, SEF_cp, const_cast<char *>(list.c_str()), SES_Pliv, nullptr,
                                                 false, SEI_AtTail, nullptr);
  int n = static_cast<int>(viewers.size());
  int iv15[15] = {};
  for (int k = 0; k < n; ++k) iv15[k] = viewers[k];
  float f = 1.0f;
  PLIV_RegisterEngineListCommand(l, ED, SEF_ip, nullptr, SES_Pliv, nullptr, false, SEI_In, el);
  PLIV_RegisterEngineListCommand(l, ED, SEF_vp, nullptr, SES_Pliv, nullptr, false, SEI_In, el);
  PLIV_RegisterEngineListCommand(l, ED, SEF_f, &f, SES_Pliv, nullptr, false, SEI_In, el);
  PLIV_RegisterEngineListCommand(l, ED, SEF_i, &n, SES_Pliv, nullptr, false, SEI_In, el);
  PLIV_RegisterEngineListCommand(l, ED, SEF_iv15, iv15, SES_Pliv, nullptr, false, SEI_In, el);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_Engine(&l));
  return testing::internal::GetCapturedStderr();
}

TEST(NewViewer, ViewerButtonOpensAViewerShowingTheSurfaceAndReloadingRedraws) {
  ORNU_REQUIRE_DISPLAY();
  ReadmeViewer &v = ReadmeViewer::get();
  ASSERT_NE(v.sv, nullptr);
  ASSERT_TRUE(v.set_up) << v.setup_errors;
  settle();
  EXPECT_GT(shown_pixels(v.sv), 100);

  // The main controller and its "Viewer" button, pressed.
  testing::internal::CaptureStdout();
  PLIV_cb_createPlivCont(nullptr, nullptr, nullptr);
  settle();
  PLIV_X_PlivCont *pc = PLIVg_CF->X->PlivCont;
  ASSERT_NE(pc, nullptr);
  Widget button = find_child(static_cast<Widget>(pc->AppShell), "Viewer");
  ASSERT_NE(button, nullptr);
  // Slots closed by earlier tests re-open as they were: they are filled
  // first, so that the button opens a slot never opened.
  std::vector<PLIV_SurfaceViewer *> fillers;
  for (int i = 0; i < PLIV_MAX_SURF_VIEWERS; ++i)
    if (!PLIVg_SVv[i].Open && PLIVg_SVv[i].X->TOPLEVEL != nullptr && PLIV_X_SurfaceViewer_Create())
      fillers.push_back(&PLIVg_SVv[i]);
  settle();
  bool was_open[PLIV_MAX_SURF_VIEWERS];
  for (int i = 0; i < PLIV_MAX_SURF_VIEWERS; ++i) was_open[i] = PLIVg_SVv[i].Open != 0;
  XtCallCallbacks(button, XmNactivateCallback, nullptr);
  PLIV_SurfaceViewer *second = nullptr;
  ornu_test::wait_until(
      [&] {
        for (int i = 0; i < PLIV_MAX_SURF_VIEWERS; ++i)
          if (PLIVg_SVv[i].Open && !was_open[i] && viewable(PLIVg_SVv[i].X->TOPLEVEL)) second = &PLIVg_SVv[i];
        return second != nullptr && PLIV_gl_window_of(second)->drawable != 0;
      },
      5000, nullptr, settle);
  settle();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Opening a new controller"), std::string::npos) << out;
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(std::count(fillers.begin(), fillers.end(), second), 0);
  const int isecond = static_cast<int>(second - PLIVg_SVv);

  // The same group, state and surface as the README's viewer, drawn.
  ASSERT_NE(second->CurGroupName, nullptr);
  EXPECT_STREQ(second->CurGroupName, v.sv->CurGroupName);
  ASSERT_NE(second->State, nullptr);
  EXPECT_STREQ(second->State, v.sv->State);
  EXPECT_TRUE(PLIV_isRegisteredADO(second, v.SO));
  EXPECT_EQ(PLIV_gl_window_of(second)->redisplay_pending, 0);
  const int drawn = shown_pixels(second);
  EXPECT_GT(drawn, 100);

  // Loading the list again draws both viewers at once.
  blank_window(v.sv);
  blank_window(second);
  ASSERT_EQ(shown_pixels(second), 0);
  const std::string err = load_list_again(v.dir + "/subj.spec", {0, isecond});
  settle();
  EXPECT_GT(shown_pixels(v.sv), 100) << err;
  EXPECT_GT(shown_pixels(second), 100) << err;

  PLIV_ButtClose_pushed(second->X->TOPLEVEL, nullptr, nullptr);
  for (PLIV_SurfaceViewer *f : fillers) PLIV_ButtClose_pushed(f->X->TOPLEVEL, nullptr, nullptr);
  PLIV_cb_closePlivCont(nullptr, nullptr, nullptr);
  settle();
  EXPECT_EQ(second->Open, 0);
}

}  // namespace
