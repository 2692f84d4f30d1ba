#include "viewer_gl/render/glw_area.h"

#include <cstdio>

#include <X11/Intrinsic.h>
#include <X11/StringDefs.h>
#include <GL/glx.h>

// Read as C++, the header's declaration of the class would define a second,
// null variable of that name; rename it here and use the library's own.
#define glwMDrawingAreaWidgetClass PLIV_glw_header_class_unused
#include <GL/GLwMDrawA.h>
#undef glwMDrawingAreaWidgetClass

extern "C" WidgetClass glwMDrawingAreaWidgetClass;

// The viewer's callbacks (gl_context.h, whose viewer record cannot be read
// after the X headers: they define one of its field names as a macro).
// A widget is the same record to both (PLIV_Widget is Xt's Widget).
void PLIV_graphicsInit(Widget w, void *client_data, void *call_data);
void PLIV_expose(Widget w, void *client_data, void *call_data);
void PLIV_resize(Widget w, void *client_data, void *call_data);

namespace {

void init_cb(Widget w, XtPointer client, XtPointer call) { PLIV_graphicsInit(w, client, call); }
void expose_cb(Widget w, XtPointer client, XtPointer call) { PLIV_expose(w, client, call); }
void resize_cb(Widget w, XtPointer client, XtPointer call) { PLIV_resize(w, client, call); }
// What an area is given and does not release itself: its visual and its
// colormap, which go with the area.
struct AreaResources {
  XVisualInfo *vi;
  Colormap cmap;
};
void free_resources_cb(Widget w, XtPointer client, XtPointer) {
  auto *r = static_cast<AreaResources *>(client);
  if (r->cmap != 0) XFreeColormap(XtDisplay(w), r->cmap);
  XFree(r->vi);
  delete r;
}

}  // namespace

WidgetClass PLIV_glw_drawing_area_class(void) { return glwMDrawingAreaWidgetClass; }

bool PLIV_glw_callback_size(const void *call_data, int *width, int *height) {
  if (call_data == nullptr) return false;
  const auto *cb = static_cast<const GLwDrawingAreaCallbackStruct *>(call_data);
  *width = cb->width;
  *height = cb->height;
  return true;
}

XEvent *PLIV_glw_callback_event(const void *call_data) {
  return call_data ? static_cast<const GLwDrawingAreaCallbackStruct *>(call_data)->event : nullptr;
}

void *PLIV_glw_visual_info(Widget w) {
  XVisualInfo *vi = nullptr;
  if (w == nullptr) return nullptr;
  XtVaGetValues(w, GLwNvisualInfo, &vi, nullptr);
  return vi;
}

namespace {

// An RGBA double-buffered visual with depth (and 8 alpha bits where the
// screen has them at the parent's depth); null when there is none.  A
// viewer window also asks for a stencil bit and, when no double-buffered
// visual exists, says so and takes a single-buffered one.
XVisualInfo *area_visual(Widget parent, bool viewer = false) {
  Display *dpy = XtDisplay(parent);
  const int scr = XScreenNumberOfScreen(XtScreen(parent));
  const int stencil = viewer ? 1 : 0;
  int with_alpha[] = {GLX_RGBA, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, GLX_ALPHA_SIZE, 8,
                      GLX_DEPTH_SIZE, 16, GLX_STENCIL_SIZE, stencil, GLX_DOUBLEBUFFER, None};
  int without_alpha[] = {GLX_RGBA, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8,
                         GLX_DEPTH_SIZE, 16, GLX_STENCIL_SIZE, stencil, GLX_DOUBLEBUFFER, None};
  XVisualInfo *vi = glXChooseVisual(dpy, scr, with_alpha);
  const bool none_double = vi == nullptr;
  // A visual deeper than the shell's would need a window tree of its own:
  // keep to the parent's depth.
  if (vi != nullptr && vi->depth != DefaultDepth(dpy, scr)) {
    XFree(vi);
    vi = nullptr;
  }
  // A viewer window with no double-buffered visual at all goes straight to
  // the single-buffered list; one refused only for its depth retries
  // without alpha at the parent's depth.
  if (vi == nullptr && !(viewer && none_double)) vi = glXChooseVisual(dpy, scr, without_alpha);
  if (vi != nullptr || !viewer) return vi;
  std::printf("trying lame single buffer visual\n");
  XtAppWarning(XtWidgetToApplicationContext(parent), "trying lame single buffer visual");
  int single[] = {GLX_RGBA, GLX_DEPTH_SIZE, 16, GLX_RED_SIZE, 1, GLX_BLUE_SIZE, 1, GLX_GREEN_SIZE, 1, None};
  return glXChooseVisual(dpy, scr, single);
}

// A drawing area with visual vi and a colormap of its own, made on the
// parent's display.  The area's default colormap would come from the GL
// widget library's cache, which tells colormaps by the visual's address
// alone: a display opened after another was closed may get its visual at
// the same address, and then a colormap of the closed connection
// (BadColor when the window is made).
Widget make_area(Widget parent, const char *name, XVisualInfo *vi) {
  Display *dpy = XtDisplay(parent);
  const Colormap cmap = XCreateColormap(dpy, RootWindow(dpy, vi->screen), vi->visual, AllocNone);
  Widget area = XtVaCreateManagedWidget(name, glwMDrawingAreaWidgetClass, parent, GLwNvisualInfo, vi, XtNcolormap,
                                        cmap, nullptr);
  XtAddCallback(area, XtNdestroyCallback, free_resources_cb, new AreaResources{vi, cmap});
  return area;
}

}  // namespace

XVisualInfo *PLIV_viewer_area_visual(Widget parent) { return parent != nullptr ? area_visual(parent, true) : nullptr; }

Widget PLIV_create_viewer_drawing_area(Widget parent, const char *name) {
  if (parent == nullptr) return nullptr;
  XVisualInfo *vi = area_visual(parent, true);
  if (vi == nullptr) return nullptr;
  Widget area = make_area(parent, name, vi);
  XtAddCallback(area, GLwNginitCallback, init_cb, nullptr);
  XtAddCallback(area, GLwNexposeCallback, expose_cb, nullptr);
  XtAddCallback(area, GLwNresizeCallback, resize_cb, nullptr);
  return area;
}

Widget PLIV_create_gl_drawing_area(Widget parent, const char *name, const PLIV_GLAreaCallbacks &cbs, void *client) {
  if (parent == nullptr) return nullptr;
  XVisualInfo *vi = area_visual(parent);
  if (vi == nullptr) return nullptr;
  Widget area = make_area(parent, name, vi);
  if (cbs.ginit) XtAddCallback(area, GLwNginitCallback, cbs.ginit, client);
  if (cbs.expose) XtAddCallback(area, GLwNexposeCallback, cbs.expose, client);
  if (cbs.resize) XtAddCallback(area, GLwNresizeCallback, cbs.resize, client);
  if (cbs.input) XtAddCallback(area, GLwNinputCallback, cbs.input, client);
  return area;
}

