// ROI strokes drawn on the README's sphere (`surface_viewer ld60`) as a user
// draws them: the Draw ROI window opened with ctrl+d, strokes of button 3
// dragged with the real pointer (XTest) across many triangles, slow and
// fast, at three zooms, the last ones running off the sphere's edge, each
// stroke an ROI of its own (ended with "Finish"), and the ROIs written by
// the window's "Save" button.  A straight stroke crosses the nodes of a
// near-regular mesh such as this sphere's one after another: no saved path
// steps to a node and straight back, and no stroke reports a tracing
// oscillation (one that leaves the sphere stops at its edge with "Why are
// you drawing out of bounds ?").
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "surface/link/surface_io_args.h"
#include "surface/link/surface_list_from_args.h"
#include "surface/loading/surface_list_file.h"
#include "surface/loading/surface_list_registry_loading.h"
#include "tests/support/gui/private_display.h"
#include "tests/support/gui/real_startups.h"
#include "tests/support/oracle.h"
#include "viewer/common_fields.h"
#include "viewer/masks/roi_actions.h"
#include "viewer/objects/display_objects.h"
#include "viewer/setup/viewer_lookups.h"
#include "viewer/setup/viewer_groups.h"
#include "viewer/setup/viewer_setup.h"
#include "viewer/surface_viewer.h"
#include "viewer_gl/masks/draw_roi_window.h"
#include "viewer_gl/masks/file_dialogs.h"
#include "viewer_gl/render/render_loop.h"
#include "viewer_gl/viewer_gl_startup.h"
#include "viewer_gl/windows/viewer_window.h"

// X and Motif after GoogleTest and the viewer records.
#include <X11/Intrinsic.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <Xm/FileSB.h>
#include <Xm/TextF.h>
#include <Xm/Xm.h>

