// The operations of the draw-ROI window that need no display, on the
// undo/redo stack of each ROI (viewer/rois/roi_actions.h): the
// window's rename, value, undo, redo, join, finish, save and two-press
// delete on its current ROI.
//
//   PLIV_DrawROI_SetCurrent(roi);
//   PLIV_DrawROI_AddStroke(roi, datum);   // undoable
//   PLIV_DrawROI_Join();                  // closes the path along the surface
//   PLIV_DrawROI_Undo();                  // opens it again
#pragma once

#include "runtime/upcall_scope.h"
#include "surface/log/action_stack.h"
#include "surface/objects/drawn_rois.h"
#include "viewer/surface_viewer.h"

// Pushes a stroke onto roi (its CurrentAction follows): true when added.
bool PLIV_DrawROI_AddStroke(PLIV_DrawnROI *roi, PLIV_ROI_DATUM *ROId);

// ---- the draw-ROI window's operations on its current ROI ----

// The current ROI (null: none) and its setter; the window shows it through
// the draw-ROI window hooks.
PLIV_DrawnROI *PLIV_DrawROI_Current(void);
void PLIV_DrawROI_SetCurrent(PLIV_DrawnROI *roi);

// Rename / new value: refused for a finished ROI (reported once per run of
// refusals; the old label or value stays).  True when applied.
bool PLIV_DrawROI_NewLabel(const char *label);
bool PLIV_DrawROI_NewValue(float value);
// Undo and redo on the current ROI's stack; false (with "Nothing to Undo."
// / "Nothing to Redo.") when there is nothing to do.
bool PLIV_DrawROI_Undo(void);
bool PLIV_DrawROI_Redo(void);
// Closes the open path of the current ROI along its surface, from its last
// node back to its first, as an undoable action.  Refused for no ROI, a
// finished ROI, a path that is not open, end strokes without nodes, a
// missing parent surface or a plane path that does not reach the first
// node ("Failed to close path.\nTry closing with mouse.").
bool PLIV_DrawROI_Join(void);
// Marks the current ROI finished as an undoable action; nothing for a
// finished one.
bool PLIV_DrawROI_Finish(void);
// Saves the current ROI (nothing without one) to fname in the window's
// format and extent.
void PLIV_DrawROI_Save(const char *fname);
// Opens the ROI drawing window for viewer sv (null: the first viewer)
// through the engine command "OpenDrawROI"; false after "Failed to open
// DrawROI" (an error with pop-up) when the engine fails.
bool PLIV_OpenDrawROIController(PLIV_SurfaceViewer *sv);

// The "delete ROI" button: the first press arms (label "DELETE ROI", a
// time-out through the hooks below), a second one deletes the current ROI
// and disarms at once, removing the pending time-out, so that a further
// press never deletes the next ROI without its own first press.  True when
// an ROI was deleted.
bool PLIV_DrawROI_DeletePress(void);
// The time-out of an armed delete: disarms.
void PLIV_DrawROI_DeleteTimeout(void);
// True while a delete is armed.
bool PLIV_DrawROI_DeleteArmed(void);

// What the window gives: the delete button's label, the time-out, and the
// repaint of an ROI's parent surface.  The record starts with headless
// routines that do nothing; a null member installed puts its one back.
typedef struct {
  void (*set_delete_label)(const char *label);
  unsigned long (*add_timeout)(unsigned long ms);
  void (*remove_timeout)(unsigned long id);
} PLIV_DrawROIButtonHooks;
void PLIV_install_draw_roi_button_hooks(const PLIV_DrawROIButtonHooks &hooks);
const PLIV_DrawROIButtonHooks &PLIV_draw_roi_button_hooks(void);  // the record in force
using PLIV_DrawROIButtonHooksScope =
    ORNU_UpcallScope<PLIV_DrawROIButtonHooks, PLIV_draw_roi_button_hooks, PLIV_install_draw_roi_button_hooks>;
