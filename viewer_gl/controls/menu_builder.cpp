/*
 * Builds Motif menus from arrays of entries, and numeric fields with up and down arrows that can
 * stand in for very long menus. The widgets of a menu go into numbered slots of a PLIV_MENU_WIDGET
 * through a counter shared by the whole file, so PLIV_BuildMenuReset has to run before each new
 * record is filled. Arrows, wheel and typed text all end in PLIV_ArrowField_SetValue, which limits
 * and shows the value, and then in the field's callback. For a field used as a menu, that callback
 * is PLIV_MenuArrowFieldCallback, which calls the menu entry's own callback.
 */
#include "viewer_gl/controls/menu_builder.h"

#include <Xm/ArrowB.h>
#include <Xm/CascadeB.h>
#include <Xm/Label.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>
#include <Xm/Xm.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/pliv_env.h"
#include "surface/log/message_log.h"
#include "viewer/common_fields.h"
#include "viewer_gl/controls/widget_help.h"

namespace {

int g_slot = 0;         // next slot of the record being filled
int g_label_limit = 0;  // labels cut to limit - 1 characters; 0 none

// Auto-repeat of a held arrow: the first repeat after this many ms, then
// faster.
constexpr unsigned long kFirstRepeatMs = 400;
constexpr unsigned long kRepeatMs = 100;

void free_callback_record(Widget, XtPointer client, XtPointer) { std::free(client); }

// The record comes zeroed, so members a caller leaves alone read as null or 0. The destroy
// callback of owner frees it, so nobody else may free it or keep it beyond that widget.
PLIV_MENU_CALLBACK_DATA *new_callback_record(Widget owner) {
  auto *cb = static_cast<PLIV_MENU_CALLBACK_DATA *>(std::calloc(1, sizeof(PLIV_MENU_CALLBACK_DATA)));
  // The record lives as long as the widget that hands it out.
  if (cb != nullptr) XtAddCallback(owner, XmNdestroyCallback, free_callback_record, cb);
  return cb;
}

// The counter advances even when there is no record or no room left, so the numbering stays the
// same and the final count can tell a caller how many slots the menu needs.
void put_slot(PLIV_MENU_WIDGET *mw, Widget w) {
  if (mw != nullptr && mw->mw != nullptr && g_slot >= 0 && g_slot < mw->N_mw) mw->mw[g_slot] = w;
  ++g_slot;
}

// The array must end with an entry whose label is null; without it the count runs past the end.
int count_entries(const PLIV_MENU_ITEM *items) {
  int n = 0;
  if (items == nullptr) return 0;
  while (items[n].label != nullptr) ++n;
  return n;
}

std::string value_text(const PLIV_ARROW_FIELD *af) {
  char buf[64];
  if (af->type == 3)
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(af->value));
  else
    std::snprintf(buf, sizeof buf, "%d", static_cast<int>(af->value));
  return buf;
}

// Setting the string runs text_modified like a user's edit, so the mark is cleared after the call,
// not before. Otherwise leaving the field would apply a text that nobody typed.
void show_value(PLIV_ARROW_FIELD *af) {
  if (af->text_field == nullptr) return;
  const std::string t = value_text(af);
  XmTextFieldSetString(af->text_field, const_cast<char *>(t.c_str()));
  af->modified = 0;
}

// A field created without callback data passes its own record, so the callback can read the new
// value from it.
void call_value_callback(PLIV_ARROW_FIELD *af) {
  if (af->value_callback != nullptr) af->value_callback(af->value_callback_data ? af->value_callback_data : af);
}

void repeat_step(XtPointer client, XtIntervalId *) {
  auto *af = static_cast<PLIV_ARROW_FIELD *>(client);
  // A time-out that has fired no longer exists, so its id is cleared at once and nobody tries to
  // remove it. The next one is set only after the step and its callback are done, so slow
  // callbacks stretch the interval instead of piling up repeats.
  af->timer = 0;
  if (!af->arrow_held) return;
  PLIV_ArrowField_Step(af, af->direction);
  af->timer = XtAppAddTimeOut(XtWidgetToApplicationContext(af->container), kRepeatMs, repeat_step, af);
}

