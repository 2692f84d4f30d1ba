#include "viewer_gl/windows/viewer_window.h"

#include <GL/glx.h>
#include <X11/Intrinsic.h>
#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <X11/Xatom.h>
#include <X11/Xmu/StdCmap.h>
#include <Xm/Frame.h>
#include <Xm/MainW.h>
#include <Xm/Protocols.h>
#include <Xm/RowColumn.h>
#include <Xm/Xm.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/environ.h"
#include "runtime/pliv_env.h"
#include "runtime/upcall_defaults.h"
#include "surface/link/work_procedures.h"
#include "surface/log/time_strings.h"
#include "surface/objects/axis_objects.h"
#include "viewer/common_fields.h"
#include "viewer/common_fields_lifetime.h"
#include "viewer/keys/clip_planes.h"
#include "viewer/objects/display_objects.h"
#include "viewer/setup/viewer_setup.h"
#include "viewer/setup/viewer_surface_list_groups.h"
#include "viewer/setup/viewer_title.h"
#include "viewer/session/fallback_resources.h"
#include "viewer/session/startup_position.h"
#include "viewer/view/view_states.h"
#include "viewer_gl/render/gl_context.h"
#include "viewer_gl/render/gl_windows.h"
#include "viewer_gl/render/glw_area.h"
#include "viewer_gl/render/render_loop.h"
#include "viewer_gl/controllers/application_end.h"
#include "viewer_gl/windows/viewer_menus.h"
#include "viewer_gl/controls/window_placement.h"
#include "widgets/widget_helpers.h"

namespace {

int g_openings = 0;            // successful openings (new or re-opened)
XtAppContext g_app = nullptr;  // the viewers' toolkit application
Display *g_display = nullptr;  // its display connection
// Until the window input is installed, input events of the drawing area do nothing.
void no_input(PLIV_Widget, void *, void *) {}
const PLIV_ViewerInputHooks kHeadless = {.input = no_input};
PLIV_ViewerInputHooks g_input = kHeadless;

// The toolkit keeps pointers into argv: it lives for the process.
char g_arg0[] = "[A] PLIV";
char *g_argv[] = {g_arg0, nullptr};

bool redisplay_work(void *data) { return PLIV_handleRedisplay(data); }

void set_cv_handler(Widget w, XtPointer client, XEvent *ev, Boolean *cont) {
  PLIV_SetcSV(w, client, ev, reinterpret_cast<char *>(cont));
}
void unset_cv_handler(Widget w, XtPointer client, XEvent *ev, Boolean *cont) {
  PLIV_unSetcSV(w, client, ev, reinterpret_cast<char *>(cont));
}
void map_state_handler(Widget w, XtPointer client, XEvent *ev, Boolean *cont) {
  PLIV_mapStateChanged(w, client, ev, reinterpret_cast<char *>(cont));
}
void expose_handler(Widget w, XtPointer client, XEvent *ev, Boolean *cont) {
  PLIV_expose_EV(static_cast<Widget>(client != nullptr ? client : w), client, ev, reinterpret_cast<char *>(cont));
}
void close_cb(Widget w, XtPointer client, XtPointer call) { PLIV_ButtClose_pushed(w, client, call); }
void input_cb(Widget w, XtPointer client, XtPointer call) { g_input.input(w, client, call); }
int x_error_handler(Display *dpy, XErrorEvent *ev) { return PLIV_XErrHandler(dpy, ev); }
void xt_warning_handler(String msg) { PLIV_XtWarn_handler(msg); }

// The workproc registry's callback, run at idle times of the toolkit.
Boolean workproc_trampoline(XtPointer data) {
  auto *cb = reinterpret_cast<bool (*)(void *)>(data);
  return cb(nullptr) ? True : False;
}
bool (*g_pending_workproc)(void *) = nullptr;  // asked for before the application opened

bool ensure_records() {
  if (PLIVg_CF == nullptr) {
    PLIVg_CF = PLIV_Create_CommonFields();
    // Common fields made again (after a shut-down) count the windows open.
    if (PLIVg_CF != nullptr && PLIVg_SVv != nullptr)
      for (int i = 0; i < PLIVg_N_SVv; ++i) PLIVg_CF->OpenViewerCount += PLIVg_SVv[i].Open ? 1 : 0;
  }
  if (PLIVg_CF == nullptr || PLIVg_CF->X == nullptr) return false;
  if (PLIVg_SVv == nullptr) {
    PLIVg_SVv = PLIV_Alloc_SurfaceViewer_Struct(PLIV_MAX_SURF_VIEWERS);
    if (PLIVg_SVv == nullptr) return false;
    PLIVg_N_SVv = PLIV_MAX_SURF_VIEWERS;
  }
  return true;
}

// The eye axis of the viewers: one screen-fixed axis object named "Eye
// Axis" in the object vector, made with the first viewer window when the
// program has none (the viewers' set-up turns it to their view).
void ensure_eye_axis() {
  static const char FuncName[] = "PLIV_X_SurfaceViewer_Create";
  if (PLIVg_DOv == nullptr) return;
  for (int i = 0; i < PLIVg_N_DOv; ++i)
    if (PLIVg_DOv[i].ObjectType == AO_type) {
      const auto *ax = static_cast<const PLIV_Axis *>(PLIVg_DOv[i].OP);
      if (ax != nullptr && ax->Name != nullptr && std::strcmp(ax->Name, "Eye Axis") == 0) return;
    }
  PLIV_Axis *eye = PLIV_Alloc_Axis("Eye Axis", AO_type);
  if (eye == nullptr || !PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, eye, AO_type, PLIV_SCREEN)) {
    std::fprintf(stderr, "Error %s: Failed to add the eye axis.\n", FuncName);
    PLIV_Free_Axis(eye);
  }
}

