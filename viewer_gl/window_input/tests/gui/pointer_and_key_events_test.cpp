// Pointer and key events sent to the drawing area of the program's viewer
// window: a storm of drags and keys after the file dialog leaves the viewer
// answering, a pick selects the node and moves the cross hair, and keys
// and the wheel change the viewer's records (field of view, rotation, the
// shown state, a second viewer opened and closed).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "surface/link/work_procedures.h"
#include "surface/objects/surface_object.h"
#include "surface/objects/visual_transforms.h"
#include "tests/support/gui/private_display.h"
#include "tests/support/oracle.h"
#include "viewer/common_fields.h"
#include "viewer/input/event_recording.h"
#include "viewer/keys/clip_planes.h"
#include "viewer/records/crosshair_record.h"
#include "viewer/surface_viewer.h"
#include "viewer_gl/masks/file_dialogs.h"
#include "viewer_gl/render/gl_windows.h"
#include "viewer_gl/render/render_loop.h"
#include "viewer_gl/window_input/tests/gui/window_input_fixture.h"
#include "viewer_gl/windows/viewer_window.h"
#include "widgets/dialogs/modal_question.h"

// The X and toolkit headers come after GoogleTest's.
#include <X11/Intrinsic.h>
#include <X11/keysym.h>
#include <X11/Xutil.h>
#include <Xm/FileSB.h>
#include <Xm/Xm.h>
#include <GL/gl.h>
#include <GL/glx.h>
#include <Xm/TextF.h>

#include "viewer/controllers/table_field.h"
#include "viewer_gl/colour_panel/cmap_panel.h"

using namespace window_input_test;

