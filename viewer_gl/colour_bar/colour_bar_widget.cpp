// The viewer records come before the X headers, which define one of their
// field names as a macro.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <map>
#include <string>

#include "runtime/trace.h"
#include "surface/colour/colour_map_surface.h"
#include "surface/colour/standard_colour_maps.h"
#include "surface/link/work_procedures.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "viewer/colour_bar/colour_bar_keys.h"
#include "viewer/colour_bar/widget_ops.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/objects/object_lookups.h"
#include "viewer/setup/viewer_lookups.h"
#include "viewer_gl/controllers/controller_windows.h"
#include "viewer_gl/render/gl_windows.h"

#include "viewer_gl/colour_bar/colour_bar_widget.h"
#include "viewer_gl/render/glw_area.h"
#include "viewer_gl/render/render_loop.h"
#include "widgets/imseq/snapshot_viewer.h"

#include <X11/StringDefs.h>
#include <X11/keysym.h>
#include <X11/Xutil.h>
#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/glx.h>

namespace {

PLIV_CmapRender *render_of(void *ado) {
  PLIV_X_SurfCont *K = ado != nullptr ? PLIV_ADO_Cont(ado) : nullptr;
  return K != nullptr ? K->CmapRender : nullptr;
}

// Whether the bar has a window and a context of its own to draw into: a
// bar not built or not shown yet is passed over in silence.
bool bar_ready(const PLIV_CmapRender *R) {
  auto w = static_cast<Widget>(R->CmapWidget);
  return w != nullptr && R->CmapContext != nullptr && XtIsRealized(w);
}

// Makes the bar's context current; failed says what a failure prints.
bool make_current(PLIV_CmapRender *R, const char *caller, const char *label, const char *failed = nullptr) {
  if (!bar_ready(R)) return false;
  auto w = static_cast<Widget>(R->CmapWidget);
  if (PLIV_glXMakeCurrent(XtDisplay(w), XtWindow(w), R->CmapContext, caller, label, 1)) return true;
  if (failed != nullptr) PLIV_report_printed(MLK_Error, caller, __FILE__, __LINE__, "%s", failed);
  return false;
}

// Whether the current (bar) context draws into a back buffer.  The bar's
// own visual decides, not the first viewer's window: the two differ where
// no double-buffered visual has the viewer's 8 alpha bits and stencil bit,
// for the viewer then takes a single-buffered visual while the bar, which
// asks for no stencil and retries without alpha, gets a double-buffered one
// (viewer_gl/render/glw_area.cpp); a bar that went by the viewer's window
// would be flushed but never swapped, and show nothing.
bool bar_double_buffered() {
  GLboolean db = GL_FALSE;
  glGetBooleanv(GL_DOUBLEBUFFER, &db);
  return db == GL_TRUE;
}

// The bar has used the current context: the next viewer redraw makes its
// own context current again, and no switch is skipped on the strength of
// the bar's.
void bar_done() {
  PLIV_set_redisplay_flag();
  PLIV_forget_current_context();
}

// A queued redraw names its object by identifier code: an object released
// before the redraw runs (its controller's bar with it) is passed over, not
// read.  The codes wait here, one entry per queued redraw.
std::list<std::string> &queued_redraws() {
  static std::list<std::string> queued;
  return queued;
}

bool redisplay_work(void *data) {
  auto &queued = queued_redraws();
  const auto it = std::find_if(queued.begin(), queued.end(), [&](const std::string &s) { return &s == data; });
  if (it == queued.end()) return true;
  const std::string id = *it;
  queued.erase(it);
  int kind = -1;
  void *ado = PLIV_find_any_object(id.c_str(), &kind);
  return ado == nullptr || PLIV_cmap_wid_handleRedisplay(ado);
}

// The GLX context each bar widget holds.  A widget is realised again each
// time its controller is reopened (closing unrealises it), and each
// realisation makes a context: the one before is destroyed then, and the
// last one with the widget.
std::map<Widget, GLXContext> &bar_contexts() {
  static std::map<Widget, GLXContext> contexts;
  return contexts;
}

void release_context(Widget w) {
  auto &contexts = bar_contexts();
  const auto it = contexts.find(w);
  if (it == contexts.end()) return;
  Display *dpy = XtDisplay(w);
  if (glXGetCurrentContext() == it->second) {
    glXMakeCurrent(dpy, None, nullptr);
    PLIV_forget_current_context();
  }
  glXDestroyContext(dpy, it->second);
  contexts.erase(it);
}

void bar_destroyed(Widget w, XtPointer, XtPointer) { release_context(w); }

}  // namespace

