// Chooser dialogs: small popup dialogs (not modal) with which the user
// picks a value for a widget of the calling window: an overlay colour, an
// integer, a vector of numbers, a text, one or more strings from a list,
// or a mixed set of values.  The value comes back through the caller's
// callback on Apply (the chooser stays up), Set (it pops down first), a
// double-click on a list entry or Enter in a text field; never on Quit or a
// window-manager close.
//
// Each kind keeps one shell: a new request of a kind replaces its previous
// shell, and a request with a null calling widget closes it.  All run on
// the one GUI thread; the records are process-wide.
#pragma once

#include <X11/Intrinsic.h>
#include <X11/Xlib.h>

#include <string>

#include "markup/ni_element.h"
#include "runtime/upcall_scope.h"
#include "widgets/arrow_value.h"

struct KDX_DC;
struct MRI_IMARR;
struct MRI_IMAGE;
struct THD_STRING_LIST;

// Kind codes (in the chooser record) and reason codes (in the callback).
#define KDX_CHOOSE_OVCOLOR 701
#define KDX_CHOOSE_STRLIST 702
#define KDX_CHOOSE_STRING 703
#define KDX_CHOOSE_TIMESERIES 707
#define KDX_CHOOSE_VECTOR 708
#define KDX_CHOOSE_TCSV 709
#define KDX_REASON_OFFSET 500  // reason = kind - 500

// List modes.
#define KDX_LIST_SINGLE 222
#define KDX_LIST_MULTIPLE 223
#define KDX_LIST_END (-666)  // ends an initial-selection list

// What the caller's callback receives; valid only during the call.
struct KDX_choose_cbs {
  int reason;
  XEvent *event;  // or null
  int int_value;  // integer, colour index or first 0-based list index
  float float_value;
  void *value_ptr;  // 203: the text; 208: int_value floats
  int index_count;  // 202
  int *index_list;  // 202: 0-based indices
  void *item;       // 207: the image; 209: the table element
};

// The tables a table chooser lists (the caller owns both).
struct KDX_table_array {
  int num;
  NI_element **elements;
};

typedef void (*KDX_choose_callback)(Widget caller, void *data, KDX_choose_cbs *cbs);

// One record per chooser kind.
struct KDX_chooser_record {
  int kind;
  KDX_DC *dc;
  Widget shell;
  Widget caller;
  KDX_arrowval *value_field;  // vector chooser: see vector_fields
  KDX_arrowval **vector_fields;
  Widget choice_widget;  // the text field or the list
  KDX_choose_callback callback;
  void *callback_data;
  void *items;               // time series: MRI_IMARR*; table: KDX_table_array*
  THD_STRING_LIST *strings;  // editable list: the caller's array
  Widget entry_field;        // editable list: the new-entry field
  int vector_count;
};

// ---- the common frame ----

// The handler of every chooser's action buttons, Enter in the text chooser
// and list double-clicks (client data: the chooser record).
void KDX_choose_CB(Widget w, XtPointer record, XtPointer call_data);
// Destroy callback of chooser shells (client data: the shell variable):
// remembers the position and clears the variable.
void KDX_destroy_chooser_CB(Widget shell, XtPointer shell_variable, XtPointer call_data);
// Window-manager close of chooser shells: remembers the position and
// destroys the shell.
void KDX_kill_chooser_CB(Widget w, XtPointer shell, XtPointer call_data);
// The remembered position (-666 each while unset).
void KDX_chooser_remembered_position(int *x, int *y);

// ---- values ----

// Overlay colour of the context (initial index outside 0..count-1: 1).
// Refused (a message on standard error) for an unrealized widget or a
// context with fewer than two overlay colours.
void KDX_choose_ovcolor(Widget caller, KDX_DC *dc, int initial, KDX_choose_callback cb, void *data);
// An integer from bottom..top (wrapping), editable.
void KDX_choose_integer(Widget caller, const char *label, int bottom, int top, int initial, KDX_choose_callback cb,
                        void *data);
// count numbers in -99999..99999; labels and initial values may be null.
// A count of 0 or less closes the chooser.
void KDX_choose_vector(Widget caller, const char *label, int count, const char *labels[], const float *initial,
                       KDX_choose_callback cb, void *data);
// The spinners of the current vector chooser (null when none); *count
// receives their number when given.
KDX_arrowval **KDX_choose_vector_fields(int *count);

// ---- text ----

// One line of text under an optional label; Quit, Apply, Set and Clear.
void KDX_choose_string(Widget caller, const char *label, const char *default_text, KDX_choose_callback cb, void *data);

// ---- string lists ----

// One (mode 222) or more (223) of count texts; `initial` lists 0-based
// indices ended by a negative value or one not below count (may be null).
void KDX_choose_multi_strlist(Widget caller, const char *label, int mode, int count, const int *initial,
                              const char *const texts[], KDX_choose_callback cb, void *data);
void KDX_choose_strlist(Widget caller, const char *label, int count, int initial, const char *const texts[],
                        KDX_choose_callback cb, void *data);
// Two entries (null or empty texts: "Off" and "On"); entry 1 when flag is set.
void KDX_choose_onoff(Widget caller, const char *label, int flag, const char *off_text, const char *on_text,
                      KDX_choose_callback cb, void *data);
