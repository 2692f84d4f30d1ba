// A first use of the viewer, as the README's example program opens it on one
// surface file, driven by real keys and pointer events: the whole surface
// is in the first picture (at either size a first use met), the listening
// key opens the link and a peer's cross hair moves the viewer's, the
// colour-map menu fits on the screen and its maps are chosen with the
// pointer, the controller of a large viewer opens beside it, the colour-map
// dialog lists what the loader takes, drags with buttons 1 and 2 turn and
// move the surface, disk recording writes a picture with the default
// converter, ordinary use (a one-pixel start-up among it) prints nothing
// that reads as a fault, and the README's "Using the viewer" runs in its
// order on one viewer.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "markup/ni_stream.h"
#include "runtime/port_offset.h"
#include "surface/colour/colour_database.h"
#include "surface/colour/overlay_record.h"
#include "surface/link/link_streams.h"
#include "surface/link/surface_io_args.h"
#include "surface/link/surface_list_from_args.h"
#include "surface/loading/surface_list_file.h"
#include "surface/loading/surface_list_registry_loading.h"
#include "surface/objects/surface_object.h"
#include "tests/support/gui/private_display.h"
#include "tests/support/gui/real_startups.h"
#include "tests/support/oracle.h"
#include "viewer/objects/object_controller.h"
#include "surface/loading/surface_list_reader.h"
#include "viewer/colour_bar/colour_map_loading.h"
#include "viewer/common_fields.h"
#include "viewer/input/volume_picks.h"
#include "viewer/masks/roi_actions.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/menu_widget.h"
#include "viewer/records/crosshair_record.h"
#include "viewer/setup/viewer_lookups.h"
#include "viewer/setup/viewer_groups.h"
#include "viewer/setup/viewer_setup.h"
#include "viewer/surface_viewer.h"
#include "viewer/viewer_startup.h"
#include "viewer_gl/masks/draw_roi_window.h"
#include "viewer_gl/masks/file_dialogs.h"
#include "viewer_gl/render/gl_context.h"
#include "viewer_gl/render/render_loop.h"
#include "viewer_gl/render/snapshots.h"
#include "viewer_gl/viewer_gl_startup.h"
#include "viewer_gl/windows/viewer_window.h"
#include "widgets/imseq/imseq.h"
#include "widgets/imseq/snapshot_viewer.h"

// X and Motif after GoogleTest and the viewer records.
#include <X11/Intrinsic.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <Xm/FileSB.h>
#include <Xm/RowColumn.h>
#include <Xm/List.h>
#include <Xm/TextF.h>
#include <Xm/Xm.h>

#include "viewer/colour_bar/colour_map_switching.h"
#include "viewer/objects/object_accessors.h"
#include "viewer_gl/controllers/controller_pages.h"
#include "viewer_gl/controllers/controller_windows.h"

namespace {

// A closed ellipsoid with the extents of a left pial surface (x -70..-2,
// y -107..72, z -48..80) whose nodes crowd towards its top, so that their
// mean, where the view is centred, lies well above the middle of its box.
std::string pial_like_surface() {
  const int nu = 60, nv = 80;
  const double lo[3] = {-70, -107, -48}, hi[3] = {-2, 72, 80};
  std::vector<double> xyz;
  for (int i = 0; i <= nu; ++i) {
    const double th = M_PI * (double(i) / nu) * (double(i) / nu);
    for (int j = 0; j < nv; ++j) {
      const double ph = 2 * M_PI * j / nv;
      const double p[3] = {std::sin(th) * std::cos(ph), std::sin(th) * std::sin(ph), std::cos(th)};
      for (int c = 0; c < 3; ++c) xyz.push_back((p[c] + 1) / 2 * (hi[c] - lo[c]) + lo[c]);
    }
  }
  std::vector<int> tri;
  for (int i = 0; i < nu; ++i)
    for (int j = 0; j < nv; ++j) {
      const int a = i * nv + j, b = i * nv + (j + 1) % nv, c = (i + 1) * nv + j, d = (i + 1) * nv + (j + 1) % nv;
      tri.insert(tri.end(), {a, c, b, b, c, d});
    }
  std::string out = "#!ascii pial-like\n" + std::to_string(xyz.size() / 3) + " " + std::to_string(tri.size() / 3) + "\n";
  char line[128];
  for (size_t i = 0; i < xyz.size(); i += 3) {
    std::snprintf(line, sizeof line, "%f %f %f 0\n", xyz[i], xyz[i + 1], xyz[i + 2]);
    out += line;
  }
  for (size_t i = 0; i < tri.size(); i += 3)
    out += std::to_string(tri[i]) + " " + std::to_string(tri[i + 1]) + " " + std::to_string(tri[i + 2]) + " 0\n";
  return out;
}

void settle() {
  for (int i = 0; i < 3; ++i) PLIV_viewer_process_pending();
}

// Standard error captured from now on: take() ends the capture and gives
// what was printed; a capture not taken (an assertion returned early) ends
// with the scope, so that none is left behind for the next test.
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

// The example program's steps, on one surface file: the start-ups, the file
// read as the programs' -i option reads it, a viewer opened and set up, its
// window placed and sized by PLIV_Position_Original ("x y w h", as the
// README runs it).  Only the first viewer of a process takes that place.
// With a surface volume the file is read with the -sv option too, as a
// viewer that is to talk to a volume viewer reads it.
struct FirstViewer {
  ornu_test::TempDir dir{"first_use"};
  PLIV_SurfaceViewer *sv = nullptr;
  int port_offset = 0;
  std::string errors;  // what the start-up printed
  explicit FirstViewer(const char *position = "10 10 420 360", bool with_volume = false) {
    if (!dir.ok()) return;
    const std::string surface = dir.write("lh.pial.asc", pial_like_surface());
    const std::string volume = dir.file("anat.nii");
    if (with_volume && !ornu_test::run_python(R"PY(
import sys, numpy as np, nibabel as nib
nib.save(nib.Nifti1Image(np.zeros((8, 10, 8), np.float32), np.diag([20.0, 20.0, 20.0, 1.0])), sys.argv[1])
)PY",
                                              {volume})
                               .ok()) {
      errors = "the surface volume was not written";
      return;
    }
    // The program's port offset (the harness gives it one of its own unless
    // the environment names the ports): the listening port is offset + 3.
    port_offset = get_port_offset();
    setenv("PLIV_Position_Original", position, 1);
    if (!ornu_test::run_real_startups()) return;
    char prog[] = "surface_viewer", opt[] = "-i", sv_opt[] = "-sv";
    char *args[] = {prog, opt, const_cast<char *>(surface.c_str()), sv_opt, const_cast<char *>(volume.c_str())};
    PLIV_GenericArgParse *ps = PLIV_Parse_IO_Args(with_volume ? 5 : 3, args, "-spec;-i;-sv;");
    int n_spec = 0;
    PLIV_SurfSpecFile *spec = ps != nullptr ? PLIV_IO_args_2_spec(ps, &n_spec) : nullptr;
    PLIV_FreeGenericArgParse(ps);
    testing::internal::CaptureStderr();
    const bool shown = spec != nullptr &&
                       PLIV_LoadSpec_eng(spec, PLIVg_DOv, &PLIVg_N_DOv, nullptr, 0, PLIVg_CF->DsetList) &&
                       PLIV_X_SurfaceViewer_Create() && PLIV_RegisterSpecGroup(PLIVg_CF, spec) &&
                       PLIV_SetupSVforDOs(spec, PLIVg_DOv, PLIVg_N_DOv, &PLIVg_SVv[0], 0);
    for (int k = 0; k < n_spec; ++k) PLIV_FreeSpecFields(&spec[k]);
    std::free(spec);
    PLIV_viewer_process_pending();
    settle();
    errors = testing::internal::GetCapturedStderr();
    unsetenv("PLIV_Position_Original");
    if (shown) sv = &PLIVg_SVv[0];
  }
  static FirstViewer &get() {
    static FirstViewer v;
    return v;
  }
};

// Whether pixel (x, y) of the picture differs from the background.
struct Picture {
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
  int bg[3] = {0, 0, 0};
  bool lit(int x, int y) const {
    const unsigned char *p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
    return std::abs(p[0] - bg[0]) + std::abs(p[1] - bg[1]) + std::abs(p[2] - bg[2]) > 6;
  }
};

Picture picture(PLIV_SurfaceViewer *sv) {
  PLIV_handleRedisplay(sv->X->GLXAREA);
  Picture pic;
  pic.w = sv->X->WIDTH;
  pic.h = sv->X->HEIGHT;
  unsigned char *pix = PLIV_SwapBuffers_grab(sv, 3, pic.w, pic.h, 1);
  if (pix == nullptr) return pic;
  pic.rgb.assign(pix, pix + static_cast<size_t>(pic.w) * pic.h * 3);
  std::free(pix);
  for (int k = 0; k < 3; ++k) pic.bg[k] = static_cast<int>(std::lround(sv->clear_color[k] * 255));
  return pic;
}

// The root position of the middle of widget w.
void middle_on_root(Widget w, int *x, int *y) {
  Dimension wd = 0, ht = 0;
  XtVaGetValues(w, XmNwidth, &wd, XmNheight, &ht, nullptr);
  Position px = 0, py = 0;
  XtTranslateCoords(w, static_cast<Position>(wd / 2), static_cast<Position>(ht / 2), &px, &py);
  *x = px;
  *y = py;
}

// Whether w (a gadget: its parent) is on the screen.
bool mapped(Widget w) {
  if (w != nullptr && !XtIsWidget(w)) w = XtParent(w);
  if (w == nullptr || !XtIsRealized(w)) return false;
  XWindowAttributes a{};
  XGetWindowAttributes(XtDisplay(w), XtWindow(w), &a);
  return a.map_state == IsViewable;
}