// Arm and disarm of the arrows (client data +1 up, -1 down).
void arrow_start_stop(Widget w, XtPointer client, XtPointer call) {
  PLIV_ARROW_FIELD *af = nullptr;
  XtVaGetValues(w, XmNuserData, &af, nullptr);
  const auto *cbs = static_cast<XmArrowButtonCallbackStruct *>(call);
  if (af == nullptr) return;
  // Any pending repeat is dropped first, on arm as well as on disarm, so that two chains of
  // time-outs never step the same field. An arrow held for one second gives about 8 steps: one at
  // once, one after 400 ms, then one every 100 ms.
  if (af->timer != 0) {
    XtRemoveTimeOut(af->timer);
    af->timer = 0;
  }
  if (cbs != nullptr && cbs->reason == XmCR_DISARM) {
    af->arrow_held = 0;
    return;
  }
  af->arrow_held = 1;
  af->direction = static_cast<int>(reinterpret_cast<intptr_t>(client));
  PLIV_ArrowField_Step(af, af->direction);
  af->timer = XtAppAddTimeOut(XtWidgetToApplicationContext(w), kFirstRepeatMs, repeat_step, af);
}

// Runs when the container is destroyed. A repeat still pending would otherwise step a field whose
// widgets are gone.
void stop_timer(Widget, XtPointer client, XtPointer) {
  auto *af = static_cast<PLIV_ARROW_FIELD *>(client);
  if (af->timer != 0) XtRemoveTimeOut(af->timer);
  af->timer = 0;
  af->arrow_held = 0;
}

// The text of the field applied as the new value.
void text_activated(Widget w, XtPointer client, XtPointer) {
  auto *af = static_cast<PLIV_ARROW_FIELD *>(client);
  char *t = XmTextFieldGetString(w);
  char *end = nullptr;
  const double v = t != nullptr ? std::strtod(t, &end) : 0.0;
  // Must be worked out before t is freed, since end points into it. Empty text, plain words, "inf"
  // and "nan" are refused, but trailing text is let through: "12abc" counts as 12.
  const bool ok = t != nullptr && end != t && std::isfinite(v);
  XtFree(t);
  if (!ok) {
    show_value(af);  // not a number: the last value stays
    return;
  }
  PLIV_ArrowField_SetValue(af, static_cast<float>(v));
  call_value_callback(af);
}

// An edit by the user (not the arrows' stepping) marks the field.
void text_modified(Widget, XtPointer client, XtPointer) {
  auto *af = static_cast<PLIV_ARROW_FIELD *>(client);
  if (!af->arrow_held) af->modified = 1;
}

// The wheel over the text field of a numeric field steps its value (up
// for button 4, down for button 5) as the arrows do.
void text_pressed(Widget, XtPointer client, XEvent *ev, Boolean *) {
  auto *af = static_cast<PLIV_ARROW_FIELD *>(client);
  // Button 4 and button 5 presses are how X reports the wheel. Fields of other types ignore it.
  if (ev == nullptr || ev->type != ButtonPress || (af->type != 2 && af->type != 3)) return;
  if (ev->xbutton.button == Button4) PLIV_ArrowField_Step(af, 1);
  if (ev->xbutton.button == Button5) PLIV_ArrowField_Step(af, -1);
}

// Leaving the text field after an edit applies the text as Return does.
void text_left(Widget w, XtPointer client, XEvent *ev, Boolean *) {
  const auto *af = static_cast<PLIV_ARROW_FIELD *>(client);
  // Applying the text goes through show_value, which clears the mark, so a text already applied
  // with Return is not applied again when the pointer leaves.
  if (ev == nullptr || ev->type != LeaveNotify || !af->modified) return;
  text_activated(w, client, nullptr);
}

}  // namespace

// The limit is held between 0 and 300 and stays in force for later menus until the next reset. It
// shortens entry labels, not menu titles: with a limit of 20, a longer label keeps its first 19
// characters.
void PLIV_BuildMenuReset(int max_label_length) {
  g_slot = 0;
  g_label_limit = max_label_length < 0 ? 0 : (max_label_length > 300 ? 300 : max_label_length);
}

bool PLIV_UseArrowFieldSelector(int n_entries, const char *title) {
  if (title == nullptr) return false;
  const float trigger = PLIV_floatEnv("PLIV_ArrowFieldSelectorTrigger", 200.0f);
  // The count has to reach the trigger: with the default of 200, a menu of 199 entries stays a
  // menu and one of 200 becomes a field, provided its title is exactly "B", "I" or "T".
  if (static_cast<float>(n_entries) < trigger) return false;
  return std::strcmp(title, "B") == 0 || std::strcmp(title, "I") == 0 || std::strcmp(title, "T") == 0;
}

