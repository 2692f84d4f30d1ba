// Pointer input through a viewer's drawing area under the private X server:
// events sent to the window reach the input callback; a second press at
// 249 ms is a double click and at 250 ms is not; zoom and rotation drags
// of known length change the field of view and the rotation as they must
// (the rotation against an independent numpy trackball).  The drags run
// the real drawing pass (on a viewer without objects).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>

#include "surface/link/work_procedures.h"
#include "tests/support/gui/private_display.h"
#include "tests/support/gui/real_startups.h"
#include "tests/support/oracle.h"
#include "viewer/common_fields.h"
#include "viewer/input/pointer_dispatch.h"
#include "viewer/surface_viewer.h"
#include "viewer_gl/input/pointer_input.h"
#include "viewer_gl/render/gl_windows.h"
#include "viewer_gl/render/render_loop.h"
#include "viewer_gl/render/screen_coords.h"

// The X, toolkit and GL headers come after GoogleTest's.
#include <X11/Intrinsic.h>
#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <GL/glx.h>

#include "viewer_gl/render/glw_area.h"

namespace {

constexpr int W = 120, H = 100;

class PointerInput : public ::testing::Test {
 protected:
  void SetUp() override {
    ORNU_REQUIRE_DISPLAY();
    ASSERT_TRUE(ornu_test::run_real_startups());
    XtToolkitInitialize();
    app_ = XtCreateApplicationContext();
    int argc = 0;
    dpy_ = XtOpenDisplay(app_, ornu_test::private_display_name().c_str(), "viewer", "Viewer", nullptr, 0, &argc,
                         nullptr);
    ASSERT_NE(dpy_, nullptr);
    testing::internal::CaptureStderr();
    PLIVg_SVv = PLIV_Alloc_SurfaceViewer_Struct(1);
    (void)testing::internal::GetCapturedStderr();
    ASSERT_NE(PLIVg_SVv, nullptr);
    PLIVg_N_SVv = 1;
    sv_ = &PLIVg_SVv[0];
    sv_->Open = 1;
    sv_->FOV = static_cast<float *>(calloc(1, sizeof(float)));
    sv_->FOV[0] = 30.0f;
    sv_->iState = 0;
    sv_->ZoomCompensate = 0.0f;
    PLIV_reset_gl_windows();
    PLIV_ResetPointerState();
    shell_ = XtVaAppCreateShell("viewer", "Viewer", applicationShellWidgetClass, dpy_, XtNwidth, W, XtNheight, H,
                                nullptr);
    area_ = PLIV_create_viewer_drawing_area(shell_, "glxarea");
    ASSERT_NE(area_, nullptr);
    XtAddCallback(area_, "inputCallback", reinterpret_cast<XtCallbackProc>(PLIV_input), nullptr);
    sv_->X->TOPLEVEL = shell_;
    sv_->X->GLXAREA = area_;
    XtRealizeWidget(shell_);
    PLIV_GLWindow *gw = PLIV_gl_window(0);
    // The drawing area's own callbacks give the viewer its size.
    ASSERT_TRUE(ornu_test::wait_until(
        [&] { return gw->context != nullptr && sv_->X->WIDTH == W && sv_->X->HEIGHT == H; }, 30000, nullptr,
        [&] { pump(); }));
    g().currentQuat[0] = g().currentQuat[1] = g().currentQuat[2] = 0.0f;
    g().currentQuat[3] = 1.0f;
  }
  void TearDown() override {
    if (dpy_ == nullptr) return;
    PLIV_GLWindow *gw = PLIV_gl_window(0);
    glXMakeCurrent(dpy_, None, nullptr);
    PLIV_forget_current_context();
    if (gw->context) glXDestroyContext(dpy_, static_cast<GLXContext>(gw->context));
    PLIV_reset_gl_windows();
    XtDestroyWidget(shell_);
    pump();
    sv_->X->TOPLEVEL = sv_->X->GLXAREA = nullptr;
    PLIV_Free_SurfaceViewer_Struct_Vect(PLIVg_SVv, 1);
    PLIVg_SVv = nullptr;
    PLIVg_N_SVv = 0;
    free(PLIVg_CF->LastEvent);  // the input callback's record
    PLIVg_CF->LastEvent = nullptr;
    PLIV_viewer_shutdown();
    XtCloseDisplay(dpy_);
    XtDestroyApplicationContext(app_);
  }
  void pump() {
    XSync(dpy_, False);
    while (XtAppPending(app_) != 0) XtAppProcessEvent(app_, XtIMAll);
  }
  PLIV_GeomViewStruct &g() { return sv_->GVS[sv_->StdView]; }

