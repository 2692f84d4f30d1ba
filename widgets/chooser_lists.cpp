// The string-list chooser, its Index spinner, and the right-click lists of
// option menus.
#include <Xm/List.h>
#include <Xm/RowColumn.h>
#include <Xm/Xm.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/environ.h"
#include "widgets/chooser_frame.h"
#include "widgets/choosers.h"
#include "widgets/context_help.h"
#include "widgets/option_menu.h"
#include "widgets/widget_helpers.h"

namespace {

using namespace chooser_frame;

KDX_chooser_record list_record;
// browse_once applies to the next call only: it is moved to browse_now and reset there, even when
// that call merely closes the chooser.
int browse_once = 0, browse_now = 0;
Widget last_caller = nullptr;
// Non-null only while the open chooser has an Index spinner. The spinner and list callbacks test
// it before touching widgets.
Widget index_list = nullptr;
int index_count = 0;
KDX_arrowval *index_field = nullptr;
KDX_arrowval *selmode_field = nullptr;
// Set while the spinner and the list update each other, so that one change does not run the browse
// callbacks again and again.
int index_guard = 0;
int list_limit = -1;
int optmenu_EV_enabled = 1;
std::vector<std::string> menu_items;

const char *const kActions[] = {"Quit", "Apply", "Set"};

}  // namespace

// The first value given wins, even when it is not a number. "40" gives 40, while "4", "abc" or
// nothing gives 25, so setting "abc" with colsize "40" still yields 25.
int KDX_parse_list_limit(const char *setting, const char *colsize) {
  const char *v = setting != nullptr ? setting : colsize;
  const long n = v != nullptr ? std::strtol(v, nullptr, 10) : 0;
  return n <= 4 ? 25 : static_cast<int>(n);
}

int KDX_chooser_list_limit(Display *dpy) {
  if (list_limit < 0)
    list_limit = KDX_parse_list_limit(KDX_get_setting(dpy, "chooser_listmax"), std::getenv("ORNU_MENU_COLSIZE"));
  return list_limit;
}

// Up to four rows over the limit are shown in full instead of adding a scroll bar for so few. With
// a limit of 25, 29 entries show 29 rows and 30 entries show 25.
int KDX_chooser_visible_rows(int n) { return n < KDX_chooser_list_limit() + 5 ? n : KDX_chooser_list_limit(); }

void KDX_set_chooser_browse_once(int flag) { browse_once = flag; }

Widget KDX_strlist_list(void) {
  return *shell_slot(KDX_SHELL_STRLIST) != nullptr ? list_record.choice_widget : nullptr;
}

KDX_arrowval *KDX_strlist_index_field(void) {
  return index_list != nullptr && *shell_slot(KDX_SHELL_STRLIST) != nullptr ? index_field : nullptr;
}

