// The presses, wheel steps and typed values on the mask controller's three
// tables (masks, expression, tract length) and its two "v" toggles.  Every
// handler acts on the global mask controller's tables, whatever widget the
// event came to.
//
// Masks table: the corner "+" (button 1) adds a mask, a row's "x" deletes
// it in two presses; on a data row, button 3 on the centre or size cell
// brings back the initial value, the wheel steps the sizes by a fifth of
// the initial size and the digits A, T and D by one.  Tract-length table:
// the wheel steps the minimum or maximum.  Button 2 anywhere releases the
// pointer grab.
#pragma once

#include <X11/Intrinsic.h>

// Table callbacks (the table record, not used).
void PLIV_cb_SetMaskTableValue(void *table);
void PLIV_cb_SetMaskEvalTableValue(void *table);
void PLIV_cb_SetMaskLenTableValue(void *table);

// Press handlers of the title and data cells (client data: the table).
void PLIV_MaskTableLabel_EV(Widget w, XtPointer data, XEvent *ev, Boolean *go_on);
void PLIV_MaskTableCell_EV(Widget w, XtPointer data, XEvent *ev, Boolean *go_on);
void PLIV_MaskEvalTableLabel_EV(Widget w, XtPointer data, XEvent *ev, Boolean *go_on);
void PLIV_MaskEvalTableCell_EV(Widget w, XtPointer data, XEvent *ev, Boolean *go_on);
void PLIV_MaskLenTableLabel_EV(Widget w, XtPointer data, XEvent *ev, Boolean *go_on);
void PLIV_MaskLenTableCell_EV(Widget w, XtPointer data, XEvent *ev, Boolean *go_on);

// Value-changed callbacks of the "v" toggles.
void PLIV_cb_UseMaskEval_toggled(Widget w, XtPointer data, XtPointer call);
void PLIV_cb_UseMaskLen_toggled(Widget w, XtPointer data, XtPointer call);

// A press on a mask row's title (w set, data the mask's identifier code)
// or the time-out of an armed deletion (w null, data the row number).
void PLIV_cb_Mask_Delete(Widget w, XtPointer data);
// The toolkit time-out of an armed deletion (client data: the row).
void PLIV_delete_mask_timeout_CB(XtPointer data, XtIntervalId *id);
