// A viewer window made as the program makes it, with two icospheres in two
// view states: button and key events sent to its drawing area run the
// real pointer dispatch, key handlers and engine commands, and the records
// change as they must (selected node and cross hair, field of view, view
// rotation, clipping planes, the shown state, a second viewer opened and
// closed); shift+escape ends the application with status 0 (in a child
// process).
#include "viewer_gl/window_input/window_input.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "surface/objects/axis_objects.h"
#include "surface/objects/icosahedron.h"
#include "surface/objects/surface_object.h"
#include "surface/objects/visual_transforms.h"
#include "tests/support/gui/private_display.h"
#include "tests/support/gui/real_startups.h"
#include "tests/support/oracle.h"
#include "viewer/common_fields.h"
#include "viewer/records/crosshair_record.h"
#include "viewer/objects/display_objects.h"
#include "viewer/records/auxiliary_records.h"
#include "viewer/input/event_recording.h"
#include "viewer/input/line_surface_intersection.h"
#include "viewer/keys/clip_planes.h"
#include "viewer/objects/mappable_surface.h"
#include "viewer/surface_viewer.h"
#include "viewer/setup/viewer_groups.h"
#include "viewer/setup/viewer_registration.h"
#include "viewer/setup/viewer_setup.h"
#include "viewer/viewer_startup.h"
#include "viewer_gl/render/gl_windows.h"
#include "viewer_gl/render/render_loop.h"
#include "viewer_gl/render/screen_coords.h"
#include "viewer_gl/viewer_gl_startup.h"
#include "viewer_gl/windows/viewer_window.h"
#include "viewer_gl/masks/file_dialogs.h"
#include "widgets/dialogs/modal_question.h"
#include "surface/link/work_procedures.h"
#include "viewer_gl/keys/spinning_cube_test.h"

// The X and toolkit headers come after GoogleTest's.
#include <X11/Intrinsic.h>
#include <X11/keysym.h>
#include <X11/Xutil.h>
#include <Xm/FileSB.h>
#include <Xm/Xm.h>
#include <GL/gl.h>
#include <GL/glx.h>
#include <Xm/TextF.h>

#include "runtime/number_text.h"
#include "viewer/colour_panel/crosshair_jumps.h"
#include "viewer/controllers/table_field.h"
#include "viewer/objects/object_accessors.h"
#include "viewer_gl/colour_panel/cmap_panel.h"
#include "viewer_gl/colour_panel/crosshair_fields.h"
#include "viewer_gl/controllers/controller_windows.h"

namespace {

constexpr float kRadius = 50.0f;

PLIV_SurfaceObject *sphere(const char *state, int anat) {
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
    const int x = sv_->X->aWIDTH / 2, y = sv_->X->aHEIGHT / 2;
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

  static PLIV_SurfaceViewer *sv_;
  static int inflated_;  // its entry in the object vector
  static Time next_time_;
  Display *dpy_ = nullptr;
};

PLIV_SurfaceViewer *CreatedViewer::sv_ = nullptr;
int CreatedViewer::inflated_ = -1;
Time CreatedViewer::next_time_ = 100000;


// The toolkit's own loop, as the program's main loop runs it (events,
// time-outs and work procedures at its idle times), until cond holds or
// timeout_ms pass.  A short time-out, armed again at every turn, wakes the
// loop so that cond is looked at again while the toolkit is idle.
bool run_toolkit_until(const std::function<bool()> &cond, int timeout_ms) {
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
  const int cx = sv_->X->aWIDTH / 2, cy = sv_->X->aHEIGHT / 2;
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
       [&] { return std::strcmp(sv_->State, "pial") == 0 && sv_->Ch->ObjectIndex == sv_->Focus_DO_ID; }},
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

// The frame on the screen: RGB bytes from the bottom left, and the
// matrices and viewport it was drawn with.
struct Frame {
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
  GLdouble mv[16] = {}, pr[16] = {};
  GLint vp[4] = {};
  // Red here and not in the frame before (the cross hair may be red).
  bool new_red(const Frame &before, int x, int y) const { return red(x, y) && !before.red(x, y); }
  bool same(const Frame &before, int x, int y) const {
    const size_t i = 3 * (static_cast<size_t>(y) * w + x);
    return rgb[i] == before.rgb[i] && rgb[i + 1] == before.rgb[i + 1] && rgb[i + 2] == before.rgb[i + 2];
  }
  bool red(int x, int y) const {
    const unsigned char *p = &rgb[3 * (static_cast<size_t>(y) * w + x)];
    return p[0] > 60 && p[0] > 2 * p[1] + 10 && p[0] > 2 * p[2] + 10;
  }
  int reds() const {
    int n = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) n += red(x, y);
    return n;
  }
};

