/*
 * Ties the X widgets of each viewer to its GL context and keeps the viewer's sizes, camera and
 * spin in step with window events. PLIV_graphicsInit has to run first: it stores the display,
 * drawable and context in the viewer's PLIV_GLWindow, and resizing and picking later make that
 * stored context current before they issue GL calls. The event callbacks find their viewer from
 * the widget, update its fields and leave the drawing to a redraw queued through
 * PLIV_postRedisplay. Window size and drawing-area size are linked by two offsets, which count as
 * unmeasured while negative.
 */
#include "viewer_gl/render/gl_context.h"

#include <X11/Intrinsic.h>
#include <X11/StringDefs.h>
#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/glx.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "viewer/common_fields.h"
#include "viewer/engine/driver_commands.h"
#include "viewer/keys/key_handlers.h"
#include "viewer_gl/render/gl_windows.h"
#include "viewer_gl/render/glw_area.h"
#include "viewer_gl/render/pick_buffer.h"
#include "viewer_gl/render/gl_state_track.h"
#include "viewer_gl/render/screen_coords.h"
#include "viewer_gl/render/render_loop.h"

namespace {

// Rebuilds the camera from the identity, so repeated calls do not accumulate; any rotation or
// translation already in the top modelview matrix is lost. GL_MODELVIEW stays the current matrix
// mode afterwards.
void look_at(const PLIV_SurfaceViewer *sv) {
  const PLIV_GeomViewStruct &g = sv->GVS[sv->StdView];
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(g.ViewFrom[0], g.ViewFrom[1], g.ViewFrom[2], g.ViewCenter[0], g.ViewCenter[1], g.ViewCenter[2],
            g.ViewCamUp[0], g.ViewCamUp[1], g.ViewCamUp[2]);
}

void report_widget_lookup(const char *caller) {
  std::fprintf(stderr, "Error %s: Failed in macro PLIV_ANY_WIDGET2SV.\n", caller);
}

// Window of a widget that has one (realised), else 0.
unsigned long widget_window(PLIV_Widget w) { return w != nullptr ? XtWindow(static_cast<Widget>(w)) : 0; }

}  // namespace

void PLIV_context_Init(PLIV_SurfaceViewer *sv) {
  static const char FuncName[] = "PLIV_context_Init";
  // PLIV_apply_render_mode changes nothing for Hide, so a viewer starting in that mode would get
  // no polygon mode from this set-up; Fill gives it a definite one.
  if (sv->PolyMode == PLIV_RM_HIDE) {
    PLIV_SL_Note("sv->PolyMode reset to SRM_Fill");
    sv->PolyMode = PLIV_RM_FILL;
  }
  glClearColor(sv->clear_color[0], sv->clear_color[1], sv->clear_color[2], sv->clear_color[3]);
  glShadeModel(GL_SMOOTH);
  if (sv->PolyMode < 0 || sv->PolyMode > 4)
    std::fprintf(stderr, "Error %s: Wrong Rendering Mode.\n", FuncName);
  else
    PLIV_apply_render_mode(sv->PolyMode, FuncName);
  const GLfloat specular[] = {0, 0, 0, 1}, ambient[] = {0.2f, 0.2f, 0.2f, 1}, diffuse[] = {0.8f, 0.8f, 0.8f, 1},
                shininess[] = {0}, emission[] = {0, 0, 0, 1};
  glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
  glMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
  glMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
  glMaterialfv(GL_FRONT, GL_SHININESS, shininess);
  glMaterialfv(GL_FRONT, GL_EMISSION, emission);
  // GL transforms a light position by the modelview matrix in force at this call. In a new context
  // that is the identity, so the light is placed relative to the eye; moving this below look_at
  // would tie it to the world instead.
  glLightfv(GL_LIGHT0, GL_POSITION, sv->light0_position);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, sv->light0_color);
  glLightfv(GL_LIGHT0, GL_SPECULAR, sv->light0_color);
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, sv->lmodel_ambient);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glEnable(GL_DEPTH_TEST);
  if (sv->BF_Cull != 0) {
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);
  }
  look_at(sv);
}

