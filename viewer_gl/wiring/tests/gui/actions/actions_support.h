// What the viewer's action tests share: the viewer opened once per program
// as the README opens it, and the helpers that drive its widgets as a user
// does (menu items, toggles, children found by name) and read its state
// back (dialog titles, labels, mapped windows, pixels).
//
// The program's tests share that viewer and later tests use what earlier
// ones left.  They run in the order the files' names give them (the
// numbered files first, in their numbers' order; a suite's tests together,
// the death tests' suites before the rest): keep it when adding or renaming
// a file.
//
// Include it after GoogleTest and the viewer's headers: it brings in the X
// headers, whose macros clash with both.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "surface/loading/surface_list_file.h"
#include "surface/loading/surface_list_reader.h"
#include "surface/loading/surface_list_registry_loading.h"
#include "tests/support/gui/private_display.h"
#include "tests/support/gui/real_startups.h"
#include "tests/support/oracle.h"
#include "viewer/common_fields.h"
#include "viewer/objects/menu_widget.h"
#include "viewer/objects/object_lookups.h"
#include "viewer/setup/viewer_lookups.h"
#include "viewer/setup/viewer_groups.h"
#include "viewer/setup/viewer_setup.h"
#include "viewer/surface_viewer.h"
#include "viewer/viewer_startup.h"
#include "viewer_gl/masks/file_dialogs.h"
#include "viewer_gl/render/render_loop.h"
#include "viewer_gl/render/snapshots.h"
#include "viewer_gl/viewer_gl_startup.h"
#include "viewer_gl/windows/viewer_window.h"

#include <X11/Intrinsic.h>
#include <Xm/ToggleB.h>
#include <Xm/Xm.h>

