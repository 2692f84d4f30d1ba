/*
 * Keeps one GL record per viewer slot and remembers which context was made current last. A record
 * belongs to the viewer at the same index of PLIVg_SVv, so lookups compare viewer addresses or
 * widgets to find that index. PLIV_MakeViewerCurrent goes from viewer to record to
 * PLIV_glXMakeCurrent, which compares the request with the remembered context before it calls GLX.
 * The memory is process-wide state: a switch made by other means must be followed by
 * PLIV_forget_current_context, or a later request may be skipped wrongly.
 */
#include "viewer_gl/render/gl_windows.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/glx.h>

#include <cstdio>
#include <cstring>

#include "runtime/trace.h"
#include "surface/log/printed_reports.h"

namespace {

PLIV_GLWindow g_windows[PLIV_MAX_SURF_VIEWERS];

// The context made current last (display null after a failed switch).
struct CurrentContext {
  void *context = nullptr;
  void *display = nullptr;
  unsigned long window = ~0UL;  // all ones: matches no window
  char setter[64] = "";
  char label[64] = "";
};
CurrentContext g_current;
long g_switches = 0;
int g_windows_made = 0;

// The limit of 62 counts the terminating null, so 61 characters are kept and longer names are cut.
void copy_label(char *dst, const char *src) {
  std::snprintf(dst, 62, "%s", src != nullptr ? src : "NOT_SET");
}

}  // namespace

PLIV_GLWindow *PLIV_gl_window(int i) {
  if (i < 0 || i >= PLIV_MAX_SURF_VIEWERS) return nullptr;
  return &g_windows[i];
}

// Matches by address, so a copy of a viewer record finds nothing even when its contents are equal.
PLIV_GLWindow *PLIV_gl_window_of(const PLIV_SurfaceViewer *sv) {
  if (sv == nullptr || PLIVg_SVv == nullptr) return nullptr;
  for (int i = 0; i < PLIVg_N_SVv && i < PLIV_MAX_SURF_VIEWERS; ++i)
    if (&PLIVg_SVv[i] == sv) return &g_windows[i];
  return nullptr;
}

void PLIV_note_viewer_window_made(void) { ++g_windows_made; }
int PLIV_viewer_windows_made(void) { return g_windows_made; }

void PLIV_reset_gl_windows(void) {
  for (PLIV_GLWindow &w : g_windows) w = PLIV_GLWindow{};
  g_current = CurrentContext{};
}

PLIV_SurfaceViewer *PLIV_widget_viewer(PLIV_Widget w, int *index) {
  if (w == nullptr || PLIVg_SVv == nullptr) return nullptr;
  for (int i = 0; i < PLIVg_N_SVv && i < PLIV_MAX_SURF_VIEWERS; ++i) {
    const PLIV_X *x = PLIVg_SVv[i].X;
    if (x == nullptr) continue;
    if (w == x->GLXAREA || w == x->TOPLEVEL || w == x->FORM || w == x->FRAME) {
      if (index != nullptr) *index = i;
      return &PLIVg_SVv[i];
    }
  }
  return nullptr;
}

void PLIV_GL_ERRS(const char *caller) {
  std::fprintf(stderr, "%s (via PLIV_GL_ERRS): Looking for OpenGL errors ...\n", caller);
  GLenum err = glGetError();
  if (err == GL_NO_ERROR) {
    std::fprintf(stderr, "%s: No errors found.\n", caller);
    return;
  }
  // A broken context may report the same error for ever: stop after a few.
  for (int k = 1; err != GL_NO_ERROR && k <= 32; ++k, err = glGetError())
    std::fprintf(stderr, "GL error %d: %s\n", k, reinterpret_cast<const char *>(gluErrorString(err)));
}

bool PLIV_glXMakeCurrent(void *display, unsigned long window, void *context, const char *caller, const char *label,
                         int force) {
  static const char FuncName[] = "PLIV_glXMakeCurrent";
  if (force == 0 && g_current.display != nullptr && g_current.context == context && g_current.display == display &&
      g_current.window == window)
    return true;
  // Cleared before the attempt and set again only after success: a null display fails the skip
  // test above, so a failed switch cannot be taken for the current one.
  g_current.display = nullptr;
  copy_label(g_current.setter, caller);
  copy_label(g_current.label, label);
  ++g_switches;
  if (display == nullptr ||
      !glXMakeCurrent(static_cast<Display *>(display), window, static_cast<GLXContext>(context))) {
    PLIV_S_Err("Failed in glXMakeCurrent.\n");
    PLIV_GL_ERRS(FuncName);
    PLIV_S_Err("Called from %s", FuncName);
    PLIV_PrintTraceStack();
    return false;
  }
  g_current.context = context;
  g_current.display = display;
  g_current.window = window;
  return true;
}

long PLIV_glXMakeCurrent_calls(void) { return g_switches; }

void PLIV_forget_current_context(void) { g_current.display = nullptr; }

bool PLIV_MakeViewerCurrent(const PLIV_SurfaceViewer *sv, const char *caller) {
  const PLIV_GLWindow *gw = PLIV_gl_window_of(sv);
  if (gw == nullptr || gw->display == nullptr || gw->drawable == 0 || gw->context == nullptr) return false;
  char label[64];
  // The subtraction gives the slot index; it is valid because PLIV_gl_window_of has just found sv
  // inside the array.
  std::snprintf(label, sizeof label, "GLXAREA of sv %d", static_cast<int>(sv - PLIVg_SVv));
  return PLIV_glXMakeCurrent(gw->display, gw->drawable, gw->context, caller, label, 0);
}

void PLIV_PrintTraceStack(void) {
  if (DBG_num < 0) {
    std::fprintf(stderr, "[No debug tracing stack: DBG_num=%d]\n", DBG_num);
    return;
  }
  // DBG_num is the count of entries: with 3, entries 2, 1 and 0 are printed, indented by 2, 1 and
  // 0 columns. With 0 nothing is printed.
  for (int d = DBG_num - 1; d >= 0; --d)
    std::fprintf(stderr, "%*.*s%s\n", d, d, " ", DBG_rout[d] != nullptr ? DBG_rout[d] : "");
}
