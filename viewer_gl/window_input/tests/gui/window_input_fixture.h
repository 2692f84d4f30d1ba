// What the window input tests share: the one viewer of their program, made
// on first use as the program makes it (a window on two icospheres in two
// view states), the events sent to its drawing area and waited for, and
// the toolkit's own loop run until a condition holds.
//
// The tests beside it share that viewer and start from what earlier ones
// left; they run in the order the files' names give them: keep it when
// adding or renaming a file.
#pragma once

#include "viewer_gl/window_input/window_input.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "surface/objects/axis_objects.h"
#include "surface/objects/icosahedron.h"
#include "surface/objects/surface_object.h"
#include "surface/objects/visual_transforms.h"
#include "tests/support/gui/private_display.h"
#include "tests/support/gui/real_startups.h"
#include "tests/support/oracle.h"
#include "viewer/common_fields.h"
#include "viewer/input/event_recording.h"
#include "viewer/input/line_surface_intersection.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/mappable_surface.h"
#include "viewer/setup/viewer_groups.h"
#include "viewer/setup/viewer_setup.h"
#include "viewer/surface_viewer.h"
#include "viewer_gl/render/gl_windows.h"
#include "viewer_gl/render/render_loop.h"
#include "viewer_gl/windows/viewer_window.h"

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

namespace window_input_test {

inline constexpr float kRadius = 50.0f;

inline PLIV_SurfaceObject *sphere(const char *state, int anat) {
  testing::internal::CaptureStderr();
  PLIV_SurfaceObject *SO = PLIV_Bexalite(kRadius, 8, nullptr, "n", 1);
  (void)testing::internal::GetCapturedStderr();
  if (SO == nullptr) return nullptr;
  std::free(SO->State);
  SO->State = strdup(state);
  std::free(SO->Group);
  SO->Group = strdup("grp");
  std::free(SO->Label);
  SO->Label = strdup(state);
  SO->AnatCorrect = anat;
  PLIV_SetSODims(SO);
  // A surface made after the viewer's start-up has its pick-result record.
  if (SO->Saux == nullptr) return nullptr;
  return SO;
}

// The one viewer of this program, made on first use.
class CreatedViewer : public ::testing::Test {
 protected:
  // The intersection records the picks keep for reuse.
  static void TearDownTestSuite() { PLIV_ReleaseLineIntersectRecords(); }
  void SetUp() override {
    ORNU_REQUIRE_DISPLAY();
    if (sv_ == nullptr) make();
    ASSERT_NE(sv_, nullptr);
    dpy_ = XtDisplay(area());
  }