// A key typed in the viewer window as a user types it: real key events
// (XTest) with the pointer over the middle of the drawing area of the raised
// window, the modifier keys of `mods` (ShiftMask, ControlMask) held down
// meanwhile; the events are on the viewer's queue when it returns.
void type_key(PLIV_SurfaceViewer *sv, KeySym key, unsigned mods) {
  Widget area = static_cast<Widget>(sv->X->GLXAREA);
  Display *dpy = XtDisplay(area);
  XRaiseWindow(dpy, XtWindow(static_cast<Widget>(sv->X->TOPLEVEL)));
  int x = 0, y = 0;
  middle_on_root(area, &x, &y);
  XTestFakeMotionEvent(dpy, -1, x, y, CurrentTime);
  XSync(dpy, False);
  settle();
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

// A node picked as a user picks it: button 3 (real events) in the middle of
// the drawing area of the raised window; queued, the caller pumps.
void pick_in_the_middle(PLIV_SurfaceViewer *sv) {
  Widget area = static_cast<Widget>(sv->X->GLXAREA);
  Display *dpy = XtDisplay(area);
  XRaiseWindow(dpy, XtWindow(static_cast<Widget>(sv->X->TOPLEVEL)));
  settle();
  int x = 0, y = 0;
  middle_on_root(area, &x, &y);
  XTestFakeMotionEvent(dpy, -1, x, y, CurrentTime);
  XTestFakeButtonEvent(dpy, 3, True, 600);
  XTestFakeButtonEvent(dpy, 3, False, CurrentTime);
  XSync(dpy, False);
}

// A start-up at another place or size needs a process of its own: the
// child opens the README's viewer at `position` (with a private X server of
// its own) and ends with status 0 when check(viewer) finds nothing, else
// with status 1 after printing what it found.
[[noreturn]] void in_own_first_viewer(const char *position, const std::function<std::string(FirstViewer &)> &check) {
  std::string finding;
  if (ornu_test::private_display() == nullptr) {
    finding = "no private X server: " + ornu_test::private_display_error();
  } else {
    FirstViewer v(position);
    finding = v.sv == nullptr ? "no viewer: " + v.errors : check(v);
  }
  if (!finding.empty()) std::fprintf(stderr, "%s\n", finding.c_str());
  std::fflush(stderr);
  std::exit(finding.empty() ? 0 : 1);
}

// The window has the asked size, the surface is drawn in its first
// picture, and nowhere does it touch the picture's edge (the cross hair
// stays inside the surface's outline).
std::string whole_surface_in_first_picture(FirstViewer &v, int width, int height) {
  Dimension ww = 0, wh = 0;
  XtVaGetValues(static_cast<Widget>(v.sv->X->TOPLEVEL), XmNwidth, &ww, XmNheight, &wh, nullptr);
  if (ww != width || wh != height)
    return "the window is " + std::to_string(ww) + "x" + std::to_string(wh) + ", not the size asked";
  const Picture pic = picture(v.sv);
  if (pic.w <= 40 || pic.rgb.empty()) return "no picture of " + std::to_string(pic.w) + "x" + std::to_string(pic.h);
  int lit = 0, edge = 0;
  for (int y = 0; y < pic.h; ++y)
    for (int x = 0; x < pic.w; ++x) {
      if (!pic.lit(x, y)) continue;
      ++lit;
      if (x < 2 || y < 2 || x >= pic.w - 2 || y >= pic.h - 2) ++edge;
    }
  const std::string counts = std::to_string(lit) + " pixels lit, " + std::to_string(edge) + " at the edge of " +
                             std::to_string(pic.w) + "x" + std::to_string(pic.h);
  if (lit <= pic.w * pic.h / 20) return "the surface is hardly drawn: " + counts;
  if (edge != 0) return "the first picture cuts the surface off at its edge: " + counts;
  return "";
}

// The first picture holds the whole pial-like surface in both window sizes
// a first use met, each a start-up of its own.
TEST(FirstUse, TheFirstPictureHoldsTheWholeSurface) {
  ORNU_REQUIRE_DISPLAY();
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct {
    const char *position;
    int width, height;
  } sizes[] = {{"10 10 420 360", 420, 360}, {"10 10 600 500", 600, 500}};
  for (const auto &s : sizes)
    EXPECT_EXIT(in_own_first_viewer(s.position,
                                    [&](FirstViewer &v) { return whole_surface_in_first_picture(v, s.width, s.height); }),
                testing::ExitedWithCode(0), "")
        << s.position;
}

// Two states of one hemisphere, "white" and "pial" (its local domain
// parent the white surface, a tenth larger), in a viewer of their own: a
// node picked with button 3 on the white surface, the surface controller
// opened with Control-s, then "." typed for the next state.  The cross
// hair lands on the same node of the pial surface, and the controller
// shows the pial surface's page.
// Ends with status 0, or 1 after printing what it found.
[[noreturn]] void switch_states_in_own_viewer() {
  std::string finding;
  auto fail = [&](const std::string &what) {
    if (finding.empty()) finding = what;
  };
  ornu_test::TempDir dir{"state_switch"};
  if (ornu_test::private_display() == nullptr) fail("no private X server: " + ornu_test::private_display_error());
  const std::string white = pial_like_surface();
  // The pial surface: every coordinate a tenth larger.
  std::string pial;
  {
    size_t at = 0;
    for (int line = 0; at < white.size(); ++line) {
      const size_t end = white.find('\n', at);
      std::string row = white.substr(at, end - at);
      at = end == std::string::npos ? white.size() : end + 1;
      double x = 0, y = 0, z = 0;
      int zero = 0;
      char extra = 0;
      if (line >= 2 && std::sscanf(row.c_str(), "%lf %lf %lf %d %c", &x, &y, &z, &zero, &extra) == 4 &&
          row.find('.') != std::string::npos) {
        char text[128];
        std::snprintf(text, sizeof text, "%f %f %f 0", 1.1 * x, 1.1 * y, 1.1 * z);
        row = text;
      }
      pial += row + "\n";
    }
  }
  dir.write("lh.white.asc", white);
  dir.write("lh.pial.asc", pial);
  const std::string list = dir.write(
      "lh.spec",
      "Group = subj\nStateDef = white\nStateDef = pial\n\n"
      "NewSurface\nSurfaceFormat = ASCII\nSurfaceType = FreeSurfer\nSurfaceName = lh.white.asc\n"
      "SurfaceState = white\nEmbedDimension = 3\nAnatomical = Y\nLocalDomainParent = SAME\n\n"
      "NewSurface\nSurfaceFormat = ASCII\nSurfaceType = FreeSurfer\nSurfaceName = lh.pial.asc\n"
      "SurfaceState = pial\nEmbedDimension = 3\nAnatomical = Y\nLocalDomainParent = lh.white.asc\n");
  setenv("PLIV_Position_Original", "10 10 420 360", 1);
  PLIV_SurfaceViewer *sv = nullptr;
  if (finding.empty() && ornu_test::run_real_startups()) {
    PLIV_SurfSpecFile spec;
    if (PLIV_AllocSpecFields(&spec)) {
      testing::internal::CaptureStderr();
      const bool shown = PLIV_Read_SpecFile(list.c_str(), &spec) &&
                         PLIV_LoadSpec_eng(&spec, PLIVg_DOv, &PLIVg_N_DOv, nullptr, 0, PLIVg_CF->DsetList) &&
                         PLIV_X_SurfaceViewer_Create() && PLIV_RegisterSpecGroup(PLIVg_CF, &spec) &&
                         PLIV_SetupSVforDOs(&spec, PLIVg_DOv, PLIVg_N_DOv, &PLIVg_SVv[0], 0);
      PLIV_FreeSpecFields(&spec);
      PLIV_viewer_process_pending();
      settle();
      const std::string err = testing::internal::GetCapturedStderr();
      if (shown) sv = &PLIVg_SVv[0];
      else fail("no viewer: " + err);
    }
  }
  PLIV_SurfaceObject *W = nullptr, *P = nullptr;
  for (int i = 0; i < PLIVg_N_DOv; ++i) {
    if (PLIVg_DOv[i].ObjectType != SO_type) continue;
    auto *SO = static_cast<PLIV_SurfaceObject *>(PLIVg_DOv[i].OP);
    if (SO->State != nullptr && std::strcmp(SO->State, "white") == 0) W = SO;
    if (SO->State != nullptr && std::strcmp(SO->State, "pial") == 0) P = SO;
  }
  if (sv != nullptr && (W == nullptr || P == nullptr)) fail("the two surfaces were not loaded");
  if (finding.empty() && PLIV_SV_Focus_SO(sv) != W) fail("the viewer does not start in the white state");
  if (finding.empty()) {
    // A node picked on the white surface.
    pick_in_the_middle(sv);
    settle();
    type_key(sv, XK_s, ControlMask);
    settle();
    if (sv->Ch == nullptr || sv->Ch->DatumIndex < 0) fail("no node was picked");
  }
  if (finding.empty() && !PLIV_ADO_Cont_Window(W)) fail("Control-s opened no controller");
  int node = -1;
  if (finding.empty()) {
    node = sv->Ch->DatumIndex;
    testing::internal::CaptureStderr();
    type_key(sv, XK_period, 0);
    settle();
    const std::string said = testing::internal::GetCapturedStderr();
    if (sv->State == nullptr || std::strcmp(sv->State, "pial") != 0)
      fail("\".\" did not switch to the pial state: " + said);
  }
  if (finding.empty()) {
    const float *at = &P->NodeList[3 * node];
    if (sv->Ch->DatumIndex != node) fail("the cross hair left node " + std::to_string(node));
    for (int k = 0; k < 3; ++k)
      if (sv->Ch->Position[k] != at[k]) fail("the cross hair is not on the pial surface's node");
    PLIV_X_SurfCont *c = PLIV_ADO_Cont(P);
    if (c == nullptr || PLIV_SurfCont_GetcurDOp(c) != P) fail("the controller does not show the pial surface's page");
  }
  unsetenv("PLIV_Position_Original");
  if (!finding.empty()) std::fprintf(stderr, "%s\n", finding.c_str());
  std::fflush(stderr);
  std::exit(finding.empty() ? 0 : 1);
}

TEST(FirstUse, ANextStateCarriesTheCrossHairAndShowsTheNewSurfacesPage) {
  ORNU_REQUIRE_DISPLAY();
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(switch_states_in_own_viewer(), testing::ExitedWithCode(0), "");
}

// A node picked as a user picks it, with button 3 (real events) at the
// fractions (fx, fy) of the drawing area of the raised window; queued, the
// caller pumps.
void pick_at(PLIV_SurfaceViewer *sv, double fx, double fy) {
  Widget area = static_cast<Widget>(sv->X->GLXAREA);
  Display *dpy = XtDisplay(area);
  XRaiseWindow(dpy, XtWindow(static_cast<Widget>(sv->X->TOPLEVEL)));
  settle();
  Dimension wd = 0, ht = 0;
  XtVaGetValues(area, XmNwidth, &wd, XmNheight, &ht, nullptr);
  Position x = 0, y = 0;
  XtTranslateCoords(area, static_cast<Position>(fx * wd), static_cast<Position>(fy * ht), &x, &y);
  XTestFakeMotionEvent(dpy, -1, x, y, CurrentTime);
  XTestFakeButtonEvent(dpy, 3, True, 100);
  XTestFakeButtonEvent(dpy, 3, False, CurrentTime);
  XSync(dpy, False);
}

// Two hemispheres (each its own local domain parent, so each has a page
// of its own in the shared controller window) in a viewer of their own:
// the controller opened with Control-s shows the surface in focus; a node
// picked with button 3 on the other hemisphere turns the window to that
// hemisphere's page, whose node field names the picked node, and a pick
// back on the first turns it back.
// Ends with status 0, or 1 after printing what it found.
[[noreturn]] void pick_the_other_hemisphere_in_own_viewer() {
  std::string finding;
  auto fail = [&](const std::string &what) {
    if (finding.empty()) finding = what;
  };
  ornu_test::TempDir dir{"two_sides"};
  if (ornu_test::private_display() == nullptr) fail("no private X server: " + ornu_test::private_display_error());
  const std::string left = pial_like_surface();
  // The right hemisphere: the left one mirrored (x to -x), its triangles
  // turned to keep their outward order.
  std::string right;
  {
    size_t at = 0;
    for (int line = 0; at < left.size(); ++line) {
      const size_t end = left.find('\n', at);
      std::string row = left.substr(at, end - at);
      at = end == std::string::npos ? left.size() : end + 1;
      double x = 0, y = 0, z = 0;
      int a = 0, b = 0, c = 0, zero = 0;
      char text[128];
      if (line >= 2 && row.find('.') != std::string::npos &&
          std::sscanf(row.c_str(), "%lf %lf %lf %d", &x, &y, &z, &zero) == 4) {
        std::snprintf(text, sizeof text, "%f %f %f 0", -x, y, z);
        row = text;
      } else if (line >= 2 && std::sscanf(row.c_str(), "%d %d %d %d", &a, &b, &c, &zero) == 4) {
        std::snprintf(text, sizeof text, "%d %d %d 0", a, c, b);
        row = text;
      }
      right += row + "\n";
    }
  }
  dir.write("lh.pial.asc", left);
  dir.write("rh.pial.asc", right);
  const std::string list = dir.write(
      "both.spec",
      "Group = subj\nStateDef = pial\n\n"
      "NewSurface\nSurfaceFormat = ASCII\nSurfaceType = FreeSurfer\nSurfaceName = lh.pial.asc\n"
      "SurfaceState = pial\nEmbedDimension = 3\nAnatomical = Y\nLocalDomainParent = SAME\n\n"
      "NewSurface\nSurfaceFormat = ASCII\nSurfaceType = FreeSurfer\nSurfaceName = rh.pial.asc\n"
      "SurfaceState = pial\nEmbedDimension = 3\nAnatomical = Y\nLocalDomainParent = SAME\n");
  setenv("PLIV_Position_Original", "10 10 420 360", 1);
  PLIV_SurfaceViewer *sv = nullptr;
  if (finding.empty() && ornu_test::run_real_startups()) {
    PLIV_SurfSpecFile spec;
    if (PLIV_AllocSpecFields(&spec)) {
      testing::internal::CaptureStderr();
      const bool shown = PLIV_Read_SpecFile(list.c_str(), &spec) &&
                         PLIV_LoadSpec_eng(&spec, PLIVg_DOv, &PLIVg_N_DOv, nullptr, 0, PLIVg_CF->DsetList) &&
                         PLIV_X_SurfaceViewer_Create() && PLIV_RegisterSpecGroup(PLIVg_CF, &spec) &&
                         PLIV_SetupSVforDOs(&spec, PLIVg_DOv, PLIVg_N_DOv, &PLIVg_SVv[0], 0);
      PLIV_FreeSpecFields(&spec);
      PLIV_viewer_process_pending();
      settle();
      const std::string err = testing::internal::GetCapturedStderr();
      if (shown) sv = &PLIVg_SVv[0];
      else fail("no viewer: " + err);
    }
  }
  PLIV_SurfaceObject *L = nullptr, *R = nullptr;
  for (int i = 0; i < PLIVg_N_DOv; ++i) {
    if (PLIVg_DOv[i].ObjectType != SO_type) continue;
    auto *SO = static_cast<PLIV_SurfaceObject *>(PLIVg_DOv[i].OP);
    if (SO->Label != nullptr && std::strstr(SO->Label, "lh.") != nullptr) L = SO;
    if (SO->Label != nullptr && std::strstr(SO->Label, "rh.") != nullptr) R = SO;
  }
  if (sv != nullptr && (L == nullptr || R == nullptr)) fail("the two hemispheres were not loaded");
  if (sv == nullptr) fail("no viewer");
  PLIV_SurfaceObject *first = finding.empty() ? PLIV_SV_Focus_SO(sv) : nullptr;
  PLIV_SurfaceObject *other = first == L ? R : L;
  if (finding.empty()) {
    type_key(sv, XK_s, ControlMask);
    if (!ornu_test::wait_until([&] { return PLIV_ADO_Cont_Window(first); }, 10000, nullptr, settle))
      fail("Control-s opened no controller");
  }
  PLIV_X_Shared *X = PLIVg_CF->X;
  // The page in front is the surface's; its node field names the node.
  auto shows = [&](PLIV_SurfaceObject *SO) {
    PLIV_X_SurfCont *c = PLIV_ADO_Cont(SO);
    return c != nullptr && c->NotebookPage != nullptr &&
           PLIV_isCurrentContPage(static_cast<Widget>(X->SharedContNotebook), static_cast<Widget>(c->NotebookPage)) == 1;
  };
  if (finding.empty() && !shows(first)) fail("the controller does not open on the surface in focus");
  // Picks along the middle row until one lands on the other hemisphere.
  auto pick_surface = [&](PLIV_SurfaceObject *want) {
    for (double fx : {0.2, 0.3, 0.4, 0.6, 0.7, 0.8}) {
      pick_at(sv, fx, 0.5);
      settle();
      if (ornu_test::wait_until([&] { return PLIV_SV_Focus_SO(sv) == want && sv->Ch->DatumIndex >= 0; }, 2000, nullptr,
                                settle))
        return true;
    }
    return false;
  };
  for (PLIV_SurfaceObject *SO : {other, first}) {
    if (!finding.empty()) break;
    testing::internal::CaptureStderr();
    const bool picked = pick_surface(SO);
    const std::string said = testing::internal::GetCapturedStderr();
    if (!picked) {
      fail(std::string("no pick landed on ") + SO->Label + ": " + said);
      break;
    }
    if (!ornu_test::wait_until([&] { return shows(SO); }, 5000, nullptr, settle))
      fail(std::string("a pick on ") + SO->Label + " did not turn the controller to its page: " + said);
    if (said.find("Error") != std::string::npos) fail("a pick printed an error: " + said);
  }
  unsetenv("PLIV_Position_Original");
  if (!finding.empty()) std::fprintf(stderr, "%s\n", finding.c_str());
  std::fflush(stderr);
  std::exit(finding.empty() ? 0 : 1);
}

TEST(FirstUse, APickOnTheOtherHemisphereTurnsTheControllerToItsPage) {
  ORNU_REQUIRE_DISPLAY();
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(pick_the_other_hemisphere_in_own_viewer(), testing::ExitedWithCode(0), "");
}

// A peer's socket connected to the viewer's listening port, the port the
// README gives (the offset plus 3), once the viewer listens; -1 when none
// connects within the wait.
int connect_peer(const FirstViewer &v) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(v.port_offset + 3));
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

