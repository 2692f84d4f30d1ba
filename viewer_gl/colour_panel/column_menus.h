// The menus of the colour-mapping panel that act on the current colour
// plane: the column selectors "I", "T" and "B" (an option menu of the
// dataset's columns, or an arrow field holding the column index when the
// dataset has PLIV_ArrowFieldSelectorTrigger columns or more, 200 by
// default) and the mode menus "Bias", "Col" and "IxT".
#pragma once

#include <X11/Intrinsic.h>

#include "viewer_gl/controls/menu_builder.h"

// A new item vector for selector kind 0 (I), 1 (T) or 2 (B) of ado's
// current plane: item k stands for column k (label "k: <column label>", or
// the placeholder "sb<k-1>" where the selector is an arrow field; datum
// k + 1; callback PLIV_cb_SwitchIntensity, ...Threshold or ...Brightness),
// ended by an item with a null label; *N gets the column count.  Null after
// "NULL ado", "NULL SurfCont", "NULL curColPlane", "NULL
// curColPlane->dset_link", "NULL nel", "no vecs" or "No such what".
// Released with PLIV_FreeMenuVector.
PLIV_MENU_ITEM *PLIV_FormSwitchColMenuVector(void *ado, int kind, int *N);

// Activation of a selector item (client data: the builder's callback
// record, whose datum is column + 1 and whose container is the object):
// nothing for the column already set, else the all-linked switch on the
// current plane; choosing a threshold column also switches thresholding on.
void PLIV_cb_SwitchIntensity(Widget w, XtPointer client, XtPointer call);
void PLIV_cb_SwitchThreshold(Widget w, XtPointer client, XtPointer call);
void PLIV_cb_SwitchBrightness(Widget w, XtPointer client, XtPointer call);
// New-value callback of the arrow field that stands for selector kind
// when there are many columns (data: the object).
void PLIV_SwitchColumnField(void *ado, int kind);

// Activation of the items of "Bias" ("-" 1, "x" 2, "y" 3, "z" 4, "n" 5),
// "Col" ("Dir" 1, "NN" 2, "Int" 3) and "IxT" ("None" 1, "Pls1" 2, "Same"
// 3, "Stat" 4) (client data: the builder's callback record).  Each sets
// its mode on the current plane when it differs, recolours and redraws,
// and refreshes the cross-hair fields.
void PLIV_cb_SetCoordBias(Widget w, XtPointer client, XtPointer call);
void PLIV_cb_SetCmapMode(Widget w, XtPointer client, XtPointer call);
void PLIV_cb_SetLinkMode(Widget w, XtPointer client, XtPointer call);

// Builds the option menu of one of the tables above (managed) in parent
// into rec (n_items + 1 slots), with its help; returns slot 0.
Widget PLIV_BuildModeMenu(Widget parent, const char *title, const char *const *items, int n_items,
                          XtCallbackProc callback, void *ado, const char *help_name, const char *hint,
                          PLIV_MENU_WIDGET *rec);
