// The object-controller windows: one per displayable object that can be
// adjusted (surface, graph link, tract network, volume), either in a window
// of its own or, in the shared mode (PLIV_SameSurfCont, the default), as a
// page of the one notebook "ControllerBook" of one shared window.  Building,
// opening, raising, closing and marking open, the page routines and the
// "Switch" field, and the menu helpers shared by the controllers.
//
// Record fields as other descriptions name them: TopLevelShell = TLS,
// CommonContShell = SharedContShell, SurfContNotebook = SharedContNotebook,
// ShowCurForeOnly = ShowOneOnly, SwitchDsetList = ChooserList; the arrow
// fields and option menus live in the slots named in
// viewer/object_controller.h.
//
// All run on the toolkit's thread.  A closed controller keeps its widgets
// (its shell is only unrealised), so its settings survive a reopening.
#pragma once

#include "runtime/upcall_scope.h"

// The viewer records come before the X headers, whose macros (CursorShape)
// clash with their field names.
#include "surface/colour/overlay_record.h"
#include "surface/objects/surface_object.h"
#include "viewer/controllers/menu_mappings.h"
#include "viewer/controllers/object_controller.h"
#include "viewer/surface_viewer.h"
// X after the viewer records.
#include <X11/Intrinsic.h>

// Panels other modules fill inside a controller: the cross-hair
// information and the colour mapping (rc: an empty vertical row-column;
// ado: the object).  Unset: the frames stay empty.
typedef struct {
  void (*create_xhair_widgets)(Widget rc, void *ado);
  void (*create_cmap_widgets)(Widget rc, void *ado);
} PLIV_ControllerPanelHooks;
void PLIV_set_controller_panel_hooks(const PLIV_ControllerPanelHooks *hooks);  // null removes
const PLIV_ControllerPanelHooks &PLIV_controller_panel_hooks(void);  // the record in force
using PLIV_ControllerPanelHooksScope =
    ORNU_UpcallScope<PLIV_ControllerPanelHooks, PLIV_controller_panel_hooks, PLIV_set_controller_panel_hooks>;

// ---- building, opening and closing ----

// Builds the controller of ado with the builder of its kind: surfaces,
// volumes, tracts and graph links; a graph dataset (no variant) and other
// kinds are refused with a message; a CIFTI domain builds nothing quietly.
void PLIV_cb_createSurfaceCont(Widget w, XtPointer ado, XtPointer data);
// The builders of each kind (w: a widget of the calling window).
void PLIV_cb_createSurfaceCont_SO(Widget w, XtPointer ado, XtPointer data);
void PLIV_cb_createSurfaceCont_GLDO(Widget w, XtPointer ado, XtPointer data);
void PLIV_cb_createSurfaceCont_TDO(Widget w, XtPointer ado, XtPointer data);
void PLIV_cb_createSurfaceCont_VO(Widget w, XtPointer ado, XtPointer data);
// CIFTI objects have no controller of their own: refuses with a message.
void PLIV_cb_createSurfaceCont_CO(Widget w, XtPointer ado, XtPointer data);
// Opens the controller of ado: builds it the first time, raises it later,
// places it next to the viewer window, marks it open.  False for a missing
// object, controller or viewer, and for CIFTI domains.
bool PLIV_viewSurfaceCont(Widget w, void *ado, PLIV_SurfaceViewer *sv);
// Makes sure the controller exists (built, or opened when it has a shell)
// without raising one that is on the screen; in separate mode it is then
// iconified.  False when it cannot be made.
bool PLIV_OpenCloseSurfaceCont(Widget w, void *ado, PLIV_SurfaceViewer *sv);
// Shared mode with the shared window open: opens ado's controller too.
// True in separate mode (nothing to do); false when the shared window is
// closed or ado has no controller.
bool PLIV_OpenSurfCont_if_other(Widget w, void *ado, PLIV_SurfaceViewer *sv);
// Close callback of every controller: unrealises the shell and marks the
// controller (in shared mode, every page) closed.  Does nothing when the
// controller is missing, has no shell or is closed.
void PLIV_cb_closeSurfaceCont(Widget w, XtPointer ado, XtPointer call_data);
// Marks the controller of ado open (flag 1) or closed; in shared mode the
// shared window and every page of its notebook together.  Always true.
bool PLIV_MarkSurfContOpen(int flag, void *ado);
// Realises, maps and raises shell; false for a null shell.
bool PLIV_BringUpSurfContTLS(Widget shell);
bool PLIV_Cont_has_Shell(const PLIV_X_SurfCont *c);
// The objects whose controllers have a page in notebook (each controller's
// current object once), null-terminated, in a static table valid until the
// next call (at most 999).
void **PLIV_DOsInSurfContNotebook(Widget notebook);
// The notebook's last page number; 0 for null.
int PLIV_Notebook_PageCount(Widget notebook);
// w or its first ancestor that is a shell; null when none.
Widget PLIV_find_flagged_widget(Widget w);
// Structure-notify handler of controller forms: drains queued configure
// events, keeps the first height a form was given, and redraws once.
void PLIV_surfcont_expose_EV(Widget w, XtPointer client, XEvent *ev, Boolean *continue_to_dispatch);