Widget PLIV_CreateCmapArea(Widget parent, void *ado) {
  PLIV_X_SurfCont *K = ado != nullptr ? PLIV_ADO_Cont(ado) : nullptr;
  if (K == nullptr || K->CmapRender == nullptr) return nullptr;
  const PLIV_GLAreaCallbacks cbs = {PLIV_cmap_wid_graphicsInit, PLIV_cmap_wid_expose, PLIV_cmap_wid_resize,
                                    PLIV_cmap_wid_input};
  Widget area = PLIV_create_gl_drawing_area(parent, "glxarea", cbs, ado);
  if (area == nullptr) return nullptr;
  XtVaSetValues(area, XtNwidth, PLIV_CMAP_BAR_WIDTH, XtNheight, PLIV_CMAP_BAR_HEIGHT, nullptr);
  K->CmapArea = area;
  K->CmapRender->CmapWidget = area;
  return area;
}

void PLIV_cmap_context_Init(void) {
  glClearColor(0, 0, 0, 0);
  glShadeModel(GL_SMOOTH);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.0f, 1.0f);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  const GLfloat black[] = {0, 0, 0, 1}, white[] = {1, 1, 1, 1};
  glMaterialfv(GL_FRONT, GL_SPECULAR, black);
  glMaterialfv(GL_FRONT, GL_AMBIENT, black);
  glMaterialfv(GL_FRONT, GL_DIFFUSE, white);
  glMaterialf(GL_FRONT, GL_SHININESS, 0.0f);
  glMaterialfv(GL_FRONT, GL_EMISSION, black);
  const GLfloat position[] = {0, 0, -1, 0};
  glLightfv(GL_LIGHT0, GL_POSITION, position);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
  glLightfv(GL_LIGHT0, GL_SPECULAR, white);
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, white);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glEnable(GL_DEPTH_TEST);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(10, 150, 600, 10, 150, 0, 0, 1, 0);
}

void PLIV_cmap_wid_graphicsInit(Widget w, XtPointer ado, XtPointer) {
  static const char FuncName[] = {"PLIV_cmap_wid_graphicsInit"};
  if (ado == nullptr) {
    PLIV_SL_Err("NULL ado");
    return;
  }
  PLIV_CmapRender *R = render_of(ado);
  if (R == nullptr) {
    PLIV_S_Err("NULL Cont!!!");
    return;
  }
  auto *vi = static_cast<XVisualInfo *>(PLIV_glw_visual_info(w));
  if (vi == nullptr) return;
  R->CmapWidget = w;
  // Departs from making a context on every realisation alone: the one an
  // earlier realisation made is destroyed first (kept, each close and
  // reopen of the controller kept a context of several megabytes).
  if (bar_contexts().count(w) != 0)
    release_context(w);
  else
    XtAddCallback(w, XtNdestroyCallback, bar_destroyed, nullptr);
  R->CmapContext = glXCreateContext(XtDisplay(w), vi, nullptr, True);
  if (R->CmapContext != nullptr) bar_contexts()[w] = static_cast<GLXContext>(R->CmapContext);
  if (R->CmapContext == nullptr ||
      !PLIV_glXMakeCurrent(XtDisplay(w), XtWindow(w), R->CmapContext, FuncName, "some cmap init", 1)) {
    std::fprintf(stderr, "Error %s: Failed in PLIV_glXMakeCurrent.\n \tContinuing ...\n", FuncName);
    PLIV_GL_ERRS(FuncName);
    return;
  }
  PLIV_cmap_context_Init();
}

