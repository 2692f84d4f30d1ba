// The mask controller window: the one window of the global mask controller
// that every mask shares.  A "Masks" frame holds the expression row (its
// "v" switch and the expression cell), the tract-length row (its switch,
// minimum and maximum), the masks table (one row per mask; the corner adds
// a mask, a row's "x" deletes it with two presses) and the "Load Masks" /
// "Save Masks" buttons, which ask for a ".zarl.mo" file in the file dialog.
//
//   PLIV_cb_createSurfaceCont_MDO(viewer_widget, mask, nullptr);
//   PLIV_install_mask_controller_services();   // once, at start-up
#pragma once

#include "surface/objects/mask_objects.h"
#include "viewer/objects/object_controller.h"
#include "viewer/surface_viewer.h"
// X after the viewer records.
#include <X11/Intrinsic.h>

// Builds the window of the global mask controller for mdo (made current):
// w gives the display (when the controllers have none of their own).  With
// all controllers in one window it is a page of the shared notebook with
// "All Objs.", the "Switch" field and the mask's label; otherwise a window
// of its own.  Its controls do not keep mdo: they act for the controller's
// current mask, so they outlive the deletion of mdo.  Refused with a
// message for an object that is no mask, without common fields, or when
// the window exists already.
void PLIV_cb_createSurfaceCont_MDO(Widget w, XtPointer mdo, XtPointer data);

// The callbacks of "Load Masks" and "Save Masks": open the file dialog,
// whose choice goes to PLIV_LoadMultiMasks / PLIV_SaveMultiMasks.
void PLIV_cb_Masks_Load(Widget w, XtPointer client_data, XtPointer call_data);
void PLIV_cb_Masks_Save(Widget w, XtPointer client_data, XtPointer call_data);

// Installs what the headless mask code asks of the window: cell texts shown
// in their widgets, table rows changed with the widgets, the time-out of
// the two-press delete, the overwrite question, the engine's mask file
// commands ("OpenMaskFileSelection", "SaveMaskFileSelection",
// "OpenMaskFile"), and the mask controller's builder for the controller
// dispatch.
void PLIV_install_mask_controller_services(void);

// Takes the window down and releases it (the controller's settings stay);
// in the shared window only its page goes, the other pages and the shell
// stay.  The controller record forgets every widget that went.
void PLIV_DestroyMaskController(void);