void KDX_choose_multi_strlist(Widget caller, const char *label, int mode, int count, const int *initial,
                              const char *const texts[], KDX_choose_callback cb, void *data) {
  browse_now = browse_once;
  browse_once = 0;
  // Cleared before the old widgets are destroyed, so that a late callback finds no list to work
  // on.
  index_list = nullptr;
  Widget *shell = shell_slot(KDX_SHELL_STRLIST);
  // The position has to be saved here, because close_shell, also reached through new_shell,
  // discards it.
  if (*shell != nullptr && last_caller != nullptr) remember(*shell);
  if (caller == nullptr) {
    close_shell(shell);
    list_record.shell = nullptr;
    return;
  }
  if (refuse_unrealized(caller, "\n*** illegal call to KDX_choose_strlist %s\n")) return;
  if (count >= 1 && texts == nullptr) return;
  KDX_chooser_list_limit(XtDisplay(caller));
  const bool single = mode == KDX_LIST_SINGLE;
  Widget rc = new_shell(caller, shell, kMoveAndClose);
  KDX_free_arrowval(index_field);
  KDX_free_arrowval(selmode_field);
  index_field = selmode_field = nullptr;

  Widget title = title_label(rc, list_title(mode, label, false).c_str(), true);
  separator(rc, true);
  Widget list = scrolled_list(rc, count, texts, mode);
  select_initial(list, count, initial);
  if (!single) {
    KDX_register_help(list, kMultipleHelp);
    KDX_register_help(title, kMultipleHelp);
  } else {
    KDX_register_help(list, kSingleHelp);
    KDX_register_help(title, kSingleHelp);
    XtAddCallback(list, XmNdefaultActionCallback, KDX_choose_CB, &list_record);
    // In browse mode a single click already makes a choice, through the same handler as a
    // double-click.
    if (browse_now) XtAddCallback(list, XmNbrowseSelectionCallback, KDX_choose_CB, &list_record);
  }
  start_record(&list_record, KDX_CHOOSE_STRLIST, *shell, caller, cb, data);
  list_record.choice_widget = list;
  action_row(rc, kActions, 3, KDX_choose_CB, &list_record);

  if (!single) {
    separator(rc, false);
    selmode_field = selection_mode_menu(rc, list);
  } else if (count >= 2 && !ORNU_noenv("ORNU_STRLIST_INDEX")) {
    separator(rc, false);
    // The spinner runs from 0 to count - 1, so an initial index outside that falls back to 0. With
    // 5 entries, 3 stays 3 and 7 becomes 0.
    const int first = initial != nullptr && initial[0] >= 1 && initial[0] < count ? initial[0] : 0;
    index_field = new_KDX_arrowval(rc, "Index", 4, 0, count - 1, first, AVTEXT_EDITABLE, 0, KDX_strlist_index_CB,
                                   nullptr, nullptr, nullptr);
    XtAddCallback(list, XmNbrowseSelectionCallback, KDX_strlist_browse_CB, nullptr);
    index_list = list;
    index_count = count;
  }

  int x = 0, y = 0, rx = 0, ry = 0;
  remembered(&rx, &ry);
  // The old position is reused only when the same widget opens the chooser again; another caller
  // gets it next to itself.
  if (rx >= 0 && ry >= 0 && caller == last_caller) {
    x = rx;
    y = ry;
  } else {
    caller_point(caller, 2, &x, &y);
  }
  if (KDX_x11_redraw_mode() != 0) {
    XtInsertEventHandler(rc, StructureNotifyMask, False, ORNU_widget_expose_EV, nullptr, XtListHead);
    if (ORNU_yesenv("ORNU_X11_REDRAW_VERB"))
      std::printf("-- Added event handler for generic choose_strlist resize\n");
  }
  pop_up(*shell, rc, x, y);
  last_caller = caller;
}

void KDX_choose_strlist(Widget caller, const char *label, int count, int initial, const char *const texts[],
                        KDX_choose_callback cb, void *data) {
  const int selection[2] = {initial, KDX_LIST_END};
  KDX_choose_multi_strlist(caller, label, KDX_LIST_SINGLE, count, selection, texts, cb, data);
}

void KDX_choose_onoff(Widget caller, const char *label, int flag, const char *off_text, const char *on_text,
                      KDX_choose_callback cb, void *data) {
  const char *texts[2] = {off_text != nullptr && off_text[0] != '\0' ? off_text : "Off",
                          on_text != nullptr && on_text[0] != '\0' ? on_text : "On"};
  // Off is entry 0 and On is entry 1, so the index passed to the callback is the new flag. Any
  // non-zero flag starts on entry 1.
  KDX_choose_strlist(caller, label, 2, flag != 0 ? 1 : 0, texts, cb, data);
}

// Selects the spinner's entry in the list and scrolls just far enough to show it. With top 1 and
// 10 visible rows, index 9 is position 10 and still in view, while index 12 is position 13, at or
// past 1 + 10, and becomes the bottom row.
void KDX_strlist_index_CB(KDX_arrowval *av, void *) {
  if (av == nullptr || index_list == nullptr || !XtIsRealized(index_list)) return;
  const int i = av->int_value;
  if (i < 0 || i >= index_count) return;
  XmListSelectPos(index_list, i + 1, False);
  int top = 0, visible = 0;
  XtVaGetValues(index_list, XmNtopItemPosition, &top, XmNvisibleItemCount, &visible, nullptr);
  if (i + 1 < top)
    XmListSetPos(index_list, i + 1);
  else if (i + 1 >= top + visible)
    XmListSetBottomPos(index_list, i + 1);
  // The selection above was made without notification, so in browse mode the list's callbacks are
  // run by hand. One of them is KDX_strlist_browse_CB, which calls back into this function, and
  // the guard ends the circle.
  if (browse_now && !index_guard) {
    index_guard = 1;
    XtCallCallbacks(index_list, XmNbrowseSelectionCallback, nullptr);
    index_guard = 0;
  }
}