Frame read_frame(PLIV_SurfaceViewer *sv) {
  Frame f;
  f.w = sv->X->aWIDTH;
  f.h = sv->X->aHEIGHT;
  f.rgb.assign(3 * static_cast<size_t>(f.w) * f.h, 0);
  PLIV_GLWindow *gw = PLIV_gl_window(0);
  auto *dpy = static_cast<Display *>(gw->display);
  glXMakeCurrent(dpy, gw->drawable, static_cast<GLXContext>(gw->context));
  glFinish();
  // The camera and the view's own turn and shift, as objects are drawn.
  glMatrixMode(GL_MODELVIEW);
  PLIV_push_viewer_transform(sv);
  glGetDoublev(GL_MODELVIEW_MATRIX, f.mv);
  PLIV_pop_viewer_transform();
  glGetDoublev(GL_PROJECTION_MATRIX, f.pr);
  glGetIntegerv(GL_VIEWPORT, f.vp);
  // What the window shows, top row first.
  XImage *im = XGetImage(dpy, gw->drawable, 0, 0, static_cast<unsigned>(f.w), static_cast<unsigned>(f.h), AllPlanes,
                         ZPixmap);
  if (im == nullptr) return f;
  for (int y = 0; y < f.h; ++y)
    for (int x = 0; x < f.w; ++x) {
      const unsigned long px = XGetPixel(im, x, f.h - 1 - y);
      unsigned char *p = &f.rgb[3 * (static_cast<size_t>(y) * f.w + x)];
      p[0] = static_cast<unsigned char>((px >> 16) & 0xff);
      p[1] = static_cast<unsigned char>((px >> 8) & 0xff);
      p[2] = static_cast<unsigned char>(px & 0xff);
    }
  XDestroyImage(im);
  return f;
}

std::string numbers(const double *v, int n) {
  std::ostringstream s;
  s.precision(17);
  for (int i = 0; i < n; ++i) s << (i ? "," : "") << v[i];
  return s.str();
}

