// Pointer events at known times and places sent to the drawing area of the
// program's viewer window, whose size the window code gave it: a second
// press at 249 ms is a double click and at 250 ms is not; zoom and rotation
// drags of known length change the field of view and the rotation as they
// must (the rotation against an independent numpy trackball, at the
// drawing area's size and the viewer's zoom compensation); the viewer's
// graphics context takes a named colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <sstream>
#include <string>

#include "tests/support/gui/private_display.h"
#include "tests/support/oracle.h"
#include "viewer/common_fields.h"
#include "viewer/input/event_recording.h"
#include "viewer/input/pointer_dispatch.h"
#include "viewer/surface_viewer.h"
#include "viewer/view/geometry_view.h"
#include "viewer_gl/render/gl_windows.h"
#include "viewer_gl/render/screen_coords.h"
#include "viewer_gl/window_input/tests/gui/window_input_fixture.h"

// The X and toolkit headers come after GoogleTest's.
#include <X11/Intrinsic.h>
#include <X11/Xlib.h>

using namespace window_input_test;

namespace {

class PointerDrags : public CreatedViewer {
 protected:
  void SetUp() override {
    CreatedViewer::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    W = sv_->X->WIDTH;
    H = sv_->X->HEIGHT;
    ASSERT_GT(W, 100);
    ASSERT_GT(H, 100);
    // Well after every earlier press, so that the first press here is no
    // double click.
    t_ = next_time_ + 5000;
  }
  void TearDown() override { next_time_ = t_ + 5000; }

  // Sends one pointer event at time t and waits until the input callback
  // has recorded it.
  void send_at(int type, unsigned button, unsigned state, int x, int y, Time t) {
    XEvent e{};
    Window win = XtWindow(area());
    // The same members sit at the same places in both event kinds.
    XButtonEvent &b = e.xbutton;
    b.type = type;
    b.send_event = True;
    b.display = dpy_;
    b.window = win;
    b.root = DefaultRootWindow(dpy_);
    b.time = t;
    b.x = b.x_root = x;
    b.y = b.y_root = y;
    b.state = state;
    b.same_screen = True;
    if (type == MotionNotify)
      e.xmotion.is_hint = NotifyNormal;
    else
      b.button = button;
    const long mask = type == ButtonPress     ? ButtonPressMask
                      : type == ButtonRelease ? ButtonReleaseMask
                                              : PointerMotionMask | ButtonMotionMask;
    XSendEvent(dpy_, win, True, mask, &e);
    ASSERT_TRUE(ornu_test::wait_until(
        [&] {
          return PLIVg_CF->LastEvent && PLIVg_CF->LastEvent->bTime == static_cast<int64_t>(t) &&
                 PLIVg_CF->LastEvent->ktype == type;
        },
        30000, nullptr, [] { pump(); }))
        << "event " << type << " at " << t << " did not arrive";
    pump();
  }
  void click_at(unsigned button, int x, int y, Time t) {
    send_at(ButtonPress, button, 0, x, y, t);
    send_at(ButtonRelease, button, Button1Mask << (button - 1), x, y, t + 5);
  }
  void no_rotation() {
    view().currentQuat[0] = view().currentQuat[1] = view().currentQuat[2] = 0.0f;
    view().currentQuat[3] = 1.0f;
  }
  float &fov() { return sv_->FOV[sv_->iState]; }

