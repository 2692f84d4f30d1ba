// The viewer's top-level windows: opening a viewer into the lowest free of
// the ten slots of the viewer array (the first opening also opens the
// toolkit application on $DISPLAY), re-opening a closed slot, closing
// (the last close ends the application with status 0), and the
// window-level handlers that go with them: the viewer under the pointer,
// the colormap of the GL visual, the X error handler and the forced redraw
// on configure.
//
//   PLIV_X_SurfaceViewer_Create();           // slot 0; opens the application
//   PLIV_X_SurfaceViewer_Create();           // slot 1, right of slot 0
//   PLIV_ButtClose_pushed(PLIVg_SVv[1].X->GLXAREA, nullptr, nullptr);
//
// The viewer array and the common fields are made on the first call when
// the program has not made them.
#pragma once

#include "runtime/upcall_scope.h"
#include "viewer/surface_viewer.h"

// Opens one more viewer window: a shell with a main window, the File,
// View, Tools and Help menus and a framed GL drawing area.  A slot closed
// before is realized again with its widgets.  True when a window was opened
// or re-opened; false after "Error PLIV_X_SurfaceViewer_Create: Cannot open
// more than 10 viewers." when all are open, or after a message when the
// display, the viewer array or a GL visual cannot be had.
bool PLIV_X_SurfaceViewer_Create(void);
// Toolkit callback: opens one more viewer ("Error PLIV_ButtOpen_pushed:
// Failed in PLIV_X_SurfaceViewer_Create." on failure).
void PLIV_ButtOpen_pushed(PLIV_Widget w, void *client_data, void *call_data);
// Toolkit and window-manager callback: closes the viewer owning w (its
// shell or drawing area): its redraw work is removed and its shell
// unrealized (widgets kept).  A widget of no viewer gives "Error
// PLIV_ButtClose_pushed: Widget not Found!." and a viewer already closed an
// error; neither changes anything.  Closing the last open viewer destroys
// the main controller's shell and ends the application with status 0.
void PLIV_ButtClose_pushed(PLIV_Widget w, void *client_data, void *call_data);
// Pointer-entry and pointer-exit handlers of viewer shells: entry makes the
// viewer the pointer's viewer and posts a redraw with cause 5.
void PLIV_SetcSV(PLIV_Widget w, void *client_data, void *event, char *cont);
void PLIV_unSetcSV(PLIV_Widget w, void *client_data, void *event, char *cont);

// The colormap for a TrueColor visual (an XVisualInfo) on display: the
// screen's standard RGB_DEFAULT_MAP for that visual when one can be had,
// else a new one.  0 after "PLIV has no no support for non-TrueColor
// visual" for any other visual class (the caller decides what to do).
unsigned long PLIV_getShareableColormap_Eng(void *visual_info, void *display);
unsigned long PLIV_getShareableColormap(PLIV_SurfaceViewer *sv);

// Xlib error handler: reports the error and the routine trace on standard
// error and returns 0 so that the program goes on.
int PLIV_XErrHandler(void *display, void *error_event);
// Places new_shell relative to reference as PLIV_PositionWindowRelative_current
// does (1 to its right, 6 at the pointer, 8 to its right or left).
bool PLIV_PositionWindow_current(PLIV_Widget new_shell, PLIV_Widget reference, int location);

// The toolkit application context of the viewers (null before the first
// opening).
void *PLIV_viewer_app_context(void);
// Handles every pending toolkit event of the viewers' application and runs
// the queued redraws (PLIV_postRedisplay), so that a program driving the
// viewer sees every requested picture drawn when this returns.
void PLIV_viewer_process_pending(void);

// The idle-time hand-over of the work-procedure registry: runs callback
// at idle times of the viewers' toolkit application (installed as the
// surface library's workproc_install; kept until the application opens).
void PLIV_add_viewer_workproc(bool (*callback)(void *client_data));

// The drawing area's input callback, installed by the keyboard and pointer
// code (nothing happens on input without it, nor for a null member).
typedef void (*PLIV_ViewerInputCallback)(PLIV_Widget w, void *client_data, void *call_data);
typedef struct {
  PLIV_ViewerInputCallback input;
} PLIV_ViewerInputHooks;
// Installs a copy of hooks (a null member: its default).
void PLIV_install_viewer_input_hooks(const PLIV_ViewerInputHooks &hooks);
const PLIV_ViewerInputHooks &PLIV_viewer_input_hooks(void);  // the record in force
using PLIV_ViewerInputHooksScope =
    ORNU_UpcallScope<PLIV_ViewerInputHooks, PLIV_viewer_input_hooks, PLIV_install_viewer_input_hooks>;
