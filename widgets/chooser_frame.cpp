/*
 * Builds, places and tears down the shells of the choosers, and turns button presses and list
 * clicks into calls of the caller's callback. A chooser opens by calling new_shell, filling the
 * row-column it returns, resetting its record with start_record and finishing with pop_up. From
 * then on KDX_choose_CB receives the events, decides by widget name what happens to the window,
 * and lets make_choice read the widgets and run the callback. The shell slots, the remembered
 * position and the callback structure are shared file state, so a slot holds one open chooser at a
 * time.
 */
#include "widgets/chooser_frame.h"

#include <Xm/DialogS.h>
#include <Xm/Label.h>
#include <Xm/List.h>
#include <Xm/MwmUtil.h>
#include <Xm/Protocols.h>
#include <Xm/RowColumn.h>
#include <Xm/Separator.h>
#include <Xm/TextF.h>
#include <Xm/Xm.h>

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "image/mri_image.h"
#include "runtime/environ.h"
#include "widgets/action_area.h"
#include "widgets/button_box.h"
#include "widgets/context_help.h"
#include "widgets/option_menu.h"
#include "widgets/screen_placement.h"
#include "widgets/widget_helpers.h"

namespace {

// A null slot means that chooser is not open. The address of a slot is passed to the destroy
// callback, which clears it.
Widget shells[9];
// Both start negative, and the string-list chooser uses them only when both are at least 0, so its
// first opening is placed by the caller instead.
int remembered_x = -666, remembered_y = -666;
int doubleclick_mode = -1;
// Callbacks receive a pointer to this one structure. make_choice clears it after the call, so a
// callback must copy what it wants to keep.
KDX_choose_cbs choice;

void remember_position(Widget shell) {
  int x = 0, y = 0;
  KDX_widget_geom(shell, nullptr, nullptr, &x, &y);
  remembered_x = x;
  remembered_y = y;
}

// Element i of a time-series or table chooser's array (null when missing).
void *chooser_item(KDX_chooser_record *rec, int i) {
  // The type behind items depends on the record's kind, so kind and items must be set as a pair.
  // An index past the end gives null, not a stale element.
  if (rec->items == nullptr || i < 0) return nullptr;
  if (rec->kind == KDX_CHOOSE_TIMESERIES) {
    auto *arr = static_cast<MRI_IMARR *>(rec->items);
    return i < arr->num ? arr->imarr[i] : nullptr;
  }
  auto *arr = static_cast<KDX_table_array *>(rec->items);
  return i < arr->num ? arr->elements[i] : nullptr;
}

int read_doubleclick(Display *dpy) {
  // A negative value means the setting has not been read yet. Later changes to it have no effect
  // while the program runs.
  if (doubleclick_mode < 0) {
    const char *v = KDX_get_setting(dpy, "chooser_doubleclick");
    doubleclick_mode = (v == nullptr || strcasecmp(v, "Set") == 0) ? 1 : 2;
  }
  return doubleclick_mode;
}

// Fills the callback record for the record's kind and calls the callback.
void make_choice(KDX_chooser_record *rec, XEvent *event) {
  // Without a callback there is nobody to tell, so the widgets are not read at all.
  if (rec->callback == nullptr) return;
  choice = KDX_choose_cbs{};
  choice.event = event;
  choice.reason = rec->kind - KDX_REASON_OFFSET;
  switch (rec->kind) {
    case KDX_CHOOSE_OVCOLOR:
      if (rec->value_field == nullptr) return;
      choice.int_value = rec->value_field->int_value;
      rec->callback(rec->caller, rec->callback_data, &choice);
      break;
    case KDX_CHOOSE_STRLIST:
    case KDX_CHOOSE_TIMESERIES:
    case KDX_CHOOSE_TCSV:
      // A string list with a value field reports that field as a selection of one, with index_list
      // pointing into the structure itself. The scrolled-list choosers leave value_field unset and
      // take the branch below.
      if (rec->kind == KDX_CHOOSE_STRLIST && rec->value_field != nullptr) {
        choice.int_value = rec->value_field->int_value;
        choice.float_value = rec->value_field->float_value;
        choice.index_count = 1;
        choice.index_list = &choice.int_value;
        rec->callback(rec->caller, rec->callback_data, &choice);
      } else if (rec->choice_widget != nullptr) {
        int *positions = nullptr;
        int count = 0;
        // With nothing selected the callback is not run, so a callback for a list can count on at
        // least one index.
        if (!XmListGetSelectedPos(rec->choice_widget, &positions, &count) || count < 1) return;
        // Motif positions start at 1 and callers expect indexes from 0. Selected positions 3 and 7
        // become 2 and 6: int_value is 2, and a string list also gets index_count 2 and the whole
        // array.
        for (int i = 0; i < count; ++i) --positions[i];
        choice.int_value = positions[0];
        choice.float_value = static_cast<float>(positions[0]);
        if (rec->kind == KDX_CHOOSE_STRLIST) {
          choice.index_count = count;
          choice.index_list = positions;
        } else {
          choice.item = chooser_item(rec, positions[0]);
        }
        rec->callback(rec->caller, rec->callback_data, &choice);
        // The positions are freed as soon as the callback returns, so index_list is valid only
        // during the call. The same holds for the text and the vector values below.
        XtFree(reinterpret_cast<char *>(positions));
      }
      break;
    case KDX_CHOOSE_STRING: {
      if (rec->choice_widget == nullptr) return;
      char *text = XmTextFieldGetString(rec->choice_widget);
      choice.value_ptr = text;
      rec->callback(rec->caller, rec->callback_data, &choice);
      XtFree(text);
      break;
    }
    case KDX_CHOOSE_VECTOR: {
      const int n = rec->vector_count;
      // At least one element is requested, so a vector of length 0 still gets a real allocation. A
      // missing field counts as 0.
      auto *values = static_cast<float *>(std::calloc(static_cast<size_t>(n > 0 ? n : 1), sizeof(float)));
      for (int i = 0; i < n; ++i) values[i] = rec->vector_fields[i] != nullptr ? rec->vector_fields[i]->float_value : 0;
      choice.int_value = n;
      choice.value_ptr = values;
      rec->callback(rec->caller, rec->callback_data, &choice);
      std::free(values);
      break;
    }
    default:
      break;
  }
  // Clearing the structure drops its pointers to the memory just freed.
  choice = KDX_choose_cbs{};
}

}  // namespace