// A viewer opened beside others shows what they show: it is set up for the
// group of the lowest-numbered open viewer that shows a state (its view
// states, objects and view), and its picture is queued at once.
void setup_like_open_viewers(int ic) {
  static const char FuncName[] = "PLIV_X_SurfaceViewer_Create";
  PLIV_SurfaceViewer *sv = &PLIVg_SVv[ic];
  if (PLIVg_DOv == nullptr) return;
  // A re-opened viewer keeps what it showed; one that shows no state is
  // set up.
  if (sv->N_DO > 0 && sv->iState >= 0 && sv->State != nullptr && sv->Focus_DO_ID >= 0) return;
  for (int i = 0; i < PLIV_MAX_SURF_VIEWERS && i < PLIVg_N_SVv; ++i) {
    const PLIV_SurfaceViewer &other = PLIVg_SVv[i];
    if (i == ic || !other.Open || other.N_DO <= 0 || other.iState < 0 || other.CurGroupName == nullptr) continue;
    char *group[1] = {other.CurGroupName};
    PLIV_SurfSpecFile spec{};
    spec.Group = group;
    spec.N_GroupCount = 1;
    // The other viewer's current state is the one to show: its states are
    // registered first and it is made current, where the set-up starts.
    if (other.State != nullptr && PLIV_RegisterSpecSO(&spec, sv, PLIVg_DOv, PLIVg_N_DOv, 0)) {
      const int s = PLIV_WhichState(other.State, sv, other.CurGroupName);
      if (s >= 0) {
        sv->iState = s;
        sv->State = sv->VSv[s].Name;
      }
    }
    if (!PLIV_SetupSVforDOs(&spec, PLIVg_DOv, PLIVg_N_DOv, sv, 0))
      std::fprintf(stderr, "Error %s: Failed to set up viewer %d like viewer %d.\n", FuncName, ic, i);
    return;
  }
}

void apply_startup_position(Widget shell, const PLIV_StartupPosition &p) {
  if (!p.has_position) return;
  XtVaSetValues(shell, XmNx, static_cast<Position>(p.x), XmNy, static_cast<Position>(p.y), nullptr);
  if (!p.has_size) return;
  // A window larger than the screen is made the screen's size.
  Screen *screen = XtScreen(shell);
  int width = p.width, height = p.height;
  if (screen != nullptr && (width > WidthOfScreen(screen) || height > HeightOfScreen(screen))) {
    width = std::min(width, WidthOfScreen(screen));
    height = std::min(height, HeightOfScreen(screen));
    std::fprintf(stderr,
                 "oo     Warning PLIV_Position_Original: the size %d x %d is larger than the screen; the window is %d "
                 "x %d\n",
                 p.width, p.height, width, height);
  }
  XtVaSetValues(shell, XmNwidth, static_cast<Dimension>(std::max(width, 1)),
                XmNheight, static_cast<Dimension>(std::max(height, 1)), nullptr);
}

}  // namespace

