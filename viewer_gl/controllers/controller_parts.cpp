/*
 * Builds the Motif parts that controller windows share and keeps two side tables next to them:
 * settings keyed by the address of an arrow field, and option menus keyed by the menu record they
 * were lent. Arrow, wheel and text events find their field's settings, put the new number through
 * bounded, then redraw the text and call the owner back; values set by the program skip the
 * callback. Destroy callbacks on the widgets clear both tables. A lent menu record can go before
 * or after its menu, so each side cuts the link when it ends.
 */
#include "viewer_gl/controllers/controller_parts.h"

#include <Xm/ArrowB.h>
#include <Xm/Frame.h>
#include <Xm/Label.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/Separator.h>
#include <Xm/TextF.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "runtime/number_strings.h"
#include "viewer_gl/controllers/web_help.h"
#include "viewer_gl/controls/menu_builder.h"
#include "viewer_gl/controls/widget_help.h"
#include "widgets/context_help.h"
#include "widgets/widget_helpers.h"

namespace {

// A null name leaves just the suffix as the key. At most 62 characters are kept and the cut is at
// the end, so a very long name loses its suffix first.
std::string help_key(const char *name, const char *suffix) {
  char buf[64];
  std::snprintf(buf, 63, "%s%s", name != nullptr ? name : "", suffix);
  return buf;
}

// One entry exists per built field, from PLIV_CreateContArrowField until its row-column is
// destroyed. The callbacks treat a missing entry as a field that is gone.
struct ArrowState {
  PLIV_ArrowFieldSettings settings;
  bool modified = false;  // the text was edited since it was last shown
};
std::map<const PLIV_ARROW_TEXT_FIELD *, ArrowState> &arrow_states() {
  static std::map<const PLIV_ARROW_TEXT_FIELD *, ArrowState> m;
  return m;
}

// Integers are rounded before the range test. Stepping rounds to the nearest, so 2.9999 becomes 3,
// while typed or set values round down, so 2.7 becomes 2 and -1.5 becomes -2. A wrapping step
// lands exactly on the other bound and drops the overshoot: with range 0 to 10 and step 3, 9 goes
// to 12 and then to 0. Without stepping the value stops at the nearer bound even if wraps is set.
float bounded(const PLIV_ArrowFieldSettings &s, float v, bool stepping) {
  if (s.value_type == 2) v = std::floor(v + (stepping ? 0.5f : 0.0f));
  if (v > s.max) return stepping && s.wraps ? s.min : s.max;
  if (v < s.min) return stepping && s.wraps ? s.max : s.min;
  return v;
}

void show_value(PLIV_ARROW_TEXT_FIELD *AF, const PLIV_ArrowFieldSettings &s) {
  if (AF->textfield == nullptr) return;
  char buf[64];
  // Reals show two decimals but AF->value keeps its full precision: 0.126 reads 0.13 and stays
  // 0.126 until the user edits the text.
  if (s.value_type == 2)
    std::snprintf(buf, sizeof buf, "%d", static_cast<int>(AF->value));
  else
    std::snprintf(buf, sizeof buf, "%.2f", AF->value);
  XmTextFieldSetString(static_cast<Widget>(AF->textfield), buf);
  // Setting the string runs the modify-verify callback, which marks the field as edited. The flag
  // must therefore be cleared after the call, or leaving the field would parse the rounded text
  // back into the value.
  if (auto it = arrow_states().find(AF); it != arrow_states().end()) it->second.modified = false;
}

// The text is refreshed first, so the owner's callback finds AF->value and the display in
// agreement. Nothing reads s once the callback has returned.
void changed_by_user(PLIV_ARROW_TEXT_FIELD *AF, const PLIV_ArrowFieldSettings &s) {
  show_value(AF, s);
  if (s.callback != nullptr) s.callback(s.data);
}

void arrow_CB(Widget w, XtPointer client, XtPointer) {
  auto *AF = static_cast<PLIV_ARROW_TEXT_FIELD *>(client);
  auto it = arrow_states().find(AF);
  if (it == arrow_states().end()) return;
  const PLIV_ArrowFieldSettings &s = it->second.settings;
  // Both arrows share this callback and only the widget tells them apart. With step 0.5 a value of
  // 2 goes to 2.5 from the up arrow and to 1.5 from the down arrow.
  const float sign = w == static_cast<Widget>(AF->up) ? 1.0f : -1.0f;
  AF->value = bounded(s, AF->value + sign * s.step, true);
  changed_by_user(AF, s);
}

// Serves both Return and the pointer leaving an edited field. Each outcome ends in show_value,
// which clears the edited flag, so one edit is applied or refused once.
void text_CB(Widget w, XtPointer client, XtPointer) {
  auto *AF = static_cast<PLIV_ARROW_TEXT_FIELD *>(client);
  auto it = arrow_states().find(AF);
  if (it == arrow_states().end()) return;
  const PLIV_ArrowFieldSettings &s = it->second.settings;
  // Motif returns a newly allocated string that the caller must release with XtFree; the copy lets
  // that happen before parsing.
  char *text = XmTextFieldGetString(w);
  std::string copy = text != nullptr ? text : "";
  XtFree(text);
  float v = 0.0f;
  // Any result but 1 refuses the text: the bell rings, the last accepted value is shown again and
  // the owner is not called.
  if (PLIV_StringToNum(copy.data(), &v, 1, 1) != 1) {
    XBell(XtDisplay(w), 50);
    show_value(AF, s);
    return;
  }
  // Typed numbers are clamped and do not wrap: with range 0 to 10, typing 15 gives 10 even in a
  // wrapping field.
  AF->value = bounded(s, v, false);
  changed_by_user(AF, s);
}

// Runs before each change to the text, whether typed or made by show_value, and leaves the change
// itself alone.
void text_modified_CB(Widget, XtPointer client, XtPointer) {
  auto it = arrow_states().find(static_cast<PLIV_ARROW_TEXT_FIELD *>(client));
  if (it != arrow_states().end()) it->second.modified = true;
}

// The wheel over the text of a numeric field steps its value as the arrows
// do (button 4 up, button 5 down).
void text_pressed_EV(Widget, XtPointer client, XEvent *ev, Boolean *) {
  auto *AF = static_cast<PLIV_ARROW_TEXT_FIELD *>(client);
  auto it = arrow_states().find(AF);
  if (ev == nullptr || ev->type != ButtonPress || it == arrow_states().end()) return;
  const PLIV_ArrowFieldSettings &s = it->second.settings;
  // Only integer and real fields react to the wheel; for other types the event is left without
  // effect here.
  if (s.value_type != 2 && s.value_type != 3) return;
  if (ev->xbutton.button != Button4 && ev->xbutton.button != Button5) return;
  const float sign = ev->xbutton.button == Button4 ? 1.0f : -1.0f;
  AF->value = bounded(s, AF->value + sign * s.step, true);
  changed_by_user(AF, s);
}

// Leaving the text field after an edit applies the text as Return does.
void text_left_EV(Widget w, XtPointer client, XEvent *ev, Boolean *) {
  auto it = arrow_states().find(static_cast<PLIV_ARROW_TEXT_FIELD *>(client));
  // Without the edited test, merely moving the pointer across the field would apply its text and
  // call the owner.
  if (ev == nullptr || ev->type != LeaveNotify || it == arrow_states().end() || !it->second.modified) return;
  text_CB(w, client, nullptr);
}


// What goes with an option menu: its title and, for a menu that has no
// slots of its own, the record made for it.
// A record lent by its owner (a controller's menus) may outlive the menu's
// widgets, which die with their window, or go first: the menu clears the
// record's slots when it dies, and the record's release cuts the link.
struct OptionMenuData {
  std::string menu;
  // Null when the lent record had room for all entries; otherwise freed together with the menu.
  PLIV_MENU_WIDGET *own_record;
  // Null for a menu using its own record, and again once either side has cut the link.
  PLIV_MENU_WIDGET *lent_record = nullptr;
};

// The option menus each lent record serves.
std::unordered_map<PLIV_MENU_WIDGET *, std::vector<OptionMenuData *>> &lent_records() {
  static std::unordered_map<PLIV_MENU_WIDGET *, std::vector<OptionMenuData *>> m;
  return m;
}

// Sets both directions of the link together. give_back and PLIV_ForgetMenuRecord must likewise
// undo both, or one side would keep a dangling pointer.
void lend(OptionMenuData *d, PLIV_MENU_WIDGET *rec) {
  d->lent_record = rec;
  lent_records()[rec].push_back(d);
}

// The menu of d died: the record it was lent forgets the menu's widgets.
void give_back(OptionMenuData *d, Widget option) {
  PLIV_MENU_WIDGET *rec = d->lent_record;
  // Null means the menu had its own record or the lent one has already been released, so there is
  // nothing left to clear.
  if (rec == nullptr) return;
  d->lent_record = nullptr;
  auto it = lent_records().find(rec);
  if (it != lent_records().end()) {
    std::erase(it->second, d);
    // The key goes with its last menu, so the table holds no empty lists and a record is listed
    // only while some menu uses it.
    if (it->second.empty()) lent_records().erase(it);
  }
  // A record filled again since holds another menu's widgets.
  if (rec->mw != nullptr && rec->N_mw > 0 && rec->mw[0] == option)
    for (int i = 0; i < rec->N_mw; ++i) rec->mw[i] = nullptr;
}

// Runs as the option menu widget dies. The link must be cut before d is deleted, because
// lent_records holds pointers to d.
void free_menu_data(Widget w, XtPointer client, XtPointer) {
  auto *d = static_cast<OptionMenuData *>(client);
  give_back(d, w);
  PLIV_Free_MenuWidget(d->own_record);
  delete d;
}

// Drops the settings with the row-column, so a later field at the same address cannot pick up
// stale ones.
void forget_arrow_CB(Widget, XtPointer client, XtPointer) {
  PLIV_ArrowField_Forget(static_cast<PLIV_ARROW_TEXT_FIELD *>(client));
}

}  // namespace