TEST_F(CreatedViewer, ClipModeShowsTheFirstPlanesSquareInRedUntilItEnds) {
  if (PLIV_clip_planes()->clippingPlaneMode) key(XK_c, ShiftMask | ControlMask);
  key(XK_Home);
  pump();
  const Frame before = read_frame(sv_);

  testing::internal::CaptureStderr();
  key(XK_c, ShiftMask | ControlMask);
  pump();
  const std::string err = testing::internal::GetCapturedStderr();
  PLIV_ClipPlaneState &s = *PLIV_clip_planes();
  ASSERT_EQ(s.clippingPlaneMode, 1) << err;
  PLIV_SurfaceObject *sq = s.clipSquares[0];
  ASSERT_NE(sq, nullptr) << err;
  EXPECT_STREQ(sq->idcode_str, "ClipSquare1");
  EXPECT_EQ(sq->Show, 1);
  ASSERT_GE(PLIV_whichDO("ClipSquare1", PLIVg_DOv, PLIVg_N_DOv), 0);
  // The square lies one unit in front of plane 1 (n . x + d = 0 with the
  // plane's own equation).
  for (int n = 0; n < 4; ++n) {
    const float *c = sq->NodeList + 3 * n;
    EXPECT_NEAR(s.planeA[0] * c[0] + s.planeB[0] * c[1] + s.planeC[0] * c[2] + s.planeD[0], 1.0f, 1e-3f) << n;
  }
  // Lit: exactly red on the four nodes.
  for (int n = 0; n < 4; ++n) {
    EXPECT_EQ(s.squareColours[0][3 * n], 1.0f);
    EXPECT_EQ(s.squareColours[0][3 * n + 1], 0.0f);
    EXPECT_EQ(s.squareColours[0][3 * n + 2], 0.0f);
  }
  const Frame on = read_frame(sv_);
  double corners[12];
  for (int i = 0; i < 12; ++i) corners[i] = sq->NodeList[i];
  // Where the square must land, projected independently: 0 outside it, 1
  // inside it and clear of the sphere, 2 near an edge or behind the sphere.
  const std::string script =
      "import numpy as np, sys\n"
      "M=np.array([" + numbers(on.mv, 16) + "]).reshape(4,4).T\n"
      "P=np.array([" + numbers(on.pr, 16) + "]).reshape(4,4).T\n"
      "vp=[" + std::to_string(on.vp[0]) + "," + std::to_string(on.vp[1]) + "," + std::to_string(on.vp[2]) + "," +
      std::to_string(on.vp[3]) + "]\n"
      "w,h=" + std::to_string(on.w) + "," + std::to_string(on.h) + "\n"
      "C=np.array([" + numbers(corners, 12) + "]).reshape(4,3)\n"
      "def win(p):\n"
      "  c=P@M@np.append(p,1); n=c[:3]/c[3]\n"
      "  return np.array([vp[0]+(n[0]+1)*vp[2]/2, vp[1]+(n[1]+1)*vp[3]/2])\n"
      "Q=np.array([win(c) for c in C])\n"
      "from scipy.spatial import ConvexHull, Delaunay\n"
      "hull=Delaunay(Q[ConvexHull(Q).vertices])\n"
      "t,f=np.mgrid[0:np.pi:60j,0:2*np.pi:120j]\n"
      "S=np.stack([np.sin(t)*np.cos(f),np.sin(t)*np.sin(f),np.cos(t)],-1).reshape(-1,3)*" +
      std::to_string(kRadius) + "*1.03\n"
      "ctr=win(np.zeros(3)); rad=max(np.linalg.norm(win(p)-ctr) for p in S)+2\n"
      "eqs=ConvexHull(Q).equations\n"
      "out=[]\n"
      "for y in range(h):\n"
      "  for x in range(w):\n"
      "    q=np.array([x+0.5,y+0.5]); d=(eqs[:,:2]@q+eqs[:,2]).max()\n"
      "    if d>2: out.append('0')\n"
      "    elif d<-2 and np.linalg.norm(q-ctr)>rad: out.append('1')\n"
      "    else: out.append('2')\n"
      "print(''.join(out))\n";
  const ornu_test::RunResult r = ornu_test::run_python(script, {}, ornu_test::error_to(ornu_test::ErrorStream::capture));
  ASSERT_TRUE(r.ok()) << r.err;
  std::string mask = r.out.substr(0, r.out.find('\n'));
  ASSERT_EQ(mask.size(), static_cast<size_t>(on.w) * on.h);
  int inside = 0, inside_red = 0, inside_other = 0, outside_red = 0;
  for (int y = 0; y < on.h; ++y)
    for (int x = 0; x < on.w; ++x) {
      const char m = mask[static_cast<size_t>(y) * on.w + x];
      if (m == '1') {
        ++inside;
        inside_red += on.new_red(before, x, y);
        // The mode's axes cross the view in their own colours (y green).
        const unsigned char *p = &on.rgb[3 * (static_cast<size_t>(y) * on.w + x)];
        const bool axis_line = p[1] > 2 * p[0] + 10 && p[1] > 2 * p[2] + 10;
        inside_other += !on.new_red(before, x, y) && !on.same(before, x, y) && !axis_line;
      } else if (m == '0') {
        outside_red += on.new_red(before, x, y);
      }
    }
  ASSERT_GT(inside, 20) << "the square's visible part is too small to judge";
  // The square is drawn screen-door transparent: about every other pixel
  // of it is red, the rest show what was there before.
  EXPECT_GE(inside_red, inside * 2 / 5) << inside_red << " of " << inside << " pixels of the square red";
  EXPECT_EQ(inside_other, 0) << "pixels of the square neither red nor as before";
  EXPECT_EQ(outside_red, 0) << "red outside the square";

  // Leaving the mode hides the square.
  key(XK_c, ShiftMask | ControlMask);
  pump();
  ASSERT_EQ(s.clippingPlaneMode, 0);
  EXPECT_EQ(sq->Show, 0);
  const Frame off = read_frame(sv_);
  EXPECT_TRUE(off.rgb == before.rgb) << "the frame differs from the one before the mode: " << off.reds() << " red pixels, "
                                     << before.reds() << " before";
}

