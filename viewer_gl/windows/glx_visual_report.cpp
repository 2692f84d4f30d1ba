/*
 * Prints the display's GL abilities to standard error in two passes. The first lists the default
 * screen's visuals on a plain X connection and makes a small window current just long enough to
 * read the GL strings. The second asks, on a separate toolkit application, which visual a viewer
 * window would get, and prints it with the same row routine. Both connections are static and
 * reused by later reports. Without a display or the GLX extension the report ends before the
 * second pass.
 */
#include "viewer_gl/windows/glx_visual_report.h"

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Intrinsic.h>
#include <X11/Shell.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "viewer/session/fallback_resources.h"
#include "viewer_gl/render/glw_area.h"

namespace {
// Storage shared by the results of PLIV_Format, with g_pos the next free place. A returned pointer
// is good only until the ring comes round to it again.
char g_ring[256];
int g_pos = 0;
char g_arg0[] = "[A] PLIV";
// Xt takes a writable, null-terminated argument vector, so the name is kept in an array and not a
// string literal.
char *g_argv[] = {g_arg0, nullptr};
}  // namespace

const char *PLIV_ClassOf(int c) {
  // Ordered by the X class numbers, from StaticGray at 0 to DirectColor at 5.
  static const char *const codes[] = {"sg", "gs", "sc", "pc", "tc", "dc"};
  return c >= 0 && c <= 5 ? codes[c] : "??";
}

const char *PLIV_Format(int value, int width) {
  char text[64];
  if (width < 0) width = 0;
  // The limit of 40 keeps the padded text within the 64 characters of the buffer.
  if (width > 40) width = 40;
  if (value == 0)
    std::snprintf(text, sizeof text, "%*s", width, ".");
  else
    std::snprintf(text, sizeof text, "%*d", width, value);
  // A value wider than its field takes the room it needs.
  const int need = static_cast<int>(std::strlen(text));
  // Text and terminator must fit without splitting, so the ring restarts when they would pass the
  // end. At width 2 a one-digit value takes 3 characters: starts run 0, 3, up to 252, which gives
  // 85 results before the first is overwritten.
  if (g_pos >= 256 - need) g_pos = 0;
  char *out = g_ring + g_pos;
  std::memcpy(out, text, static_cast<size_t>(need) + 1);
  g_pos += (need > width ? need : width) + 1;
  return out;
}

int PLIV_ShowVisual(void *display, void *visual_info, bool header) {
  auto *dpy = static_cast<Display *>(display);
  auto *vi = static_cast<XVisualInfo *>(visual_info);
  // Printed before the GL test, so the table keeps its header even when the first visual has no GL
  // and gets no row.
  if (header) {
    std::fprintf(stderr, "\n   visual     bf lv rg d st  r  g  b a   ax dp st accum buffs\n");
    std::fprintf(stderr, " id dep cl    sz l  ci b ro sz sz sz sz  bf th cl  r  g  b  a\n");
    std::fprintf(stderr, "%s\n", std::string(61, '-').c_str());
  }
  int use_gl = 0;
  glXGetConfig(dpy, vi, GLX_USE_GL, &use_gl);
  if (!use_gl) return 0;
  int a[18] = {};
  // The GLX attribute numbers 2 (GLX_BUFFER_SIZE) to 17 (GLX_ACCUM_ALPHA_SIZE) index the array
  // directly, hence its 18 entries. An attribute that cannot be read stays 0.
  for (int k = 2; k <= 17; ++k) glXGetConfig(dpy, vi, k, &a[k]);
  std::fprintf(stderr, "0x%x %2d %s", static_cast<unsigned>(vi->visualid), vi->depth, PLIV_ClassOf(vi->c_class));
  std::fprintf(stderr, "    %2s %2s %1s  %1s  %1s ", PLIV_Format(a[GLX_BUFFER_SIZE], 2), PLIV_Format(a[GLX_LEVEL], 2),
               a[GLX_RGBA] ? "r" : "c", a[GLX_DOUBLEBUFFER] ? "y" : ".", a[GLX_STEREO] ? "y" : ".");
  std::fprintf(stderr, "%2s %2s %2s %2s ", PLIV_Format(a[GLX_RED_SIZE], 2), PLIV_Format(a[GLX_GREEN_SIZE], 2),
               PLIV_Format(a[GLX_BLUE_SIZE], 2), PLIV_Format(a[GLX_ALPHA_SIZE], 2));
  // Seven results of PLIV_Format are alive in this one call, which is why it hands out ring slots
  // and not a single buffer.
  std::fprintf(stderr, "%2s %2s %2s %2s %2s %2s %2s\n", PLIV_Format(a[GLX_AUX_BUFFERS], 2),
               PLIV_Format(a[GLX_DEPTH_SIZE], 2), PLIV_Format(a[GLX_STENCIL_SIZE], 2),
               PLIV_Format(a[GLX_ACCUM_RED_SIZE], 2), PLIV_Format(a[GLX_ACCUM_GREEN_SIZE], 2),
               PLIV_Format(a[GLX_ACCUM_BLUE_SIZE], 2), PLIV_Format(a[GLX_ACCUM_ALPHA_SIZE], 2));
  return use_gl;
}

