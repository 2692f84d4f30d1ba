// The menu bar of a viewer window: the File, View, Tools and Help tables
// and their callbacks.  Every callback receives the menu callback record
// whose container id is the viewer's index; requests that the engine
// carries out (view files, toggles, help and log windows) are queued as
// engine commands, the rest go through the window actions below.
#pragma once

#include "runtime/upcall_scope.h"
#include "viewer/surface_viewer.h"
#include "viewer_gl/controls/menu_builder.h"

// The four tables (each ended by a row of nulls) and their entry counts.
extern const PLIV_MENU_ITEM PLIV_FileMenu[];
extern const PLIV_MENU_ITEM PLIV_ViewMenu[];
extern const PLIV_MENU_ITEM PLIV_ToolsMenu[];
extern const PLIV_MENU_ITEM PLIV_HelpMenu[];
extern const PLIV_MENU_ITEM PLIV_FileOpenMenu[];  // attached to no menu

// Slots of the entries that other code sets.
enum {
  PLIV_FILE_MENU_CLOSE = 3,
  PLIV_VIEW_MENU_CROSSHAIR = 5,
  PLIV_HELP_MENU_IO_NOTIFY = 9,
  PLIV_HELP_MENU_ECHO_KEYPRESS = 10,
  PLIV_HELP_MENU_MEMTRACE = 11
};

// Window actions of other windows that the menus open (controllers, the
// ROI drawing window, the information windows).  Until they are
// installed (and for a null member) the menu entry says that the window is
// not available.
typedef struct {
  void (*open_main_controller)(void);
  // Opens or raises the controller of object ado for viewer sv; false when
  // the object has none.
  bool (*open_object_controller)(void *ado, PLIV_SurfaceViewer *sv);
  void (*open_viewer_controller)(PLIV_SurfaceViewer *sv);
  void (*open_draw_roi)(PLIV_SurfaceViewer *sv);
  void (*show_common_info)(void);
  void (*show_viewer_info)(PLIV_SurfaceViewer *sv);
  void (*show_object_info)(void *ado);
} PLIV_ViewerMenuActions;
void PLIV_install_viewer_menu_actions(const PLIV_ViewerMenuActions &actions);
const PLIV_ViewerMenuActions &PLIV_viewer_menu_actions(void);  // the record in force
using PLIV_ViewerMenuActionsScope =
    ORNU_UpcallScope<PLIV_ViewerMenuActions, PLIV_viewer_menu_actions, PLIV_install_viewer_menu_actions>;

// Builds the four menus of viewer isv into the menu bar and its menu
// records, makes Help the menu bar's help entry and sets the toggles from
// the viewer's flags and the common fields without notification.
void PLIV_build_viewer_menus(void *menubar, int isv);
// Sets the toggle in slot of menu record mw to value without notification
// (nothing when the slot has no widget).
void PLIV_set_menu_toggle(PLIV_MENU_WIDGET *mw, int slot, bool value);
// The state of that toggle (false without a widget).
bool PLIV_menu_toggle_state(const PLIV_MENU_WIDGET *mw, int slot);

// The callbacks (widget, the menu callback record, call data).
void PLIV_cb_FileSaveView(Widget w, XtPointer client, XtPointer call);
void PLIV_cb_FileLoadView(Widget w, XtPointer client, XtPointer call);
void PLIV_cb_FileClose(Widget w, XtPointer client, XtPointer call);
void PLIV_cb_FileOpenSpec(Widget w, XtPointer client, XtPointer call);
void PLIV_cb_FileOpenSurf(Widget w, XtPointer client, XtPointer call);
void PLIV_cb_viewPlivCont(Widget w, XtPointer client, XtPointer call);
void PLIV_cb_viewSurfaceCont(Widget w, XtPointer client, XtPointer call);
void PLIV_cb_viewViewerCont(Widget w, XtPointer client, XtPointer call);
void PLIV_cb_toggle_crosshair(Widget w, XtPointer client, XtPointer call);
void PLIV_cb_toggle_node_in_focus(Widget w, XtPointer client, XtPointer call);
void PLIV_cb_toggle_selected_faceset(Widget w, XtPointer client, XtPointer call);
void PLIV_cb_ToolsDrawROI(Widget w, XtPointer client, XtPointer call);
void PLIV_cb_helpWeb(Widget w, XtPointer client, XtPointer call);
void PLIV_cb_helpUsage(Widget w, XtPointer client, XtPointer call);
void PLIV_cb_helpMessageLog(Widget w, XtPointer client, XtPointer call);
void PLIV_cb_helpPLIVGlobal(Widget w, XtPointer client, XtPointer call);
void PLIV_cb_helpViewerStruct(Widget w, XtPointer client, XtPointer call);
void PLIV_cb_helpSurfaceStruct(Widget w, XtPointer client, XtPointer call);
void PLIV_cb_helpIO_notify(Widget w, XtPointer client, XtPointer call);
void PLIV_cb_helpEchoKeyPress(Widget w, XtPointer client, XtPointer call);
void PLIV_cb_helpMemTrace(Widget w, XtPointer client, XtPointer call);

// The toolkit warning handler: every warning goes into the message log as
// "  X11 Warning <n>:<text>", and the 1st, 11th, 21st ... also print a
// notice pointing to Help->Message Log.
void PLIV_XtWarn_handler(char *message);
// The number of toolkit warnings handled so far.
long PLIV_XtWarn_count(void);
// An Xlib error handler that reports "Intercepted fatal X11 error: <text>"
// and returns the error code (-1 without an event).
int PLIV_XtErr_handler(void *display, void *error_event);