// "more": opens the object's information window, or refills and raises
// it; the button shows inverted while the window is open.
void PLIV_cb_moreNelvost(Widget w, XtPointer ado, XtPointer call_data);
// Structure-notify handler of the file dialog: drains queued configure
// events and redraws once.
void PLIV_file_expose_EV(Widget w, XtPointer client, XEvent *ev, Boolean *continue_to_dispatch);

// ---- the parts every controller window shares ----

// The widget a controller's form goes into, with c->TLS set.  Shared mode:
// the shared shell (made on first use with its notebook "ControllerBook",
// page scroller hidden) and a new page of that notebook named after ado's
// label ("page" without one), kept in c->NotebookPage.  Separate mode: a
// shell of its own (class "Pliv", application name "font9" when
// PLIV_SurfContFontSize is "BIG", else "font8") titled title.  A new
// shell's window-manager delete runs close_cb with close_data.  Null after
// a message without a display.
Widget PLIV_ControllerWindow(Widget w, void *ado, PLIV_X_SurfCont *c, const char *title, XtCallbackProc close_cb,
                             XtPointer close_data);
// Shared mode only: adds to the row of c's "Disp. Cont." frame a separator,
// "All Objs.", the "Switch" field (a new value calls switch_cb with
// switch_data) and a label named label_name showing ado's label
// (c->SwitchObjLabel).  cont is the help-name stem ("SurfCont", ...).
void PLIV_ControllerSharedControls(PLIV_X_SurfCont *c, void *ado, const char *cont, const char *label_name,
                                   void (*switch_cb)(void *), void *switch_data);
// Shows a built controller: its page, the shell popped up and realised,
// the notebook managed; marks it open.
void PLIV_ControllerShow(PLIV_X_SurfCont *c, void *ado);

// ---- pages ----

// Takes page out of notebook and destroys it; the pages after it move up
// one number, so that the pages stay numbered 1 to the page count.
void PLIV_RemoveContPage(Widget notebook, Widget page);
// Number (from 1) of the page whose widget is page; 0 when not found.
int PLIV_PageWidgetToNumber(Widget notebook, Widget page);
// 1 when page is the widget of the notebook's current page.
int PLIV_isCurrentContPage(Widget notebook, Widget page);
// True when cp is ado's current colour plane and, with one shared
// controller window, ado's page is the one the notebook shows (false then
// without controller or notebook).
bool PLIV_ADO_isCurColPlane_Shown(const PLIV_OVERLAYS *cp, void *ado);
// Turns the notebook to page number page and shows the number (and the
// page count as maximum) in every built "Switch" field; 0 after an error
// for a null notebook or a page out of range.
int PLIV_SetSurfContPageNumber(Widget notebook, int page);
// Value callback of the "Switch" field of ado's controller.
void PLIV_cb_SurfCont_SwitchPage(void *ado);

// ---- menus ----

// Makes item i (from 1) the current item of a menu; 0 for i below 1 or a
// null record, 1 otherwise (items beyond the menu are ignored).
int PLIV_Set_Menu_Widget(PLIV_MENU_WIDGET *menu, int i);

// ---- showing an object ----

// Brings the upper part of ado's controller up to date when it shows
// another object or its page is not in front: the window title, the
// summary label, a surface's drawing-mode menu and (shared mode) the
// notebook page, which is not turned while a pointer button is held.  1 on
// success; 0 after a message for a null object, a graph dataset (no
// variant), a graph link without its dataset, other kinds, a controller
// without a window or a kind that differs from the object shown before.
int PLIV_Init_SurfCont_SurfParam(void *ado);
int PLIV_Init_SurfCont_SurfParam_SO(PLIV_SurfaceObject *SO);
int PLIV_Init_SurfCont_SurfParam_ADO(void *ado);

// ---- help and snapshots ----

// Writes the help of one kind of controller (0 main, 1 surface, 3 drawn
// ROI, 15 volume, 23 tract, 24 graph, 25 mask) to fname (null: a default
// from the format, "SurfCont_help.txt" or ".rst").  The kind is checked
// before any file is made, and an existing file is only replaced when
// overwriting is allowed.  1 when written, 0 after a message otherwise.
int PLIV_WriteCont_Help(int kind, int format, const char *fname);
// Saves the widget pictures of one kind of controller under root (null:
// "SurfCont").  Snapshots are not made in this build: a notice says so and
// the result is 1 for the kinds above, as a failed snapshot does not change
// it; 0 after "Nothing for this controller" for other kinds.
int PLIV_Snap_AllCont(int kind, const char *root);
