// The viewer as a new user opens it on a subject's two hemispheres, each
// in a pial and an inflated form (the inflated surface's local domain
// parent the pial one), through the real start-ups, with the README's
// "Using the viewer" driven by real keys and pointer events (XTest): the
// controller opened with ctrl+s, a map chosen from its "Cmp" menu, a
// dataset loaded with "Load Dset" and its file dialog, states switched with
// "." and ",".
//
// One viewer per process: each suite of this program runs in a process of
// its own (EACH_SUITE), and its tests share the viewer in their order.
//
// Include it after GoogleTest and the viewer's headers: it brings in the X
// headers, whose macros clash with both.
#pragma once

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <utility>

#include "surface/loading/surface_list_file.h"
#include "surface/loading/surface_list_reader.h"
#include "surface/loading/surface_list_registry_loading.h"
#include "runtime/port_offset.h"
#include "surface/colour/overlay_record.h"
#include "surface/link/link_streams.h"
#include "surface/objects/surface_object.h"
#include "tests/support/gui/private_display.h"
#include "tests/support/gui/real_startups.h"
#include "tests/support/oracle.h"
#include "viewer/common_fields.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/menu_widget.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/objects/object_controller.h"
#include "viewer/records/crosshair_record.h"
#include "viewer/setup/viewer_lookups.h"
#include "viewer/setup/viewer_groups.h"
#include "viewer/setup/viewer_setup.h"
#include "viewer/surface_viewer.h"
#include "viewer_gl/masks/file_dialogs.h"
#include "viewer_gl/render/render_loop.h"
#include "viewer_gl/windows/viewer_window.h"

#include <X11/Intrinsic.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <Xm/FileSB.h>
#include <Xm/RowColumn.h>
#include <Xm/Text.h>
#include <Xm/TextF.h>
#include <Xm/Xm.h>

#include "viewer_gl/controllers/controller_windows.h"