// The peer on socket s sends the README's cross-hair group at a node of the
// surface's side; true when the viewer's cross hair moves there (*why says
// where it stands otherwise).
bool cross_hair_follows_peer(FirstViewer &v, int s, std::string *why) {
  const PLIV_SurfaceObject *SO = PLIV_SV_Focus_SO(v.sv);
  if (SO == nullptr) {
    *why = "no surface in focus";
    return false;
  }
  const float *top = SO->NodeList + 3 * (30 * 80 + 5);
  char xyz[128];
  std::snprintf(xyz, sizeof xyz, " %f %f %f\n", top[0], top[1], top[2]);
  const std::string element = std::string("<PLIV_crosshair ni_form=\"ni_group\">\n") +
                              "<PLIV_crosshair_xyz ni_type=\"float\" ni_dimen=\"3\">\n" + xyz +
                              "</PLIV_crosshair_xyz>\n</PLIV_crosshair>\n";
  if (write(s, element.data(), element.size()) != static_cast<ssize_t>(element.size())) {
    *why = "the peer could not send the cross hair";
    return false;
  }
  const float *at = v.sv->Ch->Position;
  const bool moved = ornu_test::wait_until(
      [&] {
        settle();
        return std::fabs(at[0] - top[0]) < 0.5f && std::fabs(at[1] - top[1]) < 0.5f && std::fabs(at[2] - top[2]) < 0.5f;
      },
      20000);
  if (!moved)
    *why = "the cross hair is at " + std::to_string(at[0]) + " " + std::to_string(at[1]) + " " + std::to_string(at[2]) +
           ", not " + std::to_string(top[0]) + " " + std::to_string(top[1]) + " " + std::to_string(top[2]);
  return moved;
}