// Builds the whole frame unmanaged and manages it last, so the buttons are laid out once. The name
// is used only as the prefix of the help keys.
Widget PLIV_CloseBhelp_Frame(Widget parent, XtCallbackProc close_cb, XtPointer close_data, const char *name,
                             const char *close_hint, const char *close_help, XtCallbackProc help_cb,
                             XtPointer help_data, const char *help_hint, const char *help_help) {
  Widget frame = XtVaCreateWidget("dialog", xmFrameWidgetClass, parent, XmNleftAttachment, XmATTACH_FORM,
                                  XmNbottomAttachment, XmATTACH_WIDGET, XmNbottomWidget, parent, XmNshadowType,
                                  XmSHADOW_ETCHED_IN, XmNshadowThickness, 5, XmNtraversalOn, False, nullptr);
  XtVaCreateManagedWidget("Disp. Cont.", xmLabelWidgetClass, frame, XmNchildType, XmFRAME_TITLE_CHILD,
                          XmNchildHorizontalAlignment, XmALIGNMENT_BEGINNING, nullptr);
  Widget rc = XtVaCreateWidget("rowcolumnCBF", xmRowColumnWidgetClass, frame, XmNpacking, XmPACK_TIGHT, XmNorientation,
                               XmHORIZONTAL, XmNmarginHeight, 1, XmNmarginWidth, 1, nullptr);
  Widget close = XtVaCreateManagedWidget("Close", xmPushButtonWidgetClass, rc, nullptr);
  // The Close button appears even without a callback; pressing it then does nothing by itself.
  if (close_cb != nullptr) XtAddCallback(close, XmNactivateCallback, close_cb, close_data);
  PLIV_Register_Widget_Help(close, PLIV_HELP_WIDGET, help_key(name, "->Close").c_str(), close_hint, close_help);
  Widget bhelp = XtVaCreateManagedWidget("BHelp", xmPushButtonWidgetClass, rc, nullptr);
  XtAddCallback(bhelp, XmNactivateCallback, KDX_click_help_CB, nullptr);
  PLIV_Register_Widget_Help(
      bhelp, PLIV_HELP_WIDGET, help_key(name, "->BHelp").c_str(),
      "Press this button then click on a button/label/menu for more help.",
      "Click the hand\non any button or \nlabel, menu, etc. to\nget a little help. See also WHelp!");
  Widget whelp = XtVaCreateManagedWidget("WHelp", xmPushButtonWidgetClass, rc, nullptr);
  // The help name lives as long as the button.
  char *whelp_name = strdup(help_key(name, "->WHelp").c_str());
  XtAddCallback(whelp, XmNactivateCallback, PLIV_click_webhelp_CB, whelp_name);
  // help_key returns a temporary and Xt stores only the pointer it is given, so the callback needs
  // a heap copy. This destroy callback owns and frees it.
  XtAddCallback(
      whelp, XmNdestroyCallback, [](Widget, XtPointer p, XtPointer) { std::free(p); }, whelp_name);
  KDX_set_widget_bg(whelp, KDX_buthighlight(whelp), 0);
  PLIV_Register_Widget_Help(whelp, PLIV_HELP_WIDGET, help_key(name, "->WHelp").c_str(),
                            "Press this button then click on a button/label/menu for online help.",
                            PLIV_WebHelpButtonHelp);
  if (help_cb != nullptr) {
    XtVaCreateManagedWidget("sep", xmSeparatorWidgetClass, rc, XmNorientation, XmVERTICAL, nullptr);
    Widget help = XtVaCreateManagedWidget("Help", xmPushButtonWidgetClass, rc, nullptr);
    XtAddCallback(help, XmNactivateCallback, help_cb, help_data);
    PLIV_Register_Widget_Help(help, PLIV_HELP_WIDGET, help_key(name, "->Help").c_str(),
                              help_hint ? help_hint : "Press this button to get help about this interface",
                              help_help ? help_help : "Help about this interface");
  }
  XtManageChild(rc);
  XtManageChild(frame);
  return frame;
}