namespace {

void settle() {
  for (int i = 0; i < 3; ++i) PLIV_viewer_process_pending();
}

// Whether w (a gadget: its parent) is on the screen.
bool mapped(Widget w) {
  if (w != nullptr && !XtIsWidget(w)) w = XtParent(w);
  if (w == nullptr || !XtIsRealized(w)) return false;
  XWindowAttributes a{};
  XGetWindowAttributes(XtDisplay(w), XtWindow(w), &a);
  return a.map_state == IsViewable;
}

// The root position of the point (x, y) of widget w.
void on_root(Widget w, int x, int y, int *rx, int *ry) {
  Position px = 0, py = 0;
  XtTranslateCoords(w, static_cast<Position>(x), static_cast<Position>(y), &px, &py);
  *rx = px;
  *ry = py;
}

// The real pointer moved to (x, y) of the drawing area, the motion handled.
void move_to(PLIV_SurfaceViewer *sv, int x, int y) {
  Widget area = static_cast<Widget>(sv->X->GLXAREA);
  int rx = 0, ry = 0;
  on_root(area, x, y, &rx, &ry);
  XTestFakeMotionEvent(XtDisplay(area), -1, rx, ry, CurrentTime);
  XSync(XtDisplay(area), False);
  settle();
}

// A key typed over the middle of the drawing area (real key events).
void type_key(PLIV_SurfaceViewer *sv, KeySym key, bool control) {
  Widget area = static_cast<Widget>(sv->X->GLXAREA);
  Display *dpy = XtDisplay(area);
  Dimension wd = 0, ht = 0;
  XtVaGetValues(area, XmNwidth, &wd, XmNheight, &ht, nullptr);
  move_to(sv, wd / 2, ht / 2);
  const KeyCode ctrl = XKeysymToKeycode(dpy, XK_Control_L), code = XKeysymToKeycode(dpy, key);
  const bool shifted = key >= XK_A && key <= XK_Z;
  const KeyCode shift = XKeysymToKeycode(dpy, XK_Shift_L);
  if (control) XTestFakeKeyEvent(dpy, ctrl, True, CurrentTime);
  if (shifted) XTestFakeKeyEvent(dpy, shift, True, CurrentTime);
  XTestFakeKeyEvent(dpy, code, True, CurrentTime);
  XTestFakeKeyEvent(dpy, code, False, CurrentTime);
  if (shifted) XTestFakeKeyEvent(dpy, shift, False, CurrentTime);
  if (control) XTestFakeKeyEvent(dpy, ctrl, False, CurrentTime);
  XSync(dpy, False);
  settle();
}

// A click of button 1 (real events) in the middle of w.
void click(Widget w) {
  Display *dpy = XtDisplayOfObject(w);
  for (Widget s = w; s != nullptr; s = XtParent(s))
    if (XtIsShell(s) && XtIsRealized(s)) XRaiseWindow(dpy, XtWindow(s));
  settle();
  Dimension wd = 0, ht = 0;
  XtVaGetValues(w, XmNwidth, &wd, XmNheight, &ht, nullptr);
  int x = 0, y = 0;
  on_root(w, wd / 2, ht / 2, &x, &y);
  XTestFakeMotionEvent(dpy, -1, x, y, CurrentTime);
  XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
  XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
  XFlush(dpy);
}

// The sphere as the picture shows it: the middle and half the width of the
// longest run of lit pixels in the middle row.
struct Disc {
  int cx = 0, cy = 0, r = 0;
};
Disc sphere_in_picture(PLIV_SurfaceViewer *sv) {
  PLIV_handleRedisplay(sv->X->GLXAREA);
  const int w = sv->X->WIDTH, h = sv->X->HEIGHT;
  unsigned char *pix = PLIV_SwapBuffers_grab(sv, 3, w, h, 1);
  Disc d;
  if (pix == nullptr) return d;
  int bg[3];
  for (int k = 0; k < 3; ++k) bg[k] = static_cast<int>(std::lround(sv->clear_color[k] * 255));
  // The grab's rows run from the top of the window.
  const int row = h / 2;
  auto lit = [&](int x) {
    const unsigned char *p = pix + (static_cast<size_t>(row) * w + x) * 3;
    return std::abs(p[0] - bg[0]) + std::abs(p[1] - bg[1]) + std::abs(p[2] - bg[2]) > 6;
  };
  int best = 0, from_best = 0;
  for (int x = 0, from = 0; x <= w; ++x) {
    if (x < w && lit(x)) continue;
    if (x - from > best) best = x - from, from_best = from;
    from = x + 1;
  }
  std::free(pix);
  d.cx = from_best + best / 2;
  d.cy = row;
  d.r = best / 2;
  return d;
}

// A stroke of button 3 from (x0, y0) to (x1, y1) of the drawing area, the
// pointer moved `step` pixels at a time, each motion handled before the
// next (a slow hand gives many small steps, a fast one few large ones).
// The press comes well after the last one, so that it is no double click.
void stroke(PLIV_SurfaceViewer *sv, int x0, int y0, int x1, int y1, int step) {
  Display *dpy = XtDisplay(static_cast<Widget>(sv->X->GLXAREA));
  move_to(sv, x0, y0);
  XTestFakeButtonEvent(dpy, 3, True, 600);
  XSync(dpy, False);
  settle();
  const double length = std::hypot(x1 - x0, y1 - y0);
  const int n = std::max(1, static_cast<int>(length / step));
  for (int k = 1; k <= n; ++k)
    move_to(sv, static_cast<int>(std::lround(x0 + (x1 - x0) * double(k) / n)),
            static_cast<int>(std::lround(y0 + (y1 - y0) * double(k) / n)));
  XTestFakeButtonEvent(dpy, 3, False, CurrentTime);
  XSync(dpy, False);
  settle();
}

// The node paths of an ROI file in markup form, one a stroke: the rows of
// its data (outside the "#" lines) are "action type count" and that many
// nodes.
std::vector<std::vector<int>> saved_strokes(const std::string &text) {
  std::vector<long> values;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = std::min(text.find('\n', at), text.size());
    const std::string line = text.substr(at, end - at);
    if (line.find('#') == std::string::npos)
      for (double v : ornu_test::parse_numbers(line)) values.push_back(std::lround(v));
    at = end + 1;
  }
  std::vector<std::vector<int>> strokes;
  for (size_t k = 0; k + 2 < values.size();) {
    const size_t n = static_cast<size_t>(values[k + 2]);
    std::vector<int> nodes;
    for (size_t j = 0; j < n && k + 3 + j < values.size(); ++j) nodes.push_back(static_cast<int>(values[k + 3 + j]));
    strokes.push_back(nodes);
    k += 3 + n;
  }
  return strokes;
}

// Ends the process: status 0 when nothing was found, else 1 after printing
// what was.
[[noreturn]] void report(const std::vector<std::string> &found) {
  for (const std::string &f : found) std::fprintf(stderr, "%s\n", f.c_str());
  std::fflush(stderr);
  std::exit(found.empty() ? 0 : 1);
}