// What was printed, less the listener's report of link 3 gone bad (header
// and text), which a peer's close of its end gives.
std::string without_link_3_gone_bad(const std::string &err) {
  static const std::regex gone(R"(--     Error PLIV_zarl_workproc \([^)]*\):\nStream 3 gone bad\. Stream closed\.)");
  return std::regex_replace(err, gone, "");
}

// T typed in the viewer window makes it listen on the loopback address
// (or, when it listens already, closes its links and keeps listening); a
// peer then connects to the port the README gives (the offset plus 3) and
// sends the README's cross-hair group, and the viewer's cross hair moves
// to the node; the peer's close ends the link as a stream gone bad, the
// only message that reads as a fault, and the viewer listens again.
void listen_and_take_a_peers_cross_hair(FirstViewer &v) {
  ASSERT_GT(v.port_offset, 0);
  const bool listening = PLIV_link_fields()->Listening != 0;
  Printed printed;
  type_key(v.sv, XK_T, ShiftMask);
  const int s = connect_peer(v);
  ASSERT_GE(s, 0) << printed.take();
  std::string why;
  const bool moved = cross_hair_follows_peer(v, s, &why);
  // The peer closes its end politely: the listener sees the link end and
  // listens again.
  const bool was_connected = PLIV_link_fields()->StreamFlags[3] == 2;
  close(s);
  const bool ended = ornu_test::wait_until(
      [&] {
        settle();
        return PLIV_link_fields()->StreamFlags[3] == 1;
      },
      20000);
  const std::string err = printed.take();
  EXPECT_TRUE(was_connected && ended) << err;
  EXPECT_NE(err.find("(3th stream)"), std::string::npos) << err;
  EXPECT_NE(err.find("Stream 3 gone bad. Stream closed."), std::string::npos) << err;
  EXPECT_EQ(without_link_3_gone_bad(err).find("Error"), std::string::npos) << err;
  EXPECT_TRUE(moved) << why << "\n" << err;
  EXPECT_NE(err.find(listening ? "still listening" : "Starting to listen"), std::string::npos) << err;
  EXPECT_EQ(err.find("open returned NULL"), std::string::npos) << err;
  EXPECT_EQ(err.find("No SO/DO in focus"), std::string::npos) << err;
}

TEST(FirstUse, TheListeningKeyOpensTheLinkAndAPeersCrossHairMovesTheViewers) {
  ORNU_REQUIRE_DISPLAY();
  FirstViewer &v = FirstViewer::get();
  ASSERT_NE(v.sv, nullptr) << v.errors;
  listen_and_take_a_peers_cross_hair(v);
}

// A peer that asks the listening viewer to move its link to a shared-memory
// channel and leaves without making the channel: the viewer closes the
// link, listens on the port again, and the next peer's cross hair moves the
// viewer's.
TEST(FirstUse, APeerThatAsksToMoveAndLeavesLeavesTheViewerListening) {
  ORNU_REQUIRE_DISPLAY();
  FirstViewer &v = FirstViewer::get();
  ASSERT_NE(v.sv, nullptr) << v.errors;
  ASSERT_GT(v.port_offset, 0);
  Printed printed;
  if (PLIV_link_fields()->Listening == 0) type_key(v.sv, XK_T, ShiftMask);
  int s = connect_peer(v);
  ASSERT_GE(s, 0) << printed.take();
  const std::string ask = "<?ni_do ni_verb='reopen_this' ni_object='shm:PlivLink_never_made:3M' ?>\n";
  EXPECT_EQ(write(s, ask.data(), ask.size()), static_cast<ssize_t>(ask.size()));
  // Once the viewer has taken the connection, the peer leaves.
  const bool taken = ornu_test::wait_until(
      [&] {
        settle();
        return PLIV_link_fields()->StreamFlags[3] == 2;
      },
      20000);
  close(s);
  const bool listens_again = taken && ornu_test::wait_until(
                                          [&] {
                                            settle();
                                            return PLIV_link_fields()->StreamFlags[3] == 1;
                                          },
                                          20000);
  ASSERT_TRUE(listens_again) << "the link " << (taken ? "was not closed" : "was not taken") << "\n" << printed.take();
  s = connect_peer(v);
  ASSERT_GE(s, 0) << printed.take();
  std::string why;
  EXPECT_TRUE(cross_hair_follows_peer(v, s, &why)) << why << "\n" << printed.take();
  close(s);
  ornu_test::wait_until(
      [&] {
        settle();
        return PLIV_link_fields()->StreamFlags[3] == 1;
      },
      20000);
  const std::string err = printed.take();
  EXPECT_NE(err.find("Stream 3 gone bad. Stream closed."), std::string::npos) << err;
  EXPECT_EQ(without_link_3_gone_bad(err).find("Error"), std::string::npos) << err;
}

// A real click of button 1 (XTest) on the middle of widget w (a widget or a
// gadget), its windows raised first; queued, the caller pumps.  The press
// comes `pause_ms` after the pointer arrives, as a person's does: a menu
// takes a release within the double-click time of its posting for the end
// of the click that posted it, not for a choice.
void click(Widget w, unsigned long pause_ms = 0) {
  Display *dpy = XtDisplayOfObject(w);
  std::vector<Widget> shells;  // innermost first: a dialog's shell, then its parent's
  for (Widget s = w; s != nullptr; s = XtParent(s))
    if (XtIsShell(s) && XtIsRealized(s)) shells.push_back(s);
  for (auto s = shells.rbegin(); s != shells.rend(); ++s) XRaiseWindow(dpy, XtWindow(*s));
  settle();
  int x = 0, y = 0;
  middle_on_root(w, &x, &y);
  XTestFakeMotionEvent(dpy, -1, x, y, CurrentTime);
  XTestFakeButtonEvent(dpy, 1, True, pause_ms);
  XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
  XFlush(dpy);
}

// The surface's controller, opened (as the program's own calls open it)
// when it is not open yet.
PLIV_X_SurfCont *surface_controller(FirstViewer &v) {
  PLIV_SurfaceObject *SO = PLIV_SV_Focus_SO(v.sv);
  if (SO == nullptr) return nullptr;
  PLIV_X_SurfCont *c = PLIV_ADO_Cont(SO);
  if (c == nullptr || c->SwitchCmapMenu == nullptr) {
    testing::internal::CaptureStderr();
    const bool opened = PLIV_OpenCloseSurfaceCont(nullptr, SO, v.sv);
    settle();
    testing::internal::GetCapturedStderr();
    if (!opened) return nullptr;
    c = PLIV_ADO_Cont(SO);
  }
  return c;
}

// The pane of the controller's "Cmp" menu, with its entries.
Widget cmap_pane(PLIV_X_SurfCont *c, WidgetList *kids, Cardinal *n) {
  Widget pane = nullptr;
  XtVaGetValues(static_cast<Widget>(c->SwitchCmapMenu->mw[0]), XmNsubMenuId, &pane, nullptr);
  if (pane != nullptr) XtVaGetValues(pane, XmNchildren, kids, XmNnumChildren, n, nullptr);
  return pane;
}

// A click of the real pointer (the menu grabs it) on the "Cmp" button
// opens its menu and leaves it open; true once it is on the screen.
bool open_cmap_menu(PLIV_X_SurfCont *c, Widget pane) {
  click(XmOptionButtonGadget(static_cast<Widget>(c->SwitchCmapMenu->mw[0])));
  return ornu_test::wait_until([&] { return mapped(XtParent(pane)); }, 10000, nullptr, settle) && (settle(), true);
}

// The open menu's entry `map` clicked with the real pointer: the plane
// shows that map once the menu has closed.  What the choice printed is
// added to *said when given.
void choose_map_with_the_pointer(PLIV_X_SurfCont *c, Widget pane, Widget map, std::string *said = nullptr) {
  auto *plane = static_cast<PLIV_OVERLAYS *>(c->curColPlane);
  ASSERT_NE(plane, nullptr);
  const std::string wanted = XtName(map);
  auto shows_wanted = [&] { return plane->cmapname != nullptr && std::string(plane->cmapname).rfind(wanted, 0) == 0; };
  ASSERT_FALSE(shows_wanted()) << "the plane shows " << wanted << " before the choice";
  Printed printed;
  click(map, XtGetMultiClickTime(XtDisplayOfObject(map)) + 100);
  const bool switched =
      ornu_test::wait_until([&] { return !mapped(XtParent(pane)) && shows_wanted(); }, 10000, nullptr, settle);
  const std::string err = printed.take();
  if (said != nullptr) *said += err;
  EXPECT_TRUE(switched) << "plane map " << (plane->cmapname ? plane->cmapname : "(none)") << ", wanted " << wanted
                        << (mapped(XtParent(pane)) ? ", the menu still open" : "") << "\n" << err;
}

TEST(FirstUse, TheColourMapMenuFitsOnTheScreenAndHoldsEveryMap) {
  ORNU_REQUIRE_DISPLAY();
  FirstViewer &v = FirstViewer::get();
  ASSERT_NE(v.sv, nullptr) << v.errors;
  PLIV_X_SurfCont *c = surface_controller(v);
  ASSERT_NE(c, nullptr);
  ASSERT_NE(c->SwitchCmapMenu, nullptr);
  WidgetList kids = nullptr;
  Cardinal n = 0;
  Widget pane = cmap_pane(c, &kids, &n);
  ASSERT_NE(pane, nullptr);
  EXPECT_GE(static_cast<int>(n), PLIV_ColorDb_Get()->N_maps);
  XtWidgetGeometry pref{};
  XtQueryGeometry(pane, nullptr, &pref);
  ASSERT_TRUE(pref.request_mode & CWHeight);
  EXPECT_GT(pref.height, 0);
  EXPECT_LE(pref.height, HeightOfScreen(XtScreen(pane))) << n << " maps";
}

