// The "Switch ROI" chooser of the draw-ROI window: a scrolled list of every
// drawn ROI, "label:parent surface" in byte order, that makes the chosen
// ROI the window's current one.
#pragma once

#include "viewer/surface_viewer.h"
// X after the viewer records.
#include <X11/Intrinsic.h>

// "Switch ROI": fills the chooser with every drawn ROI and shows it next
// to place (made on first use).  With no drawn ROIs only the notice "No
// ROIs to choose from." is given and the chooser is not shown.
void PLIV_cb_DrawROI_SwitchROI(Widget place, XtPointer client, XtPointer call);
// Refills a shown chooser (an ROI was renamed); nothing when hidden.
void PLIV_DrawROI_RefreshSwitchList(void);
// A selection in the chooser (call: the list's XmListCallbackStruct): the
// entry's ROI becomes current when it is still registered; a double click
// (default action) also closes the chooser.
void PLIV_cb_SelectSwitchROI(Widget w, XtPointer client, XtPointer call);
// Withdraws the chooser; its entries stay.
void PLIV_cb_CloseSwitchROI(Widget w, XtPointer client, XtPointer call);
void PLIV_DrawROI_CloseSwitchList(void);
// True when the chooser's entries hold roi.
bool PLIV_DrawROI_SwitchListHolds(const void *roi);
// True while the chooser is shown.
bool PLIV_DrawROI_SwitchListShown(void);
// The chooser's list widget, null until first shown.
Widget PLIV_DrawROI_SwitchListWidget(void);
// Destroys the chooser's window and frees its record.
void PLIV_DrawROI_DestroySwitchList(void);