namespace chooser_frame {

// The index is not checked here, so it must be 0 to 8. KDX_chooser_shell is the variant that
// checks.
Widget *shell_slot(int which) { return &shells[which]; }

void close_shell(Widget *shell) {
  if (*shell == nullptr) return;
  // Unmapping takes the window off the screen at once, while Xt may put off the real destruction
  // until the current event has been handled.
  if (XtWindow(*shell) != 0) XUnmapWindow(XtDisplay(*shell), XtWindow(*shell));
  // The destroy callback must go first. Run late by a deferred destruction, it would null the slot
  // after new_shell had already stored the next shell there, and it would also overwrite the
  // remembered position.
  XtRemoveCallback(*shell, XmNdestroyCallback, KDX_destroy_chooser_CB, shell);
  XtDestroyWidget(*shell);
  *shell = nullptr;
}

bool refuse_unrealized(Widget caller, const char *illegal_format) {
  // The null test has to come first, since the Xt calls after it look inside the widget.
  if (caller != nullptr && XtIsWidget(caller) && XtIsRealized(caller)) return false;
  std::fprintf(stderr, illegal_format, caller != nullptr ? XtName(caller) : "(none)");
  return true;
}

Widget new_shell(Widget caller, Widget *shell, int functions, bool allow_resize) {
  // The old shell is destroyed before the slot is reused, otherwise it would stay on screen with
  // nothing pointing to it.
  close_shell(shell);
  const char *name = KDX_widget_name("menu");
  Arg args[8];
  int n = 0;
  XtSetArg(args[n], XmNtraversalOn, True), ++n;
  XtSetArg(args[n], XmNinitialResourcesPersistent, False), ++n;
  XtSetArg(args[n], XmNkeyboardFocusPolicy, XmEXPLICIT), ++n;
  if (allow_resize) XtSetArg(args[n], XmNallowShellResize, True), ++n;
  if (!ORNU_noenv("ORNU_X11_REDECORATE")) {
    XtSetArg(args[n], XmNmwmDecorations, MWM_DECOR_BORDER), ++n;
    XtSetArg(args[n], XmNmwmFunctions, functions), ++n;
  }
  *shell = XmCreateDialogShell(caller, const_cast<char *>(name), args, n);
  // The slot's address is passed, not the shell, so that destruction by whatever route also marks
  // the chooser as closed.
  XtAddCallback(*shell, XmNdestroyCallback, KDX_destroy_chooser_CB, shell);
  Atom delete_window = XmInternAtom(XtDisplay(*shell), const_cast<char *>("WM_DELETE_WINDOW"), False);
  XmAddWMProtocolCallback(*shell, delete_window, KDX_kill_chooser_CB, *shell);
  // The row-column is returned unmanaged because managing the child of a Motif dialog shell puts
  // the dialog on screen. pop_up does that once the content is complete and the position is set.
  return XtVaCreateWidget(name, xmRowColumnWidgetClass, *shell, XmNpacking, XmPACK_TIGHT, XmNorientation,
                          XmVERTICAL, XmNtraversalOn, True, XmNinitialResourcesPersistent, False, nullptr);
}

Widget title_label(Widget parent, const char *text, bool centred) {
  XmString s = XmStringCreateLtoR(const_cast<char *>(text != nullptr ? text : ""),
                                  const_cast<char *>(XmFONTLIST_DEFAULT_TAG));
  Widget w = XtVaCreateManagedWidget(KDX_widget_name("menu"), xmLabelWidgetClass, parent, XmNlabelString, s,
                                     XmNalignment, centred ? XmALIGNMENT_CENTER : XmALIGNMENT_BEGINNING,
                                     XmNinitialResourcesPersistent, False, nullptr);
  XmStringFree(s);
  if (const char *bg = std::getenv("ORNU_LABEL_BG")) KDX_set_widget_bg(w, bg, 0);
  if (const char *fg = std::getenv("ORNU_LABEL_FG")) KDX_set_widget_fg(w, fg);
  return w;
}

Widget separator(Widget parent, bool etched) {
  return XtVaCreateManagedWidget(KDX_widget_name("menu"), xmSeparatorWidgetClass, parent, XmNseparatorType,
                                 etched ? XmSHADOW_ETCHED_IN : XmSINGLE_LINE, nullptr);
}

// Looks each label up in the table to add help, hint and emphasis. A label that is not in the
// table still gets its button and callback, just without those. At most six buttons are made and
// further labels are ignored.
void action_row(Widget parent, const char *const labels[], int n, XtCallbackProc handler, void *record,
                Hints hints) {
  struct Known {
    const char *label, *help, *hint, *list_hint;
    int emphasis;
  };
  static const Known known[] = {
      {"Quit", "Press to close\nthis `chooser'", "Close window", "Close window", 0},
      {"Apply", "Press to apply\nthis choice and\nkeep this `chooser'", "Apply choice and keep window",
       "Apply choice, keep window", 0},
      {"Set", "Press to apply\nthis choice and\nclose this `chooser'", "Apply choice and close window",
       "Apply choice, close window", 1},
      {"Clear", "Press to clear\nthe entry", "Clear entry", "Clear entry", 0},
      {"Plot", "Press to popup\na graph of the\nselected time series", "Plot data", "Plot data", 0},
      {"View", "Press to popup\na view of this\nfile's top", "View top few lines of data",
       "View top few lines of data", 0},
  };
  KDX_action_item items[6]{};
  for (int i = 0; i < n && i < 6; ++i) {
    items[i].label = labels[i];
    items[i].callback = handler;
    items[i].data = record;
    for (const Known &k : known) {
      if (std::strcmp(k.label, labels[i]) != 0) continue;
      items[i].help_text = k.help;
      items[i].hint_text = hints == Hints::Common ? k.hint : k.list_hint;
      // The table chooser takes the list hints except for Quit, whose hint is replaced here.
      if (hints == Hints::Table && std::strcmp(k.label, "Quit") == 0) items[i].hint_text = "Close this window";
      items[i].emphasis = k.emphasis;
    }
  }
  KDX_action_area(parent, items, n < 6 ? n : 6);
}

// Finds a point inside the caller at 1/divisor of its width and height, but at least 19 across and
// 10 down, so that small widgets still get an offset. A caller of 300 by 40 with divisor 5 gives
// 60 and 8, and the 8 is raised to 10. The divisor must not be 0.
void caller_point(Widget caller, int divisor, int *x, int *y) {
  int w = 0, h = 0;
  KDX_widget_geom(caller, &w, &h, nullptr, nullptr);
  int dx = w / divisor, dy = h / divisor;
  if (dx < 19) dx = 19;
  if (dy < 10) dy = 10;
  Position rx = 0, ry = 0;
  XtTranslateCoords(caller, static_cast<Position>(dx), static_cast<Position>(dy), &rx, &ry);
  *x = rx;
  *y = ry;
}

void pop_up(Widget shell, Widget content, int x, int y) {
  // The position is set before the content is managed, because managing it can already show the
  // dialog.
  XtVaSetValues(shell, XmNx, x, XmNy, y, nullptr);
  XtManageChild(content);
  XtPopup(shell, XtGrabNone);
  XVQ_sleep(1);
  XVQ_visibilize_widget(shell);
  // The cursor can only be set on an existing window, so this comes last and is skipped when there
  // is none.
  if (XtWindow(shell) != 0) KDX_alter_widget_cursor(shell, -KDX_CURSOR_TOP_LEFT_ARROW, "#ffb700", "blue");
}

void remember(Widget shell) { remember_position(shell); }

void remembered(int *x, int *y) { KDX_chooser_remembered_position(x, y); }

const char *const kMultipleHelp =
    "Multiple Mode:\n  Click Button 1 on items to\n  select or de-select them.\n\nExtended Mode:\n+ Click and drag "
    "Button 1 to\n   select ranges of items.\n+ Press Ctrl (on keyboard)\n   at same time to avoid\n   "
    "de-selecting items that\n   were selected previously.";
const char *const kSingleHelp =
    "Click Button 1 on the\nitem of your choice,\nthen press one of the\ncontrol buttons below.\n        ** OR "
    "**\nDouble-click Button 1\non an item to choose it.";

// A count of 0 or less gives an empty list and never touches texts, which may then be null. A null
// entry within the count is shown as an empty row, so positions still match the caller's indexes.
Widget scrolled_list(Widget parent, int count, const char *const texts[], int mode) {
  std::vector<XmString> items(static_cast<size_t>(count > 0 ? count : 0));
  for (int i = 0; i < count; ++i)
    items[static_cast<size_t>(i)] = XmStringCreateLtoR(const_cast<char *>(texts[i] != nullptr ? texts[i] : ""),
                                                       const_cast<char *>(XmFONTLIST_DEFAULT_TAG));
  Arg args[6];
  int n = 0;
  XtSetArg(args[n], XmNitems, count > 0 ? items.data() : nullptr), ++n;
  XtSetArg(args[n], XmNitemCount, count > 0 ? count : 0), ++n;
  // Motif requires at least one visible row, so an empty list is sized as if it had one entry.
  XtSetArg(args[n], XmNvisibleItemCount, KDX_chooser_visible_rows(count > 0 ? count : 1)), ++n;
  XtSetArg(args[n], XmNselectionPolicy, mode == KDX_LIST_SINGLE ? XmBROWSE_SELECT : XmMULTIPLE_SELECT), ++n;
  XtSetArg(args[n], XmNtraversalOn, True), ++n;
  Widget list = XmCreateScrolledList(parent, const_cast<char *>(KDX_widget_name("menu")), args, n);
  // The list widget has made its own copies by now, so these strings can go.
  for (XmString s : items) XmStringFree(s);
  XtManageChild(list);
  return list;
}

// Reading stops at the first value outside the list, so the array must contain one. For a list of
// 10, {2, 5, -1} selects positions 3 and 6 and returns 2. The selections are made without
// notification, so opening a chooser does not run the caller's callback.
int select_initial(Widget list, int count, const int *initial) {
  if (initial == nullptr) return 0;
  int selected = 0, last = -1;
  for (const int *p = initial; *p >= 0 && *p < count; ++p) {
    XmListSelectPos(list, *p + 1, False);
    last = *p;
    ++selected;
  }
  int visible = 0;
  XtVaGetValues(list, XmNvisibleItemCount, &visible, nullptr);
  if (selected > 0 && last > visible) XmListSetBottomPos(list, last + 1);
  return selected;
}

// With any_label an empty label still adds its line break; without it an empty label is dropped. A
// null label adds nothing either way.
std::string list_title(int mode, const char *label, bool any_label) {
  std::string t = std::string("----Choose ") + (mode == KDX_LIST_SINGLE ? "One" : "One or More") + "----";
  if (label != nullptr && (any_label || label[0] != '\0')) t += std::string("\n") + label;
  return t;
}

// Overwrites the record in place, because its address may already be client data of new widgets.
// Fields special to one chooser must be filled in afterwards.
void start_record(KDX_chooser_record *rec, int kind, Widget shell, Widget caller, KDX_choose_callback cb,
                  void *data) {
  *rec = KDX_chooser_record{};
  rec->kind = kind;
  rec->shell = shell;
  rec->caller = caller;
  rec->callback = cb;
  rec->callback_data = data;
}

// The menu starts at 0, Multiple, which is the policy scrolled_list gives a multiple-mode list, so
// the two agree from the start. The caller keeps the result and frees it at the next opening.
KDX_arrowval *selection_mode_menu(Widget parent, Widget list) {
  static const char *const modes[] = {"Multiple", "Extended"};
  KDX_arrowval *av = new_KDX_optmenu(parent, "Selection Mode", 0, 1, 0, 0, KDX_list_selmode_CB, list,
                                     AV_strlist_text_CB, const_cast<char **>(modes));
  KDX_reghelp_children(av->row_column, kMultipleHelp);
  KDX_reghint_children(av->row_column, "How list selections work");
  return av;
}

char *copy(const char *text) { return XtNewString(text != nullptr ? text : ""); }

}  // namespace chooser_frame

