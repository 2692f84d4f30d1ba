// The layout every object-controller window shares: its window or, with
// one shared window, its notebook page; the shared-mode controls of the
// "Disp. Cont." frame; showing a built controller; and the panels other
// modules fill inside it.
#pragma once

#include "runtime/upcall_scope.h"
#include "surface/colour/overlay_record.h"

// The viewer records come before the X headers, whose macros (CursorShape)
// clash with their field names.
#include "viewer/objects/object_controller.h"
#include "viewer/surface_viewer.h"
// X after the viewer records.
#include <X11/Intrinsic.h>

// Panels other modules fill inside a controller: the cross-hair
// information and the colour mapping (rc: an empty vertical row-column;
// ado: the object), built once and then filled: the cross-hair fields for
// the object's selection, the colour-mapping block for plane, the
// controller's current plane.  Until installed (and for a null member) the
// frames stay empty and nothing is filled.
typedef struct {
  void (*create_xhair_widgets)(Widget rc, void *ado);
  void (*create_cmap_widgets)(Widget rc, void *ado);
  void (*fill_xhair_widgets)(void *ado);
  void (*fill_cmap_widgets)(void *ado, PLIV_OVERLAYS *plane);
} PLIV_ControllerPanelHooks;
void PLIV_install_controller_panel_hooks(const PLIV_ControllerPanelHooks &hooks);
const PLIV_ControllerPanelHooks &PLIV_controller_panel_hooks(void);  // the record in force
using PLIV_ControllerPanelHooksScope =
    ORNU_UpcallScope<PLIV_ControllerPanelHooks, PLIV_controller_panel_hooks, PLIV_install_controller_panel_hooks>;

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
