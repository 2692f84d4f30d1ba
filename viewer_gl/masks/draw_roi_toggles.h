// The four mode toggles of the draw-ROI window, "Draw", "Cont.", "Pen" and
// "Ornu", and the drawing-mode, contour, pen and link-to-volume-viewer
// flags of the common fields that they set.
#pragma once

#include "viewer/surface_viewer.h"
// X after the viewer records.
#include <X11/Intrinsic.h>

// Switches drawing mode on (with the prying of every viewer reset and the
// cursors updated), then makes the four toggles in row showing the flags;
// "Ornu" starts off and clears the link flag.  "Pen" is sensitive only in
// drawing mode.
void PLIV_DrawROI_CreateToggles(Widget row);
// Forgets the toggles (their window is being destroyed).
void PLIV_DrawROI_ForgetToggles(void);
// Shows the link flag in the "Ornu" toggle without calling its callbacks
// (nothing when the window has not been made).
void PLIV_DrawROI_ShowLinkToggle(int on);
// Starts drawing mode through the "Draw" toggle, as a user's click would
// (nothing when it is on or there is no toggle).
void PLIV_DrawROI_StartDrawMode(void);
// Ends drawing mode through the "Draw" toggle, as a user's click would
// (nothing when it is off or there is no toggle).
void PLIV_DrawROI_EndDrawMode(void);

// The toggles' value-changed callbacks; each sets its flag to the
// toggle's state.  Draw: on resets the prying of every viewer; "Pen"
// follows its sensitivity; the cursors are updated.  Cont.: redisplays
// every viewer ("Failed to redisplay." when that fails).  Pen: the cursors
// are updated.  Ornu: turned on without a connection to the volume viewer
// it goes back off with "Cannot link to Ornu.\nNo connection found.";
// with a connection and an ROI colour map the map is sent.
void PLIV_cb_DrawROImode_toggled(Widget w, XtPointer client, XtPointer call);
void PLIV_cb_ContROImode_toggled(Widget w, XtPointer client, XtPointer call);
void PLIV_cb_DrawROIPen_toggled(Widget w, XtPointer client, XtPointer call);
void PLIV_cb_OrnuLink_toggled(Widget w, XtPointer client, XtPointer call);