Widget KDX_chooser_shell(int which) { return which >= 0 && which < 9 ? shells[which] : nullptr; }

void KDX_chooser_remembered_position(int *x, int *y) {
  if (x != nullptr) *x = remembered_x;
  if (y != nullptr) *y = remembered_y;
}

// Runs while the shell is being destroyed, the last chance to read its position.
void KDX_destroy_chooser_CB(Widget shell, XtPointer shell_variable, XtPointer) {
  remember_position(shell);
  if (shell_variable != nullptr) *static_cast<Widget *>(shell_variable) = nullptr;
}

// Serves the window manager's close button. The destroy callback is still attached here, unlike in
// close_shell, and clears the shell slot.
void KDX_kill_chooser_CB(Widget, XtPointer shell, XtPointer) {
  auto s = static_cast<Widget>(shell);
  remember_position(s);
  XtDestroyWidget(s);
}

// Acts on the name of the calling widget, so the labels given to action_row double as commands and
// renaming a button changes what it does. Clear is handled before the check of the kind, and Plot
// and View before the general buttons, since they leave the window up and make no choice.
void KDX_choose_CB(Widget w, XtPointer client_data, XtPointer call_data) {
  auto *rec = static_cast<KDX_chooser_record *>(client_data);
  auto *cbs = static_cast<XmAnyCallbackStruct *>(call_data);
  if (rec == nullptr || w == nullptr) return;
  const char *name = XtName(w);
  // The call data can be null: the Index spinner runs the list's callbacks by hand without any.
  // The callback then sees a null event.
  XEvent *event = cbs != nullptr ? cbs->event : nullptr;
  read_doubleclick(XtDisplay(w));
  if (std::strcmp(name, "Clear") == 0) {
    if (rec->kind == KDX_CHOOSE_STRING && rec->choice_widget != nullptr) {
      XmTextFieldSetString(rec->choice_widget, const_cast<char *>(""));
    } else {
      XBell(XtDisplay(w), 100);
      XVQ_XtPopdown(w);
    }
    return;
  }
  switch (rec->kind) {
    case KDX_CHOOSE_OVCOLOR:
    case KDX_CHOOSE_STRLIST:
    case KDX_CHOOSE_STRING:
    case KDX_CHOOSE_TIMESERIES:
    case KDX_CHOOSE_VECTOR:
    case KDX_CHOOSE_TCSV:
      break;
    default:
      XBell(XtDisplay(w), 100);
      std::fprintf(stderr, "\n*** unknown choose type=%d from %s\n", rec->kind, name);
      return;
  }
  // The time-series chooser's Plot and the table chooser's View keep it up.
  if (rec->kind == KDX_CHOOSE_TIMESERIES && std::strcmp(name, "Plot") == 0) {
    KDX_chooser_plot_CB(w, rec, call_data);
    return;
  }
  if (rec->kind == KDX_CHOOSE_TCSV && std::strcmp(name, "View") == 0) {
    KDX_chooser_view_CB(w, rec, call_data);
    return;
  }
  if (std::strcmp(name, "Quit") == 0) {
    XVQ_XtPopdown(w);
  } else if (std::strcmp(name, "Set") == 0) {
    // Set hides the window before running the callback, while Apply leaves it up. make_choice
    // still reads the widgets afterwards, so hiding must not destroy them.
    XVQ_XtPopdown(w);
    make_choice(rec, event);
  } else if (std::strcmp(name, "Apply") == 0 || (rec->kind == KDX_CHOOSE_STRING && w == rec->choice_widget)) {
    // Enter in the string chooser's text field counts as Apply. The widget stays inverted while
    // the callback runs, and the second call restores it.
    KDX_invert_widget(w);
    make_choice(rec, event);
    KDX_invert_widget(w);
  } else if (w == rec->choice_widget) {
    // A double-click (or, where enabled, a single click) on the list.
    if (doubleclick_mode == 2) XVQ_XtPopdown(w);
    make_choice(rec, event);
  }
}