// The next list chooser applies every single click at once.
void KDX_set_chooser_browse_once(int flag);
// The visible-row limit of long lists (read once: the setting
// chooser_listmax, as an X resource of the display when one is given or in
// the environment, else ORNU_MENU_COLSIZE; 4 or less, or unset: 25).
int KDX_chooser_list_limit(Display *dpy = nullptr);
// The limit those two values give (null: unset).
int KDX_parse_list_limit(const char *setting, const char *colsize);
// Rows a list of n entries shows: n below limit + 5, else the limit.
int KDX_chooser_visible_rows(int n);
// The list widget of the string-list chooser shown last (null when none).
Widget KDX_strlist_list(void);
// The Index spinner of the string-list chooser (null when none).
KDX_arrowval *KDX_strlist_index_field(void);
// Index spinner and list browse callbacks; selection-mode menu callback.
void KDX_strlist_index_CB(KDX_arrowval *av, void *data);
void KDX_strlist_browse_CB(Widget w, XtPointer client_data, XtPointer call_data);
void KDX_list_selmode_CB(KDX_arrowval *av, void *list);

// Right-click lists of option menus: option menus made while enabled (the
// default) open their items in the list chooser on a right-click on their
// label.
void allow_optmenu_EV(int flag);
int optmenu_EV_allowed(void);
void optmenu_EV(Widget w, XtPointer av, XEvent *ev, Boolean *continue_to_dispatch);
void optmenu_finalize(Widget w, void *av, KDX_choose_cbs *cbs);

// ---- editable string list ----

// A list chooser whose list the user extends through a text field and an
// Add button; new texts are appended to the caller's array too.
void KDX_choose_multi_editable_strlist(Widget caller, const char *label, int mode, THD_STRING_LIST *strings,
                                       const int *initial, KDX_choose_callback cb, void *data);
void KDX_choose_editable_strlist(Widget caller, const char *label, THD_STRING_LIST *strings, int initial,
                                 KDX_choose_callback cb, void *data);
void KDX_stradd_CB(Widget w, XtPointer record, XtPointer call_data);
// The new-entry field of the editable list chooser (null when none).
Widget KDX_editable_strlist_entry(void);

// ---- time series and tables ----

// One of the series (image rows) of each image; Quit, Plot, Apply, Set.
void KDX_choose_timeseries(Widget caller, const char *label, MRI_IMARR *images, int initial, KDX_choose_callback cb,
                           void *data);
// One of the tables; Quit, View, Apply, Set.
void KDX_choose_tcsv(Widget caller, const char *label, KDX_table_array *tables, int initial, KDX_choose_callback cb,
                     void *data);
// The list entry text of an item with that name (null: none) and sizes,
// padded to the widths given.
std::string KDX_chooser_entry_text(const char *name, int a, int b, int name_width, int a_width, int b_width);
// Draws series in a plot window: n points of each of the series rows on
// the display, with the x-axis label and the title.  By default a plot
// window of the plot library's time-series plot; a null member puts the
// default back.
typedef void (*KDX_series_plotter)(Display *dpy, int points, int series, float **rows, const char *x_label,
                                   const char *title);
typedef struct {
  KDX_series_plotter plot_series;
} KDX_ChooserHooks;
void KDX_install_chooser_hooks(const KDX_ChooserHooks &hooks);
const KDX_ChooserHooks &KDX_chooser_hooks(void);  // the record in force
using KDX_ChooserHooksScope = ORNU_UpcallScope<KDX_ChooserHooks, KDX_chooser_hooks, KDX_install_chooser_hooks>;
// Plot and View buttons of the two choosers (client data: the record);
// KDX_choose_CB hands their presses on.
void KDX_chooser_plot_CB(Widget w, XtPointer record, XtPointer call_data);
void KDX_chooser_view_CB(Widget w, XtPointer record, XtPointer call_data);

// ---- mixed values ----

// Item codes of the mixed-value chooser.
#define KDX_STUFF_INTEGER 1  // label, bottom, top, initial
#define KDX_STUFF_TEXT 2     // label
#define KDX_STUFF_MENU 3     // label, count, initial, texts
#define KDX_STUFF_YESNO 4    // label
typedef void (*KDX_stuff_callback)(Widget caller, void *data, int count, void **values);
// Builds items from the trailing descriptions (ended by 0); the callback
// gets one value per item: integers (as pointer-sized values), new texts
// for code 2 (the callback frees them with XtFree) and the menus' texts.
void KDX_choose_stuff(Widget caller, const char *label, KDX_stuff_callback cb, void *data, ...);
void KDX_stuff_CB(Widget w, XtPointer client_data, XtPointer call_data);
// The shell of the mixed-value chooser (null when none), and its controls.
Widget KDX_stuff_shell(void);
int KDX_stuff_item_count(void);
void *KDX_stuff_item_control(int i);  // KDX_arrowval* or the text field

// Shells of the other kinds (null when absent), for callers and tests.
Widget KDX_chooser_shell(int which);
#define KDX_SHELL_OVCOLOR 0
#define KDX_SHELL_INTEGER 1
#define KDX_SHELL_VECTOR 2
#define KDX_SHELL_STRING 3
#define KDX_SHELL_STRLIST 4
#define KDX_SHELL_EDITABLE 5
#define KDX_SHELL_TIMESERIES 6
#define KDX_SHELL_TCSV 7
#define KDX_SHELL_STUFF 8
