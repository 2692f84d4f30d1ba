/*
 * Saves GL pixels as EPS files, either from the current read buffer or from a viewer drawn again
 * into an off-screen pixmap. The off-screen path opens its own X connection, draws the viewer
 * there in a fresh context, picks a free file name and passes the pixels to the same
 * grab-and-write routine. The viewer's own context must be current again before the temporary one
 * is destroyed, and a failed switch back makes the whole call fail.
 */
#include "viewer_gl/windows/eps_output.h"

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "runtime/file_extensions.h"
#include "runtime/file_system.h"
#include "surface/log/time_strings.h"
#include "surface/mesh/word_tests.h"
#include "surface/objects/surface_object.h"
#include "viewer/setup/viewer_lookups.h"
#include "viewer/session/eps_file.h"
#include "viewer/session/output_names.h"
#include "viewer_gl/render/gl_context.h"
#include "viewer_gl/render/gl_windows.h"
#include "viewer_gl/render/render_loop.h"

int PLIV_generateEPS(const char *fname, int colour, int width, int height) {
  // Three bytes per pixel for colour, one for grey; the grab and the writer must be given the same
  // count.
  const int c = colour ? 3 : 1;
  unsigned char *pix = PLIV_grabPixels(c, width, height);
  if (pix == nullptr) return 1;
  const int rc = PLIV_write_eps_file(fname, pix, c, width, height);
  std::free(pix);
  return rc;
}

std::string PLIV_offscreen_eps_name(const char *label) {
  const std::string stem = label != nullptr ? PLIV_safe_name_component(label) + "_" : std::string("pliv_img");
  char digits[16];
  // Numbers are tried from 0 until no file has the name, so a surface labelled "lh" gets
  // lh_0000.eps first and lh_0001.eps once that exists. An empty string means that every number
  // was taken.
  for (int k = 0; k < 1000000; ++k) {
    std::snprintf(digits, sizeof digits, "%d", k);
    char *num = PLIV_pad_str(digits, '0', 4, 0);
    const std::string name = stem + (num != nullptr ? num : digits) + ".eps";
    std::free(num);
    if (!THD_name_exists(name.c_str())) return name;
  }
  return "";
}