// The returned frame is unmanaged as well, so the section stays invisible until the caller has
// managed both the frame and its content.
Widget PLIV_ControllerSection(Widget parent, const char *title, const char *help_name, const char *hint,
                              Widget *content) {
  Widget frame = XtVaCreateWidget("dialog", xmFrameWidgetClass, parent, XmNshadowType, XmSHADOW_ETCHED_IN,
                                  XmNshadowThickness, 5, XmNtraversalOn, False, nullptr);
  Widget label = XtVaCreateManagedWidget(title, xmLabelWidgetClass, frame, XmNchildType, XmFRAME_TITLE_CHILD,
                                         XmNchildHorizontalAlignment, XmALIGNMENT_BEGINNING, nullptr);
  PLIV_Register_Widget_Help(label, 0, help_name, hint, nullptr);
  Widget rc = XtVaCreateWidget("rowcolumn", xmRowColumnWidgetClass, frame, XmNpacking, XmPACK_TIGHT, XmNorientation,
                               XmVERTICAL, XmNmarginHeight, 0, XmNmarginWidth, 0, nullptr);
  if (content != nullptr) *content = rc;
  return frame;
}

// The row comes back unmanaged, for the caller to fill and then manage.
Widget PLIV_ControllerRow(Widget parent, int margin) {
  return XtVaCreateWidget("rowcolumn", xmRowColumnWidgetClass, parent, XmNpacking, XmPACK_TIGHT, XmNorientation,
                          XmHORIZONTAL, XmNmarginHeight, margin, XmNmarginWidth, margin, nullptr);
}