  static void make() {
    ASSERT_TRUE(ornu_test::run_real_startups());
    ASSERT_TRUE(PLIV_RegisterGroup(PLIVg_CF, "grp"));
    // The inflated sphere maps onto the pial one (the same mesh), as the
    // states of one hemisphere do.
    PLIV_SurfaceObject *pial = sphere("pial", 1), *inflated = sphere("inflated", 0);
    ASSERT_NE(pial, nullptr);
    ASSERT_NE(inflated, nullptr);
    std::free(inflated->LocalDomainParentID);
    inflated->LocalDomainParentID = strdup(pial->idcode_str);
    std::free(inflated->LocalDomainParent);
    inflated->LocalDomainParent = strdup("pial");
    testing::internal::CaptureStderr();
    const bool added = PLIV_PrepAddmappableSO(pial, PLIVg_DOv, &PLIVg_N_DOv, 0, PLIVg_CF->DsetList) &&
                       PLIV_mapping_surface_extras(inflated, pial) &&
                       PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, inflated, SO_type, PLIV_LOCAL);
    const std::string loading = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(added) << loading;
    inflated_ = PLIVg_N_DOv - 1;
    // The eye axis that the program makes at its start.
    PLIV_Axis *eye = PLIV_Alloc_Axis("Eye Axis", AO_type);
    ASSERT_NE(eye, nullptr);
    ASSERT_TRUE(PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, eye, AO_type, PLIV_SCREEN));
    testing::internal::CaptureStderr();
    const bool made = PLIV_X_SurfaceViewer_Create();
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(made) << err;
    PLIV_SurfaceViewer *sv = &PLIVg_SVv[0];
    static char group[] = "grp";
    static char *groups[] = {group};
    PLIV_SurfSpecFile spec{};
    spec.N_GroupCount = 1;
    spec.Group = groups;
    ASSERT_TRUE(PLIV_RegisterSpecGroup(PLIVg_CF, &spec));
    ASSERT_TRUE(PLIV_SetupSVforDOs(&spec, PLIVg_DOv, PLIVg_N_DOv, sv, 0));
    ASSERT_STREQ(sv->State, "pial");
    sv_ = sv;
    // The first frame: the context exists and the view is drawn.
    PLIV_GLWindow *gw = PLIV_gl_window(0);
    ASSERT_TRUE(ornu_test::wait_until([&] { return gw->context != nullptr; }, 30000, nullptr,
                                      [] { PLIV_viewer_process_pending(); }));
    PLIV_postRedisplay(sv->X->GLXAREA, nullptr, nullptr);
    pump();
    ASSERT_EQ(gw->redisplay_pending, 0);
  }

  // The toolkit's pending events, then the redraw that its idle time would
  // run.
  static void pump() {
    PLIV_viewer_process_pending();
    if (PLIV_gl_window(0)->redisplay_pending) PLIV_handleRedisplay(sv_->X->GLXAREA);
  }
  static Widget area() { return static_cast<Widget>(sv_->X->GLXAREA); }
  static PLIV_SurfaceObject *shown() { return static_cast<PLIV_SurfaceObject *>(PLIVg_DOv[sv_->Focus_DO_ID].OP); }
  static PLIV_GeomViewStruct &view() { return sv_->GVS[sv_->StdView]; }

  // Sends one event to the drawing area and waits until the input callback
  // has recorded it (its time is the mark).
  void send(int type, unsigned detail, unsigned state, int x, int y, PLIV_SurfaceViewer *to = nullptr) {
    const Time t = (next_time_ += 1000);
    XEvent e{};
    Window win = XtWindow(static_cast<Widget>((to != nullptr ? to : sv_)->X->GLXAREA));
    long mask = 0;
    if (type == KeyPress) {
      XKeyEvent &k = e.xkey;
      k.type = type;
      k.display = dpy_;
      k.window = win;
      k.root = DefaultRootWindow(dpy_);
      k.time = t;
      k.x = x;
      k.y = y;
      k.state = state;
      k.keycode = XKeysymToKeycode(dpy_, detail);
      k.same_screen = True;
      mask = KeyPressMask;
    } else {
      XButtonEvent &b = e.xbutton;
      b.type = type;
      b.display = dpy_;
      b.window = win;
      b.root = DefaultRootWindow(dpy_);
      b.time = t;
      b.x = b.x_root = x;
      b.y = b.y_root = y;
      b.state = state;
      b.button = detail;
      b.same_screen = True;
      mask = type == ButtonPress ? ButtonPressMask : ButtonReleaseMask;
    }
    e.xany.send_event = True;
    XSendEvent(dpy_, win, True, mask, &e);
    ASSERT_TRUE(ornu_test::wait_until(
        [&] { return PLIVg_CF->LastEvent != nullptr && PLIVg_CF->LastEvent->bTime == static_cast<int64_t>(t); }, 30000,
        nullptr, [] { PLIV_viewer_process_pending(); }))
        << "event " << type << " did not arrive";
    pump();
  }
  void key(KeySym ks, unsigned state = 0, PLIV_SurfaceViewer *to = nullptr) {
    send(KeyPress, static_cast<unsigned>(ks), state, 10, 10, to);
  }
  void click(unsigned button, unsigned state = 0) {
    const int x = sv_->X->WIDTH / 2, y = sv_->X->HEIGHT / 2;
    send(ButtonPress, button, state, x, y);
    send(ButtonRelease, button, state | (Button1Mask << (button - 1)), x, y);
  }

  // Home, then a button-3 click at the middle of the drawing area; what
  // was printed on standard error.
  std::string pick_centre() {
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    key(XK_Home);
    click(Button3);
    (void)testing::internal::GetCapturedStdout();
    return testing::internal::GetCapturedStderr();
  }

  static inline PLIV_SurfaceViewer *sv_ = nullptr;
  static inline int inflated_ = -1;  // its entry in the object vector
  static inline Time next_time_ = 100000;
  Display *dpy_ = nullptr;
};

// The toolkit's own loop, as the program's main loop runs it (events,
// time-outs and work procedures at its idle times), until cond holds or
// timeout_ms pass.  A short time-out, armed again at every turn, wakes the
// loop so that cond is looked at again while the toolkit is idle.
inline bool run_toolkit_until(const std::function<bool()> &cond, int timeout_ms) {
  auto app = static_cast<XtAppContext>(PLIV_viewer_app_context());
  bool expired = false;
  XtIntervalId id = XtAppAddTimeOut(app, static_cast<unsigned long>(timeout_ms),
                                    [](XtPointer d, XtIntervalId *) { *static_cast<bool *>(d) = true; }, &expired);
  while (!cond() && !expired) {
    XtIntervalId tick = 0;
    XtIntervalId *slot = &tick;
    tick = XtAppAddTimeOut(app, 5, [](XtPointer d, XtIntervalId *) { *static_cast<XtIntervalId *>(d) = 0; }, slot);
    XtAppProcessEvent(app, XtIMAll);
    if (tick != 0) XtRemoveTimeOut(tick);
  }
  if (!expired) XtRemoveTimeOut(id);
  return cond();
}

}  // namespace window_input_test