void PLIV_graphicsInit(PLIV_Widget w, void *, void *) {
  static const char FuncName[] = "PLIV_graphicsInit";
  int isv = -1;
  PLIV_SurfaceViewer *sv = PLIV_widget_viewer(w, &isv);
  if (sv == nullptr) {
    report_widget_lookup(FuncName);
    return;
  }
  auto *widget = static_cast<Widget>(w);
  auto *vi = static_cast<XVisualInfo *>(PLIV_glw_visual_info(widget));
  Display *dpy = XtDisplay(widget);
  PLIV_GLWindow *gw = PLIV_gl_window(isv);
  if (vi == nullptr) {
    PLIV_S_Err("The drawing area has no visual");
    return;
  }
  // Direct rendering: the software renderer draws only into direct contexts.
  GLXContext ctx = glXCreateContext(dpy, vi, nullptr, True);
  int dbl = 0;
  glXGetConfig(dpy, vi, GLX_DOUBLEBUFFER, &dbl);
  // Recorded before the first attempt to make the context current, so that after a failed attempt
  // PLIV_resize still has the display and context to try again with.
  gw->display = dpy;
  gw->drawable = widget_window(w);
  gw->context = ctx;
  gw->double_buffered = dbl;
  sv->X->GLXCONTEXT = ctx;
  char label[64];
  std::snprintf(label, sizeof label, "Init of sv %d", isv);
  // Everything after this check issues GL calls, which act on whichever context is current, so a
  // failure has to return before the defaults are set.
  if (ctx == nullptr || !PLIV_glXMakeCurrent(dpy, gw->drawable, ctx, FuncName, label, 1)) {
    std::fprintf(stderr, "Error %s: Failed in PLIV_glXMakeCurrent.\n \tContinuing ...\n", FuncName);
    return;
  }
  PLIV_context_Init(sv);
  // A size given before the window was realised (the start-up position)
  // reached the widget before its context existed: the viewer takes the
  // size the widget has now.
  Dimension width = 0, height = 0;
  XtVaGetValues(widget, XtNwidth, &width, XtNheight, &height, nullptr);
  if (width > 0 && height > 0 && (width != sv->X->WIDTH || height != sv->X->HEIGHT))
    PLIV_resize_viewer(isv, width, height);
}

// The viewer's context must already be current, because the viewport and camera calls act on it.
// WIDTH and HEIGHT are stored first since the window size is computed from them further down.
void PLIV_resize_viewer(int isv, int width, int height) {
  static const char FuncName[] = "PLIV_resize";
  PLIV_SurfaceViewer *sv = &PLIVg_SVv[isv];
  // Lets X requests already issued finish before the GL calls that depend on the new window size.
  glXWaitX();
  sv->X->WIDTH = width;
  sv->X->HEIGHT = height;
  glViewport(0, 0, width, height);
  look_at(sv);
  // An area of 800 x 600 gives about 1.333; a height of 0 gives 1 instead of a division by zero.
  sv->Aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
  if (!PLIV_SV_WindDims_From_DrawAreaDims(sv)) {
    PLIV_S_Err("Failed to set window dims. This should not happen");
    PLIV_S_Note("How did you get here?");
    PLIV_PrintTraceStack();
    PLIV_S_Warn("Assuming offset is 0, but that's not cool");
    sv->WindWidth = width;
    sv->WindHeight = height;
  }
  PLIV_gl_window(isv)->redisplay_cause = PLIV_REDISPLAY_RESIZE;
  PLIV_postRedisplay(sv->X->GLXAREA, nullptr, nullptr);
  // The stored colour-identity picture no longer matches the window.
  PLIV_PickBuffer(sv, PLIV_PICKBUF_FLUSH, nullptr);
}

