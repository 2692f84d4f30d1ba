// Menus from tables: one builder makes the pull-down, pop-up and option
// menus of the viewer windows and controllers from a table of entry
// records, placing the head widget in slot 0 of a menu-widget record and
// the entries in the following slots, in table order.  An option menu
// titled "B", "I" or "T" with very many entries (PLIV_ArrowFieldSelectorTrigger,
// 200 by default) becomes an arrow field whose value picks the entry.
//
//   PLIV_BuildMenuReset(0);
//   PLIV_BuildMenu(menubar, PLIV_MENU_PULLDOWN, "File", '\0', true, file_items,
//                  (void *)(intptr_t)isv, nullptr, nullptr, nullptr, sv->X->FileMenu);
#pragma once

#include <X11/Intrinsic.h>

#include "viewer/objects/menu_widget.h"

// Menu types of PLIV_BuildMenu (the toolkit's row-column types, and the
// arrow field).
enum { PLIV_MENU_PULLDOWN = 2, PLIV_MENU_POPUP = 3, PLIV_MENU_OPTION = 4, PLIV_MENU_ARROW_FIELD = -123 };

// One table row; a table ends with a row whose label is null.
typedef struct PLIV_MENU_ITEM {
  const char *label;                       // entry text and widget name
  WidgetClass *widget_class;               // push button, toggle button or separator
  char mnemonic;                           // 0 for none
  const char *accelerator;                 // toolkit accelerator ("Ctrl<Key>u"), or null
  const char *accelerator_text;            // shown beside the entry when there is an accelerator
  XtCallbackProc callback;                 // null for none
  long callback_data;                      // identifies the entry to its callback
  const struct PLIV_MENU_ITEM *sub_items;  // pull-right entries, or null
} PLIV_MENU_ITEM;

// The client data of an entry's callback (and of an arrow field that
// replaces a menu).  Released with its widget.
typedef struct {
  long callback_data;             // the entry's; for an arrow field, the chosen entry number (1-based)
  XtCallbackProc callback;        // arrow field only: the table's first callback
  void *container_id;             // viewer index, displayable object, ... as given to the builder
  PLIV_MENU_WIDGET *menu_widget;  // arrow field only: the record holding it
} PLIV_MENU_CALLBACK_DATA;

// An arrow field: label, up and down arrows and a numeric text field.
typedef struct {
  Widget container, text_field, up, down, label;
  float step, min, max;
  unsigned char wrap;
  float value;
  int columns;
  int type;       // 2 integer, 3 float
  int direction;  // +1 or -1 while an arrow is held
  XtIntervalId timer;
  void (*value_callback)(void *);
  void *value_callback_data;  // null: the record itself is passed
  unsigned char modified;
  unsigned char arrow_held;
} PLIV_ARROW_FIELD;

// Starts a new menu: the slot counter goes to 0 and labels are cut to
// max_label_length - 1 characters (0: not cut; at most 300).
void PLIV_BuildMenuReset(int max_label_length);
// Builds a menu of type menu_type under parent from items and fills mw
// from the current slot on (mw needs 1 + entries slots); returns the
// number of slots filled since the reset, or -1 after the toolkit warning
// "Invalid menu type passed to BuildMenu()" for an unknown type.  The head
// widget of an option menu or arrow field is left unmanaged.  mnemonic is
// not used; widget_name, hint and help are the help texts of the menu (may
// be null).
int PLIV_BuildMenu(Widget parent, int menu_type, const char *title, char mnemonic, bool tear_off,
                   const PLIV_MENU_ITEM *items, void *container_id, const char *widget_name, const char *hint,
                   const char *help, PLIV_MENU_WIDGET *mw);
// True when a menu of n_entries titled title is made as an arrow field.
bool PLIV_UseArrowFieldSelector(int n_entries, const char *title);
// Builds an arrow field under parent into af (no result; a null af is
// logged as an error).  value_callback runs when the user changed the value.
void PLIV_CreateArrowField(Widget parent, const char *label, float value, float vmin, float vmax, float step,
                           int columns, int type, bool wrap, void (*value_callback)(void *), void *value_callback_data,
                           const char *widget_name, const char *hint, const char *help, PLIV_ARROW_FIELD *af);
// Sets the field's value (kept within min and max, wrapped when the field
// wraps) and shows it.
void PLIV_ArrowField_SetValue(PLIV_ARROW_FIELD *af, float value);
// Steps the field by direction steps as its arrows do and calls its value
// callback.
void PLIV_ArrowField_Step(PLIV_ARROW_FIELD *af, int direction);
// Value callback of an arrow field that replaces a menu (client data a
// PLIV_MENU_CALLBACK_DATA): calls the first entry's callback with the
// chosen entry number as callback_data.
void PLIV_MenuArrowFieldCallback(void *cb_data);