// Returns the shared slot counter after this menu, or -1 for an unknown type, which is refused
// before any widget is made. The head takes the first slot, and the entries follow in array order
// with each submenu in its place. After a reset, a menu with entry P, submenu Q holding x and y,
// and entry R fills slots 0 to 5 (head, P, Q, x, y, R) and returns 6.
int PLIV_BuildMenu(Widget parent, int menu_type, const char *title, char, bool tear_off, const PLIV_MENU_ITEM *items,
                   void *container_id, const char *widget_name, const char *hint, const char *help,
                   PLIV_MENU_WIDGET *mw) {
  static const char FuncName[] = "PLIV_BuildMenu";
  if (title == nullptr) {
    std::fprintf(stderr, "oo     Warning %s (%s:%d):\n", FuncName, __FILE__, __LINE__);
    std::fprintf(stderr, "Menu title is null; using an empty title.\n");
    title = "";
  }
  const int n = count_entries(items);
  // A long menu with a fitting title becomes an arrow field whatever menu_type says.
  bool arrow = PLIV_UseArrowFieldSelector(n, title) || menu_type == PLIV_MENU_ARROW_FIELD;
  if (!arrow && menu_type != PLIV_MENU_PULLDOWN && menu_type != PLIV_MENU_POPUP && menu_type != PLIV_MENU_OPTION) {
    XtWarning("Invalid menu type passed to BuildMenu()");
    return -1;
  }
  // The head widget's help, under the widget name, when a hint or help is
  // given.  A hint alone is registered too (its callers give no help text).
  auto register_head = [&](Widget head) {
    if (widget_name != nullptr && (hint != nullptr || help != nullptr))
      PLIV_Register_Widget_Help(head, PLIV_HELP_WIDGET, widget_name, hint, help);
  };

  if (arrow) {
    Widget rc =
        XtVaCreateWidget("rowcolumn", xmRowColumnWidgetClass, parent, XmNpacking, XmPACK_TIGHT, XmNleftAttachment,
                         XmATTACH_FORM, XmNorientation, XmHORIZONTAL, XmNmarginHeight, 0, XmNmarginWidth, 0, nullptr);
    if (mw != nullptr) mw->mw_type = PLIV_MENU_ARROW_FIELD;
    put_slot(mw, rc);
    register_head(rc);
    // Without a record there is nowhere to keep the field, so the row stays empty.
    if (mw == nullptr) return g_slot;
    if (mw->af == nullptr) mw->af = std::calloc(1, sizeof(PLIV_ARROW_FIELD));
    PLIV_MENU_CALLBACK_DATA *cb = new_callback_record(rc);
    if (mw->af == nullptr || cb == nullptr) return g_slot;
    // The one callback of the first entry serves for all values, so the entries of such a menu are
    // expected to share it.
    cb->callback = n > 0 ? items[0].callback : nullptr;
    cb->container_id = container_id;
    cb->menu_widget = mw;
    // The field runs over the entry indices and wraps. With 300 entries the range is 0 to 299; a
    // step up from 299 shows 0, and a step down from 0 shows 299.
    PLIV_CreateArrowField(rc, title, 0.0f, 0.0f, static_cast<float>(n - 1), 1.0f, 8, 2, true,
                          PLIV_MenuArrowFieldCallback, cb, widget_name,
                          "A way to switch sub-bricks in dsets with lots of them.",
                          "For datasets with sub-bricks exceeding what you have\n"
                          "set in environment variable PLIV_ArrowFieldSelectorTrigger\n"
                          "the menu selection switches to this format.",
                          static_cast<PLIV_ARROW_FIELD *>(mw->af));
    return g_slot;
  }

  const bool option = menu_type == PLIV_MENU_OPTION;
  Widget pane = menu_type == PLIV_MENU_POPUP
                    ? XmCreatePopupMenu(parent, const_cast<char *>("_popup"), nullptr, 0)
                    : XmCreatePulldownMenu(parent, const_cast<char *>("_pulldown"), nullptr, 0);
  if (tear_off) XtVaSetValues(pane, XmNtearOffModel, XmTEAR_OFF_ENABLED, nullptr);
  XmString xtitle = XmStringCreateLocalized(const_cast<char *>(title));
  Widget head = pane;
  if (menu_type == PLIV_MENU_PULLDOWN) {
    head = XtVaCreateManagedWidget(title, xmCascadeButtonWidgetClass, parent, XmNlabelString, xtitle, XmNsubMenuId,
                                   pane, XmNmarginHeight, 0, XmNmarginTop, 0, XmNmarginBottom, 0, nullptr);
  } else if (option) {
    Arg args[5];
    int na = 0;
    XtSetArg(args[na], XmNlabelString, xtitle), ++na;
    XtSetArg(args[na], XmNsubMenuId, pane), ++na;
    XtSetArg(args[na], XmNmarginHeight, 0), ++na;
    XtSetArg(args[na], XmNmarginTop, 0), ++na;
    XtSetArg(args[na], XmNmarginBottom, 0), ++na;
    head = XmCreateOptionMenu(parent, const_cast<char *>(*title != '\0' ? title : "option"), args, na);
  }
  // The widgets keep their own copies of the label, so the string can go once the head exists.
  XmStringFree(xtitle);
  if (mw != nullptr) mw->mw_type = menu_type;
  put_slot(mw, head);
  register_head(head);

  for (int i = 0; i < n; ++i) {
    const PLIV_MENU_ITEM &it = items[i];
    if (it.sub_items != nullptr) {
      if (option) {
        XtWarning("You can't have submenus from option menu items.");
        continue;
      }
      // The submenu is built into the same record and goes on with the shared counter, so no reset
      // may happen in between.
      PLIV_BuildMenu(pane, PLIV_MENU_PULLDOWN, it.label, '\0', tear_off, it.sub_items, container_id, widget_name, hint,
                     help, mw);
      continue;
    }
    std::string name(it.label);
    if (g_label_limit > 0 && static_cast<int>(name.size()) > g_label_limit - 1) name.resize(g_label_limit - 1);
    // The entry holds the address of the class variable, which is read only here; null means a
    // push button.
    WidgetClass wc = it.widget_class != nullptr ? *it.widget_class : xmPushButtonWidgetClass;
    Widget w = XtVaCreateManagedWidget(name.c_str(), wc, pane, nullptr);
    put_slot(mw, w);
    if (it.mnemonic != 0) XtVaSetValues(w, XmNmnemonic, static_cast<KeySym>(it.mnemonic), nullptr);
    if (it.accelerator != nullptr) {
      XmString at = XmStringCreateLocalized(const_cast<char *>(it.accelerator_text ? it.accelerator_text : ""));
      XtVaSetValues(w, XmNaccelerator, it.accelerator, XmNacceleratorText, at, nullptr);
      XmStringFree(at);
    }
    // A toggle button reports through its value-changed callback and has no activate callback, so
    // the class decides where the entry's callback is attached.
    const bool toggle = wc == xmToggleButtonWidgetClass;
    if (toggle) {
      Pixel fg = 0;
      XtVaGetValues(w, XmNforeground, &fg, nullptr);
      XtVaSetValues(w, XmNselectColor, fg, nullptr);
    }
    if (it.callback != nullptr) {
      PLIV_MENU_CALLBACK_DATA *cb = new_callback_record(w);
      if (cb == nullptr) continue;
      cb->callback_data = it.callback_data;
      cb->container_id = container_id;
      XtAddCallback(w, toggle ? XmNvalueChangedCallback : XmNactivateCallback, it.callback, cb);
    }
  }
  return g_slot;
}