void PLIV_resize(PLIV_Widget w, void *, void *call_data) {
  static const char FuncName[] = "PLIV_resize";
  int isv = -1;
  PLIV_SurfaceViewer *sv = PLIV_widget_viewer(w, &isv);
  if (sv == nullptr) {
    report_widget_lookup(FuncName);
    return;
  }
  int width = 0, height = 0;
  // Call data that yields no size ends the callback quietly, with the viewer's old size still in
  // force.
  if (!PLIV_glw_callback_size(call_data, &width, &height)) return;
  PLIV_GLWindow *gw = PLIV_gl_window(isv);
  char label[64];
  std::snprintf(label, sizeof label, "Resize sv %d", isv);
  // Each viewer has a context of its own, and the current one may belong to another viewer;
  // without this switch the wrong window would get the new viewport and camera.
  if (!PLIV_glXMakeCurrent(gw->display, widget_window(w), gw->context, FuncName, label, 1)) {
    std::fprintf(stderr, "Error %s: Failed in PLIV_glXMakeCurrent.\n \tContinuing ...\n", FuncName);
    PLIV_GL_ERRS(FuncName);
    return;
  }
  PLIV_resize_viewer(isv, width, height);
}

void PLIV_expose(PLIV_Widget w, void *, void *) {
  static const char FuncName[] = "PLIV_expose";
  int isv = -1;
  PLIV_SurfaceViewer *sv = PLIV_widget_viewer(w, &isv);
  if (sv == nullptr) {
    report_widget_lookup(FuncName);
    return;
  }
  // The cause and the reset flag are set before the redraw is queued, so they are in place
  // whenever it runs.
  PLIV_gl_window(isv)->redisplay_cause = PLIV_REDISPLAY_EXPOSE;
  sv->ResetGLStateVariables = 1;
  PLIV_postRedisplay(w, nullptr, nullptr);
  // Later exposures stop here, because the queue is released and its count set to 0 once it has
  // run.
  if (PLIVg_CF == nullptr || PLIVg_CF->N_DriverCommands == 0) return;
  // The commands queued for the first exposure run once, in order.
  for (int k = 0; k < PLIVg_CF->N_DriverCommands; ++k) {
    PLIV_S_Note("Executing driver command %d: %s\n", k,
                PLIVg_CF->DriverCommands[k] != nullptr ? PLIVg_CF->DriverCommands[k] : "");
    PLIV_MakeMeDo(PLIVg_CF->DriverCommands[k], 0);
    // The queue owns both its strings and its array, and releases them with free, so they have to
    // come from malloc or a relative. Clearing the entry leaves no dangling pointer while the
    // remaining commands run.
    std::free(PLIVg_CF->DriverCommands[k]);
    PLIVg_CF->DriverCommands[k] = nullptr;
  }
  std::free(PLIVg_CF->DriverCommands);
  PLIVg_CF->DriverCommands = nullptr;
  PLIVg_CF->N_DriverCommands = 0;
}

// An Xt timeout fires once, so the spin goes on only because each call registers the next one,
// whether or not this step turned anything. The client widget is handed on unchanged and must
// outlive the timer.
void PLIV_momentum(void *client, unsigned long *) {
  int isv = -1;
  PLIV_SurfaceViewer *sv = PLIV_widget_viewer(static_cast<PLIV_Widget>(client), &isv);
  PLIV_GLWindow *gw = sv != nullptr ? PLIV_gl_window_of(sv) : nullptr;
  if (sv == nullptr || gw == nullptr) {
    std::fprintf(stderr, "Error PLIV_momentum: Failed in macro PLIV_ANY_WIDGET2SV.\n");
    return;
  }
  // The timeout that led here has already expired; clearing its id keeps PLIV_mapStateChanged from
  // removing a timer that no longer exists.
  gw->momentum_timer = 0;
  if (PLIV_MomentumStep(sv)) PLIV_postRedisplay(static_cast<PLIV_Widget>(client), nullptr, nullptr);
  auto *app =
      PLIVg_CF != nullptr && PLIVg_CF->X != nullptr ? static_cast<XtAppContext>(PLIVg_CF->X->AppContext) : nullptr;
  if (app != nullptr) gw->momentum_timer = XtAppAddTimeOut(app, PLIV_MOMENTUM_PERIOD_MS, PLIV_momentum, client);
}