namespace two_hemispheres {

inline void settle() {
  for (int i = 0; i < 3; ++i) PLIV_viewer_process_pending();
}

// A closed ellipsoid with the extents of a left pial surface (x -70..-2,
// y -107..72, z -48..80) whose nodes crowd towards its top, in long thin
// triangles there; `side` -1 gives it, +1 its mirror (x to -x, the
// triangles turned to keep facing out); `inflate` > 0 pulls the nodes
// towards a sphere about the box's middle by that fraction.  With `rings`
// it holds only the first rings of 80 nodes of that surface (a subset of
// it, node for node), laid out evenly over the whole ellipsoid.
inline std::string hemisphere(int side, double inflate, int rings = 0) {
  const int nu = rings > 1 ? rings - 1 : 60, nv = 80;
  const double lo[3] = {-70, -107, -48}, hi[3] = {-2, 72, 80};
  std::vector<double> xyz;
  for (int i = 0; i <= nu; ++i) {
    const double th = rings > 1 ? M_PI * i / nu : M_PI * (double(i) / nu) * (double(i) / nu);
    for (int j = 0; j < nv; ++j) {
      const double ph = 2 * M_PI * j / nv;
      const double p[3] = {std::sin(th) * std::cos(ph), std::sin(th) * std::sin(ph), std::cos(th)};
      for (int c = 0; c < 3; ++c) {
        const double mid = (hi[c] + lo[c]) / 2, half = (hi[c] - lo[c]) / 2;
        double v = mid + p[c] * ((1 - inflate) * half + inflate * 60.0);
        if (c == 0) v *= -side;
        xyz.push_back(v);
      }
    }
  }
  std::vector<int> tri;
  for (int i = 0; i < nu; ++i)
    for (int j = 0; j < nv; ++j) {
      const int a = i * nv + j, b = i * nv + (j + 1) % nv, c = (i + 1) * nv + j, d = (i + 1) * nv + (j + 1) % nv;
      if (side < 0)
        tri.insert(tri.end(), {a, c, b, b, c, d});
      else
        tri.insert(tri.end(), {a, b, c, b, d, c});
    }
  std::string out = "#!ascii hemisphere\n" + std::to_string(xyz.size() / 3) + " " + std::to_string(tri.size() / 3) + "\n";
  char line[128];
  for (size_t i = 0; i < xyz.size(); i += 3) {
    std::snprintf(line, sizeof line, "%f %f %f 0\n", xyz[i], xyz[i + 1], xyz[i + 2]);
    out += line;
  }
  for (size_t i = 0; i < tri.size(); i += 3)
    out += std::to_string(tri[i]) + " " + std::to_string(tri[i + 1]) + " " + std::to_string(tri[i + 2]) + " 0\n";
  return out;
}

// The surface list of the two hemispheres in both states, pial first.
inline std::string spec_text() {
  std::string s = "Group = subj\nStateDef = pial\nStateDef = inflated\n";
  for (const char *h : {"lh", "rh"})
    s += std::string("\nNewSurface\nSurfaceFormat = ASCII\nSurfaceType = FreeSurfer\nSurfaceName = ") + h +
         ".pial.asc\nSurfaceState = pial\nEmbedDimension = 3\nAnatomical = Y\nLocalDomainParent = SAME\n";
  for (const char *h : {"lh", "rh"})
    s += std::string("\nNewSurface\nSurfaceFormat = ASCII\nSurfaceType = FreeSurfer\nSurfaceName = ") + h +
         ".inflated.asc\nSurfaceState = inflated\nEmbedDimension = 3\nAnatomical = N\nLocalDomainParent = " + h +
         ".pial.asc\n";
  return s;
}

// The surface files of a subject and the surface list over them.
struct Layout {
  std::vector<std::pair<std::string, std::string>> files;  // name, text
  std::string spec;
};

// The two hemispheres in both states.
inline Layout two_states() {
  return {{{"lh.pial.asc", hemisphere(-1, 0)},
           {"rh.pial.asc", hemisphere(1, 0)},
           {"lh.inflated.asc", hemisphere(-1, 0.6)},
           {"rh.inflated.asc", hemisphere(1, 0.6)}},
          spec_text()};
}

// The README's program on the list: the start-ups, the list read and
// loaded, a viewer opened at "10 10 420 360" and set up for it.
struct Viewer {
  ornu_test::TempDir dir{"two_hemispheres"};
  PLIV_SurfaceViewer *sv = nullptr;
  std::string errors;  // what the start-up printed
  explicit Viewer(const Layout &layout = two_states()) {
    if (!dir.ok() || ornu_test::private_display() == nullptr) return;
    for (const auto &[name, text] : layout.files) dir.write(name, text);
    const std::string list = dir.write("subj.spec", layout.spec);
    setenv("PLIV_Position_Original", "10 10 420 360", 1);
    if (!ornu_test::run_real_startups()) return;
    PLIV_SurfSpecFile spec;
    if (!PLIV_AllocSpecFields(&spec)) return;
    testing::internal::CaptureStderr();
    const bool shown = PLIV_Read_SpecFile(list.c_str(), &spec) &&
                       PLIV_LoadSpec_eng(&spec, PLIVg_DOv, &PLIVg_N_DOv, nullptr, 0, PLIVg_CF->DsetList) &&
                       PLIV_X_SurfaceViewer_Create() &&
                       PLIV_RegisterSpecGroup(PLIVg_CF, &spec) &&
                       PLIV_SetupSVforDOs(&spec, PLIVg_DOv, PLIVg_N_DOv, &PLIVg_SVv[0], 0);
    PLIV_FreeSpecFields(&spec);
    PLIV_viewer_process_pending();
    settle();
    errors = testing::internal::GetCapturedStderr();
    unsetenv("PLIV_Position_Original");
    if (shown) sv = &PLIVg_SVv[0];
  }
  static Viewer &get() {
    static Viewer v;
    return v;
  }
  // The surface of hemisphere "lh" or "rh" in state "pial" or "inflated".
  static PLIV_SurfaceObject *surface(const char *hemi, const char *state) {
    const std::string label = std::string(hemi) + "." + state + ".asc";
    for (int i = 0; i < PLIVg_N_DOv; ++i) {
      if (PLIVg_DOv[i].ObjectType != SO_type) continue;
      auto *SO = static_cast<PLIV_SurfaceObject *>(PLIVg_DOv[i].OP);
      if (SO->Label != nullptr && label == SO->Label) return SO;
    }
    return nullptr;
  }
};

// Standard error captured from now on: take() ends the capture and gives
// what was printed; a capture not taken ends with the scope.
struct Printed {
  bool on = true;
  Printed() { testing::internal::CaptureStderr(); }
  Printed(const Printed &) = delete;
  Printed &operator=(const Printed &) = delete;
  std::string take() {
    if (!on) return "";
    on = false;
    return testing::internal::GetCapturedStderr();
  }
  ~Printed() { take(); }
};

// Whether w (a gadget: its parent) is on the screen.
inline bool mapped(Widget w) {
  if (w != nullptr && !XtIsWidget(w)) w = XtParent(w);
  if (w == nullptr || !XtIsRealized(w)) return false;
  XWindowAttributes a{};
  XGetWindowAttributes(XtDisplay(w), XtWindow(w), &a);
  return a.map_state == IsViewable;
}

// The root position of the point (fx, fy) of widget w, in fractions of its size.
inline void on_root(Widget w, double fx, double fy, int *x, int *y) {
  Dimension wd = 0, ht = 0;
  XtVaGetValues(w, XmNwidth, &wd, XmNheight, &ht, nullptr);
  Position px = 0, py = 0;
  XtTranslateCoords(w, static_cast<Position>(fx * wd), static_cast<Position>(fy * ht), &px, &py);
  *x = px;
  *y = py;
}

// The shells of w, outermost first, raised.
inline void raise_shells(Widget w) {
  std::vector<Widget> shells;
  for (Widget s = w; s != nullptr; s = XtParent(s))
    if (XtIsShell(s) && XtIsRealized(s)) shells.push_back(s);
  for (auto s = shells.rbegin(); s != shells.rend(); ++s) XRaiseWindow(XtDisplayOfObject(w), XtWindow(*s));
  settle();
}

// How a key is typed: the window raised first (a click-to-focus window
// manager raises it) or not (one whose focus follows the pointer); the
// pointer's arrival handled before the key, or the key typed at once, in
// the same burst of events (a quick hand: the toolkit is not idle between).
enum KeyWay : unsigned { RAISED_AND_IDLE = 0, UNRAISED = 1, AT_ONCE = 2 };

// A key typed as a user types it, with the pointer over the middle of
// widget w: real key events, the modifiers of `mods` (ShiftMask,
// ControlMask) held meanwhile.  The events are queued; the caller pumps.
inline void type_key_over(Widget w, KeySym key, unsigned mods, unsigned way = RAISED_AND_IDLE) {
  Display *dpy = XtDisplay(w);
  if ((way & UNRAISED) == 0) raise_shells(w);
  int x = 0, y = 0;
  on_root(w, 0.5, 0.5, &x, &y);
  XTestFakeMotionEvent(dpy, -1, x, y, CurrentTime);
  if ((way & AT_ONCE) == 0) {
    XSync(dpy, False);
    settle();
  }
  std::vector<KeyCode> held;
  if (mods & ShiftMask) held.push_back(XKeysymToKeycode(dpy, XK_Shift_L));
  if (mods & ControlMask) held.push_back(XKeysymToKeycode(dpy, XK_Control_L));
  for (KeyCode k : held) XTestFakeKeyEvent(dpy, k, True, CurrentTime);
  const KeyCode code = XKeysymToKeycode(dpy, key);
  XTestFakeKeyEvent(dpy, code, True, CurrentTime);
  XTestFakeKeyEvent(dpy, code, False, CurrentTime);
  for (auto k = held.rbegin(); k != held.rend(); ++k) XTestFakeKeyEvent(dpy, *k, False, CurrentTime);
  XSync(dpy, False);
}
// A key typed in the viewer's drawing area.
inline void type_key(PLIV_SurfaceViewer *sv, KeySym key, unsigned mods = 0, unsigned way = RAISED_AND_IDLE) {
  type_key_over(static_cast<Widget>(sv->X->GLXAREA), key, mods, way);
}

// A click of button `button` (real events) at the fractions (fx, fy) of
// widget w (a widget or a gadget), its windows raised first; the press
// comes `pause_ms` after the pointer arrives.  Queued; the caller pumps.
inline void click(Widget w, unsigned long pause_ms = 0, double fx = 0.5, double fy = 0.5, unsigned button = 1) {
  Display *dpy = XtDisplayOfObject(w);
  raise_shells(w);
  int x = 0, y = 0;
  on_root(w, fx, fy, &x, &y);
  XTestFakeMotionEvent(dpy, -1, x, y, CurrentTime);
  XTestFakeButtonEvent(dpy, button, True, pause_ms);
  XTestFakeButtonEvent(dpy, button, False, CurrentTime);
  XFlush(dpy);
}

// One key (no modifiers) pressed and released in whatever has the focus.
inline void press_key(Display *dpy, KeySym key) {
  const KeyCode code = XKeysymToKeycode(dpy, key);
  XTestFakeKeyEvent(dpy, code, True, CurrentTime);
  XTestFakeKeyEvent(dpy, code, False, CurrentTime);
}

// A number typed into the text field w as a user types it: a click in the
// field, its text rubbed out with End and BackSpace, the digits (and a
// minus) typed, then Return.  Queued; the caller pumps.
inline void type_number_into(Widget w, const std::string &digits) {
  Display *dpy = XtDisplay(w);
  click(w, XtGetMultiClickTime(dpy) + 100);
  XSync(dpy, False);
  settle();
  char *old = XmIsTextField(w) ? XmTextFieldGetString(w) : XmTextGetString(w);
  const size_t n = old != nullptr ? std::strlen(old) : 0;
  XtFree(old);
  press_key(dpy, XK_End);
  for (size_t i = 0; i < n + 2; ++i) press_key(dpy, XK_BackSpace);
  for (char ch : digits) press_key(dpy, ch == '-' ? XK_minus : XK_0 + (ch - '0'));
  press_key(dpy, XK_Return);
  XSync(dpy, False);
}

// A node picked with button 3 at the fractions (fx, fy) of the drawing
// area; the press comes well after what came before (no double click).
inline void pick_at(PLIV_SurfaceViewer *sv, double fx, double fy) {
  click(static_cast<Widget>(sv->X->GLXAREA), 600, fx, fy, 3);
}

// A node of `on` picked with button 3 somewhere on the grid of the drawing
// area, other than `not_node`; -1 when no pick lands there.  The grid's
// columns start beside the middle, where two hemispheres lie, or at the
// middle (`centre_first`), where a viewer of one surface shows it.
inline int pick_on(PLIV_SurfaceViewer *sv, PLIV_SurfaceObject *on, int not_node, std::string *said,
                   bool centre_first = false) {
  Printed printed;
  int node = -1;
  const std::vector<double> beside = {0.3, 0.7, 0.25, 0.75, 0.35, 0.65, 0.2, 0.8, 0.4, 0.6},
                            middle = {0.5, 0.45, 0.55, 0.4, 0.6, 0.35, 0.65};
  for (double fy : {0.5, 0.4, 0.6, 0.3, 0.7})
    for (double fx : centre_first ? middle : beside) {
      if (node >= 0) break;
      pick_at(sv, fx, fy);
      if (ornu_test::wait_until(
              [&] { return PLIV_SV_Focus_SO(sv) == on && sv->Ch->DatumIndex >= 0 && sv->Ch->DatumIndex != not_node; },
              1500, nullptr, settle))
        node = sv->Ch->DatumIndex;
    }
  settle();
  *said += printed.take();
  return node;
}

// The state key typed; true once the viewer (and the controller, when
// open) show `now`.
inline bool switch_to(PLIV_SurfaceViewer *sv, KeySym key, PLIV_SurfaceObject *now, std::string *said) {
  Printed printed;
  type_key(sv, key);
  const bool switched = ornu_test::wait_until(
      [&] {
        return sv->State != nullptr && std::strcmp(sv->State, now->State) == 0 && PLIV_SV_Focus_SO(sv) == now &&
               (!PLIV_ADO_Cont_Window(now) || PLIV_SurfCont_GetcurDOp(PLIV_ADO_Cont(now)) == now);
      },
      10000, nullptr, settle);
  settle();
  *said += printed.take();
  return switched;
}

// The controller of the surface in focus, opened with ctrl+s and on the
// screen; null when it does not come up.
inline PLIV_X_SurfCont *open_controller(PLIV_SurfaceViewer *sv, std::string *said) {
  PLIV_SurfaceObject *SO = PLIV_SV_Focus_SO(sv);
  if (SO == nullptr) return nullptr;
  Printed printed;
  type_key(sv, XK_s, ControlMask);
  PLIV_X_SurfCont *c = nullptr;
  const bool up = ornu_test::wait_until(
      [&] {
        c = PLIV_ADO_Cont(SO);
        return PLIV_ADO_Cont_Window(SO) && c != nullptr && c->TLS != nullptr && mapped(static_cast<Widget>(c->TLS));
      },
      10000, nullptr, settle);
  if (said != nullptr) *said += printed.take();
  return up ? c : nullptr;
}

// The controller closed with the Close button of its page (a real click);
// true once its window is off the screen.
inline bool close_controller(PLIV_X_SurfCont *c, std::string *said) {
  Widget frame = static_cast<Widget>(c->DispFrame);
  Widget close = frame != nullptr ? XtNameToWidget(frame, "*Close") : nullptr;
  if (close == nullptr) return false;
  Printed printed;
  click(close, XtGetMultiClickTime(XtDisplayOfObject(close)) + 100);
  const bool closed = ornu_test::wait_until(
      [&] { return c->TLS == nullptr || !mapped(static_cast<Widget>(c->TLS)); }, 10000, nullptr, settle);
  settle();
  if (said != nullptr) *said += printed.take();
  return closed;
}

// The suite's viewer with the controller of the surface in focus opened
// by ctrl+s; null, with the reason in *said, when either does not come up.
inline PLIV_X_SurfCont *viewer_and_controller(std::string *said) {
  Viewer &v = Viewer::get();
  if (v.sv == nullptr) {
    *said += "no viewer\n" + v.errors;
    return nullptr;
  }
  PLIV_X_SurfCont *c = open_controller(v.sv, said);
  if (c == nullptr) *said += "ctrl+s opened no controller\n";
  return c;
}

// The pane of the controller's "Cmp" menu, with its entries.
inline Widget cmap_pane(PLIV_X_SurfCont *c, WidgetList *kids, Cardinal *n) {
  Widget pane = nullptr;
  XtVaGetValues(static_cast<Widget>(c->SwitchCmapMenu->mw[0]), XmNsubMenuId, &pane, nullptr);
  if (pane != nullptr) XtVaGetValues(pane, XmNchildren, kids, XmNnumChildren, n, nullptr);
  return pane;
}

// The map named `name` chosen from the "Cmp" menu with the real pointer:
// the menu opened with a click on its button, the entry clicked; true once
// the menu has closed and the plane shows the map.
inline bool choose_map(PLIV_X_SurfCont *c, const char *name, std::string *said) {
  WidgetList kids = nullptr;
  Cardinal n = 0;
  Widget pane = cmap_pane(c, &kids, &n);
  Widget entry = nullptr;
  for (Cardinal i = 0; pane != nullptr && i < n; ++i)
    if (std::strcmp(XtName(kids[i]), name) == 0) entry = kids[i];
  if (entry == nullptr) return false;
  Printed printed;
  click(XmOptionButtonGadget(static_cast<Widget>(c->SwitchCmapMenu->mw[0])));
  const bool open = ornu_test::wait_until([&] { return mapped(XtParent(pane)); }, 10000, nullptr, settle);
  settle();
  click(entry, XtGetMultiClickTime(XtDisplayOfObject(entry)) + 100);
  auto plane = [&] { return static_cast<PLIV_OVERLAYS *>(c->curColPlane); };
  const bool chosen = open && ornu_test::wait_until(
                                  [&] {
                                    return !mapped(XtParent(pane)) && plane() != nullptr && plane()->cmapname != nullptr &&
                                           std::strcmp(plane()->cmapname, name) == 0;
                                  },
                                  10000, nullptr, settle);
  if (said != nullptr) *said += printed.take();
  return chosen;
}

// The file dialog now up answered as a user answers it: the name typed in
// its selection field, then a click on OK; true once the dialog is down.
inline bool answer_file_dialog(const std::string &path) {
  Widget d = nullptr;
  if (!ornu_test::wait_until(
          [&] {
            d = PLIV_FileSelectionDialog();
            return d != nullptr && XtIsManaged(d) && mapped(XmFileSelectionBoxGetChild(d, XmDIALOG_OK_BUTTON));
          },
          10000, nullptr, settle))
    return false;
  XmTextFieldSetString(XmFileSelectionBoxGetChild(d, XmDIALOG_TEXT), const_cast<char *>(path.c_str()));
  click(XmFileSelectionBoxGetChild(d, XmDIALOG_OK_BUTTON));
  return ornu_test::wait_until([&] { return !XtIsManaged(d); }, 10000, nullptr, settle);
}

// The widget named `name` on controller c's own page (its window when it
// has no page of a shared window).
inline Widget on_page(PLIV_X_SurfCont *c, const char *name) {
  Widget page = static_cast<Widget>(c->NotebookPage != nullptr ? c->NotebookPage : c->TLS);
  return page != nullptr ? XtNameToWidget(page, name) : nullptr;
}

// "Load Dset" clicked and its dialog answered with `path`; true once the
// controller's current plane is the dataset's (its name holds `stem`).
inline bool load_dset(PLIV_X_SurfCont *c, const std::string &path, const char *stem, std::string *said) {
  Widget load = on_page(c, "*Load Dset");
  if (load == nullptr) return false;
  Printed printed;
  click(load);
  const bool answered = answer_file_dialog(path);
  const bool loaded = answered && ornu_test::wait_until(
                                      [&] {
                                        auto *plane = static_cast<PLIV_OVERLAYS *>(c->curColPlane);
                                        return plane != nullptr && plane->Name != nullptr &&
                                               std::strstr(plane->Name, stem) != nullptr;
                                      },
                                      10000, nullptr, settle);
  if (said != nullptr) *said += printed.take();
  return loaded;
}

// A peer's socket connected to the viewer's listening port (the offset
// plus 3, as the README gives it) once the viewer listens; -1 when none
// connects within the wait.
inline int connect_peer() {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(get_port_offset() + 3));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int s = -1;
  const bool connected = ornu_test::wait_until(
      [&] {
        settle();
        if (PLIV_link_fields()->Listening == 0) return false;
        s = socket(AF_INET, SOCK_STREAM, 0);
        if (connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0) return true;
        close(s);
        s = -1;
        return false;
      },
      20000);
  return connected ? s : -1;
}

}  // namespace two_hemispheres
