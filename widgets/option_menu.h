// Option menus: one choice out of a contiguous range of integers, shown as
// a label, a button with the current item and a pull-down pane of one push
// button per value.  They are arrow-value records (arrow_value.h), read and
// set with the same assignments and reporting through the same callback.
// Also the refit that rebuilds a menu for a new range reusing its buttons,
// the column rule for long panes, and colour menus over the overlay colours.
//
// All run on the one GUI thread.
#pragma once

#include <X11/Intrinsic.h>

#include "widgets/arrow_value.h"

struct KDX_DC;

// Makes a managed option menu for min..max (no items when max < min) with
// the initial value selected.  Null for a null parent.
KDX_arrowval *new_KDX_optmenu(Widget parent, const char *label, int min, int max, int initial, int decimal_places,
                              KDX_arrowval_callback value_callback, void *value_data,
                              KDX_arrowval_text_function text_function, void *text_data);
// The option menu with its label inside the option-menu widget.
KDX_arrowval *new_KDX_optmenu_orig(Widget parent, const char *label, int min, int max, int initial,
                                   int decimal_places, KDX_arrowval_callback value_callback, void *value_data,
                                   KDX_arrowval_text_function text_function, void *text_data);
// The same with the label as a separate widget beside the menu.
KDX_arrowval *new_KDX_optmenu_64fix(Widget parent, const char *label, int min, int max, int initial,
                                    int decimal_places, KDX_arrowval_callback value_callback, void *value_data,
                                    KDX_arrowval_text_function text_function, void *text_data);
// Rebuilds the items for a new range, reusing the existing push buttons in
// order and unmanaging (never destroying) the surplus.  A range above the
// item limit (ORNU_MAX_OPTMENU) is cut, with a warning on the first cut of
// the process.  Nothing for null or a field without a pane.
void refit_KDX_optmenu(KDX_arrowval *av, int min, int max, int initial, int decimal_places,
                       KDX_arrowval_text_function text_function, void *text_data);
// Items per column of a long pane (ORNU_MENU_COLSIZE; unset 20, below 9 10).
int AV_colsize(void);
// Most items beyond the first that a refit puts into one menu.
int AV_max_optmenu(void);
// Number of refits cut short by the item limit so far.
int AV_refit_cut_count(void);
// A colour menu over the overlay colours lowest..highest of the context,
// each item painted in its colour.
KDX_arrowval *new_KDX_colormenu(Widget parent, const char *label, KDX_DC *dc, int lowest, int highest, int initial,
                                KDX_arrowval_callback value_callback, void *value_data);
// Text function of colour menus (data: the display context): the label of
// the overlay colour of the value; a text field, if any, takes the colour.
const char *AV_colormenu_text_CB(KDX_arrowval *av, void *dc);
// Background of item `index` (all items when negative) from a colour name
// (null or empty: "gray40"); nothing for an index past the last item.
void colorize_KDX_optmenu(KDX_arrowval *av, const char *color_name, int index);
// Activate callback of every item.
void AVOPT_press_CB(Widget w, XtPointer av, XtPointer call_data);