// The widgets keep AF as a bare pointer in their callbacks, so AF must stay at the same address
// for as long as they live. A null parent or AF builds nothing.
void PLIV_CreateContArrowField(Widget parent, const char *label, float initial, const PLIV_ArrowFieldSettings &settings,
                               const char *help_name, const char *hint, const char *help, PLIV_ARROW_TEXT_FIELD *AF) {
  if (parent == nullptr || AF == nullptr) return;
  Widget rc = XtVaCreateWidget("rowcolumn", xmRowColumnWidgetClass, parent, XmNpacking, XmPACK_TIGHT, XmNorientation,
                               XmHORIZONTAL, XmNmarginHeight, 0, XmNmarginWidth, 0, nullptr);
  Widget lab = XtVaCreateManagedWidget(label, xmLabelWidgetClass, rc, nullptr);
  Widget down =
      XtVaCreateManagedWidget("arrow", xmArrowButtonWidgetClass, rc, XmNarrowDirection, XmARROW_DOWN, nullptr);
  Widget up = XtVaCreateManagedWidget("arrow", xmArrowButtonWidgetClass, rc, XmNarrowDirection, XmARROW_UP, nullptr);
  // A column count of zero or less falls back to 3.
  Widget text = XtVaCreateManagedWidget("label", xmTextFieldWidgetClass, rc, XmNcolumns,
                                        settings.columns > 0 ? settings.columns : 3, XmNmarginHeight, 0, nullptr);
  AF->rc = rc;
  AF->textfield = text;
  AF->up = up;
  AF->down = down;
  // The entry must exist before any callback can run, since each one looks it up; it replaces an
  // earlier entry for the same AF.
  arrow_states()[AF] = ArrowState{settings};
  AF->value = bounded(settings, initial, false);
  show_value(AF, settings);
  // The callbacks are added after the first value is shown, so filling the field counts neither as
  // an edit nor as a change by the user.
  XtAddCallback(up, XmNactivateCallback, arrow_CB, AF);
  XtAddCallback(down, XmNactivateCallback, arrow_CB, AF);
  XtAddCallback(text, XmNactivateCallback, text_CB, AF);
  XtAddCallback(text, XmNmodifyVerifyCallback, text_modified_CB, AF);
  // Inserted at the head of the list, the handlers run ahead of the event handlers already on the
  // text widget.
  XtInsertEventHandler(text, LeaveWindowMask, False, text_left_EV, AF, XtListHead);
  XtInsertEventHandler(text, ButtonPressMask, False, text_pressed_EV, AF, XtListHead);
  XtAddCallback(rc, XmNdestroyCallback, forget_arrow_CB, AF);
  PLIV_Register_Widget_Help(lab, PLIV_HELP_WIDGET, help_name, hint, help);
  // The parts have help entries of their own, as every arrow field's (the
  // label's own entry above stays under the field's name).
  PLIV_Register_ArrowField_Help(help_name, nullptr, up, down, text, settings.value_type, hint, help);
  XtManageChild(rc);
}