namespace viewer_actions {

// An icosahedron of radius 50 as a FreeSurfer text surface.
inline std::string icosahedron() {
  const double t = (1.0 + std::sqrt(5.0)) / 2.0, s = 50.0 / std::sqrt(1.0 + t * t);
  const double v[12][3] = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                           {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
  const int f[20][3] = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                        {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
                        {3, 8, 9},  {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
  std::string out = "#!ascii icosahedron\n12 20\n";
  char line[128];
  for (const auto &p : v) {
    std::snprintf(line, sizeof line, "%f %f %f 0\n", p[0] * s, p[1] * s, p[2] * s);
    out += line;
  }
  for (const auto &q : f) out += std::to_string(q[0]) + " " + std::to_string(q[1]) + " " + std::to_string(q[2]) + " 0\n";
  return out;
}

inline void settle() {
  for (int i = 0; i < 3; ++i) PLIV_viewer_process_pending();
}

inline std::string dialog_title() {
  Widget d = PLIV_FileSelectionDialog();
  if (d == nullptr || !XtIsManaged(d)) return "";
  XmString xs = nullptr;
  XtVaGetValues(d, XmNdialogTitle, &xs, nullptr);
  char *t = xs != nullptr ? static_cast<char *>(XmStringUnparse(xs, nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr,
                                                                0, XmOUTPUT_ALL))
                          : nullptr;
  std::string out = t != nullptr ? t : "";
  XtFree(t);
  XmStringFree(xs);  // the toolkit hands out a copy
  return out;
}

// Messages that say an action is missing its connection.
inline bool says_missing(const std::string &err) {
  for (const char *m : {"not available", "refused", "Not understood", "no handler", "Il ne faut pas etre ici"})
    if (err.find(m) != std::string::npos) return true;
  return false;
}

// The program of the README: the start-ups, a surface list loaded, a viewer
// opened and set up for it, its events run.  Made once for the program.
struct ReadmeViewer {
  ornu_test::TempDir tmp{"viewer_actions"};  // removed when the program ends
  std::string dir;
  PLIV_SurfaceViewer *sv = nullptr;
  PLIV_SurfaceObject *SO = nullptr;
  std::string setup_errors;
  bool set_up = false;

  ReadmeViewer() {
    if (!tmp.ok()) return;
    dir = tmp.path();
    ornu_test::write_file(dir + "/lh.ico.asc", icosahedron());
    ornu_test::write_file(dir + "/subj.spec",
                          "Group = subj\nStateDef = ico\n\nNewSurface\nSurfaceFormat = ASCII\n"
                          "SurfaceType = FreeSurfer\nSurfaceName = lh.ico.asc\nSurfaceState = ico\n"
                          "EmbedDimension = 3\nAnatomical = Y\nLocalDomainParent = SAME\n");
    // A window size asked for before the window exists.
    setenv("PLIV_Position_Original", "10 10 420 360", 1);

    // --- as in the README (with the program's start-up before the viewer's) ---
    if (!ornu_test::run_real_startups()) return;
    PLIV_SurfSpecFile spec;
    if (!PLIV_AllocSpecFields(&spec)) return;
    const std::string list = dir + "/subj.spec";
    testing::internal::CaptureStderr();
    const bool loaded = PLIV_Read_SpecFile(list.c_str(), &spec) &&
                        PLIV_LoadSpec_eng(&spec, PLIVg_DOv, &PLIVg_N_DOv, nullptr, 0, PLIVg_CF->DsetList);
    const bool opened = loaded && PLIV_X_SurfaceViewer_Create();
    sv = opened ? &PLIVg_SVv[0] : nullptr;
    set_up = sv != nullptr && PLIV_RegisterSpecGroup(PLIVg_CF, &spec) &&
             PLIV_SetupSVforDOs(&spec, PLIVg_DOv, PLIVg_N_DOv, sv, 0);
    setup_errors = testing::internal::GetCapturedStderr();
    PLIV_FreeSpecFields(&spec);
    PLIV_viewer_process_pending();
    // --- end of the README's program ---
    unsetenv("PLIV_Position_Original");
    if (sv != nullptr) SO = PLIV_SV_Focus_SO(sv);
    settle();
  }
  static ReadmeViewer &get() {
    static ReadmeViewer v;
    return v;
  }
};

// The red-green-blue bytes at the centre of the viewer's picture.
inline std::vector<unsigned char> centre_pixel(PLIV_SurfaceViewer *sv) {
  PLIV_handleRedisplay(sv->X->GLXAREA);
  unsigned char *pix = PLIV_SwapBuffers_grab(sv, 3, sv->X->WIDTH, sv->X->HEIGHT, 1);
  std::vector<unsigned char> out(3, 0);
  if (pix != nullptr) {
    const size_t at = (static_cast<size_t>(sv->X->HEIGHT / 2) * sv->X->WIDTH + sv->X->WIDTH / 2) * 3;
    out.assign(pix + at, pix + at + 3);
    std::free(pix);
  }
  return out;
}

// The viewer's picture: the pixels that are not the background.
inline std::vector<std::array<int, 3>> surface_pixels(PLIV_SurfaceViewer *sv) {
  PLIV_handleRedisplay(sv->X->GLXAREA);
  std::vector<std::array<int, 3>> out;
  const int w = sv->X->WIDTH, h = sv->X->HEIGHT;
  unsigned char *pix = PLIV_SwapBuffers_grab(sv, 3, w, h, 1);
  if (pix == nullptr) return out;
  int bg[3];
  for (int k = 0; k < 3; ++k) bg[k] = static_cast<int>(std::lround(sv->clear_color[k] * 255));
  for (int i = 0; i < w * h; ++i) {
    const unsigned char *p = pix + 3 * i;
    if (std::abs(p[0] - bg[0]) + std::abs(p[1] - bg[1]) + std::abs(p[2] - bg[2]) > 6) out.push_back({p[0], p[1], p[2]});
  }
  std::free(pix);
  return out;
}

inline void press_item(PLIV_MENU_WIDGET *m, int slot) {
  ASSERT_NE(m, nullptr);
  ASSERT_LT(slot, m->N_mw);
  ASSERT_NE(m->mw[slot], nullptr) << slot;
  XtCallCallbacks(static_cast<Widget>(m->mw[slot]), XmNactivateCallback, nullptr);
  settle();
}

inline Widget find_child(Widget w, const char *name) {
  if (w == nullptr) return nullptr;
  if (std::strcmp(XtName(w), name) == 0) return w;
  if (!XtIsComposite(w)) return nullptr;
  WidgetList kids = nullptr;
  Cardinal n = 0;
  XtVaGetValues(w, XmNchildren, &kids, XmNnumChildren, &n, nullptr);
  for (Cardinal i = 0; i < n; ++i)
    if (Widget f = find_child(kids[i], name)) return f;
  return nullptr;
}

// The text of a widget's compound-string resource (a label's or a message
// box's).
inline std::string compound_text_of(Widget w, const char *resource) {
  XmString xs = nullptr;
  XtVaGetValues(w, resource, &xs, nullptr);
  char *t = xs != nullptr ? static_cast<char *>(XmStringUnparse(xs, nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr,
                                                                0, XmOUTPUT_ALL))
                          : nullptr;
  std::string out = t != nullptr ? t : "";
  XtFree(t);
  XmStringFree(xs);
  return out;
}

inline std::string label_of(Widget w) { return compound_text_of(w, XmNlabelString); }

inline bool viewable(void *shell) {
  Widget w = static_cast<Widget>(shell);
  if (w == nullptr || !XtIsRealized(w)) return false;
  XSync(XtDisplay(w), False);
  XWindowAttributes a{};
  XGetWindowAttributes(XtDisplay(w), XtWindow(w), &a);
  return a.map_state == IsViewable;
}

// A toggle switched as a click switches it: with its callbacks.
inline void switch_toggle(void *t, bool on) {
  ASSERT_NE(t, nullptr);
  XmToggleButtonSetState(static_cast<Widget>(t), on ? True : False, True);
  settle();
}

}  // namespace viewer_actions