// The README's viewer on its sphere, in a process (and on an X server) of
// its own; the strokes drawn and saved.  Ends with status 0, or 1 after
// printing what it found.
[[noreturn]] void draw_strokes_on_the_sphere() {
  std::vector<std::string> found;
  auto fail = [&](const std::string &what) { found.push_back(what); };
  auto end = [&] { report(found); };
  ornu_test::TempDir dir{"roi_strokes"};
  if (ornu_test::private_display() == nullptr) fail("no private X server: " + ornu_test::private_display_error());
  setenv("PLIV_Position_Original", "10 10 420 360", 1);
  PLIV_SurfaceViewer *sv = nullptr;
  if (found.empty() && ornu_test::run_real_startups()) {
    // The sphere read as the programs' -i option reads it, as the example does.
    char prog[] = "surface_viewer", opt[] = "-i", name[] = "ld60";
    char *args[] = {prog, opt, name};
    PLIV_GenericArgParse *ps = PLIV_Parse_IO_Args(3, args, "-spec;-i;");
    int n_spec = 0;
    PLIV_SurfSpecFile *spec = ps != nullptr ? PLIV_IO_args_2_spec(ps, &n_spec) : nullptr;
    PLIV_FreeGenericArgParse(ps);
    testing::internal::CaptureStderr();
    const bool shown =
        spec != nullptr && PLIV_LoadSpec_eng(spec, PLIVg_DOv, &PLIVg_N_DOv, nullptr, 0, PLIVg_CF->DsetList) &&
        PLIV_X_SurfaceViewer_Create() && PLIV_RegisterSpecGroup(PLIVg_CF, spec) &&
        PLIV_SetupSVforDOs(spec, PLIVg_DOv, PLIVg_N_DOv, &PLIVg_SVv[0], 0);
    for (int k = 0; k < n_spec; ++k) PLIV_FreeSpecFields(&spec[k]);
    std::free(spec);
    PLIV_viewer_process_pending();
    settle();
    const std::string said = testing::internal::GetCapturedStderr();
    if (shown)
      sv = &PLIVg_SVv[0];
    else
      fail("no viewer on the sphere: " + said);
  }
  if (sv == nullptr) end();
  PLIV_SurfaceObject *SO = PLIV_SV_Focus_SO(sv);
  if (SO == nullptr) fail("no surface in focus");
  if (!found.empty()) end();
  XRaiseWindow(XtDisplay(static_cast<Widget>(sv->X->TOPLEVEL)), XtWindow(static_cast<Widget>(sv->X->TOPLEVEL)));

  type_key(sv, XK_d, true);
  if (!ornu_test::wait_until(
          [&] {
            return PLIV_DrawROIWindowShell() != nullptr && mapped(PLIV_DrawROIWindowShell()) && PLIVg_CF->ROI_DrawMode;
          },
          10000, nullptr, settle)) {
    fail("ctrl+d opened no Draw ROI window");
    end();
  }

  // Each stroke as fractions of the sphere's radius from its middle, the
  // pointer's step in pixels and the zoom key typed before it (0: none).
  struct Stroke {
    KeySym zoom;
    int zooms;
    double x0, y0, x1, y1;
    int step;
    bool leaves;  // runs off the sphere's edge
  };
  const Stroke strokes[] = {
      // At the first zoom, slow and fast.
      {0, 0, -0.6, 0.0, 0.6, 0.1, 2, false},
      {0, 0, -0.6, 0.05, 0.6, 0.15, 8, false},
      {0, 0, -0.1, -0.8, 0.0, 0.8, 1, false},
      {0, 0, -0.05, -0.8, 0.05, 0.8, 10, false},
      {0, 0, -0.65, -0.55, 0.6, 0.5, 20, false},
      // Zoomed in, then out.
      {XK_Z, 3, -0.5, 0.0, 0.5, 0.1, 5, false},
      {XK_z, 5, -0.6, 0.0, 0.6, 0.1, 3, false},
      // Back at the first zoom, off the sphere's edge to the right and left.
      {XK_Z, 2, 0.1, 0.1, 1.4, 0.1, 2, true},
      {0, 0, 0.1, 0.0, -1.4, 0.3, 7, true},
  };
  PLIV_DrawnROI *roi = nullptr;
  int drawn = 0;
  bool all_drawn = true;
  for (const Stroke &s : strokes) {
    for (int k = 0; k < s.zooms; ++k) type_key(sv, s.zoom, false);
    const Disc d = sphere_in_picture(sv);
    if (d.r < 40) {
      fail("the sphere is hardly in the picture (radius " + std::to_string(d.r) + ")");
      all_drawn = false;
      break;
    }
    auto at = [&](double f, int c) { return static_cast<int>(std::lround(c + f * d.r)); };
    testing::internal::CaptureStderr();
    stroke(sv, at(s.x0, d.cx), at(s.y0, d.cy), at(s.x1, d.cx), at(s.y1, d.cy), s.step);
    // The stroke is drawn once a new ROI, still being drawn, holds it.
    const bool taken = ornu_test::wait_until(
        [&] {
          roi = PLIV_DrawROI_Current();
          return roi != nullptr && roi->DrawStatus != 1 && roi->ROIstrokelist != nullptr &&
                 roi->ROIstrokelist->size == 1;
        },
        20000, nullptr, settle);
    const std::string said = testing::internal::GetCapturedStderr();
    char what[160];
    std::snprintf(what, sizeof what, "stroke %d (%.2f,%.2f)-(%.2f,%.2f) by %d px", drawn + 1, s.x0, s.y0, s.x1, s.y1,
                  s.step);
    if (!taken) {
      fail(std::string(what) + " drew nothing: " + said);
      all_drawn = false;
      break;
    }
    ++drawn;
    // "Finish" ends the ROI: the next stroke starts one of its own.
    Widget finish = XtNameToWidget(PLIV_DrawROIWindowShell(), "*Finish");
    if (finish != nullptr) click(finish);
    if (finish == nullptr || !ornu_test::wait_until([&] { return roi->DrawStatus == 1; }, 10000, nullptr, settle)) {
      fail(std::string("\"Finish\" did not end the ROI of ") + what);
      all_drawn = false;
      break;
    }
    if (said.find("oscillation") != std::string::npos) fail(std::string(what) + " reported an oscillation: " + said);
    // A stroke that leaves the surface ends there, keeping what it drew.
    const bool off = said.find("Why are you drawing out of bounds ?") != std::string::npos;
    if (s.leaves && !off) fail(std::string(what) + " ran off the sphere unreported: " + said);
    if (!s.leaves && said.find("Error") != std::string::npos) fail(std::string(what) + " printed an error: " + said);
  }

  // "Save" and its dialog write the ROI; each stroke's saved path goes from
  // node to node without turning back.
  const std::string saved = dir.file("strokes.zarl.roi");
  bool written = false;
  if (all_drawn) {
    Widget save = XtNameToWidget(PLIV_DrawROIWindowShell(), "*Save");
    Widget dialog = nullptr;
    if (save != nullptr) click(save);
    const bool up = save != nullptr && ornu_test::wait_until(
                                           [&] {
                                             dialog = PLIV_FileSelectionDialog();
                                             return dialog != nullptr && XtIsManaged(dialog) &&
                                                    mapped(XmFileSelectionBoxGetChild(dialog, XmDIALOG_OK_BUTTON));
                                           },
                                           10000, nullptr, settle);
    if (up) {
      XmTextFieldSetString(XmFileSelectionBoxGetChild(dialog, XmDIALOG_TEXT), const_cast<char *>(saved.c_str()));
      click(XmFileSelectionBoxGetChild(dialog, XmDIALOG_OK_BUTTON));
    }
    written = up && ornu_test::wait_until([&] { return !ornu_test::read_file(saved).empty(); }, 10000, nullptr, settle);
    if (!written) fail("Save wrote no ROI file");
  }
  if (written) {
    const std::vector<std::vector<int>> paths = saved_strokes(ornu_test::read_file(saved));
    if (static_cast<int>(paths.size()) != drawn)
      fail("the file holds " + std::to_string(paths.size()) + " strokes of " + std::to_string(drawn));
    for (size_t k = 0; k < paths.size(); ++k) {
      const std::vector<int> &p = paths[k];
      if (p.size() < 10) fail("saved stroke " + std::to_string(k + 1) + " has " + std::to_string(p.size()) + " nodes");
      int turns = 0;
      std::string first;
      for (size_t i = 0; i + 2 < p.size(); ++i)
        if (p[i] == p[i + 2] && turns++ == 0)
          first = std::to_string(p[i]) + " " + std::to_string(p[i + 1]) + " " + std::to_string(p[i + 2]) + " at node " +
                  std::to_string(i);
      if (turns > 0)
        fail("saved stroke " + std::to_string(k + 1) + " goes back and forth " + std::to_string(turns) +
             " times, first " + first);
    }
  }
  unsetenv("PLIV_Position_Original");
  report(found);
}

TEST(RoiStrokes, StrokesOnTheSphereGoFromNodeToNodeWithoutOscillating) {
  ORNU_REQUIRE_DISPLAY();
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(draw_strokes_on_the_sphere(), testing::ExitedWithCode(0), "");
}

}  // namespace