void *PLIV_viewer_app_context(void) { return g_app; }

void PLIV_viewer_process_pending(void) {
  if (g_app == nullptr) return;
  // The toolkit runs its work procedures (the queued redraws) only when it
  // would otherwise wait: they are run here once the events are handled,
  // until none is left or they stop making progress.
  for (int round = 0; round < 64; ++round) {
    while (XtAppPending(g_app) != 0) XtAppProcessEvent(g_app, XtIMAll);
    if (PLIV_workproc_count() == 0) break;
    const int before = PLIV_workproc_count();
    const bool done = PLIV_workproc_callback(nullptr);
    if (done) continue;
    if (XtAppPending(g_app) == 0 && PLIV_workproc_count() >= before) break;
  }
}

void PLIV_add_viewer_workproc(bool (*callback)(void *)) {
  if (callback == nullptr) return;
  if (g_app == nullptr) {
    g_pending_workproc = callback;
    return;
  }
  XtAppAddWorkProc(g_app, workproc_trampoline, reinterpret_cast<XtPointer>(callback));
}

void PLIV_install_viewer_input_hooks(const PLIV_ViewerInputHooks &hooks) {
  g_input = ORNU_with_defaults(hooks, kHeadless);
}
const PLIV_ViewerInputHooks &PLIV_viewer_input_hooks(void) { return g_input; }