namespace {

// Events sent to a window without waiting for them, as a replay sends them.
struct Storm {
  Display *dpy;
  Window win;
  Time *clock;
  XEvent base(int type) {
    XEvent e{};
    e.xany.type = type;
    e.xany.display = dpy;
    e.xany.window = win;
    e.xany.send_event = True;
    return e;
  }
  void button(int type, unsigned b, unsigned state, int x, int y) {
    XEvent e = base(type);
    XButtonEvent &k = e.xbutton;
    k.root = DefaultRootWindow(dpy);
    k.time = (*clock += 1000);
    k.x = k.x_root = x;
    k.y = k.y_root = y;
    k.state = state;
    k.button = b;
    k.same_screen = True;
    XSendEvent(dpy, win, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &e);
  }
  void motion(unsigned state, int x, int y) {
    XEvent e = base(MotionNotify);
    XMotionEvent &m = e.xmotion;
    m.root = DefaultRootWindow(dpy);
    m.time = (*clock += 1000);
    m.x = m.x_root = x;
    m.y = m.y_root = y;
    m.state = state;
    m.same_screen = True;
    XSendEvent(dpy, win, True, Button2MotionMask | PointerMotionMask, &e);
  }
  void key(KeySym ks, unsigned state) {
    XEvent e = base(KeyPress);
    XKeyEvent &k = e.xkey;
    k.root = DefaultRootWindow(dpy);
    k.time = (*clock += 1000);
    k.x = k.y = 10;
    k.state = state;
    k.keycode = XKeysymToKeycode(dpy, ks);
    k.same_screen = True;
    XSendEvent(dpy, win, True, KeyPressMask, &e);
  }
};

// A second viewer closed with a redraw still asked for, key W's file dialog
// opened and cancelled, then a storm of button-2 drags and keys: under the
// toolkit's own loop nothing is left asking to run again (a request that
// cannot be drawn would be called at once, over and over, starving the
// idle-time work of the toolkit and the test), and the viewer still answers
// a key and draws again.
TEST_F(CreatedViewer, AStormAfterTheFileDialogLeavesTheViewerAnswering) {
  auto app = static_cast<XtAppContext>(PLIV_viewer_app_context());
  ASSERT_NE(app, nullptr);
  PLIVg_CF->X->WarnClose = 0;
  testing::internal::CaptureStderr();
  key(XK_n, ControlMask);
  ASSERT_TRUE(PLIVg_SVv[1].Open) << testing::internal::GetCapturedStderr();
  PLIV_SurfaceViewer *second = &PLIVg_SVv[1];
  PLIV_postRedisplay(second->X->GLXAREA, nullptr, nullptr);
  PLIV_ButtClose_pushed(second->X->GLXAREA, nullptr, nullptr);
  ASSERT_FALSE(second->Open);
  PLIV_postRedisplay(second->X->GLXAREA, nullptr, nullptr);

  key(XK_W, ShiftMask);
  Widget dialog = PLIV_FileSelectionDialog();
  ASSERT_NE(dialog, nullptr) << testing::internal::GetCapturedStderr();
  ASSERT_TRUE(run_toolkit_until([&] { return XtIsManaged(dialog) && XtIsRealized(dialog); }, 20000));
  XtCallCallbacks(dialog, XmNcancelCallback, nullptr);
  ASSERT_TRUE(run_toolkit_until([&] { return !XtIsManaged(dialog); }, 20000));

  // Again, now answered with the prefix of files that exist: the overwrite
  // question's own loop runs inside the dialog's OK, and a time-out of the
  // test answers No from within it.
  char dir[] = "/tmp/storm_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string prefix = std::string(dir) + "/kept", xyz = prefix + ".1D.xyz";
  FILE *f = std::fopen(xyz.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("old\n", f);
  std::fclose(f);
  key(XK_W, ShiftMask);
  ASSERT_EQ(PLIV_FileSelectionDialog(), dialog);
  ASSERT_TRUE(run_toolkit_until([&] { return XtIsManaged(dialog); }, 20000));
  struct Answer {
    XtAppContext app;
    bool asked = false;
    static void look(XtPointer d, XtIntervalId *) {
      auto *a = static_cast<Answer *>(d);
      Widget box = PLIV_ActiveQuestionDialog();
      if (box != nullptr && XtIsManaged(box)) {
        a->asked = true;
        XtCallCallbacks(box, XmNcancelCallback, nullptr);
      } else {
        XtAppAddTimeOut(a->app, 5, look, d);
      }
    }
  } answer{app};
  XtAppAddTimeOut(app, 5, Answer::look, &answer);
  XmString value = XmStringCreateLocalized(const_cast<char *>(prefix.c_str()));
  XmFileSelectionBoxCallbackStruct ok{};
  ok.reason = XmCR_OK;
  ok.value = value;
  XtCallCallbacks(dialog, XmNokCallback, &ok);
  XmStringFree(value);
  EXPECT_TRUE(answer.asked);
  EXPECT_FALSE(XtIsManaged(dialog));
  f = std::fopen(xyz.c_str(), "r");
  ASSERT_NE(f, nullptr);
  char line[16] = {};
  EXPECT_NE(std::fgets(line, sizeof line, f), nullptr);
  std::fclose(f);
  EXPECT_STREQ(line, "old\n");  // No keeps the file
  std::remove(xyz.c_str());
  rmdir(dir);

  Storm storm{dpy_, XtWindow(area()), &next_time_};
  const int cx = sv_->X->WIDTH / 2, cy = sv_->X->HEIGHT / 2;
  for (int round = 0; round < 40; ++round) {
    storm.button(ButtonPress, Button2, 0, cx, cy);
    for (int s = 1; s <= 8; ++s) storm.motion(Button2Mask, cx + 3 * s, cy + 2 * s);
    storm.button(ButtonRelease, Button2, Button2Mask, cx + 24, cy + 16);
    storm.key(round % 2 ? XK_Up : XK_Down, 0);
  }
  const float fov = sv_->FOV[sv_->iState];
  storm.key(XK_z, 0);
  XFlush(dpy_);
  const bool zoomed = run_toolkit_until([&] { return std::fabs(sv_->FOV[sv_->iState] - fov) > 1e-3f * fov; }, 30000);
  // The zoom's redraw is done and nothing waits to run.
  const bool settled = zoomed && run_toolkit_until(
                                     [] { return PLIV_gl_window(0)->redisplay_pending == 0 && PLIV_workproc_count() == 0; },
                                     20000);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(zoomed) << err.substr(0, 3000);
  EXPECT_TRUE(settled) << "queued work procedures: " << PLIV_workproc_count() << "\n" << err.substr(0, 3000);
  // A key after the storm is still handled and drawn.
  const float before = sv_->FOV[sv_->iState];
  XFlush(dpy_);
  storm.key(XK_z, ShiftMask);
  XFlush(dpy_);
  EXPECT_TRUE(run_toolkit_until(
      [&] { return sv_->FOV[sv_->iState] < before && PLIV_gl_window(0)->redisplay_pending == 0; }, 20000));
}

TEST_F(CreatedViewer, APickSelectsTheNodeAndMovesTheCrossHair) {
  PLIV_SurfaceObject *SO = shown();
  SO->SelectedNode = -1;
  const std::string err = pick_centre();
  ASSERT_GE(SO->SelectedNode, 0) << err;
  ASSERT_NE(sv_->Ch, nullptr);
  EXPECT_EQ(sv_->Ch->DatumIndex, SO->SelectedNode);
  EXPECT_EQ(sv_->Ch->ObjectIndex, sv_->Focus_DO_ID);
  // The cross hair sits on the sphere, and the selected node is the node
  // of the surface nearest to it.
  const float *c = sv_->Ch->Position;
  EXPECT_NEAR(std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]), kRadius, 0.05f * kRadius);
  int nearest = -1;
  float best = 1e30f;
  for (int n = 0; n < SO->N_Node; ++n) {
    const float *p = SO->NodeList + 3 * n;
    const float d = (p[0] - c[0]) * (p[0] - c[0]) + (p[1] - c[1]) * (p[1] - c[1]) + (p[2] - c[2]) * (p[2] - c[2]);
    if (d < best) {
      best = d;
      nearest = n;
    }
  }
  EXPECT_EQ(SO->SelectedNode, nearest);
}

