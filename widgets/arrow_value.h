// Arrow-value fields: a numeric control in one row (an optional label, two
// arrows that step the value down and up, repeating while held, and an
// optional text field showing the value).  The value is an integer with d
// decimal places, kept with the float it stands for and within bounds; the
// caller hears of every user change through a value callback.  Option menus
// (option_menu.h) use the same record and the same assignments.
//
// All run on the one GUI thread, repeat timeouts included.
//
// Names: the fields below hold; code written with the short names reads
// `ival` as int_value.
#pragma once

#include <X11/Intrinsic.h>
#include <X11/Xlib.h>

#include <cstdint>

struct KDX_arrowval;

typedef void (*KDX_arrowval_callback)(KDX_arrowval *av, void *data);
// Text for the current value; the text stays owned by the function.
typedef const char *(*KDX_arrowval_text_function)(KDX_arrowval *av, void *data);

// Layouts of the two arrows (first steps down, second up).
#define AVOPT_STYLE 3  // layout that makes an option menu instead
// Text modes.
#define AVTEXT_NONE 11
#define AVTEXT_EDITABLE 12
#define AVTEXT_SHOW 13
#define AVTEXT_WIDE_EDITABLE 14

// One field or option menu, owned by the caller (KDX_free_arrowval).
struct KDX_arrowval {
  Widget row_column;  // the row of parts (option menus: the option menu)
  Widget label;       // or null
  Widget arrow_dec;   // first arrow, steps down (option menus: the shown button)
  Widget arrow_inc;   // second arrow, steps up
  Widget text;        // text field, or null
  Widget menu;        // option menus: the pull-down pane
  int quiet;          // non-zero: assignments leave text field and selection alone
  int int_value;
  int int_min, int_max;
  int decimal_places;  // float_value = int_value * 10^-d
  float float_value;
  float float_min, float_max;
  char *text_value;  // owned copy of the current value's text, or null
  int prev_int_value;
  float prev_float_value;
  char *prev_text_value;  // owned
  XtIntervalId repeat_timer;
  KDX_arrowval_callback value_callback;
  void *value_callback_data;
  KDX_arrowval_text_function text_function;
  void *text_function_data;
  int step_sign;          // +1 or -1: the arrow being held
  int repeat_delay;       // ms until the next repeat; 0: none
  int fast_repeat_delay;  // ms between later repeats (111 at creation)
  int wrap_allowed;       // stepping past a bound goes to the other
  XEvent press_event;     // the event that armed the arrow
  void *owner;
  intptr_t owner_value;
  float float_step;        // non-zero: each step adds this to the float value
  int notify_on_reselect;  // option menus: reselection runs the callback
};

// The float an integer stands for with d decimal places (repeated scaling
// by 0.1 in double precision rounded to single, or by 10 in single).
float AV_int_to_float(int n, int d);
// The float scaled by 10^d in double precision (before rounding).
double AV_float_scaled(float x, int d);

// Makes a managed field under the parent.  label may be null; layout 0 (and
// unlisted values) first arrow up, 1 first arrow down, 2 left/right, 3 an
// option menu (new_KDX_optmenu, text mode ignored).  min >= max gives the
// bounds -9999999..9999999.  A text function forces mode 13 unless the mode
// is 11.  Editable fields (12 and 14) read back what is typed on activate,
// on losing focus and when the pointer leaves.  Null for a null parent.
KDX_arrowval *new_KDX_arrowval(Widget parent, const char *label, int layout, int min, int max, int initial,
                               int text_mode, int decimal_places, KDX_arrowval_callback value_callback,
                               void *value_data, KDX_arrowval_text_function text_function, void *text_data);
// Removes a pending repeat and releases the record and its texts (not its
// widgets); null does nothing.
void KDX_free_arrowval(KDX_arrowval *av);
// Makes the destruction of row_column forget the field's widgets and any
// pending repeat (used by the creators).
void AV_watch_destroy(KDX_arrowval *av);
// Sets the value from an integer (clamped; the lower bound wins when the
// bounds cross); no value callback.
void AV_assign_ival(KDX_arrowval *av, int n);
// Sets the value from a float (clamped, kept exact); no value callback.
void AV_assign_fval(KDX_arrowval *av, float x);
// The float value as at most nine characters, in a process-wide buffer
// overwritten by the next call; "" for null.
const char *AV_default_text_CB(KDX_arrowval *av, void *data);
// Entry int_value of the array of texts given as data ("" when either is
// missing or the value is negative).
const char *AV_strlist_text_CB(KDX_arrowval *av, void *data);
// Arm and disarm callback of both arrows.
void AV_press_CB(Widget w, XtPointer av, XtPointer call_data);
// One step in the direction held; also the repeat timeout.
void AV_timer_CB(XtPointer av, XtIntervalId *id);
// Activate and losing-focus callback of an editable text field.
void AV_textact_CB(Widget w, XtPointer av, XtPointer call_data);
// Pointer-leave handler of an editable text field: commits the text.
void AV_leave_EV(Widget w, XtPointer av, XEvent *ev, Boolean *continue_to_dispatch);
// "press", "release", "enter", "leave" or "dunno".
const char *KDX_event_typename(int type);