bool PLIV_X_SurfaceViewer_Create(void) {
  static const char FuncName[] = "PLIV_X_SurfaceViewer_Create";
  if (!ensure_records()) {
    std::fprintf(stderr, "Error %s: Failed to make the viewer records.\n", FuncName);
    return false;
  }
  // A new window starts outside clipping-plane mode, with no plane file
  // pending.
  PLIV_ClipPlaneState *clip = PLIV_clip_planes();
  clip->clippingPlaneMode = 0;
  std::free(clip->clippingPlaneFile);
  clip->clippingPlaneFile = nullptr;
  int ic = -1;
  bool first = false;
  if (g_openings == 0) {
    ic = 0;
    first = true;
  } else {
    for (int i = 0; i < PLIV_MAX_SURF_VIEWERS && i < PLIVg_N_SVv; ++i)
      if (!PLIVg_SVv[i].Open) {
        ic = i;
        break;
      }
    if (ic < 0) {
      std::fprintf(stderr, "Error %s: Cannot open more than %d viewers.\n", FuncName, PLIV_MAX_SURF_VIEWERS);
      return false;
    }
  }
  PLIV_SurfaceViewer *sv = &PLIVg_SVv[ic];
  PLIV_X *x = sv->X;
  PLIV_GLWindow *gw = PLIV_gl_window(ic);

  const bool reopen = !first && x->TOPLEVEL != nullptr;
  if (reopen) {
    // Re-open: the widgets, menus and placement of the earlier opening.
    Widget shell = static_cast<Widget>(x->TOPLEVEL);
    XtRealizeWidget(shell);
    XSync(XtDisplay(shell), False);
    PLIV_register_workproc(redisplay_work, x->GLXAREA);
    gw->redisplay_pending = 0;
  } else {
    Widget shell = nullptr;
    Display *dpy = nullptr;
    if (first && g_app == nullptr) {
      PLIVg_CF->OpenViewerCount = 0;
      int argc = 1;
      XtAppContext app = nullptr;
      XtSetLanguageProc(nullptr, nullptr, nullptr);
      // XtOpenApplication ends the process when no display can be opened:
      // look first, so that a missing display is a failure to report.
      Display *probe = XOpenDisplay(nullptr);
      if (probe == nullptr) {
        std::fprintf(stderr, "Error %s: Cannot open display '%s'.\n", FuncName, XDisplayName(nullptr));
        return false;
      }
      XCloseDisplay(probe);
      shell = XtOpenApplication(&app, "PLIV", nullptr, 0, &argc, g_argv, PLIV_get_fallbackResources(),
                                topLevelShellWidgetClass, nullptr, 0);
      g_app = app;
      PLIVg_CF->X->AppContext = app;
      dpy = XtDisplay(shell);
      g_display = dpy;
      XtAppSetWarningHandler(app, xt_warning_handler);
      PLIVg_CF->X->ControllerDisplay = dpy;
      XSetErrorHandler(x_error_handler);
      if (g_pending_workproc != nullptr) PLIV_add_viewer_workproc(g_pending_workproc);
      g_pending_workproc = nullptr;
    } else {
      // Common fields made again after a shut-down keep the application's
      // connection.
      if (PLIVg_CF->X->ControllerDisplay == nullptr) {
        PLIVg_CF->X->ControllerDisplay = g_display;
        PLIVg_CF->X->AppContext = g_app;
      }
      dpy = static_cast<Display *>(PLIVg_CF->X->ControllerDisplay);
      // Common fields made again after a shutdown have not met the
      // application yet: its display serves.
      if (dpy == nullptr && g_app != nullptr) {
        Display **displays = nullptr;
        Cardinal n = 0;
        XtGetDisplays(g_app, &displays, &n);
        if (n > 0) dpy = displays[0];
        XtFree(reinterpret_cast<char *>(displays));
        PLIVg_CF->X->ControllerDisplay = dpy;
        PLIVg_CF->X->AppContext = g_app;
      }
      if (dpy == nullptr) {
        std::fprintf(stderr, "Error %s: No display for the viewer.\n", FuncName);
        return false;
      }
      shell = XtVaAppCreateShell("PLIV", "Pliv", topLevelShellWidgetClass, dpy, XmNinitialResourcesPersistent, False,
                                 nullptr);
    }
    x->TOPLEVEL = shell;
    x->XDisplay = dpy;
    gw->display = dpy;
    XtAddEventHandler(shell, StructureNotifyMask, False, map_state_handler, nullptr);
    XtAddEventHandler(shell, EnterWindowMask, False, set_cv_handler, nullptr);
    XtAddEventHandler(shell, LeaveWindowMask, False, unset_cv_handler, nullptr);

    Widget mainw = XmCreateMainWindow(shell, const_cast<char *>("mainw"), nullptr, 0);
    XtManageChild(mainw);
    Widget menubar = XmCreateMenuBar(mainw, const_cast<char *>("menubar"), nullptr, 0);
    XtManageChild(menubar);
    PLIV_build_viewer_menus(menubar, ic);

    Widget frame = XmCreateFrame(mainw, const_cast<char *>("frame"), nullptr, 0);
    x->FRAME = frame;
    XtManageChild(frame);
    if (PLIV_glw_drawing_area_class() == nullptr) {
      std::fprintf(stderr,
                   "** ERROR: glwMDrawingAreaWidgetClass is NULL\n"
                   "   This might be an error in GLwDrawA.h where the class is\n"
                   "   not referenced using 'extern'.  An alternative is to use\n"
                   "   the local build of libGLws.a.\n");
      PLIV_end_application(1);
    }
    // Each window asks for the visual itself: the lists are the same, so
    // it gets slot 0's, and no window keeps a record another one frees.
    Widget area = PLIV_create_viewer_drawing_area(frame, "glxarea");
    if (area == nullptr) {
      // A warning, not the toolkit's error, which would end the program:
      // the window is refused and the viewer goes on.
      XtAppWarning(g_app, "no good visual");
      std::fprintf(stderr, "Error %s: no good visual\n", FuncName);
      XtDestroyWidget(shell);
      x->TOPLEVEL = x->FRAME = nullptr;
      if (first) g_openings = -1;  // the application stays open; the next call is not the first
      return false;
    }
    x->GLXAREA = area;
    x->VisualInfo = PLIV_glw_visual_info(area);
    int dbl = 1;
    if (x->VisualInfo != nullptr) glXGetConfig(dpy, static_cast<XVisualInfo *>(x->VisualInfo), GLX_DOUBLEBUFFER, &dbl);
    x->DOUBLEBUFFER = dbl != 0 ? 1 : 0;
    const unsigned long cmap = PLIV_getShareableColormap(sv);
    if (cmap == 0) PLIV_end_application(1);
    x->CMAP = reinterpret_cast<void *>(cmap);
    XtVaSetValues(area, XmNcolormap, static_cast<Colormap>(cmap), nullptr);
    XtAddCallback(area, "inputCallback", input_cb, nullptr);

    XtVaSetValues(shell, XmNdeleteResponse, XmDO_NOTHING, nullptr);
    Atom protocols = XmInternAtom(dpy, const_cast<char *>("WM_PROTOCOLS"), False);
    Atom delete_window = XmInternAtom(dpy, const_cast<char *>("WM_DELETE_WINDOW"), False);
    XmAddProtocolCallback(shell, protocols, delete_window, close_cb, nullptr);
    if (first) apply_startup_position(shell, PLIV_Position_Original());
    XtRealizeWidget(shell);
    PLIV_note_viewer_window_made();

    int ref = -1;
    for (int i = PLIV_MAX_SURF_VIEWERS - 1; i >= 0; --i)
      if (i != ic && i < PLIVg_N_SVv && PLIVg_SVv[i].Open && PLIVg_SVv[i].X->TOPLEVEL != nullptr) {
        ref = i;
        break;
      }
    if (ref >= 0)
      PLIV_PositionWindow_current(shell, PLIVg_SVv[ref].X->TOPLEVEL, 1);
    else if (PLIV_isEnv("PLIV_StartUpLocation", "POINTER") != nullptr)
      PLIV_PositionWindow_current(shell, nullptr, 6);
    PLIV_SV_measure_DrawAreaOffsets(sv);
    if (KDX_x11_redraw_mode() != 0) {
      XtInsertEventHandler(mainw, StructureNotifyMask, False, expose_handler, mainw, XtListHead);
      if (ORNU_yesenv("ORNU_X11_REDRAW_VERB"))
        std::printf("++ add event handler for resize of OpenGL surface window\n");
    }
  }
  if (g_openings < 0) g_openings = 0;
  ensure_eye_axis();
  sv->Open = 1;
  ++PLIVg_CF->OpenViewerCount;
  ++g_openings;
  // Beyond the window itself: a viewer opened beside others is set up as
  // they are and drawn without waiting for a pointer event.
  if (!first) setup_like_open_viewers(ic);
  PLIV_UpdateViewerCursor(sv);
  PLIV_UpdateViewerTitle(sv);
  if (!reopen) PLIV_postRedisplay(x->GLXAREA, nullptr, nullptr);  // the re-opening queued its own
  return true;
}