TEST_F(CreatedViewer, TheCubeCheckDrawsIntoTheFocusedViewerOnly) {
  PLIV_GLWindow *gw = PLIV_gl_window(0);
  auto *dpy = static_cast<Display *>(gw->display);
  XSetInputFocus(dpy, PointerRoot, RevertToPointerRoot, CurrentTime);
  XSync(dpy, False);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_ClipPlane_GLTest());
  EXPECT_NE(testing::internal::GetCapturedStderr().find("No viewer window has the input focus"), std::string::npos);
  XSetInputFocus(dpy, gw->drawable, RevertToPointerRoot, CurrentTime);
  XSync(dpy, False);
  ASSERT_TRUE(PLIV_ClipPlane_GLTest());
  // The last frame shows the cube's colours in the middle of the window.
  const unsigned long centre = ornu_test::read_pixel(dpy, gw->drawable, sv_->X->aWIDTH / 2, sv_->X->aHEIGHT / 2);
  EXPECT_NE(centre, 0ul);
  XSetInputFocus(dpy, PointerRoot, RevertToPointerRoot, CurrentTime);
  PLIV_postRedisplay(sv_->X->GLXAREA, nullptr, nullptr);
  pump();
}

// A redraw that shows the world axis finds the line of sight through the
// middle of the drawing area (from the eye through the view centre, in the
// home view) and the near point under its lower-left corner, and leaves
// the last pick's selection line alone.
TEST_F(CreatedViewer, ARedrawWithTheWorldAxisFindsTheLineOfSight) {
  pick_centre();
  double pick0[3], pick1[3];
  std::memcpy(pick0, sv_->Pick0, sizeof pick0);
  std::memcpy(pick1, sv_->Pick1, sizeof pick1);
  for (int k = 0; k < 3; ++k) sv_->ScrCenterNear[k] = sv_->ScrCenterFar[k] = sv_->ScrCornerNear[k] = 0;
  sv_->ShowWorldAxis = 1;
  testing::internal::CaptureStderr();
  PLIV_postRedisplay(sv_->X->GLXAREA, nullptr, nullptr);
  pump();
  (void)testing::internal::GetCapturedStderr();
  sv_->ShowWorldAxis = 0;
  PLIV_postRedisplay(sv_->X->GLXAREA, nullptr, nullptr);
  pump();
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(sv_->Pick0[k], pick0[k]) << k;
    EXPECT_EQ(sv_->Pick1[k], pick1[k]) << k;
  }
  const PLIV_GeomViewStruct &g = view();
  auto sub = [](const double *a, const float *b) {
    return std::array<double, 3>{a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  };
  auto norm = [](const std::array<double, 3> &v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); };
  auto dot = [](const std::array<double, 3> &a, const std::array<double, 3> &b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  };
  const std::array<double, 3> axis = {g.ViewCenter[0] - g.ViewFrom[0], g.ViewCenter[1] - g.ViewFrom[1],
                                      g.ViewCenter[2] - g.ViewFrom[2]};
  const double len = norm(axis);
  ASSERT_GT(len, 1.0);
  // Both points lie on the view axis: the near one at the near plane (1
  // from the eye), the far one at the far plane (900).
  const std::array<double, 3> near_v = sub(sv_->ScrCenterNear, g.ViewFrom), far_v = sub(sv_->ScrCenterFar, g.ViewFrom);
  EXPECT_NEAR(dot(near_v, axis) / len, 1.0, 0.02);
  EXPECT_NEAR(dot(far_v, axis) / len, 900.0, 2.0);
  EXPECT_NEAR(norm(near_v), 1.0, 0.02);
  EXPECT_NEAR(norm(far_v), 900.0, 2.0);
  // The corner point is on the near plane too, to the left of and below
  // the axis as the camera sees it.
  const std::array<double, 3> corner_v = sub(sv_->ScrCornerNear, g.ViewFrom);
  EXPECT_NEAR(dot(corner_v, axis) / len, 1.0, 0.02);
  const std::array<double, 3> up = {g.ViewCamUp[0], g.ViewCamUp[1], g.ViewCamUp[2]};
  const std::array<double, 3> right = {axis[1] * up[2] - axis[2] * up[1], axis[2] * up[0] - axis[0] * up[2],
                                       axis[0] * up[1] - axis[1] * up[0]};
  EXPECT_LT(dot(corner_v, right), 0.0);
  EXPECT_LT(dot(corner_v, up), 0.0);
}