void PLIV_ArrowField_SetValue(PLIV_ARROW_TEXT_FIELD *AF, float value) {
  if (AF == nullptr) return;
  auto it = arrow_states().find(AF);
  if (it == arrow_states().end()) {
    // A field with no settings has no bounds and no text to update, so the number is stored as
    // given.
    AF->value = value;
    return;
  }
  AF->value = bounded(it->second.settings, value, false);
  show_value(AF, it->second.settings);
}

// The current value and text are not bounded again. If the value is 10 and the maximum becomes 5,
// the field still reads 10 until its next step or setting. An unknown field is ignored.
void PLIV_ArrowField_SetMax(PLIV_ARROW_TEXT_FIELD *AF, float max) {
  auto it = arrow_states().find(AF);
  if (it != arrow_states().end()) it->second.settings.max = max;
}

// Returns 0 for a field without settings, which cannot be told from a real maximum of 0.
float PLIV_ArrowField_Max(const PLIV_ARROW_TEXT_FIELD *AF) {
  auto it = arrow_states().find(AF);
  return it != arrow_states().end() ? it->second.settings.max : 0.0f;
}

// May be called repeatedly. Afterwards the field's callbacks return early and
// PLIV_ArrowField_SetValue stores numbers unbounded.
void PLIV_ArrowField_Forget(PLIV_ARROW_TEXT_FIELD *AF) { arrow_states().erase(AF); }

// Must run while rec is being released. Once the links are null, a menu that dies later returns
// early from give_back and does not touch the freed record. A record never lent is ignored.
void PLIV_ForgetMenuRecord(PLIV_MENU_WIDGET *rec) {
  auto it = lent_records().find(rec);
  if (it == lent_records().end()) return;
  for (OptionMenuData *d : it->second) d->lent_record = nullptr;
  lent_records().erase(it);
}

namespace {

// Builds the option menu of table into rec (or a record of its own when rec
// is too small), with container as the entries' container id; d is freed
// with the menu.
Widget build_option_menu(Widget parent, OptionMenuData *d, const PLIV_MENU_ITEM *table, int n_items, void *container,
                         const char *help_name, const char *hint, PLIV_MENU_WIDGET *rec) {
  // Slot 0 holds the menu itself, so n_items entries need n_items + 1 slots: 4 entries fit only a
  // record with at least 5.
  const bool fits = rec != nullptr && rec->mw != nullptr && rec->N_mw > n_items;
  if (!fits) d->own_record = PLIV_Alloc_MenuWidget(n_items + 1);
  PLIV_MENU_WIDGET *into = fits ? rec : d->own_record;
  PLIV_BuildMenuReset(0);
  PLIV_BuildMenu(parent, PLIV_MENU_OPTION, d->menu.c_str(), '\0', true, table, container, help_name, hint, nullptr,
                 into);
  Widget option = into != nullptr && into->mw != nullptr ? static_cast<Widget>(into->mw[0]) : nullptr;
  // No destroy callback is attached yet, so a failed build has to free d and its record here. The
  // lent record has not been linked either.
  if (option == nullptr) {
    PLIV_Free_MenuWidget(d->own_record);
    delete d;
    return nullptr;
  }
  if (fits) lend(d, rec);
  // From here the widget owns d, and free_menu_data releases it.
  XtAddCallback(option, XmNdestroyCallback, free_menu_data, d);
  XtManageChild(option);
  return option;
}

}  // namespace

Widget PLIV_ControllerTableMenu(Widget parent, const char *title, const PLIV_MENU_ITEM *table, void *ado,
                                const char *help_name, const char *hint, PLIV_MENU_WIDGET *rec) {
  if (table == nullptr) return nullptr;
  // The count relies on the closing row with a null label; a table holding only that row gives 0
  // entries.
  int n_items = 0;
  while (table[n_items].label != nullptr) ++n_items;
  // build_option_menu takes over d and frees it on failure or with the menu, so it must not be
  // deleted here.
  auto *d = new OptionMenuData{title != nullptr ? title : "", nullptr};
  return build_option_menu(parent, d, table, n_items, ado, help_name, hint, rec);
}