  // Sends one event to the drawing area and waits until the input callback
  // has recorded it (its time is the mark).
  void send(int type, unsigned button, unsigned state, int x, int y, Time t) {
    XEvent e{};
    e.type = type;
    Window win = XtWindow(area_);
    // The same members sit at the same places in both event kinds.
    XButtonEvent &b = e.xbutton;
    b.type = type;
    b.send_event = True;
    b.display = dpy_;
    b.window = win;
    b.root = RootWindow(dpy_, 0);
    b.time = t;
    b.x = b.x_root = x;
    b.y = b.y_root = y;
    b.state = state;
    b.same_screen = True;
    if (type == MotionNotify)
      e.xmotion.is_hint = NotifyNormal;
    else
      b.button = button;
    const long mask = type == ButtonPress ? ButtonPressMask : type == ButtonRelease ? ButtonReleaseMask : PointerMotionMask | ButtonMotionMask;
    XSendEvent(dpy_, win, True, mask, &e);
    ASSERT_TRUE(ornu_test::wait_until(
        [&] { return PLIVg_CF->LastEvent && PLIVg_CF->LastEvent->bTime == static_cast<int64_t>(t) &&
                     PLIVg_CF->LastEvent->ktype == type; },
        30000, nullptr, [&] { pump(); }))
        << "event " << type << " at " << t << " did not arrive";
  }
  void click(unsigned button, int x, int y, Time t) {
    send(ButtonPress, button, 0, x, y, t);
    send(ButtonRelease, button, Button1Mask << (button - 1), x, y, t + 5);
  }