void PLIV_mapStateChanged(PLIV_Widget w, void *, void *event, char *) {
  static const char FuncName[] = "PLIV_mapStateChanged";
  int isv = -1;
  PLIV_SurfaceViewer *sv = PLIV_widget_viewer(w, &isv);
  if (sv == nullptr) {
    report_widget_lookup(FuncName);
    return;
  }
  PLIV_GLWindow *gw = PLIV_gl_window(isv);
  gw->redisplay_cause = PLIV_REDISPLAY_MAP_STATE;
  sv->ResetGLStateVariables = 1;
  // A null event gives type 0, which matches neither branch below: the mapped state and the timer
  // stay as they are, and just the redraw is queued.
  const int type = event != nullptr ? static_cast<XEvent *>(event)->type : 0;
  const bool momentum = sv->GVS != nullptr && sv->GVS[sv->StdView].ApplyMomentum;
  if (type == UnmapNotify) {
    gw->unmapped = 1;
    // Removing the pending timeout breaks the chain of PLIV_momentum calls while the window is
    // unmapped; the MapNotify branch starts it again.
    if (momentum && gw->momentum_timer != 0) {
      XtRemoveTimeOut(gw->momentum_timer);
      gw->momentum_timer = 0;
    }
  } else if (type == MapNotify) {
    gw->unmapped = 0;
    auto *app = PLIVg_CF != nullptr && PLIVg_CF->X != nullptr ? static_cast<XtAppContext>(PLIVg_CF->X->AppContext)
                                                                : nullptr;
    if (momentum && app != nullptr) {
      // A timer still pending must go first. Otherwise two chains of PLIV_momentum would run side
      // by side, and only the latest id would be known for removal.
      if (gw->momentum_timer != 0) XtRemoveTimeOut(gw->momentum_timer);
      gw->momentum_timer = XtAppAddTimeOut(app, 1, PLIV_momentum, w);
    }
  }
  PLIV_postRedisplay(w, nullptr, nullptr);
}

bool PLIV_SV_measure_DrawAreaOffsets(PLIV_SurfaceViewer *sv) {
  static const char FuncName[] = "PLIV_SV_WindDims_From_DrawAreaDims";
  if (sv == nullptr || sv->X == nullptr || sv->X->TOPLEVEL == nullptr || sv->X->GLXAREA == nullptr) {
    PLIV_S_Err("sv or sv->X or widgets is/are NULL");
    return false;
  }
  Dimension aw = 0, ah = 0, ww = 0, wh = 0;
  XtVaGetValues(static_cast<Widget>(sv->X->GLXAREA), XtNwidth, &aw, XtNheight, &ah, nullptr);
  XtVaGetValues(static_cast<Widget>(sv->X->TOPLEVEL), XtNwidth, &ww, XtNheight, &wh, nullptr);
  // Any difference the widgets show is the offset: a drawing area filling
  // its window (0) or under tall menus (100 or more) is measured as well,
  // rather than failing every later resize.
  // A window asked smaller than its drawing area and menu bar (a 1x1
  // start-up size) has not yet grown to hold them: no offset yet, so 0 is
  // taken rather than failing the resize that follows.
  const int dw = static_cast<int>(ww) - aw, dh = static_cast<int>(wh) - ah;
  // A window of 800 x 630 around an area of 800 x 600 gives offsets 0 and 30. If the window
  // reported a height of 580, dh would be -20: an earlier offset of 30 would be kept, and an
  // unmeasured -1 would become 0. Both offsets are therefore 0 or more on return.
  sv->DrawAreaWidthOffset = dw >= 0 ? dw : std::max(sv->DrawAreaWidthOffset, 0);
  sv->DrawAreaHeightOffset = dh >= 0 ? dh : std::max(sv->DrawAreaHeightOffset, 0);
  return true;
}

namespace {

// Measures only while an offset is negative, so after one success the conversions below reuse the
// stored offsets without asking the widgets again.
bool offsets_ready(PLIV_SurfaceViewer *sv, const char *FuncName) {
  if (sv == nullptr || sv->X == nullptr) {
    PLIV_S_Err("sv or sv->X is NULL");
    return false;
  }
  if ((sv->DrawAreaWidthOffset < 0 || sv->DrawAreaHeightOffset < 0) && !PLIV_SV_measure_DrawAreaOffsets(sv)) {
    PLIV_S_Err("Offset not initialized (%d %d)!", sv->DrawAreaWidthOffset, sv->DrawAreaHeightOffset);
    return false;
  }
  return true;
}

}  // namespace