void PLIV_DrawCmap(const PLIV_COLOR_MAP *CM) {
  static const char FuncName[] = {"PLIV_DrawCmap"};
  if (CM == nullptr) return;
  // A strip made from the map as it is now: flips and rotations that
  // change the map in place are always shown.
  const PLIV_CmapRows rows = {CM->M, CM->N_Col, CM->N_Comp, CM->frac, CM->Sgn, CM->Name};
  const float ll[3] = {0, 0, 0}, ur[3] = {PLIV_CMAP_BAR_WIDTH, PLIV_CMAP_BAR_HEIGHT, 0};
  PLIV_SurfaceObject *bar = PLIV_Cmap_To_SO(&rows, ll, ur, 0);
  if (bar == nullptr) {
    PLIV_SL_Err("Failed to create SO");
    return;
  }
  glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
  glEnable(GL_COLOR_MATERIAL);
  glEnableClientState(GL_COLOR_ARRAY);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glColorPointer(4, GL_FLOAT, 0, bar->PermCol);
  glVertexPointer(3, GL_FLOAT, 0, bar->NodeList);
  glNormalPointer(GL_FLOAT, 0, bar->NodeNormList);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.0f, 1.0f);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glDrawElements(GL_TRIANGLES, 3 * bar->N_FaceSet, GL_UNSIGNED_INT, bar->FaceSetList);
  glFinish();  // the arrays are read before the strip goes
  glColorPointer(4, GL_FLOAT, 0, nullptr);
  glVertexPointer(3, GL_FLOAT, 0, nullptr);
  glNormalPointer(GL_FLOAT, 0, nullptr);
  PLIV_Free_Surface_Object(bar);
}