// A click on the "Cmp" button opens the menu on the screen whole; its last
// map chosen there with the pointer switches the surface's plane to it.
TEST(FirstUse, TheColourMenuOpensWholeOnTheScreenAndItsLastMapSwitchesThePlane) {
  ORNU_REQUIRE_DISPLAY();
  FirstViewer &v = FirstViewer::get();
  ASSERT_NE(v.sv, nullptr) << v.errors;
  PLIV_X_SurfCont *c = surface_controller(v);
  ASSERT_NE(c, nullptr);
  ASSERT_NE(c->SwitchCmapMenu, nullptr);
  WidgetList kids = nullptr;
  Cardinal n = 0;
  Widget pane = cmap_pane(c, &kids, &n);
  ASSERT_NE(pane, nullptr);
  ASSERT_GT(n, 1u);
  ASSERT_TRUE(open_cmap_menu(c, pane)) << "the menu did not open";
  // Every map lies whole on the screen, where the pointer reaches it.
  const int sw = WidthOfScreen(XtScreen(pane)), sh = HeightOfScreen(XtScreen(pane));
  for (Cardinal i = 0; i < n; ++i) {
    Dimension wd = 0, ht = 0;
    XtVaGetValues(kids[i], XmNwidth, &wd, XmNheight, &ht, nullptr);
    Position x0 = 0, y0 = 0;
    XtTranslateCoords(kids[i], 0, 0, &x0, &y0);
    EXPECT_TRUE(x0 >= 0 && y0 >= 0 && x0 + wd <= sw && y0 + ht <= sh)
        << XtName(kids[i]) << " at " << x0 << "," << y0 << " size " << wd << "x" << ht;
  }
  choose_map_with_the_pointer(c, pane, kids[n - 1]);
}

TEST(FirstUse, TheColourMapDialogListsTheFilesTheLoaderTakes) {
  ORNU_REQUIRE_DISPLAY();
  FirstViewer &v = FirstViewer::get();
  ASSERT_NE(v.sv, nullptr) << v.errors;
  ornu_test::TempDir maps("first_use_maps");
  const std::string two = maps.write("warm.1D.cmap", "1 0 0\n1 1 0\n");
  maps.write("bare.cmap", "1 0 0\n1 1 0\n");
  Widget dlg = PLIV_OpenFileSelection(static_cast<Widget>(v.sv->X->TOPLEVEL), PLIV_FILE_OPEN, "Select Cmap File",
                                      PLIV_CMAP_FILE_FILTER, [](const char *, void *) {}, nullptr);
  ASSERT_NE(dlg, nullptr);
  XmString dirmask = XmStringCreateLocalized(const_cast<char *>((maps.path() + "/" + PLIV_CMAP_FILE_FILTER).c_str()));
  XmFileSelectionDoSearch(dlg, dirmask);
  XmStringFree(dirmask);
  settle();
  Widget list = XmFileSelectionBoxGetChild(dlg, XmDIALOG_LIST);
  XmStringTable items = nullptr;
  int count = 0;
  XtVaGetValues(list, XmNitems, &items, XmNitemCount, &count, nullptr);
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    char *t = static_cast<char *>(
        XmStringUnparse(items[i], nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0, XmOUTPUT_ALL));
    names.push_back(std::filesystem::path(t != nullptr ? t : "").filename().string());
    XtFree(t);
  }
  XtUnmanageChild(dlg);
  settle();
  EXPECT_EQ(names, std::vector<std::string>{"warm.1D.cmap"});
  // What the dialog lists, the loader takes.
  testing::internal::CaptureStderr();
  PLIV_COLOR_MAP *cm = PLIV_LoadCmapFile_eng(two.c_str());
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_NE(cm, nullptr) << err;
  EXPECT_EQ(cm->N_Col, 2);
  PLIV_Free_ColorMap(cm);
}

// ctrl+R typed in the viewer window records every redraw to disk under the
// default name ("./autorecord" in the directory the program runs in, here
// a fresh one), one redraw is made, and ctrl+R again stops: a JPEG file is
// written, through the default converter, with no missing program.
void record_a_frame_with_the_defaults(FirstViewer &v) {
  ornu_test::TempDir out("first_use_record");
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(out.path().c_str()), 0);
  PLIV_Free_Parsed_Name(PLIVg_CF->autorecord);
  PLIVg_CF->autorecord = PLIV_SetAutoRecord(nullptr);
  Printed printed;
  type_key(v.sv, XK_R, ShiftMask | ControlMask);
  const bool on = ornu_test::wait_until([&] { return v.sv->Record == 2; }, 10000, nullptr, settle);
  (void)picture(v.sv);
  type_key(v.sv, XK_R, ShiftMask | ControlMask);
  const bool off = ornu_test::wait_until([&] { return v.sv->Record == 0; }, 10000, nullptr, settle);
  const std::string err = printed.take();
  ASSERT_EQ(chdir(cwd), 0);
  ASSERT_TRUE(on && off) << "ctrl+R did not turn disk recording on and off\n" << err;
  std::vector<std::string> jpegs;
  for (const auto &e : std::filesystem::directory_iterator(out.path()))
    if (e.path().extension() == ".jpg") jpegs.push_back(e.path().string());
  ASSERT_FALSE(jpegs.empty()) << err;
  EXPECT_EQ(jpegs[0].rfind(out.path() + "/autorecord.A.", 0), 0u) << jpegs[0];
  const std::string bytes = ornu_test::read_file(jpegs[0]);
  ASSERT_GE(bytes.size(), 3u);
  EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xFF);
  EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0xD8) << "a JPEG file";
  EXPECT_EQ(err.find("missing program"), std::string::npos) << err;
}

TEST(FirstUse, DiskRecordingWritesAPictureWithTheDefaultConverter) {
  ORNU_REQUIRE_DISPLAY();
  FirstViewer &v = FirstViewer::get();
  ASSERT_NE(v.sv, nullptr) << v.errors;
  record_a_frame_with_the_defaults(v);
}

// Two pictures taken with `r` (the surface zoomed between them, so that the
// second is no duplicate) open the Snapshots window with its controls; its
// Done button, clicked with the pointer, closes the window and the program
// goes on: the next `r` opens the window again.
TEST(FirstUse, TheSnapshotsDoneButtonClosesTheWindowAndTheViewerGoesOn) {
  ORNU_REQUIRE_DISPLAY();
  FirstViewer &v = FirstViewer::get();
  ASSERT_NE(v.sv, nullptr) << v.errors;
  Printed printed;
  const int before = SNAP_count();
  type_key(v.sv, XK_r, 0);
  type_key(v.sv, XK_z, 0);
  type_key(v.sv, XK_r, 0);
  KDX_imseq *seq = nullptr;
  ASSERT_TRUE(ornu_test::wait_until(
      [&] {
        seq = SNAP_viewer();
        return seq != nullptr && SNAP_count() >= before + 2 && seq->done_button != nullptr && mapped(seq->done_button);
      },
      10000, nullptr, settle))
      << "r did not open the Snapshots window with its controls\n" << printed.take();
  click(seq->done_button);
  ASSERT_TRUE(ornu_test::wait_until([&] { return SNAP_viewer() == nullptr; }, 10000, nullptr, settle))
      << "Done did not close the Snapshots window\n" << printed.take();
  type_key(v.sv, XK_r, 0);
  ASSERT_TRUE(ornu_test::wait_until([&] { return SNAP_viewer() != nullptr && SNAP_count() == 1; }, 10000, nullptr,
                                    settle))
      << "r after Done opened no Snapshots window\n" << printed.take();
  // The window closed again, and the zoom undone, for the tests after this one.
  ISQ_but_done_CB(nullptr, SNAP_viewer(), nullptr);
  type_key(v.sv, XK_Home, 0);
  settle();
}

// One picture taken with `r` opens the Snapshots window with the picture
// alone and its Done button, which a click closes.
TEST(FirstUse, ASnapshotsWindowOfOnePictureHasItsDoneButton) {
  ORNU_REQUIRE_DISPLAY();
  FirstViewer &v = FirstViewer::get();
  ASSERT_NE(v.sv, nullptr) << v.errors;
  Printed printed;
  if (SNAP_viewer() != nullptr) ISQ_but_done_CB(nullptr, SNAP_viewer(), nullptr);
  settle();
  type_key(v.sv, XK_r, 0);
  KDX_imseq *seq = nullptr;
  ASSERT_TRUE(ornu_test::wait_until(
      [&] {
        seq = SNAP_viewer();
        return seq != nullptr && SNAP_count() == 1 && seq->shell != nullptr && mapped(seq->shell);
      },
      10000, nullptr, settle))
      << "r did not open the Snapshots window\n"
      << printed.take();
  EXPECT_EQ(seq->onoff_state, 0) << "one picture: the picture alone";
  ASSERT_TRUE(ornu_test::wait_until([&] { return mapped(seq->done_button); }, 5000, nullptr, settle))
      << "the Snapshots window of one picture shows no Done button";
  click(seq->done_button);
  EXPECT_TRUE(ornu_test::wait_until([&] { return SNAP_viewer() == nullptr; }, 10000, nullptr, settle))
      << "Done did not close the Snapshots window\n"
      << printed.take();
}

// A viewer started in a window of a single pixel (PLIV_Position_Original
// "x y 1 1", read by the real start-up) prints no failure of its window's
// dimensions: the window has not yet grown to hold its menus, and nothing
// is wrong.
TEST(FirstUse, AOnePixelStartUpPrintsNoFault) {
  ORNU_REQUIRE_DISPLAY();
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(in_own_first_viewer("10 10 1 1",
                                  [](FirstViewer &v) {
                                    return v.errors.find("Failed to set window dims") == std::string::npos &&
                                                   v.errors.find("Error") == std::string::npos
                                               ? std::string()
                                               : "the start-up printed:\n" + v.errors;
                                  }),
              testing::ExitedWithCode(0), "");
}