bool PLIV_RenderToPixMap(PLIV_SurfaceViewer *sv, PLIV_DO *dov, std::string *written) {
  static const char FuncName[] = "PLIV_RenderToPixMap";
  std::fprintf(stderr, "++     Notice %s (%s:%d @%s):\nCALLED!\n", FuncName, __FILE__, __LINE__, PLIV_time());
  // A null or unlisted viewer ends up as index -1. The window lookup has to answer null for it,
  // because sv is dereferenced right after that test.
  const int isv = sv != nullptr && PLIVg_SVv != nullptr ? PLIV_WhichSV(sv, PLIVg_SVv, PLIVg_N_SVv) : -1;
  PLIV_GLWindow *gw = PLIV_gl_window(isv);
  if (gw == nullptr || sv->X == nullptr) {
    std::fprintf(stderr, "Error %s: no viewer of the viewer array.\n", FuncName);
    return false;
  }
  const int W = sv->X->WIDTH, H = sv->X->HEIGHT;
  Display *dpy = XOpenDisplay(nullptr);
  if (dpy == nullptr) {
    std::fprintf(stderr, "Error %s: could not open display", FuncName);
    return false;
  }
  int ev = 0, er = 0;
  bool ok = false;
  // These start out empty so that the shared release code at the end can skip whatever a failed
  // step did not make.
  XVisualInfo *vi = nullptr;
  GLXContext ctx = nullptr;
  Pixmap pm = 0;
  GLXPixmap glxpm = 0;
  char label[64];
  if (!glXQueryExtension(dpy, &er, &ev)) {
    std::fprintf(stderr, "Error %s: X server has no OpenGL GLX extension\n", FuncName);
  } else {
    int single[] = {GLX_RGBA, GLX_DEPTH_SIZE, 16, GLX_RED_SIZE, 1, GLX_GREEN_SIZE, 1, GLX_BLUE_SIZE, 1, None};
    int dbl[] = {GLX_RGBA, GLX_DEPTH_SIZE, 16, GLX_RED_SIZE,     1,   GLX_GREEN_SIZE,
                 1,        GLX_BLUE_SIZE,  1,  GLX_DOUBLEBUFFER, None};
    vi = glXChooseVisual(dpy, DefaultScreen(dpy), single);
    // glXChooseVisual considers just single-buffered visuals unless GLX_DOUBLEBUFFER is listed,
    // hence the second try with the other list.
    if (vi == nullptr) vi = glXChooseVisual(dpy, DefaultScreen(dpy), dbl);
    if (vi == nullptr) std::fprintf(stderr, "Error %s: no appropriate RGB visual with depth buffer\n", FuncName);
  }
  if (vi != nullptr) {
    // A direct context: the software server renders no indirect one.
    ctx = glXCreateContext(dpy, vi, nullptr, True);
    if (ctx == nullptr) std::fprintf(stderr, "Error %s: could not create rendering context\n", FuncName);
    // X rejects a pixmap with a zero side, so an empty drawing area still gets one pixel. The
    // depth must equal the visual's for the GLX pixmap made from it.
    pm = XCreatePixmap(dpy, RootWindow(dpy, vi->screen), W > 0 ? W : 1, H > 0 ? H : 1, vi->depth);
    glxpm = glXCreateGLXPixmap(dpy, vi, pm);
    std::snprintf(label, sizeof label, "pixmap of sv %d", isv);
    if (ctx != nullptr && PLIV_glXMakeCurrent(dpy, glxpm, ctx, FuncName, label, 1)) {
      // The new context shares nothing with the viewer's, so its GL state has to be set up before
      // drawing.
      PLIV_context_Init(sv);
      glViewport(0, 0, W, H);
      PLIV_display(sv, dov);
      glFinish();
      const PLIV_SurfaceObject *so = PLIV_SV_Focus_SO(sv);
      const std::string name = PLIV_offscreen_eps_name(so != nullptr ? so->Label : nullptr);
      std::printf("%s: Writing image to %s ...", FuncName, name.c_str());
      glReadBuffer(GL_FRONT);
      // An empty name counts as code 2, the same as a file that cannot be written.
      const int rc = name.empty() ? 2 : PLIV_generateEPS(name.c_str(), 1, W, H);
      ok = rc == 0;
      std::printf(ok ? "Done.\n" : "Failed.\n");
      if (!ok) std::fprintf(stderr, "Error %s: Failed to write %s (%d).\n", FuncName, name.c_str(), rc);
      if (ok && written != nullptr) *written = name;
    } else {
      std::fprintf(stderr, "Error %s: Failed in PLIV_glXMakeCurrent.\n \tContinuing ...\n", FuncName);
      PLIV_GL_ERRS(FuncName);
    }
  }
  // Back to the viewer's own context, then release what the render made.
  std::snprintf(label, sizeof label, "GLXAREA of sv %d", isv);
  bool restored = true;
  if (gw->context != nullptr) {
    restored = PLIV_glXMakeCurrent(gw->display, gw->drawable, gw->context, FuncName, label, 1);
    if (!restored) {
      std::fprintf(stderr, "Error %s: Failed in PLIV_glXMakeCurrent.\n \tContinuing ...\n", FuncName);
      PLIV_GL_ERRS(FuncName);
    }
  } else {
    // The viewer has no context to return to, so the temporary one is released and the record of
    // the current context cleared before that context is destroyed.
    glXMakeCurrent(dpy, None, nullptr);
    PLIV_forget_current_context();
  }
  if (ctx != nullptr) glXDestroyContext(dpy, ctx);
  if (glxpm != 0) glXDestroyGLXPixmap(dpy, glxpm);
  if (pm != 0) XFreePixmap(dpy, pm);
  if (vi != nullptr) XFree(vi);
  XCloseDisplay(dpy);
  // When only the switch back fails, the result is false although the file exists and *written
  // already holds its name.
  return ok && restored;
}