void PLIV_ButtOpen_pushed(PLIV_Widget, void *, void *) {
  if (!PLIV_X_SurfaceViewer_Create())
    std::fprintf(stderr, "Error %s: Failed in PLIV_X_SurfaceViewer_Create.\n", "PLIV_ButtOpen_pushed");
}

void PLIV_ButtClose_pushed(PLIV_Widget w, void *, void *) {
  static const char FuncName[] = "PLIV_ButtClose_pushed";
  int ic = -1;
  for (int i = 0; PLIVg_SVv != nullptr && i < PLIV_MAX_SURF_VIEWERS && i < PLIVg_N_SVv; ++i) {
    const PLIV_X *x = PLIVg_SVv[i].X;
    if (x != nullptr && w != nullptr && (x->TOPLEVEL == w || x->GLXAREA == w)) {
      ic = i;
      break;
    }
  }
  if (ic < 0) {
    std::fprintf(stderr, "Error %s: Widget not Found!.\n", FuncName);
    return;
  }
  PLIV_SurfaceViewer *sv = &PLIVg_SVv[ic];
  if (!sv->Open) {
    // A second close must not lower the open count again (it would end the
    // application while other viewers are open).
    std::fprintf(stderr, "--     Error %s (%s:%d):\nViewer %d already closed (%d)\n", FuncName, __FILE__, __LINE__, ic,
                 sv->Open);
    return;
  }
  PLIV_GLWindow *gw = PLIV_gl_window(ic);
  if (sv->GVS != nullptr && sv->GVS[sv->StdView].ApplyMomentum && gw->momentum_timer != 0) {
    XtRemoveTimeOut(gw->momentum_timer);
    gw->momentum_timer = 0;
  }
  // Both kinds of queued redraw of this window go: the re-opening's and the
  // posted ones.
  PLIV_remove_workproc2(redisplay_work, sv->X->GLXAREA);
  PLIV_remove_workproc2(PLIV_handleRedisplay, sv->X->GLXAREA);
  gw->redisplay_pending = 0;
  if (sv->X->TOPLEVEL != nullptr) XtUnrealizeWidget(static_cast<Widget>(sv->X->TOPLEVEL));
  // The window is gone: its context must be bound again after a re-opening.
  // Volumes keep no textures here (volume rendering draws nothing), so none
  // need marking as unloaded.
  PLIV_forget_current_context();
  sv->Open = 0;
  --PLIVg_CF->OpenViewerCount;
  if (PLIVg_CF->OpenViewerCount <= 0) {
    PLIVg_CF->OpenViewerCount = 0;
    PLIV_X_PlivCont *pc = PLIVg_CF->X != nullptr ? PLIVg_CF->X->PlivCont : nullptr;
    if (pc != nullptr && pc->AppShell != nullptr) {
      XtDestroyWidget(static_cast<Widget>(pc->AppShell));
      pc->AppShell = nullptr;
      pc->AllViewLockToggle = nullptr;
    }
    PLIV_end_application(0);
  }
}

