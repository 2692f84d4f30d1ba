// Parts every object-controller window is made of: the "Disp. Cont." frame
// with its Close, BHelp and WHelp buttons, titled section frames, arrow
// fields (a label, two arrows and a text field holding one bounded number)
// and option menus.
#pragma once

#include <X11/Intrinsic.h>

#include "viewer/common_fields.h"
#include "viewer/objects/menu_widget.h"

// Builds (managed) the "Disp. Cont." frame in parent: Close (close_cb with
// close_data), BHelp (click-for-help), WHelp and, when help_cb is given, a
// separator and Help.  Help names "<name>->Close" and the like.
Widget PLIV_CloseBhelp_Frame(Widget parent, XtCallbackProc close_cb, XtPointer close_data, const char *name,
                             const char *close_hint, const char *close_help, XtCallbackProc help_cb,
                             XtPointer help_data, const char *help_hint, const char *help_help);

// A section frame "dialog" with a title label (registered under help_name,
// kind 0, with hint) and a vertical content row-column; *content gets the
// row-column (left unmanaged, as the caller fills it).
Widget PLIV_ControllerSection(Widget parent, const char *title, const char *help_name, const char *hint,
                              Widget *content);
// A horizontal "rowcolumn" with tight packing and the given margins.
Widget PLIV_ControllerRow(Widget parent, int margin);

// Value callback of an arrow field: the field's data.
typedef void (*PLIV_ArrowFieldCallback)(void *data);
// What an arrow field holds beyond its widgets and value.
typedef struct {
  int columns;     // text width in characters
  int value_type;  // 2 integer, 3 real
  bool wraps;      // stepping past a bound goes to the other bound
  float min, max, step;
  PLIV_ArrowFieldCallback callback;  // after a change by the user; may be null
  void *data;
} PLIV_ArrowFieldSettings;
// Builds field AF (its rc, textfield, up and down widgets) in parent with
// label and initial value, registered under help_name.  The arrows step by
// settings.step; Return in the text sets the typed value (bounded; refused
// text restores the shown value).  The settings are kept with the field.
void PLIV_CreateContArrowField(Widget parent, const char *label, float initial, const PLIV_ArrowFieldSettings &settings,
                               const char *help_name, const char *hint, const char *help, PLIV_ARROW_TEXT_FIELD *AF);
// Sets the value (bounded, integers rounded down) and its text, without
// calling back.
void PLIV_ArrowField_SetValue(PLIV_ARROW_TEXT_FIELD *AF, float value);
// Sets the upper bound of a built field.
void PLIV_ArrowField_SetMax(PLIV_ARROW_TEXT_FIELD *AF, float max);
float PLIV_ArrowField_Max(const PLIV_ARROW_TEXT_FIELD *AF);
// Forgets the settings of a field whose widgets are gone.
void PLIV_ArrowField_Forget(PLIV_ARROW_TEXT_FIELD *AF);

// The menu record rec is being freed: the option menus it was lent to stop
// referring to it (installed as the viewer's forget_menu_record hook).
void PLIV_ForgetMenuRecord(PLIV_MENU_WIDGET *rec);
// Builds an option menu titled title (may be "") whose entries are the rows
// of table (ended by a null label), with their own callbacks and callback
// data and ado as their container id (the object controllers' option menus
// of viewer_gl/controllers/controller_menus.h), with the items in rec (slot 0
// the option menu, slot k item k; a record of the menu's own when rec is
// too small).  Registered under help_name with hint.  Returns slot 0,
// managed.
Widget PLIV_ControllerTableMenu(Widget parent, const char *title, const struct PLIV_MENU_ITEM *table, void *ado,
                                const char *help_name, const char *hint, PLIV_MENU_WIDGET *rec);