void KDX_strlist_browse_CB(Widget, XtPointer, XtPointer) {
  if (index_list == nullptr || !XtIsRealized(index_list) || index_field == nullptr) return;
  int *positions = nullptr;
  int count = 0;
  if (XmListGetSelectedPos(index_list, &positions, &count) && count > 0) {
    AV_assign_ival(index_field, positions[0] - 1);
    // The click has already run the list's callbacks. With the guard set, the call below only
    // selects and scrolls and does not report the choice twice.
    index_guard = 1;
    KDX_strlist_index_CB(index_field, nullptr);
    index_guard = 0;
  }
  XtFree(reinterpret_cast<char *>(positions));
}

void KDX_list_selmode_CB(KDX_arrowval *av, void *list) {
  if (av == nullptr || list == nullptr) return;
  XtVaSetValues(static_cast<Widget>(list), XmNselectionPolicy, av->int_value != 0 ? XmEXTENDED_SELECT : XmMULTIPLE_SELECT,
                nullptr);
}

void allow_optmenu_EV(int flag) { optmenu_EV_enabled = flag; }

int optmenu_EV_allowed(void) { return optmenu_EV_enabled; }

// Turns the chosen list index back into a menu value: with int_min 3, index 2 gives 5. The menu's
// own callback runs when the value changed, or on any choice when notify_on_reselect is set.
void optmenu_finalize(Widget, void *data, KDX_choose_cbs *cbs) {
  auto *av = static_cast<KDX_arrowval *>(data);
  if (av == nullptr || av->menu == nullptr || cbs == nullptr) return;
  AV_assign_ival(av, av->int_min + cbs->int_value);
  if (av->value_callback != nullptr && (av->notify_on_reselect != 0 || av->float_value != av->prev_float_value))
    av->value_callback(av, av->value_callback_data);
}

void optmenu_EV(Widget w, XtPointer client_data, XEvent *ev, Boolean *) {
  auto *av = static_cast<KDX_arrowval *>(client_data);
  if (ev == nullptr || ev->type != ButtonPress) return;
  if (ev->xbutton.button == Button2) {
    XUngrabPointer(ev->xbutton.display, CurrentTime);
    return;
  }
  if (w == nullptr || av == nullptr || av->menu == nullptr || ev->xbutton.button != Button3 ||
      av->int_min >= av->int_max)
    return;
  Dimension label_width = 0;
  if (av->label != nullptr) XtVaGetValues(av->label, XmNwidth, &label_width, nullptr);
  // Only presses over the label open the list; further right lies the menu itself.
  if (ev->xbutton.x > static_cast<int>(label_width)) return;

  // A null caller closes the string list that may be open. It also uses up a pending browse_once,
  // so this list opens without browse mode.
  KDX_choose_multi_strlist(nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr);
  // The entry texts are gathered by stepping the menu through its whole range and copying
  // text_value each time. quiet is set meanwhile, and the real value is put back before it is
  // cleared.
  av->quiet = 1;
  const int keep = av->int_value;
  menu_items.clear();
  for (long v = av->int_min; v <= av->int_max; ++v) {
    AV_assign_ival(av, static_cast<int>(v));
    menu_items.emplace_back(av->text_value != nullptr ? av->text_value : "");
  }
  AV_assign_ival(av, keep);
  av->quiet = 0;
  std::vector<const char *> texts;
  texts.reserve(menu_items.size());
  // The pointers are taken only once menu_items is complete, since adding to the vector can move
  // its strings.
  for (const std::string &t : menu_items) texts.push_back(t.c_str());

  std::string label;
  if (av->label != nullptr) {
    XmString s = nullptr;
    XtVaGetValues(av->label, XmNlabelString, &s, nullptr);
    char *t = static_cast<char *>(
        XmStringUnparse(s, nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0, XmOUTPUT_ALL));
    if (t != nullptr) label = t;
    XtFree(t);
    XmStringFree(s);
  }
  // The reverse of optmenu_finalize: with int_min 3, a value of 5 starts on index 2.
  const int selection[2] = {av->int_value - av->int_min, KDX_LIST_END};
  KDX_choose_multi_strlist(w, label.c_str(), KDX_LIST_SINGLE, static_cast<int>(texts.size()), selection,
                           texts.data(), optmenu_finalize, av);
}