// The root box of a realized shell.
struct RootBox {
  int x = 0, y = 0, w = 0, h = 0;
};
RootBox root_box(Widget shell) {
  RootBox b;
  Window child = 0;
  Display *dpy = XtDisplay(shell);
  XTranslateCoordinates(dpy, XtWindow(shell), RootWindowOfScreen(XtScreen(shell)), 0, 0, &b.x, &b.y, &child);
  XWindowAttributes a{};
  XGetWindowAttributes(dpy, XtWindow(shell), &a);
  b.w = a.width;
  b.h = a.height;
  return b;
}

// In a 640 by 640 viewer, ctrl+s opens the surface's controller beside the
// viewer: it may hide a strip of the viewer's edge where the screen has no
// room for both, never the picture.
TEST(FirstUse, TheControllerOfALargeViewerOpensBesideIt) {
  ORNU_REQUIRE_DISPLAY();
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(in_own_first_viewer("10 10 640 640",
                                  [](FirstViewer &v) -> std::string {
                                    PLIV_SurfaceObject *SO = PLIV_SV_Focus_SO(v.sv);
                                    if (SO == nullptr) return "no surface in focus";
                                    Printed printed;
                                    type_key(v.sv, XK_s, ControlMask);
                                    PLIV_X_SurfCont *c = nullptr;
                                    const bool up = ornu_test::wait_until(
                                        [&] {
                                          c = PLIV_ADO_Cont(SO);
                                          return c != nullptr && c->TLS != nullptr &&
                                                 mapped(static_cast<Widget>(c->TLS));
                                        },
                                        10000, nullptr, settle);
                                    if (!up) return "ctrl+s opened no controller\n" + printed.take();
                                    settle();
                                    const RootBox a = root_box(static_cast<Widget>(v.sv->X->TOPLEVEL)),
                                                 b = root_box(static_cast<Widget>(c->TLS));
                                    const int ox = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
                                    const int oy = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
                                    const long covered = ox > 0 && oy > 0 ? static_cast<long>(ox) * oy : 0;
                                    if (covered * 20 > static_cast<long>(a.w) * a.h)
                                      return "the controller at " + std::to_string(b.x) + "," + std::to_string(b.y) +
                                             " (" + std::to_string(b.w) + "x" + std::to_string(b.h) +
                                             ") covers the viewer at " + std::to_string(a.x) + "," +
                                             std::to_string(a.y) + " (" + std::to_string(a.w) + "x" +
                                             std::to_string(a.h) + ")";
                                    return "";
                                  }),
              testing::ExitedWithCode(0), "");
}

TEST(FirstUse, OrdinaryUsePrintsNothingThatReadsAsAFault) {
  ORNU_REQUIRE_DISPLAY();
  FirstViewer &v = FirstViewer::get();
  ASSERT_NE(v.sv, nullptr) << v.errors;
  EXPECT_EQ(v.errors.find("Error"), std::string::npos) << v.errors;
  // The window shrunk to a single pixel, then back, by resizing its shell:
  // the drawing area's resize callback gives the viewer each size.
  Widget top = static_cast<Widget>(v.sv->X->TOPLEVEL), area = static_cast<Widget>(v.sv->X->GLXAREA);
  Dimension tw = 0, th = 0;
  XtVaGetValues(top, XmNwidth, &tw, XmNheight, &th, nullptr);
  auto area_size_reached = [&] {
    Dimension aw = 0, ah = 0;
    XtVaGetValues(area, XmNwidth, &aw, XmNheight, &ah, nullptr);
    return v.sv->X->WIDTH == aw && v.sv->X->HEIGHT == ah;
  };
  testing::internal::CaptureStderr();
  XtVaSetValues(top, XmNwidth, 1, XmNheight, 1, nullptr);
  const bool shrunk = ornu_test::wait_until(
      [&] { return v.sv->X->WIDTH < static_cast<int>(tw) && area_size_reached(); }, 10000, nullptr, settle);
  XtVaSetValues(top, XmNwidth, tw, XmNheight, th, nullptr);
  const bool back = ornu_test::wait_until(
      [&] { return v.sv->X->WIDTH > 40 && area_size_reached(); }, 10000, nullptr, settle);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(shrunk && back) << "the viewer is " << v.sv->X->WIDTH << "x" << v.sv->X->HEIGHT << "\n" << err;
  EXPECT_EQ(err.find("Failed to set window dims"), std::string::npos) << err;
  // A selection line with no volume in the viewer: no voxel was missed.
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_ComputeLineVOslicesIntersect(v.sv, PLIVg_DOv, 0, nullptr), 0);
  err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("Volumes are not drawn"), std::string::npos) << err;
}

// The file dialog now up answered as a user answers it: the file's name in
// its selection field, then a click on its OK button; the dialog is down
// when it returns.  *pattern, when given, gets the filter it came up with.
void answer_file_dialog(const std::string &path, std::string *pattern = nullptr) {
  Widget d = nullptr;
  ASSERT_TRUE(ornu_test::wait_until(
      [&] {
        d = PLIV_FileSelectionDialog();
        return d != nullptr && XtIsManaged(d) && mapped(XmFileSelectionBoxGetChild(d, XmDIALOG_OK_BUTTON));
      },
      10000, nullptr, settle))
      << "no file dialog came up";
  if (pattern != nullptr) {
    XmString p = nullptr;
    XtVaGetValues(d, XmNpattern, &p, nullptr);
    char *t = p != nullptr ? static_cast<char *>(XmStringUnparse(p, nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr,
                                                                 0, XmOUTPUT_ALL))
                           : nullptr;
    *pattern = t != nullptr ? t : "";
    XtFree(t);
    XmStringFree(p);
  }
  XmTextFieldSetString(XmFileSelectionBoxGetChild(d, XmDIALOG_TEXT), const_cast<char *>(path.c_str()));
  click(XmFileSelectionBoxGetChild(d, XmDIALOG_OK_BUTTON));
  ASSERT_TRUE(ornu_test::wait_until([&] { return !XtIsManaged(d); }, 10000, nullptr, settle))
      << "the dialog's OK left it up for " << path;
}

// The drawn ROIs of the surface.
std::vector<PLIV_DrawnROI *> rois_on(const PLIV_SurfaceObject *SO) {
  std::vector<PLIV_DrawnROI *> out;
  for (int i = 0; i < PLIVg_N_DOv; ++i)
    if (PLIVg_DOv[i].ObjectType == ROIdO_type) {
      auto *roi = static_cast<PLIV_DrawnROI *>(PLIVg_DOv[i].OP);
      if (roi->Parent_idcode_str != nullptr && std::strcmp(roi->Parent_idcode_str, SO->idcode_str) == 0)
        out.push_back(roi);
    }
  return out;
}

// The node paths of the ROI's strokes, one after another.
std::vector<int> paths_of(const PLIV_DrawnROI *roi) {
  std::vector<int> nodes;
  for (DListElmt *e = roi->ROIstrokelist->head; e != nullptr; e = e->next) {
    const auto *d = static_cast<const PLIV_ROI_DATUM *>(e->data);
    nodes.insert(nodes.end(), d->nPath, d->nPath + d->N_n);
  }
  return nodes;
}

// The node paths an ROI file in markup form holds: the rows of its data
// (outside the "#" lines) are strokes, "action type count" and that many
// nodes.
std::vector<int> saved_paths(const std::string &text) {
  std::vector<long> values;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = std::min(text.find('\n', at), text.size());
    const std::string line = text.substr(at, end - at);
    if (line.find('#') == std::string::npos)
      for (double v : ornu_test::parse_numbers(line)) values.push_back(std::lround(v));
    at = end + 1;
  }
  std::vector<int> nodes;
  for (size_t k = 0; k + 2 < values.size();) {
    const size_t n = static_cast<size_t>(values[k + 2]);
    for (size_t j = 0; j < n && k + 3 + j < values.size(); ++j) nodes.push_back(static_cast<int>(values[k + 3 + j]));
    k += 3 + n;
  }
  return nodes;
}

// A stroke of button 3 across the middle of the surface as the picture
// shows it: pressed on the surface, dragged along the middle row of the
// drawing area, let go on the surface.
void stroke_with_button_3(PLIV_SurfaceViewer *sv) {
  Widget area = static_cast<Widget>(sv->X->GLXAREA);
  Display *dpy = XtDisplay(area);
  XRaiseWindow(dpy, XtWindow(static_cast<Widget>(sv->X->TOPLEVEL)));
  settle();
  const Picture pic = picture(sv);
  ASSERT_FALSE(pic.rgb.empty());
  // The middle row reads the same from the top or the bottom: its longest
  // run of surface pixels, less a margin at each end.
  const int row = pic.h / 2;
  int best = 0, best_from = 0;
  for (int x = 0, from = 0; x <= pic.w; ++x) {
    if (x < pic.w && pic.lit(x, row)) continue;
    if (x - from > best) best = x - from, best_from = from;
    from = x + 1;
  }
  ASSERT_GT(best, 40) << "no surface across the middle of the picture";
  const int x0 = best_from + best / 5, x1 = best_from + best * 4 / 5;
  auto move = [&](int x) {
    Position rx = 0, ry = 0;
    XtTranslateCoords(area, static_cast<Position>(x), static_cast<Position>(row), &rx, &ry);
    XTestFakeMotionEvent(dpy, -1, rx, ry, CurrentTime);
    XSync(dpy, False);
    settle();
  };
  move(x0);
  XTestFakeButtonEvent(dpy, 3, True, CurrentTime);
  XSync(dpy, False);
  settle();
  for (int x = x0 + 3; x < x1; x += 3) move(x);
  move(x1);
  XTestFakeButtonEvent(dpy, 3, False, CurrentTime);
  XSync(dpy, False);
  settle();
}