// Fills af and builds its widgets. The record must outlive the container, whose callbacks all
// point to it, and must come with timer and arrow_held at 0, because they are not set here;
// PLIV_BuildMenu allocates it zeroed for that reason. The starting value is stored as given,
// without being checked against the range.
void PLIV_CreateArrowField(Widget parent, const char *label, float value, float vmin, float vmax, float step,
                           int columns, int type, bool wrap, void (*value_callback)(void *), void *value_callback_data,
                           const char *widget_name, const char *hint, const char *help, PLIV_ARROW_FIELD *af) {
  if (af == nullptr) {
    if (PLIVg_CF != nullptr)
      PLIV_RegisterMessage(PLIVg_CF->MessageList, "Bad value in text field", "PLIV_CreateArrowField", 3, 1);
    else
      std::fprintf(stderr, "Error PLIV_CreateArrowField: Bad value in text field\n");
    return;
  }
  af->value = value;
  af->min = vmin;
  af->max = vmax;
  af->step = step;
  af->columns = columns;
  af->type = type;
  af->wrap = wrap ? 1 : 0;
  af->value_callback = value_callback;
  af->value_callback_data = value_callback_data;
  af->modified = 0;
  af->container = XtVaCreateManagedWidget("Container", xmRowColumnWidgetClass, parent, XmNpacking, XmPACK_TIGHT,
                                          XmNorientation, XmHORIZONTAL, nullptr);
  if (widget_name != nullptr && (hint != nullptr || help != nullptr))
    PLIV_Register_Widget_Help(af->container, PLIV_HELP_WIDGET, widget_name, hint, help);
  af->label = nullptr;
  if (label != nullptr)
    af->label = XtVaCreateManagedWidget(label, xmLabelWidgetClass, af->container, XmNmarginHeight, 0, XmNmarginTop, 0,
                                        XmNmarginBottom, 0, nullptr);
  af->up = XtVaCreateManagedWidget("arrow_up", xmArrowButtonWidgetClass, af->container, XmNarrowDirection, XmARROW_UP,
                                   XmNmarginHeight, 0, XmNmarginTop, 0, XmNmarginBottom, 0, XmNuserData, af, nullptr);
  af->down =
      XtVaCreateManagedWidget("arrow_dn", xmArrowButtonWidgetClass, af->container, XmNarrowDirection, XmARROW_DOWN,
                              XmNmarginHeight, 0, XmNmarginTop, 0, XmNmarginBottom, 0, XmNuserData, af, nullptr);
  for (Widget a : {af->up, af->down}) {
    // The direction travels as the client data because the user data of each arrow already carries
    // the field record.
    XtPointer dir = reinterpret_cast<XtPointer>(static_cast<intptr_t>(a == af->up ? 1 : -1));
    XtAddCallback(a, XmNarmCallback, arrow_start_stop, dir);
    XtAddCallback(a, XmNdisarmCallback, arrow_start_stop, dir);
  }
  XtAddCallback(af->container, XmNdestroyCallback, stop_timer, af);
  const std::string t = value_text(af);
  af->text_field =
      XtVaCreateManagedWidget("label", xmTextFieldWidgetClass, af->container, XmNuserData, af, XmNvalue, t.c_str(),
                              XmNcolumns, columns, XmNmarginHeight, 0, XmNmarginTop, 0, XmNmarginBottom, 0, nullptr);
  XtAddCallback(af->text_field, XmNactivateCallback, text_activated, af);
  XtAddCallback(af->text_field, XmNmodifyVerifyCallback, text_modified, af);
  XtInsertEventHandler(af->text_field, LeaveWindowMask, False, text_left, af, XtListHead);
  XtInsertEventHandler(af->text_field, ButtonPressMask, False, text_pressed, af, XtListHead);
  PLIV_Register_ArrowField_Help(widget_name, af->label, af->up, af->down, af->text_field, type, hint, help);
  XtManageChild(af->container);
}