  XtAppContext app_ = nullptr;
  Display *dpy_ = nullptr;
  Widget shell_ = nullptr, area_ = nullptr;
  PLIV_SurfaceViewer *sv_ = nullptr;
};

TEST_F(PointerInput, DoubleClickThreshold) {
  // The second press of button 1 is a double click below 250 ms: it turns
  // the 3-D view back to its default rotation.
  const float home[4] = {0.252199f, -0.129341f, -0.016295f, 0.958854f};
  struct Case {
    Time gap;
    bool double_click;
  };
  Time t = 100000;
  for (const Case c : {Case{249, true}, Case{250, false}, Case{100, true}, Case{1000, false}}) {
    SCOPED_TRACE("gap " + std::to_string(c.gap));
    t += 5000;
    click(1, 30, 30, t);
    const float turned[4] = {0.0f, 0.6f, 0.0f, 0.8f};
    std::copy(turned, turned + 4, g().currentQuat);
    click(1, 30, 30, t + c.gap);
    EXPECT_EQ(PLIV_LastPressWasDoubleClick(), c.double_click);
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(g().currentQuat[k], c.double_click ? home[k] : turned[k]);
  }
}

TEST_F(PointerInput, ZoomDragsChangeTheFieldOfView) {
  // Buttons 1 and 2 held: every 30 pixels down divides the field of view
  // by one more, the factor held within [0.5, 2].
  struct Step {
    int dy;
    float fov;
  };
  Time t = 200000;
  send(ButtonPress, 1, Button2Mask, 50, 40, t);
  int y = 40;
  for (const Step s : {Step{15, 20.0f}, Step{100, 10.0f}, Step{-100, 20.0f}, Step{-30, 40.0f}}) {
    y += s.dy;
    send(MotionNotify, 0, Button1Mask | Button2Mask, 50, y, t += 10);
    EXPECT_NEAR(sv_->FOV[0], s.fov, 1e-4) << "after " << s.dy;
  }
  send(ButtonRelease, 1, Button1Mask | Button2Mask, 50, y, t += 10);
  // Shift and button 2 zoom too; the field of view stays within 179 degrees.
  sv_->FOV[0] = 150.0f;
  send(ButtonPress, 2, ShiftMask, 50, 40, t += 10);
  send(MotionNotify, 0, ShiftMask | Button2Mask, 50, 10, t += 10);
  EXPECT_FLOAT_EQ(sv_->FOV[0], 179.0f);
  send(ButtonRelease, 2, ShiftMask | Button2Mask, 50, 10, t += 10);
}

TEST_F(PointerInput, RotationDragFollowsTheTrackball) {
  // Drags from the press point, starting from no rotation each time.
  struct Drag {
    int x0, y0, x1, y1;
  };
  const Drag drags[] = {{60, 50, 90, 50}, {60, 50, 60, 20}, {20, 80, 70, 30}, {110, 10, 5, 95}};
  std::ostringstream py;
  py << "import numpy as np\nW, H = " << W << ", " << H << "\n"
     << "def sphere(x, y):\n"
        "    d = np.hypot(x, y)\n"
        "    return np.array([x, y, np.sqrt(1 - d*d) if d < 1/np.sqrt(2) else 0.5/d])\n"
        "for x0, y0, x1, y1 in [";
  for (const Drag &d : drags) py << "(" << d.x0 << "," << d.y0 << "," << d.x1 << "," << d.y1 << "),";
  py << "]:\n"
        "    p1 = sphere((2*x0 - W)/W, (H - 2*y0)/H); p2 = sphere((2*x1 - W)/W, (H - 2*y1)/H)\n"
        "    a = np.cross(p2, p1); a /= np.linalg.norm(a)\n"
        "    t = min(np.linalg.norm(p1 - p2)/2, 1.0); phi = 2*np.arcsin(t)\n"
        "    q = np.append(a*np.sin(phi/2), np.cos(phi/2))\n"
        "    print(*q)\n";
  const auto res = ornu_test::run_python(py.str());
  ASSERT_TRUE(res.ok());
  const auto want = ornu_test::parse_numbers(res.out);
  ASSERT_EQ(want.size(), 4 * std::size(drags));
  Time t = 300000;
  for (size_t i = 0; i < std::size(drags); ++i) {
    const Drag &d = drags[i];
    g().currentQuat[0] = g().currentQuat[1] = g().currentQuat[2] = 0.0f;
    g().currentQuat[3] = 1.0f;
    send(ButtonPress, 1, 0, d.x0, d.y0, t += 1000);
    send(MotionNotify, 0, Button1Mask, d.x1, d.y1, t += 10);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(g().currentQuat[k], want[4 * i + k], 2e-5) << "drag " << i << " q" << k;
    send(ButtonRelease, 1, Button1Mask, d.x1, d.y1, t += 10);
  }
  // NumLock held is not Alt, nor Shift: the drag still rotates.
  g().currentQuat[0] = g().currentQuat[1] = g().currentQuat[2] = 0.0f;
  g().currentQuat[3] = 1.0f;
  send(ButtonPress, 1, Mod2Mask, 60, 50, t += 1000);
  send(MotionNotify, 0, Button1Mask | Mod2Mask, 90, 50, t += 10);
  EXPECT_NEAR(g().currentQuat[1], want[1], 2e-5);
  send(ButtonRelease, 1, Button1Mask | Mod2Mask, 90, 50, t += 10);
}

// The viewer's X graphics context takes a named colour as its foreground;
// a name the server does not know changes nothing.
TEST_F(PointerInput, ForegroundColourOfTheViewersGraphicsContext) {
  ASSERT_TRUE(PLIV_SetSVForegroundColor(sv_, "red"));
  auto *gc = static_cast<GC>(PLIV_gl_window(0)->gc);
  ASSERT_NE(gc, nullptr);
  XColor red{}, exact{};
  ASSERT_NE(XAllocNamedColor(dpy_, DefaultColormap(dpy_, DefaultScreen(dpy_)), "red", &red, &exact), 0);
  XGCValues v{};
  ASSERT_NE(XGetGCValues(dpy_, gc, GCForeground, &v), 0);
  EXPECT_EQ(v.foreground, red.pixel);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_SetSVForegroundColor(sv_, "no such colour"));
  EXPECT_NE(testing::internal::GetCapturedStderr().find(
                "Error PLIV_SetSVForegroundColor: Can't allocate for no such colour color.\n"),
            std::string::npos);
  ASSERT_NE(XGetGCValues(dpy_, gc, GCForeground, &v), 0);
  EXPECT_EQ(v.foreground, red.pixel);
  // The viewer gives its context back when its drawing area goes; this
  // program's display closes while the viewer still stands, so the test
  // gives it back itself.
  XtReleaseGC(static_cast<Widget>(sv_->X->GLXAREA), gc);
  PLIV_gl_window(0)->gc = nullptr;
}

}  // namespace