// A drag of the real pointer (XTest) with `button` held, across the middle
// of the drawing area by dx pixels to the right, in steps of a few pixels.
// The press comes well after what came before, so that it starts a drag of
// its own and is no double click.
void drag_with_button(PLIV_SurfaceViewer *sv, unsigned button, int dx) {
  Widget area = static_cast<Widget>(sv->X->GLXAREA);
  Display *dpy = XtDisplay(area);
  XRaiseWindow(dpy, XtWindow(static_cast<Widget>(sv->X->TOPLEVEL)));
  settle();
  Dimension wd = 0, ht = 0;
  XtVaGetValues(area, XmNwidth, &wd, XmNheight, &ht, nullptr);
  const int x0 = wd / 2 - dx / 2, y = ht / 2;
  auto move = [&](int x) {
    Position rx = 0, ry = 0;
    XtTranslateCoords(area, static_cast<Position>(x), static_cast<Position>(y), &rx, &ry);
    XTestFakeMotionEvent(dpy, -1, rx, ry, CurrentTime);
    XSync(dpy, False);
    settle();
  };
  move(x0);
  XTestFakeButtonEvent(dpy, button, True, 600);
  XSync(dpy, False);
  settle();
  for (int k = 1; k <= 10; ++k) move(x0 + dx * k / 10);
  XTestFakeButtonEvent(dpy, button, False, CurrentTime);
  XSync(dpy, False);
  settle();
}

// A double click of button 1 (XTest) in the middle of the drawing area, its
// first press well after what came before.
void double_click_button_1(PLIV_SurfaceViewer *sv) {
  Widget area = static_cast<Widget>(sv->X->GLXAREA);
  Display *dpy = XtDisplay(area);
  int x = 0, y = 0;
  middle_on_root(area, &x, &y);
  XTestFakeMotionEvent(dpy, -1, x, y, CurrentTime);
  XTestFakeButtonEvent(dpy, 1, True, 600);
  XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
  XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
  XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
  XSync(dpy, False);
  settle();
}

// How many pixels of two pictures of one size differ, and the mean column
// of the lit pixels of each.
struct PictureChange {
  long differ = 0;
  double column_before = 0, column_after = 0;
};
PictureChange change_between(const Picture &a, const Picture &b) {
  PictureChange c;
  long lit_a = 0, lit_b = 0;
  for (int y = 0; y < a.h; ++y)
    for (int x = 0; x < a.w; ++x) {
      const size_t at = (static_cast<size_t>(y) * a.w + x) * 3;
      if (a.rgb[at] != b.rgb[at] || a.rgb[at + 1] != b.rgb[at + 1] || a.rgb[at + 2] != b.rgb[at + 2]) ++c.differ;
      if (a.lit(x, y)) ++lit_a, c.column_before += x;
      if (b.lit(x, y)) ++lit_b, c.column_after += x;
    }
  if (lit_a > 0) c.column_before /= static_cast<double>(lit_a);
  if (lit_b > 0) c.column_after /= static_cast<double>(lit_b);
  return c;
}

// A drag with button 1 turns the surface: the rotation stays finite and the
// picture changes; one with button 2 moves it along the drag: the surface
// shifts right with a drag to the right.  Home and a double click of
// button 1 then give the first picture back.
void turn_and_move_by_dragging(FirstViewer &v) {
  Printed printed;
  const Picture first = picture(v.sv);
  ASSERT_FALSE(first.rgb.empty());
  const PLIV_GeomViewStruct &g = v.sv->GVS[v.sv->StdView];
  const float q0[4] = {g.currentQuat[0], g.currentQuat[1], g.currentQuat[2], g.currentQuat[3]};

  drag_with_button(v.sv, 1, first.w / 3);
  const Picture turned = picture(v.sv);
  ASSERT_EQ(turned.rgb.size(), first.rgb.size());
  bool quat_changed = false;
  for (int k = 0; k < 4; ++k) {
    EXPECT_TRUE(std::isfinite(g.currentQuat[k])) << "rotation component " << k << " " << g.currentQuat[k];
    quat_changed = quat_changed || g.currentQuat[k] != q0[k];
  }
  EXPECT_TRUE(quat_changed) << "a drag with button 1 left the rotation as it was";
  const PictureChange t = change_between(first, turned);
  EXPECT_GT(t.differ, static_cast<long>(first.w) * first.h / 50) << "a drag with button 1 left the picture as it was";

  const Picture before_move = picture(v.sv);
  drag_with_button(v.sv, 2, first.w / 4);
  const Picture moved = picture(v.sv);
  const PictureChange m = change_between(before_move, moved);
  EXPECT_GT(m.differ, static_cast<long>(first.w) * first.h / 50) << "a drag with button 2 left the picture as it was";
  EXPECT_GT(m.column_after - m.column_before, first.w / 40.0)
      << "a drag to the right moved the surface from column " << m.column_before << " to " << m.column_after;

  // Home undoes the move and keeps the rotation of a 3-D scene; a double
  // click of button 1 then turns the surface back to its first rotation.
  type_key(v.sv, XK_Home, 0);
  settle();
  const Picture home = picture(v.sv);
  EXPECT_GT(change_between(first, home).differ, 0) << "Home undid the rotation";
  double_click_button_1(v.sv);
  const Picture back = picture(v.sv);
  EXPECT_EQ(change_between(first, back).differ, 0) << "Home and a double click did not give the first picture back";
  const std::string err = printed.take();
  EXPECT_EQ(err.find("Error"), std::string::npos) << err;
}

// The README's "Using the viewer", in its order, on one viewer opened on a
// surface file: drags with buttons 1 and 2 turn and move the surface, and
// Home with a double click of button 1 brings the first view back, the
// controller opened with ctrl+s loads a dataset through
// its "Load Dset" button and file dialog, a map is picked from its "Cmp"
// menu with the pointer, ctrl+d opens the Draw ROI window, a stroke of
// button 3 draws an ROI that its "Save" button and dialog write to a file,
// ctrl+R records a frame to disk with the defaults, and T listens for a
// peer whose cross hair moves the viewer's.
TEST(FirstUse, TheReadmesFirstUseRunsInOrderOnOneViewer) {
  ORNU_REQUIRE_DISPLAY();
  FirstViewer &v = FirstViewer::get();
  ASSERT_NE(v.sv, nullptr) << v.errors;
  PLIV_SurfaceObject *SO = PLIV_SV_Focus_SO(v.sv);
  ASSERT_NE(SO, nullptr);
  ornu_test::TempDir files("first_use_files");
  std::string said;  // what the steps printed

  ASSERT_NO_FATAL_FAILURE(turn_and_move_by_dragging(v));

  {
    Printed printed;
    // ctrl+s opens the surface's controller (closed first, as at start-up).
    if (PLIV_ADO_Cont_Window(SO)) PLIV_cb_closeSurfaceCont(nullptr, SO, nullptr);
    settle();
    type_key(v.sv, XK_s, ControlMask);
    PLIV_X_SurfCont *c = nullptr;
    ASSERT_TRUE(ornu_test::wait_until(
        [&] {
          c = PLIV_ADO_Cont(SO);
          return PLIV_ADO_Cont_Window(SO) && c != nullptr && c->TLS != nullptr && mapped(static_cast<Widget>(c->TLS));
        },
        10000, nullptr, settle))
        << "ctrl+s opened no controller\n" << printed.take();

    // "Load Dset" and its dialog load a dataset of one value a node.
    std::string rows;
    for (int i = 0; i < SO->N_Node; ++i) rows += std::to_string(SO->NodeList[3 * i + 2]) + "\n";
    const std::string dset = files.write("height.1D.dset", rows);
    Widget load = XtNameToWidget(static_cast<Widget>(c->TLS), "*Load Dset");
    ASSERT_NE(load, nullptr);
    ASSERT_TRUE(ornu_test::wait_until([&] { return mapped(load); }, 10000, nullptr, settle));
    click(load);
    std::string filter;
    ASSERT_NO_FATAL_FAILURE(answer_file_dialog(dset, &filter)) << printed.take();
    EXPECT_EQ(filter, "*.dset") << "the filter the README names";
    auto *plane = static_cast<PLIV_OVERLAYS *>(c->curColPlane);
    ASSERT_TRUE(ornu_test::wait_until(
        [&] {
          plane = static_cast<PLIV_OVERLAYS *>(c->curColPlane);
          return plane != nullptr && plane->dset_link != nullptr && plane->Name != nullptr &&
                 std::strstr(plane->Name, "height") != nullptr;
        },
        10000, nullptr, settle))
        << "the dataset is not the controller's plane\n" << printed.take();
    said += printed.take();

    // A map picked from the "Cmp" menu with the pointer colours that plane:
    // one whose whole name the menu shows, other than the plane's.
    WidgetList kids = nullptr;
    Cardinal n = 0;
    Widget pane = cmap_pane(c, &kids, &n);
    ASSERT_NE(pane, nullptr);
    Widget pick = nullptr;
    const PLIV_ORNU_COLORS *db = PLIV_ColorDb_Get();
    for (Cardinal i = n / 2; i < n && pick == nullptr; ++i)
      for (int k = 0; k < db->N_maps && pick == nullptr; ++k)
        if (db->CMv[k]->Name != nullptr && std::strcmp(db->CMv[k]->Name, XtName(kids[i])) == 0 &&
            (plane->cmapname == nullptr || std::strcmp(plane->cmapname, db->CMv[k]->Name) != 0))
          pick = kids[i];
    ASSERT_NE(pick, nullptr);
    ASSERT_TRUE(open_cmap_menu(c, pane)) << "the menu did not open";
    ASSERT_NO_FATAL_FAILURE(choose_map_with_the_pointer(c, pane, pick, &said));
  }

  {
    Printed printed;
    // ctrl+d opens the Draw ROI window, in drawing mode; a stroke of button
    // 3 on the surface draws an ROI of its nodes.
    const size_t before = rois_on(SO).size();
    type_key(v.sv, XK_d, ControlMask);
    ASSERT_TRUE(ornu_test::wait_until(
        [&] {
          return PLIV_DrawROIWindowShell() != nullptr && mapped(PLIV_DrawROIWindowShell()) && PLIVg_CF->ROI_DrawMode;
        },
        10000, nullptr, settle))
        << "ctrl+d opened no Draw ROI window\n" << printed.take();
    ASSERT_NO_FATAL_FAILURE(stroke_with_button_3(v.sv));
    PLIV_DrawnROI *roi = nullptr;
    ASSERT_TRUE(ornu_test::wait_until(
        [&] {
          const std::vector<PLIV_DrawnROI *> now = rois_on(SO);
          roi = now.size() > before ? now.back() : nullptr;
          return roi != nullptr && paths_of(roi).size() > 1 && PLIV_DrawROI_Current() == roi;
        },
        10000, nullptr, settle))
        << "the stroke drew no ROI\n" << printed.take();

    // "Save" and its dialog write the surface's ROIs in markup form: this
    // one, with its nodes.
    const std::string saved = files.file("drawn.zarl.roi");
    Widget save = XtNameToWidget(PLIV_DrawROIWindowShell(), "*Save");
    ASSERT_NE(save, nullptr);
    click(save);
    ASSERT_NO_FATAL_FAILURE(answer_file_dialog(saved)) << printed.take();
    ASSERT_TRUE(ornu_test::wait_until([&] { return !ornu_test::read_file(saved).empty(); }, 10000, nullptr, settle))
        << "Save wrote nothing\n" << printed.take();
    const std::string text = ornu_test::read_file(saved);
    EXPECT_NE(text.find(std::string("self_idcode = \"") + roi->idcode_str + "\""), std::string::npos) << text;
    EXPECT_EQ(saved_paths(text), paths_of(roi)) << text;
    said += printed.take();
  }
  EXPECT_EQ(said.find("Error"), std::string::npos) << said;

  // ctrl+R records a frame to disk; T listens and a peer's cross hair
  // moves the viewer's.
  ASSERT_NO_FATAL_FAILURE(record_a_frame_with_the_defaults(v));
  listen_and_take_a_peers_cross_hair(v);
}

