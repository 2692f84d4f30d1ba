// The object-controller windows: one per displayable object that can be
// adjusted (surface, graph link, tract network, volume), either in a window
// of its own or, in the shared mode (PLIV_SameSurfCont, the default), as a
// page of the one notebook "ControllerBook" of one shared window.  Building,
// opening, raising, closing and marking open, and the menu helpers shared
// by the controllers.  This header also gathers the API of the modules the
// windows are made of: their common layout (controller_layout.h), the
// builder of each kind (surface_, graph_, tract_ and volume_controller.h),
// the notebook pages (controller_pages.h) and the redraw handlers
// (controller_expose.h).
//
// Record fields as other descriptions name them: TopLevelShell = TLS,
// CommonContShell = SharedContShell, SurfContNotebook = SharedContNotebook,
// ShowCurForeOnly = ShowOneOnly, SwitchDsetList = ChooserList; the arrow
// fields and option menus live in the slots named in
// viewer/objects/object_controller.h.
//
// All run on the toolkit's thread.  A closed controller keeps its widgets
// (its shell is only unrealised), so its settings survive a reopening.
#pragma once

// The viewer records come before the X headers, whose macros (CursorShape)
// clash with their field names.
#include "runtime/upcall_scope.h"
#include "surface/colour/overlay_record.h"
#include "surface/objects/surface_object.h"
#include "viewer/controllers/menu_mappings.h"
#include "viewer/objects/object_controller.h"
#include "viewer/surface_viewer.h"
#include "viewer_gl/controllers/controller_expose.h"
#include "viewer_gl/controllers/controller_layout.h"
#include "viewer_gl/controllers/controller_pages.h"
#include "viewer_gl/controllers/graph_controller.h"
#include "viewer_gl/controllers/surface_controller.h"
#include "viewer_gl/controllers/tract_controller.h"
#include "viewer_gl/controllers/volume_controller.h"
// X after the viewer records.
#include <X11/Intrinsic.h>

// ---- building, opening and closing ----

// Builds the controller of ado with the builder of its kind: surfaces,
// volumes, tracts and graph links, and masks with the installed builder
// below; a graph dataset (no variant) and other kinds are refused with a
// message; a CIFTI domain builds nothing quietly.
void PLIV_cb_createSurfaceCont(Widget w, XtPointer ado, XtPointer data);
// The builders of the kinds whose windows the mask module makes: the mask
// controller's (w gives the display, ado is the mask).  Until the mask
// module installs it a mask builds no window.
typedef struct {
  void (*create_mask_controller)(Widget w, XtPointer ado, XtPointer data);
} PLIV_ControllerBuilders;
void PLIV_install_controller_builders(const PLIV_ControllerBuilders &builders);
const PLIV_ControllerBuilders &PLIV_controller_builders(void);  // the record in force
using PLIV_ControllerBuildersScope =
    ORNU_UpcallScope<PLIV_ControllerBuilders, PLIV_controller_builders, PLIV_install_controller_builders>;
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
// w or its first ancestor that is a shell; null when none.
Widget PLIV_find_flagged_widget(Widget w);

// "more": opens the object's information window, or refills and raises
// it; the button shows inverted while the window is open.
void PLIV_cb_moreNelvost(Widget w, XtPointer ado, XtPointer call_data);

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