bool PLIV_SV_WindDims_From_DrawAreaDims(PLIV_SurfaceViewer *sv) {
  static const char FuncName[] = "PLIV_SV_WindDims_From_DrawAreaDims";
  if (!offsets_ready(sv, FuncName)) return false;
  sv->WindWidth = sv->X->WIDTH + sv->DrawAreaWidthOffset;
  sv->WindHeight = sv->X->HEIGHT + sv->DrawAreaHeightOffset;
  return true;
}

// With offsets 0 and 30, a window of 800 x 630 gives a drawing area of 800 x 600. Only the stored
// fields change; no widget is resized here.
bool PLIV_SV_DrawAreaDims_From_WindDims(PLIV_SurfaceViewer *sv) {
  static const char FuncName[] = "PLIV_SV_DrawAreaDims_From_WindDims";
  if (!offsets_ready(sv, FuncName)) return false;
  sv->X->WIDTH = sv->WindWidth - sv->DrawAreaWidthOffset;
  sv->X->HEIGHT = sv->WindHeight - sv->DrawAreaHeightOffset;
  return true;
}

bool PLIV_GetSelectionLine(PLIV_SurfaceViewer *sv, int x, int y, double *Pick0, double *Pick1, int N, const int *xlist,
                           const int *ylist, double *Pick0List) {
  static const char FuncName[] = "PLIV_GetSelectionLine";
  PLIV_GLWindow *gw = PLIV_gl_window_of(sv);
  if (gw != nullptr) {
    char label[64];
    std::snprintf(label, sizeof label, "GLXAREA of sv %d", PLIV_WhichSVg(sv));
    if (!PLIV_glXMakeCurrent(gw->display, gw->drawable, gw->context, FuncName, label, 1)) {
      std::fprintf(stderr, "Error %s: Failed in PLIV_glXMakeCurrent.\n \tContinuing ...\n", FuncName);
      PLIV_GL_ERRS(FuncName);
    }
  }
  // The matrices are read while the viewer's transform is applied, so the unprojected points come
  // out in the coordinates objects have before the viewer's rotation and translation. The push
  // needs its pop on every path, so a return added in between must pop first; the bad-list branch
  // reports and falls through.
  PLIV_push_viewer_transform(sv);
  GLint vp[4];
  GLdouble mv[16], pr[16];
  glGetIntegerv(GL_VIEWPORT, vp);
  glGetDoublev(GL_MODELVIEW_MATRIX, mv);
  glGetDoublev(GL_PROJECTION_MATRIX, pr);
  // X counts rows from the top and GL from the bottom: in a viewport 600 high, y = 0 becomes 599
  // and y = 599 becomes 0.
  const double wx = x, wy = vp[3] - y - 1;
  // A call with a list of positions leaves the earlier pick pixel in place.
  if (N <= 0) {
    // The pick pixel of the selection, read by the colour-id picking.
    sv->PickPix[0] = x;
    sv->PickPix[1] = static_cast<int>(wy);
    if (gw != nullptr) {
      gw->last_sel_win[0] = x;
      gw->last_sel_win[1] = static_cast<int>(wy);
    }
  }
  // Either end may be null when the caller needs just the other one.
  if (Pick0 != nullptr) gluUnProject(wx, wy, 0.0, mv, pr, vp, &Pick0[0], &Pick0[1], &Pick0[2]);
  if (Pick1 != nullptr) gluUnProject(wx, wy, 1.0, mv, pr, vp, &Pick1[0], &Pick1[1], &Pick1[2]);
  if (N > 0) {
    if (xlist != nullptr && ylist != nullptr && Pick0List != nullptr) {
      for (int k = 0; k < N; ++k)
        gluUnProject(xlist[k], vp[3] - ylist[k] - 1, 0.0, mv, pr, vp, &Pick0List[3 * k], &Pick0List[3 * k + 1],
                     &Pick0List[3 * k + 2]);
    } else {
      PLIV_S_Err("Null Pick0List or xlist or ylist with non 0 N_List.\nPickList ignored.");
    }
  }
  PLIV_pop_viewer_transform();
  return true;
}