TEST_F(CreatedViewer, KeysAndWheelChangeTheViewerRecords) {
  // The state keys carry the cross hair of a pick over.
  pick_centre();
  ASSERT_GE(sv_->Ch->ObjectIndex, 0);
  const int pial = sv_->Ch->ObjectIndex;
  struct Case {
    const char *what;
    std::function<void()> act;
    std::function<bool()> changed;
  };
  float fov = 0.0f, quat[4] = {}, plane[4] = {};
  std::string state;
  auto keep = [&] {
    fov = sv_->FOV[sv_->iState];
    std::memcpy(quat, view().currentQuat, sizeof quat);
    std::memcpy(plane, PLIV_clip_planes()->selectedPlaneEquation, sizeof plane);
    state = sv_->State != nullptr ? sv_->State : "";
  };
  auto quat_moved = [&] {
    float d = 0.0f;
    for (int k = 0; k < 4; ++k) d += std::fabs(view().currentQuat[k] - quat[k]);
    return d > 1e-4f;
  };
  const Case cases[] = {
      {"z zooms out", [this] { key(XK_z); },
       [&] { return std::fabs(sv_->FOV[sv_->iState] - fov / (1 - 0.05f)) < 1e-3f * fov; }},
      {"Z zooms in", [this] { key(XK_z, ShiftMask); },
       [&] { return std::fabs(sv_->FOV[sv_->iState] - fov / (1 + 0.05f)) < 1e-3f * fov; }},
      {"the wheel zooms", [this] { click(Button4); },
       [&] { return std::fabs(sv_->FOV[sv_->iState] - fov / (1 - 0.05f)) < 1e-3f * fov; }},
      {"NumLock is no Alt on the wheel", [this] { click(Button5, Mod2Mask); },
       [&] { return std::fabs(sv_->FOV[sv_->iState] - fov / (1 + 0.05f)) < 1e-3f * fov; }},
      {"the up arrow turns the view", [this] { key(XK_Up); }, quat_moved},
      {"home turns it back", [this] { key(XK_Home); }, quat_moved},
      {"Shift+Ctrl+C enters clipping-plane mode", [this] { key(XK_c, ShiftMask | ControlMask); },
       [] { return PLIV_clip_planes()->clippingPlaneMode != 0; }},
      // One scroll step along the normal; the view does not zoom.
      {"Alt and the wheel move the plane", [this] { click(Button5, Mod1Mask); },
       [&] {
         const float *e = PLIV_clip_planes()->selectedPlaneEquation;
         return std::fabs(std::fabs(e[3] - plane[3]) - PLIV_clip_planes()->scroll_inc) < 1e-3f && e[0] == plane[0] &&
                e[1] == plane[1] && e[2] == plane[2] && sv_->FOV[sv_->iState] == fov;
       }},
      {"Alt+left tilts it", [this] { key(XK_Left, Mod1Mask); },
       [&] {
         const float *e = PLIV_clip_planes()->selectedPlaneEquation;
         return std::fabs(e[0] - plane[0]) + std::fabs(e[1] - plane[1]) + std::fabs(e[2] - plane[2]) > 1e-3f &&
                !quat_moved();
       }},
      {"Shift+Ctrl+C leaves it", [this] { key(XK_c, ShiftMask | ControlMask); },
       [] { return PLIV_clip_planes()->clippingPlaneMode == 0; }},
      // The cross hair goes to the same node of the surface shown.
      {"period shows the next state", [this] { key(XK_period); },
       [&] {
         return state == "pial" && std::strcmp(sv_->State, "inflated") == 0 && sv_->Ch->ObjectIndex == inflated_;
       }},
      {"comma shows the state before", [this] { key(XK_comma); },
       [&] { return std::strcmp(sv_->State, "pial") == 0 && sv_->Ch->ObjectIndex == pial; }},
      {"ctrl+n opens a second viewer", [this] { key(XK_n, ControlMask); },
       [] { return PLIVg_CF->OpenViewerCount == 2 && PLIVg_SVv[1].Open; }},
      {"escape closes the viewer it is typed in",
       [this] {
         PLIVg_CF->X->WarnClose = 0;
         PLIV_viewer_process_pending();
         key(XK_Escape, 0, &PLIVg_SVv[1]);
       },
       [] { return PLIVg_CF->OpenViewerCount == 1 && !PLIVg_SVv[1].Open && PLIVg_SVv[0].Open; }},
  };
  for (const Case &c : cases) {
    keep();
    testing::internal::CaptureStderr();
    c.act();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(c.changed()) << c.what << "\n" << err;
  }
}

}  // namespace