// With wrapping, a value beyond one limit becomes the opposite limit and the excess is dropped: in
// a range of 0 to 10, 13 gives 0. Without wrapping it stops at the nearer limit. Type 2 cuts off
// the fraction, so 2.7 becomes 2. The value callback is not called here, so code can set a value
// without setting off its effects.
void PLIV_ArrowField_SetValue(PLIV_ARROW_FIELD *af, float value) {
  if (af == nullptr) return;
  if (value > af->max) value = af->wrap ? af->min : af->max;
  if (value < af->min) value = af->wrap ? af->max : af->min;
  af->value = af->type == 2 ? std::trunc(value) : value;
  show_value(af);
}

void PLIV_ArrowField_Step(PLIV_ARROW_FIELD *af, int direction) {
  if (af == nullptr) return;
  PLIV_ArrowField_SetValue(af, af->value + static_cast<float>(direction) * af->step);
  call_value_callback(af);
}

void PLIV_MenuArrowFieldCallback(void *cb_data) {
  static const char FuncName[] = "PLIV_MenuArrowFieldCallback";
  auto *cb = static_cast<PLIV_MENU_CALLBACK_DATA *>(cb_data);
  const char *problem = nullptr;
  if (cb == nullptr)
    problem = "Bad setup, NULL CB";
  else if (cb->callback == nullptr)
    problem = "Bad setup, NULL CB->callback";
  else if (cb->menu_widget == nullptr || cb->menu_widget->af == nullptr)
    problem = "Need menu structure for arrofields";
  if (problem != nullptr) {
    std::fprintf(stderr, "--     Error %s (%s:%d):\n%s\n", FuncName, __FILE__, __LINE__, problem);
    return;
  }
  const auto *af = static_cast<const PLIV_ARROW_FIELD *>(cb->menu_widget->af);
  // Field values count from 0 but the callback data from 1, so the first entry, value 0, is passed
  // on as 1.
  cb->callback_data = static_cast<long>(af->value) + 1;
  // There is no menu button behind this call, so the entry's callback gets a null widget and null
  // call data and has to work from cb alone.
  cb->callback(nullptr, cb, nullptr);
}