void PLIV_cmap_wid_display(void *ado) {
  static const char FuncName[] = {"PLIV_cmap_wid_display"};
  // A closed controller is opened first; without it there is no bar.
  PLIV_X_SurfCont *K = ado != nullptr ? PLIV_ADO_Cont(ado) : nullptr;
  const bool open = K != nullptr && (K->IsOpen || PLIV_viewSurfaceCont(nullptr, ado, PLIV_BestViewerForADO(ado)));
  PLIV_CmapRender *R = open ? render_of(ado) : nullptr;
  if (R == nullptr) {
    PLIV_S_Warn("No SurfCont");
    PLIV_S_Note("No SurfCont");
    DBG_traceback();
    return;
  }
  glClearColor(0.8f, 0.8f, 0.8f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(R->FOV, static_cast<double>(PLIV_CMAP_BAR_WIDTH) / PLIV_CMAP_BAR_HEIGHT, 1.0, 900.0);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glTranslatef(R->translateVec[0], R->translateVec[1], R->translateVec[2]);
  PLIV_OVERLAYS *P = PLIV_ADO_CurColPlane(ado);
  if (P == nullptr) {
    PLIV_SL_Err("NULL curColPlane");
  } else if (PLIV_COLOR_MAP *CM = P->cmapname != nullptr && std::strcmp(P->cmapname, "explicit") != 0
                                       ? PLIV_CmapOfPlane(P)
                                       : nullptr) {
    PLIV_DrawCmap(CM);
  }
  glPopMatrix();
}

void PLIV_cmap_wid_postRedisplay(void *ado) {
  static const char FuncName[] = {"PLIV_cmap_wid_postRedisplay"};
  if (ado == nullptr) {
    PLIV_SL_Err("NULL DO");
    return;
  }
  const char *id = PLIV_ADO_idcode(ado);
  if (id == nullptr) return;
  queued_redraws().emplace_back(id);
  PLIV_register_workproc(redisplay_work, &queued_redraws().back());
}

bool PLIV_cmap_wid_handleRedisplay(void *ado) {
  static const char FuncName[] = {"PLIV_cmap_wid_handleRedisplay"};
  if (ado == nullptr) {
    PLIV_SL_Err("NULL DO");
    return true;
  }
  // A closed controller is not drawn (drawing would open it again).
  PLIV_X_SurfCont *K = PLIV_ADO_Cont(ado);
  PLIV_CmapRender *R = K != nullptr && K->IsOpen ? K->CmapRender : nullptr;
  // A failed make-current ends the redraw here: drawing on would paint the
  // bar into whatever context is current, a viewer's picture.
  if (R == nullptr || !make_current(R, FuncName, "some cmap resize", "Failed in PLIV_glXMakeCurrent.\n \tContinuing ..."))
    return true;
  PLIV_cmap_wid_display(ado);
  auto w = static_cast<Widget>(R->CmapWidget);
  if (bar_double_buffered())
    glXSwapBuffers(XtDisplay(w), XtWindow(w));
  else
    glFlush();
  glFinish();
  bar_done();
  return true;
}

unsigned char *PLIV_cmap_wid_grab(void *ado) {
  static const char FuncName[] = {"PLIV_cmap_wid_grab"};
  PLIV_CmapRender *R = render_of(ado);
  if (R == nullptr || !make_current(R, FuncName, "some cmap record")) return nullptr;
  PLIV_cmap_wid_display(ado);
  glFinish();
  // Read before the swap: the back buffer is undefined after it.
  glReadBuffer(bar_double_buffered() ? GL_BACK : GL_FRONT);
  unsigned char *pixels = PLIV_grabPixels(3, PLIV_CMAP_BAR_WIDTH, PLIV_CMAP_BAR_HEIGHT);
  auto w = static_cast<Widget>(R->CmapWidget);
  if (bar_double_buffered()) glXSwapBuffers(XtDisplay(w), XtWindow(w));
  bar_done();
  return pixels;
}

void PLIV_cmap_wid_expose(Widget, XtPointer ado, XtPointer) { PLIV_cmap_wid_postRedisplay(ado); }

void PLIV_cmap_wid_resize(Widget, XtPointer ado, XtPointer) {
  static const char FuncName[] = {"PLIV_cmap_wid_resize"};
  if (ado == nullptr) PLIV_SL_Err("NULL DO");
}

void PLIV_cmap_wid_input(Widget w, XtPointer ado, XtPointer call_data) {
  static const char FuncName[] = {"PLIV_cmap_wid_input"};
  XEvent *ev = PLIV_glw_callback_event(call_data);
  if (ado == nullptr) {
    PLIV_SL_Err("NULL ado");
    return;
  }
  // Every event of the bar needs the current plane's map, though only key
  // presses act on it.
  PLIV_OVERLAYS *P = PLIV_ADO_CurColPlane(ado);
  const PLIV_COLOR_MAP *CM = P != nullptr ? PLIV_CmapOfPlane(P) : nullptr;
  if (CM == nullptr || CM->N_Col < 1) {
    PLIV_SL_Err("No Cmap");
    return;
  }
  PLIV_CmapRender *R = render_of(ado);
  if (R != nullptr && bar_ready(R) && !make_current(R, FuncName, "some cmap input", "Failed in PLIV_glXMakeCurrent.\n "))
    return;
  if (ev == nullptr || ev->type != KeyPress) {
    bar_done();
    return;
  }
  char buf[8] = {0};
  KeySym ks = 0;
  XLookupString(&ev->xkey, buf, sizeof buf - 1, &ks, nullptr);
  const bool shift = (ev->xkey.state & ShiftMask) != 0, control = (ev->xkey.state & ControlMask) != 0;
  PLIV_ColourBarKey key;
  switch (ks) {
    case XK_Z: key = PLIV_CBK_ZOOM_IN; break;
    case XK_z: key = PLIV_CBK_ZOOM_OUT; break;
    case XK_f: key = PLIV_CBK_FLIP; break;
    case XK_h: key = PLIV_CBK_HELP; break;
    case XK_r: key = PLIV_CBK_RECORD; break;
    case XK_w: key = PLIV_CBK_WRITE; break;
    case XK_Home: key = PLIV_CBK_HOME; break;
    case XK_Up: key = PLIV_CBK_UP; break;
    case XK_Down: key = PLIV_CBK_DOWN; break;
    default:
      bar_done();
      return;
  }
  const PLIV_ColourBarAction a = PLIV_ColourBarKeyPress(ado, key, shift, control, nullptr);
  if (a == PLIV_CBA_REDISPLAY) {
    PLIV_cmap_wid_postRedisplay(ado);
  } else if (a == PLIV_CBA_RECORD) {
    unsigned char *pixels = PLIV_cmap_wid_grab(ado);
    if (pixels == nullptr) {
      PLIV_SLP_Err("Failed to record image.");
    } else {
      ISQ_snapsave(PLIV_CMAP_BAR_WIDTH, -PLIV_CMAP_BAR_HEIGHT, pixels, w);
      std::free(pixels);
    }
  }
  bar_done();
}
