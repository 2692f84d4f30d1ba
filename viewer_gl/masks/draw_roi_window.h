// The draw-ROI window: the one window in which the current drawn ROI is
// shown (its parent surface, label and value) and acted on with "Undo",
// "Redo", "Join", "Finish", "Save", "Load" and the two-press "delete ROI"
// (viewer/masks/roi_actions.h); its "Draw", "Cont.", "Pen" and "Ornu"
// toggles (draw_roi_toggles.h), the "Switch ROI" chooser
// (roi_switch_list.h) and the distance, save-format and save-extent
// menus; with the engine's commands that open it and its file dialogs
// ("OpenDrawROI", "SaveDrawnROIFileSelection", "OpenDrawnROIFileSelection").
// Building the window switches drawing mode on; closing it hides it, with
// the chooser, and ends drawing mode.
#pragma once

#include "surface/objects/drawn_rois.h"
#include "viewer/surface_viewer.h"
#include "viewer_gl/controls/menu_builder.h"
// X after the viewer records.
#include <X11/Intrinsic.h>

// Opens the window (built on first use on the display of w, else of the
// controllers' display or the first viewer) showing roi; with a null roi
// the fields keep what they showed.
// False when there is no display to open it on.
bool PLIV_OpenDrawROIWindowOn(Widget w, PLIV_DrawnROI *roi);
bool PLIV_OpenDrawROIWindow(PLIV_DrawnROI *roi);
// Makes roi the current ROI and shows it; with null the current ROI and
// the value kept for the next stay, and the fields read "-" and "0".
// Always true.
bool PLIV_InitializeDrawROIWindow(PLIV_DrawnROI *roi);
// The "Label:" text field, null until the window is built.
PLIV_ARROW_FIELD *PLIV_DrawROILabelField(void);
// The "Value:" arrow field, null until the window is built.
PLIV_ARROW_FIELD *PLIV_DrawROIValueField(void);
// Builds the window on the controllers' display (an error when it exists).
void PLIV_CreateDrawROIWindow(void);
// "Close" and the window manager's close: hides the window and the
// chooser and ends drawing mode; nothing is destroyed.
void PLIV_cb_CloseDrawROIWindow(Widget w, XtPointer client, XtPointer call);
// The buttons "Undo", "Redo", "Join", "Finish", "Load" and "Save" on the
// current ROI (Save does nothing without one; both open a file dialog).
void PLIV_cb_DrawROI_Undo(Widget w, XtPointer client, XtPointer call);
void PLIV_cb_DrawROI_Redo(Widget w, XtPointer client, XtPointer call);
void PLIV_cb_DrawROI_Join(Widget w, XtPointer client, XtPointer call);
void PLIV_cb_DrawROI_Finish(Widget w, XtPointer client, XtPointer call);
void PLIV_cb_DrawROI_Load(Widget w, XtPointer client, XtPointer call);
void PLIV_cb_DrawROI_Save(Widget w, XtPointer client, XtPointer call);
// "delete ROI": a press arms (label "DELETE ROI", a 5 s time-out) or, while
// armed, deletes the current ROI; a null widget (the time-out) disarms.
void PLIV_cb_DrawROI_Delete(Widget w, XtPointer client, XtPointer call);
// The delete time-out: PLIV_cb_DrawROI_Delete with a null widget.
void PLIV_delete_timeout_CB(XtPointer client, XtIntervalId *id);
// The window's shell, null until built.
Widget PLIV_DrawROIWindowShell(void);
// Destroys the window and its chooser (its settings stay in the common
// fields).
void PLIV_DestroyDrawROIWindow(void);

// Installs the window's services: the current-ROI hooks of the viewer, the
// delete button's label and time-out, and the three engine commands.
void PLIV_install_draw_roi_window(void);