void PLIV_SetcSV(PLIV_Widget w, void *, void *, char *) {
  int ic = -1;
  PLIV_SurfaceViewer *sv = PLIV_widget_viewer(w, &ic);
  if (sv == nullptr) {
    std::fprintf(stderr, "Error %s: Failed in macro PLIV_ANY_WIDGET2SV.\n", "PLIV_SetcSV");
    return;
  }
  PLIVg_CF->PointerLastInViewer = ic;
  PLIV_gl_window(ic)->redisplay_cause = PLIV_REDISPLAY_CURRENT_VIEWER;
  sv->ResetGLStateVariables = 1;
  PLIV_postRedisplay(w, nullptr, nullptr);
  // The post keeps a pending cause; a cause set before it is kept too.
  PLIV_gl_window(ic)->redisplay_cause = PLIV_REDISPLAY_CURRENT_VIEWER;
}

void PLIV_unSetcSV(PLIV_Widget, void *, void *, char *) {}

unsigned long PLIV_getShareableColormap_Eng(void *visual_info, void *display) {
  static const char FuncName[] = "PLIV_getShareableColormap_Eng";
  auto *vi = static_cast<XVisualInfo *>(visual_info);
  auto *dpy = static_cast<Display *>(display);
  if (vi == nullptr || dpy == nullptr) return 0;
  if (vi->c_class != TrueColor) {
    std::fprintf(stderr, "**     Critical %s (%s:%d):\nPLIV has no no support for non-TrueColor visual\n", FuncName,
                 __FILE__, __LINE__);
    return 0;
  }
  const Window root = RootWindow(dpy, vi->screen);
  if (XmuLookupStandardColormap(dpy, vi->screen, vi->visualid, vi->depth, XA_RGB_DEFAULT_MAP, False, True)) {
    XStandardColormap *maps = nullptr;
    int n = 0;
    if (XGetRGBColormaps(dpy, root, &maps, &n, XA_RGB_DEFAULT_MAP)) {
      for (int i = 0; i < n; ++i)
        if (maps[i].visualid == vi->visualid) {
          const Colormap c = maps[i].colormap;
          XFree(maps);
          return c;
        }
      XFree(maps);
    }
  }
  return XCreateColormap(dpy, root, vi->visual, AllocNone);
}

unsigned long PLIV_getShareableColormap(PLIV_SurfaceViewer *sv) {
  if (sv == nullptr || sv->X == nullptr || sv->X->XDisplay == nullptr) return 0;
  return PLIV_getShareableColormap_Eng(sv->X->VisualInfo, sv->X->XDisplay);
}

int PLIV_XErrHandler(void *display, void *error_event) {
  static const char FuncName[] = "PLIV_XErrHandler";
  char text[256] = "(null)";
  auto *ev = static_cast<XErrorEvent *>(error_event);
  if (display != nullptr && ev != nullptr)
    XGetErrorText(static_cast<Display *>(display), ev->error_code, text, sizeof text - 1);
  std::fprintf(stderr, "oo     Warning %s (%s:%d):\n", FuncName, __FILE__, __LINE__);
  std::fprintf(stderr, "Intercepted X11 error: %s\nWill attempt to proceed but trouble might ensue.\n", text);
  std::fprintf(stderr, "++     Notice %s (%s:%d @%s):\nTrace At Xerr\n", FuncName, __FILE__, __LINE__, PLIV_time());
  PLIV_PrintTraceStack();
  return 0;
}

bool PLIV_PositionWindow_current(PLIV_Widget new_shell, PLIV_Widget reference, int location) {
  return PLIV_PositionWindowRelative_current(static_cast<Widget>(new_shell), static_cast<Widget>(reference), location);
}