// ---- two viewers linked

// Standard error of this process sent to a file that the process reads as
// it runs, until the object ends.
struct ErrorFile {
  ornu_test::TempDir dir{"link_log"};
  std::string path = dir.file("stderr");
  int saved = -1;
  ErrorFile() {
    std::fflush(stderr);
    saved = dup(2);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) {
      dup2(fd, 2);
      close(fd);
    }
    setvbuf(stderr, nullptr, _IONBF, 0);
  }
  ~ErrorFile() {
    if (saved < 0) return;
    dup2(saved, 2);
    close(saved);
  }
  ErrorFile(const ErrorFile &) = delete;
  ErrorFile &operator=(const ErrorFile &) = delete;
  std::string text() const { return ornu_test::read_file(path); }
  bool has(const char *what) const { return text().find(what) != std::string::npos; }
};

// Runs one viewer's part with its standard error in a file, and ends the
// process: status 0 when the part found nothing, else 1 after telling what
// it found and what it printed.
[[noreturn]] void run_part(const std::function<std::string(const ErrorFile &)> &part) {
  std::string finding, printed;
  {
    ErrorFile log;
    finding = part(log);
    printed = log.text();
  }
  if (!finding.empty()) std::fprintf(stderr, "%s\n--- what it printed:\n%s\n", finding.c_str(), printed.c_str());
  std::fflush(stderr);
  std::exit(finding.empty() ? 0 : 1);
}

// One byte from fd within ms, or -1.
int byte_from(int fd, int ms) {
  pollfd p{fd, POLLIN, 0};
  unsigned char c = 0;
  if (poll(&p, 1, ms) <= 0 || read(fd, &c, 1) != 1) return -1;
  return c;
}

// The link's stream is a shared-memory channel.
bool on_shared_memory(int k) {
  const NI_stream ns = PLIV_link_fields()->OpenStream[k];
  return ns != nullptr && ns->kind == NI_SHM_TYPE;
}

// The second viewer, a process of its own: its port table starts at the
// first viewer's viewer link (offset + 22, the offset read from the
// first), so its connect key `t` reaches the first viewer, which it asks to
// move the link to shared memory.  It then waits for the first viewer's
// cross hair to come over the channel.  Bytes on the pipes: 'L' (from the
// first: it listens), 'D' (to the first: done).
std::string second_viewer(const ErrorFile &log, int from_first, int to_first) {
  int offset = 0;
  if (read(from_first, &offset, sizeof offset) != static_cast<ssize_t>(sizeof offset) || offset <= 0)
    return "no port offset from the first viewer";
  setenv("ORNU_PORT_OFFSET", std::to_string(offset + 22).c_str(), 1);
  if (ornu_test::private_display() == nullptr) return "no private X server: " + ornu_test::private_display_error();
  FirstViewer b("460 10 420 360", true);
  if (b.sv == nullptr) return "no second viewer: " + b.errors;
  if (byte_from(from_first, 120000) != 'L') return "the first viewer did not listen";
  type_key(b.sv, XK_t, 0);
  PLIV_LinkFields *lf = PLIV_link_fields();
  if (!ornu_test::wait_until([&] { return lf->Connected[0] && on_shared_memory(0); }, 30000, nullptr, settle))
    return "t did not link the second viewer over shared memory";
  if (!ornu_test::wait_until([&] { return log.has("PLIV_crosshair_xyz"); }, 60000, nullptr, settle))
    return "the first viewer's cross hair did not come";
  for (const char *fault : {"Shared memory communication failed", "Broken pipe", "NI_write_element failed"})
    if (log.has(fault)) return std::string("the second viewer printed \"") + fault + "\"";
  const unsigned char done = 'D';
  return write(to_first, &done, 1) == 1 ? "" : "cannot tell the first viewer";
}

// The second viewer's process, as the first viewer's part sees it.
struct SecondProcess {
  pid_t pid = -1;
  int status = -1;
  bool reaped = false;
  bool gone() {
    if (!reaped && pid > 0 && waitpid(pid, &status, WNOHANG) == pid) reaped = true;
    return reaped || pid <= 0;
  }
  bool ended_well() {
    if (!gone() && waitpid(pid, &status, 0) == pid) reaped = true;
    return reaped && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  void stop() {
    if (gone()) return;
    kill(pid, SIGTERM);
    if (waitpid(pid, &status, 0) == pid) reaped = true;
  }
};

// The first viewer's part: it listens (T), and once the second viewer's
// surfaces have come over shared memory, a node picked with button 3 in
// its window sends its cross hair back over the channel.
std::string first_viewer(const ErrorFile &log, SecondProcess &second, int to_second, int from_second) {
  // A span of ports of the two viewers' own: not the test program's, whose
  // viewer may listen.
  unsetenv("ORNU_PORT_OFFSET");
  unsetenv("ORNU_PORT_BLOC");
  if (ornu_test::private_display() == nullptr) return "no private X server: " + ornu_test::private_display_error();
  const int offset = get_port_offset();
  if (offset <= 0 || write(to_second, &offset, sizeof offset) != static_cast<ssize_t>(sizeof offset))
    return "no port offset for the second viewer";
  FirstViewer a;
  if (a.sv == nullptr) return "no first viewer: " + a.errors;
  PLIV_LinkFields *lf = PLIV_link_fields();
  type_key(a.sv, XK_T, ShiftMask);
  if (!ornu_test::wait_until([&] { return lf->Listening && lf->StreamFlags[8] == 1; }, 20000, nullptr, settle))
    return "T did not open the viewer link for listening";
  const unsigned char listening = 'L';
  if (write(to_second, &listening, 1) != 1) return "cannot tell the second viewer";
  if (!ornu_test::wait_until(
          [&] { return second.gone() || (lf->Connected[8] && on_shared_memory(8) && log.has("PLIV_ixyz")); }, 120000,
          nullptr, settle) ||
      !on_shared_memory(8))
    return "the second viewer's surfaces did not come over shared memory";
  pick_in_the_middle(a.sv);
  const bool done = ornu_test::wait_until([&] { return second.gone() || byte_from(from_second, 0) == 'D'; }, 120000,
                                          nullptr, settle);
  if (!second.ended_well()) return "the second viewer failed (status " + std::to_string(second.status) + ")";
  if (!done) return "the second viewer did not get the cross hair";
  return log.has("open returned NULL") ? "a link of the first viewer did not open" : "";
}

// The first viewer listens (T); a second viewer of the same user on the
// same machine, whose volume-viewer link is the first's viewer link,
// connects to it (t) and moves the link to shared memory.  Both end on one
// channel: the second's surfaces reach the first, and the cross hair of a
// node picked in the first (button 3) reaches the second.  Each viewer is
// a process of its own, with its own X server.
[[noreturn]] void two_viewers_link() {
  int to_second[2], from_second[2];
  if (pipe(to_second) != 0 || pipe(from_second) != 0) std::exit(3);
  SecondProcess second;
  second.pid = fork();
  if (second.pid == 0) {
    second.pid = -1;
    close(to_second[1]);
    close(from_second[0]);
    run_part([&](const ErrorFile &log) { return second_viewer(log, to_second[0], from_second[1]); });
  }
  close(to_second[0]);
  close(from_second[1]);
  if (second.pid < 0) std::exit(3);
  run_part([&](const ErrorFile &log) {
    const std::string finding = first_viewer(log, second, to_second[1], from_second[0]);
    second.stop();
    return finding;
  });
}

TEST(FirstUse, TwoViewersOfOneUserLinkOverSharedMemory) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(two_viewers_link(), testing::ExitedWithCode(0), "");
}

}  // namespace