void PLIV_ShowAllVisuals(void) {
  static const char FuncName[] = "PLIV_ShowAllVisuals";
  // The report's own connection, kept for later reports: closing a
  // connection on which GL was used unloads the driver's state for it,
  // which the driver does not release.
  static Display *report_dpy = nullptr;
  // A failed open leaves the pointer null, so the next report tries again.
  if (report_dpy == nullptr) report_dpy = XOpenDisplay(nullptr);
  Display *dpy = report_dpy;
  if (dpy == nullptr) {
    std::fprintf(stderr, "Error %s: Could not connect to %s.\n", FuncName, XDisplayName(nullptr));
    return;
  }
  int eb = 0, evb = 0, major = 0, minor = 0;
  if (!glXQueryExtension(dpy, &eb, &evb)) {
    std::fprintf(stderr, "Error %s: OpenGL not supported by X server.\n", FuncName);
    return;
  }
  glXQueryVersion(dpy, &major, &minor);
  std::fprintf(stderr, "display: %s\n", XDisplayName(nullptr));
  std::fprintf(stderr, "using GLX version: %d.%d\n\n", major, minor);
  XVisualInfo templ{};
  templ.screen = DefaultScreen(dpy);
  int n = 0;
  XVisualInfo *list = XGetVisualInfo(dpy, VisualScreenMask, &templ, &n);
  XVisualInfo *gl_visual = nullptr;
  // The header goes with the first visual only. The last visual with GL is the one kept for the
  // context below.
  for (int i = 0; list != nullptr && i < n; ++i)
    if (PLIV_ShowVisual(dpy, &list[i], i == 0)) gl_visual = &list[i];
  if (gl_visual == nullptr) {
    std::fprintf(stderr, "No GLX-capable visuals!\n");
  } else {
    GLXContext ctx = glXCreateContext(dpy, gl_visual, nullptr, True);
    const Window root = RootWindow(dpy, gl_visual->screen);
    // A window whose visual differs from its parent's needs its own colormap and border pixel;
    // with the inherited defaults X answers BadMatch.
    const Colormap cmap = XCreateColormap(dpy, root, gl_visual->visual, AllocNone);
    XSetWindowAttributes attr{};
    attr.border_pixel = 0;
    attr.colormap = cmap;
    const Window win = XCreateWindow(dpy, root, 0, 0, 100, 100, 0, gl_visual->depth, InputOutput, gl_visual->visual,
                                     CWBorderPixel | CWColormap, &attr);
    if (ctx != nullptr && PLIV_glXMakeCurrent(dpy, win, ctx, FuncName, "showall", 1)) {
      std::fprintf(stderr, "\nOpenGL vendor string: %s\n", reinterpret_cast<const char *>(glGetString(GL_VENDOR)));
      std::fprintf(stderr, "OpenGL renderer string: %s\n", reinterpret_cast<const char *>(glGetString(GL_RENDERER)));
      std::fprintf(stderr, "OpenGL version string: %s\n", reinterpret_cast<const char *>(glGetString(GL_VERSION)));
      if (glXIsDirect(dpy, ctx)) std::fprintf(stderr, "direct rendering: supported\n");
    }
    // Everything made for the report goes with it.
    glXMakeCurrent(dpy, None, nullptr);
    // The record would otherwise go on naming the context and window destroyed next.
    PLIV_forget_current_context();
    if (ctx != nullptr) glXDestroyContext(dpy, ctx);
    XDestroyWindow(dpy, win);
    XFreeColormap(dpy, cmap);
  }
  // gl_visual points into this list, so the list has to outlive the window and context block.
  if (list != nullptr) XFree(list);

  // The visual of a viewer window, chosen on a toolkit application of its
  // own, kept for later reports like the connection above: Motif keeps
  // per-display records it never lets go of, and a display closed under
  // them leaves them to whatever connection is opened next at the freed
  // address (the next window's labels then measure with a freed font).
  static XtAppContext app = nullptr;
  static Widget shell = nullptr;
  if (shell == nullptr) {
    int argc = 1;
    shell = XtOpenApplication(&app, "PLIV", nullptr, 0, &argc, g_argv, PLIV_get_fallbackResources(),
                              topLevelShellWidgetClass, nullptr, 0);
  }
  // The chosen visual belongs to the toolkit's connection, so its attributes are asked for there
  // and not on the report's own.
  Display *tdpy = XtDisplay(shell);
  XVisualInfo *vi = PLIV_viewer_area_visual(shell);
  if (vi == nullptr) {
    XtAppWarning(app, "no good visual");
  } else {
    std::fprintf(stderr, "************************************\n");
    std::fprintf(stderr, "%s: Visual chosen by PLIV:\n", FuncName);
    PLIV_ShowVisual(tdpy, vi, true);
    if (vi->c_class != TrueColor) std::fprintf(stderr, "%s: Visual is not TrueColor.\n PLIV NO LIKE.\n", FuncName);
    XFree(vi);
  }
}