  int W = 0, H = 0;
  Time t_ = 0;
};

TEST_F(PointerDrags, DoubleClickThreshold) {
  // The second press of button 1 is a double click below 250 ms: it turns
  // the view back to its default rotation, none for a scene of spheres
  // seen from the front.
  ASSERT_EQ(sv_->StdView, PLIV_3D_FRONT_VIEW) << "spheres are seen from the front";
  const float home[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  struct Case {
    Time gap;
    bool double_click;
  };
  for (const Case c : {Case{249, true}, Case{250, false}, Case{100, true}, Case{1000, false}}) {
    SCOPED_TRACE("gap " + std::to_string(c.gap));
    t_ += 5000;
    click_at(1, 30, 30, t_);
    const float turned[4] = {0.0f, 0.6f, 0.0f, 0.8f};
    std::copy(turned, turned + 4, view().currentQuat);
    click_at(1, 30, 30, t_ + c.gap);
    EXPECT_EQ(PLIV_LastPressWasDoubleClick(), c.double_click);
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(view().currentQuat[k], c.double_click ? home[k] : turned[k]);
  }
}

TEST_F(PointerDrags, ZoomDragsChangeTheFieldOfView) {
  // Buttons 1 and 2 held: every 30 pixels down divides the field of view
  // by one more, the factor held within [0.5, 2].
  const float f0 = fov();
  ASSERT_GT(f0, 1.0f);
  struct Step {
    int dy;
    float times;  // the field of view after the step, in units of f0
  };
  t_ += 5000;
  send_at(ButtonPress, 1, Button2Mask, 50, 40, t_);
  int y = 40;
  for (const Step s : {Step{15, 2.0f / 3.0f}, Step{100, 1.0f / 3.0f}, Step{-100, 2.0f / 3.0f}, Step{-30, 4.0f / 3.0f}}) {
    y += s.dy;
    send_at(MotionNotify, 0, Button1Mask | Button2Mask, 50, y, t_ += 10);
    EXPECT_NEAR(fov(), s.times * f0, 1e-4 * f0) << "after " << s.dy;
  }
  send_at(ButtonRelease, 1, Button1Mask | Button2Mask, 50, y, t_ += 10);
  // Shift and button 2 zoom too, 30 pixels up doubling the field of view;
  // it stays within 179 degrees.
  float want = fov();
  for (int k = 0; k < 8; ++k) {
    send_at(ButtonPress, 2, ShiftMask, 50, 80, t_ += 1000);
    send_at(MotionNotify, 0, ShiftMask | Button2Mask, 50, 50, t_ += 10);
    want = std::min(2.0f * want, 179.0f);
    EXPECT_NEAR(fov(), want, 1e-3f * want) << "after " << k + 1 << " drags up";
    send_at(ButtonRelease, 2, ShiftMask | Button2Mask, 50, 50, t_ += 10);
  }
  EXPECT_FLOAT_EQ(fov(), 179.0f);
  // Home gives the tests after this one the field of view that fits the
  // surfaces.
  key(XK_Home);
  EXPECT_LT(fov(), 179.0f);
}

TEST_F(PointerDrags, RotationDragFollowsTheTrackball) {
  // Drags from the press point, starting from no rotation each time, scaled
  // by the viewer's zoom compensation as it stands.
  struct Drag {
    int x0, y0, x1, y1;
  };
  const Drag drags[] = {{W / 2, H / 2, W / 2 + 30, H / 2}, {W / 2, H / 2, W / 2, H / 2 - 30}, {20, H - 20, 70, 30},
                        {W - 10, 10, 5, H - 5}};
  const float z = sv_->ZoomCompensate != 0.0f ? sv_->ZoomCompensate : 1.0f;
  std::ostringstream py;
  py.precision(9);
  py << "import numpy as np\nW, H, z = " << W << ", " << H << ", " << z << "\n"
     << "def sphere(x, y):\n"
        "    d = np.hypot(x, y)\n"
        "    return np.array([x, y, np.sqrt(1 - d*d) if d < 1/np.sqrt(2) else 0.5/d])\n"
        "for x0, y0, x1, y1 in [";
  for (const Drag &d : drags) py << "(" << d.x0 << "," << d.y0 << "," << d.x1 << "," << d.y1 << "),";
  py << "]:\n"
        "    p1 = sphere((2*x0 - W)/W*z, (H - 2*y0)/H*z); p2 = sphere((2*x1 - W)/W*z, (H - 2*y1)/H*z)\n"
        "    a = np.cross(p2, p1); a /= np.linalg.norm(a)\n"
        "    t = min(np.linalg.norm(p1 - p2)/2, 1.0); phi = 2*np.arcsin(t)\n"
        "    q = np.append(a*np.sin(phi/2), np.cos(phi/2))\n"
        "    print(*q)\n";
  const auto res = ornu_test::run_python(py.str());
  ASSERT_TRUE(res.ok()) << res.err;
  const auto want = ornu_test::parse_numbers(res.out);
  ASSERT_EQ(want.size(), 4 * std::size(drags));
  for (size_t i = 0; i < std::size(drags); ++i) {
    const Drag &d = drags[i];
    no_rotation();
    send_at(ButtonPress, 1, 0, d.x0, d.y0, t_ += 1000);
    send_at(MotionNotify, 0, Button1Mask, d.x1, d.y1, t_ += 10);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(view().currentQuat[k], want[4 * i + k], 2e-5) << "drag " << i << " q" << k;
    send_at(ButtonRelease, 1, Button1Mask, d.x1, d.y1, t_ += 10);
  }
  // NumLock held is not Alt, nor Shift: the drag still rotates.
  no_rotation();
  send_at(ButtonPress, 1, Mod2Mask, drags[0].x0, drags[0].y0, t_ += 1000);
  send_at(MotionNotify, 0, Button1Mask | Mod2Mask, drags[0].x1, drags[0].y1, t_ += 10);
  EXPECT_NEAR(view().currentQuat[1], want[1], 2e-5);
  send_at(ButtonRelease, 1, Button1Mask | Mod2Mask, drags[0].x1, drags[0].y1, t_ += 10);
  key(XK_Home);
}

// The viewer's X graphics context takes a named colour as its foreground;
// a name the server does not know changes nothing.
TEST_F(PointerDrags, ForegroundColourOfTheViewersGraphicsContext) {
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
}

}  // namespace