// The crosshair fields of the surface's controller: typed coordinates
// move the viewer's crosshair there, a typed node or triangle becomes the
// viewer's selection, and an entry the crosshair already shows asks for no
// jump.
TEST_F(CreatedViewer, TypedCrosshairFieldsMoveTheViewer) {
  PLIV_SurfaceObject *SO = shown();
  testing::internal::CaptureStderr();
  const bool opened = PLIV_OpenCloseSurfaceCont(nullptr, SO, sv_);
  std::string err = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(opened) << err;
  PLIV_X_SurfCont *c = PLIV_ADO_Cont(SO);
  ASSERT_NE(c, nullptr);
  ASSERT_TRUE(run_toolkit_until([&] { return c->TLS != nullptr && XtIsRealized(static_cast<Widget>(c->TLS)); }, 20000));
  PLIV_TABLE_FIELD *XT = PLIV_ContTable(c, "XhairTable"), *NT = PLIV_ContTable(c, "NodeTable"),
                   *FT = PLIV_ContTable(c, "FaceTable");
  ASSERT_TRUE(XT && XT->Cells && NT && NT->Cells && FT && FT->Cells);
  auto type_into = [&](PLIV_TABLE_FIELD *TF, const char *text) {
    Widget w = static_cast<Widget>(TF->Cells[1]);
    XmTextFieldSetString(w, const_cast<char *>(text));
    XmAnyCallbackStruct cbs{};
    cbs.reason = XmCR_ACTIVATE;
    testing::internal::CaptureStderr();
    XtCallCallbacks(w, XmNactivateCallback, &cbs);
    pump();
    return testing::internal::GetCapturedStderr();
  };
  auto text_of = [](PLIV_TABLE_FIELD *TF, int cell) {
    char *t = XmTextFieldGetString(static_cast<Widget>(TF->Cells[cell]));
    std::string s = t ? t : "";
    XtFree(t);
    return s;
  };
  ASSERT_NE(sv_->Ch, nullptr);

  err = type_into(XT, "10 20 30");
  EXPECT_EQ(text_of(XT, 1), "10, 20, 30");
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(sv_->Ch->Position[k], 10.0f * static_cast<float>(k + 1), 1e-4f) << k << err;
  // A viewer whose crosshair is already there is not asked again.
  const float there[3] = {10, 20, 30}, elsewhere[3] = {-5, 0, 5};
  EXPECT_EQ(PLIV_XhairJumpXYZ(SO, there), 0);
  EXPECT_EQ(PLIV_XhairJumpXYZ(SO, elsewhere), 1);
  // Two numbers ring the bell, empty the cell and move nothing.
  type_into(XT, "1 2");
  EXPECT_EQ(text_of(XT, 1), "");
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(sv_->Ch->Position[k], elsewhere[k], 1e-4f) << k;

  const int node = SO->N_Node / 3;
  err = type_into(NT, std::to_string(node).c_str());
  EXPECT_EQ(SO->SelectedNode, node) << err;
  EXPECT_EQ(sv_->Ch->DatumIndex, node);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(sv_->Ch->Position[k], SO->NodeList[3 * node + k], 1e-3f) << k;
  EXPECT_EQ(text_of(NT, 1), std::to_string(node));
  // The last node is taken, one past it is refused and the field shows the
  // selection again.
  const int last = SO->N_Node - 1;
  err = type_into(NT, std::to_string(last).c_str());
  EXPECT_EQ(SO->SelectedNode, last) << err;
  EXPECT_EQ(sv_->Ch->DatumIndex, last);
  err = type_into(NT, std::to_string(SO->N_Node).c_str());
  EXPECT_NE(err.find("Node/Voxel/etc index must be positive"), std::string::npos) << err;
  EXPECT_EQ(SO->SelectedNode, last);
  EXPECT_EQ(std::atoi(text_of(NT, 1).c_str()), last);
  // Column 2 of a surface's node field is bounded but moves nothing.
  NT->CurrentCell = 2;
  NT->NumValues[2] = static_cast<float>(node);
  testing::internal::CaptureStderr();
  PLIV_NodeInput(SO);
  pump();
  err = testing::internal::GetCapturedStderr();
  NT->CurrentCell = -1;
  EXPECT_EQ(SO->SelectedNode, last) << err;

  err = type_into(FT, "7");
  EXPECT_EQ(SO->SelectedFaceSet, 7) << err;
  err = type_into(FT, std::to_string(SO->N_FaceSet - 1).c_str());
  EXPECT_EQ(SO->SelectedFaceSet, SO->N_FaceSet - 1) << err;
  err = type_into(FT, std::to_string(SO->N_FaceSet).c_str());
  EXPECT_NE(err.find("Triangle index n must be positive"), std::string::npos) << err;
  EXPECT_EQ(SO->SelectedFaceSet, SO->N_FaceSet - 1);
  EXPECT_EQ(std::atoi(text_of(FT, 1).c_str()), SO->N_FaceSet - 1);

  // A datum typed as text (the tract and voxel fields) selects it the same
  // way; a viewer with another object in focus is not asked, for an index
  // or a triangle, though it still follows typed coordinates.
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_XhairJumpText(SO, "9"), 1);
  pump();
  err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(SO->SelectedNode, 9) << err;
  const int focus = sv_->Focus_DO_ID;
  sv_->Focus_DO_ID = inflated_;
  EXPECT_EQ(PLIV_XhairJumpText(SO, "3"), 0);
  EXPECT_EQ(PLIV_XhairJumpIndex(SO, 3), 0);
  err = type_into(NT, "3");
  EXPECT_EQ(SO->SelectedNode, 9) << err;
  err = type_into(FT, "2");
  EXPECT_EQ(SO->SelectedFaceSet, SO->N_FaceSet - 1) << err;
  err = type_into(XT, "4 5 6");
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(sv_->Ch->Position[k], 4.0f + static_cast<float>(k), 1e-4f) << k << err;
  sv_->Focus_DO_ID = focus;
  EXPECT_EQ(SO->SelectedNode, 9);

  // A controller that shows no object moves nothing.
  void *cur = c->CurrentObjectSlot[0];
  c->CurrentObjectSlot[0] = nullptr;
  for (PLIV_TABLE_FIELD *TF : {XT, NT, FT}) {
    err = type_into(TF, TF == XT ? "1 1 1" : "4");
    EXPECT_NE(err.find("Failed to get curDOp"), std::string::npos) << err;
  }
  c->CurrentObjectSlot[0] = cur;
  EXPECT_EQ(SO->SelectedNode, 9);
  EXPECT_EQ(SO->SelectedFaceSet, SO->N_FaceSet - 1);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(sv_->Ch->Position[k], 4.0f + static_cast<float>(k), 1e-4f) << k;
  PLIV_cb_closeSurfaceCont(nullptr, SO, nullptr);
  pump();
}

// Run only as the child of ShiftEscapeEndsTheApplication.
TEST_F(CreatedViewer, DISABLED_ShiftEscapeInTheChild) {
  PLIVg_CF->X->WarnClose = 0;
  key(XK_Escape, ShiftMask);
  _exit(3);  // not reached when the key ended the application
}

TEST(WindowInput, ShiftEscapeEndsTheApplication) {
  ORNU_REQUIRE_DISPLAY();
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // A fresh process of this program with a server of its own.
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    execl("/proc/self/exe", "window_input_child", "--gtest_also_run_disabled_tests",
          "--gtest_filter=CreatedViewer.DISABLED_ShiftEscapeInTheChild", static_cast<char *>(nullptr));
    _exit(4);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
