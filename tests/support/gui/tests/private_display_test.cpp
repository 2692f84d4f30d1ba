// The GUI test harness itself: a private server per test program that only
// this program's clients can reach, drawing read back pixel by pixel, and
// Mesa's software GL on it.
#include "tests/support/gui/private_display.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/env_guard.h"
#include "tests/support/oracle.h"

// The X and GL headers come after GoogleTest's: their macros (None, Bool,
// Status) would break its templates.
#include <GL/gl.h>
#include <GL/glx.h>

namespace {

// The black background is what the server paints where a test draws nothing, so untouched pixels
// can be compared with 0. StructureNotifyMask has to be selected before the map request: without
// it no MapNotify would arrive and wait_mapped would run to its deadline.
Window make_window(Display *dpy, int w, int h) {
  const int scr = DefaultScreen(dpy);
  Window win =
      XCreateSimpleWindow(dpy, RootWindow(dpy, scr), 0, 0, w, h, 0, BlackPixel(dpy, scr), BlackPixel(dpy, scr));
  XSelectInput(dpy, win, ExposureMask | StructureNotifyMask);
  XMapWindow(dpy, win);
  return win;
}

// Waits for the window to be mapped (its first MapNotify).
bool wait_mapped(Display *dpy, Window win) {
  bool mapped = false;
  return ornu_test::wait_until([&] { return mapped; }, 5000, dpy,
                               [&] {
                                 // XNextEvent blocks on an empty queue, so XPending guards each
                                 // call and the 5000 ms deadline keeps its hold. Events of other
                                 // kinds or windows taken here are dropped.
                                 while (XPending(dpy) > 0) {
                                   XEvent ev;
                                   XNextEvent(dpy, &ev);
                                   if (ev.type == MapNotify && ev.xmap.window == win) mapped = true;
                                 }
                               });
}

TEST(PrivateDisplay, IsTwentyFourBitAndReadsBackWhatWasDrawn) {
  ORNU_REQUIRE_DISPLAY();
  Display *dpy = ornu_test::private_display();
  EXPECT_EQ(DefaultDepth(dpy, DefaultScreen(dpy)), 24);
  EXPECT_EQ(std::string(std::getenv("DISPLAY")), ornu_test::private_display_name());

  Window win = make_window(dpy, 40, 30);
  ASSERT_TRUE(wait_mapped(dpy, win));
  GC gc = XCreateGC(dpy, win, 0, nullptr);
  XSetForeground(dpy, gc, 0x20a0f0);
  // The fill covers x 10 to 17 (10 + 8 - 1) and y 5 to 10 (5 + 6 - 1). The reads below take two
  // opposite corners, then a pixel just right and one just left of it, which must still be
  // background.
  XFillRectangle(dpy, win, gc, 10, 5, 8, 6);
  XSync(dpy, False);
  EXPECT_EQ(ornu_test::read_pixel(dpy, win, 10, 5), 0x20a0f0UL);
  EXPECT_EQ(ornu_test::read_pixel(dpy, win, 17, 10), 0x20a0f0UL);
  EXPECT_EQ(ornu_test::read_pixel(dpy, win, 18, 10), 0UL);
  EXPECT_EQ(ornu_test::read_pixel(dpy, win, 9, 5), 0UL);
  XFreeGC(dpy, gc);
  XDestroyWindow(dpy, win);
  XSync(dpy, False);
}

TEST(PrivateDisplay, RefusesClientsWithoutTheCookie) {
  ORNU_REQUIRE_DISPLAY();
  ornu_test::TempDir dir;
  const std::string empty = dir.write("no-cookie", "");
  EnvGuard env;
  // Xlib looks up XAUTHORITY when it opens a connection, so this comes after ORNU_REQUIRE_DISPLAY,
  // whose own connection needs the real file.
  env.set("XAUTHORITY", empty.c_str());
  Display *other = XOpenDisplay(ornu_test::private_display_name().c_str());
  EXPECT_EQ(other, nullptr);
  if (other != nullptr) XCloseDisplay(other);
}

TEST(PrivateDisplay, SoftwareGlDrawsIntoAWindow) {
  ORNU_REQUIRE_DISPLAY();
  Display *dpy = ornu_test::private_display();
  int attrs[] = {GLX_RGBA, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, GLX_DOUBLEBUFFER, None};
  XVisualInfo *vi = glXChooseVisual(dpy, DefaultScreen(dpy), attrs);
  ASSERT_NE(vi, nullptr);
  GLXContext ctx = glXCreateContext(dpy, vi, nullptr, True);
  ASSERT_NE(ctx, nullptr);
  EXPECT_TRUE(glXIsDirect(dpy, ctx));
  XSetWindowAttributes swa{};
  // The chosen visual may differ from the root window's, and X rejects a window whose colormap
  // belongs to another visual.
  swa.colormap = XCreateColormap(dpy, RootWindow(dpy, vi->screen), vi->visual, AllocNone);
  swa.event_mask = StructureNotifyMask;
  Window win = XCreateWindow(dpy, RootWindow(dpy, vi->screen), 0, 0, 32, 32, 0, vi->depth, InputOutput, vi->visual,
                             CWColormap | CWEventMask, &swa);
  XMapWindow(dpy, win);
  ASSERT_TRUE(wait_mapped(dpy, win));
  ASSERT_TRUE(glXMakeCurrent(dpy, win, ctx));
  glClearColor(1.0f, 0.5f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glFinish();
  unsigned char px[4] = {};
  // No buffers are swapped, so the cleared picture is still in the back buffer.
  glReadBuffer(GL_BACK);
  glReadPixels(3, 3, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
  EXPECT_EQ(px[0], 255);
  // 0.5 * 255 is 127.5, which may be stored as 127 or 128.
  EXPECT_NEAR(px[1], 128, 1);
  EXPECT_EQ(px[2], 0);
  // The context is released first, since GLX puts off destroying one that is still current.
  glXMakeCurrent(dpy, None, nullptr);
  glXDestroyContext(dpy, ctx);
  XDestroyWindow(dpy, win);
  XFreeColormap(dpy, swa.colormap);
  XFree(vi);
  XSync(dpy, False);
}

}  // namespace
