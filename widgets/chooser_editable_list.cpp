// The editable string-list chooser: a list chooser whose list the user
// extends through a text field and an Add button.
#include <Xm/List.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/TextF.h>
#include <Xm/Xm.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/file_name_lists.h"
#include "widgets/button_box.h"
#include "widgets/chooser_frame.h"
#include "widgets/choosers.h"
#include "widgets/context_help.h"
#include "widgets/option_menu.h"
#include "widgets/widget_helpers.h"

namespace {

using namespace chooser_frame;

// One static record serves each opening of this chooser. Its address is the client data of the
// buttons, the list and the entry field, so it has to outlive them.
KDX_chooser_record editable_record;
KDX_arrowval *selmode_field = nullptr;
const char *const kActions[] = {"Quit", "Apply", "Set"};

// Appends a copy of text to the array, growing its slots as the list
// chooser has always grown them (count + count/8 + 64).
void append_copy(THD_STRING_LIST *sl, const char *text) {
  // An empty array (0 slots) grows to 64, and a full one of 64 grows to 64 + 8 + 64 = 136. The new
  // slots are nulled, and sl->ar is replaced only after realloc succeeds, so a failure leaves the
  // old array usable.
  if (sl->num >= sl->nall) {
    const int grown = sl->num + sl->num / 8 + 64;
    auto **ar = static_cast<char **>(std::realloc(sl->ar, sizeof(char *) * static_cast<size_t>(grown)));
    if (ar == nullptr) return;
    for (int i = sl->nall; i < grown; ++i) ar[i] = nullptr;
    sl->ar = ar;
    sl->nall = grown;
  }
  // Both arrays get their room before the text is duplicated, so a failed allocation returns with
  // num unchanged. KDX_stradd_CB relies on that to tell whether the entry was added.
  if (sl->nkill >= sl->nkill_alloc) {
    const int grown = sl->nkill_alloc + 32;
    auto **kill = static_cast<void **>(std::realloc(sl->kill, sizeof(void *) * static_cast<size_t>(grown)));
    if (kill == nullptr) return;
    sl->kill = kill;
    sl->nkill_alloc = grown;
  }
  char *copy = strdup(text);
  if (copy == nullptr) return;
  sl->kill[sl->nkill++] = copy;
  sl->ar[sl->num++] = copy;
}

}  // namespace

// The record keeps its old widget pointers after the shell is gone, so the shell slot decides
// whether entry_field may be handed out.
Widget KDX_editable_strlist_entry(void) {
  return *shell_slot(KDX_SHELL_EDITABLE) != nullptr ? editable_record.entry_field : nullptr;
}

void KDX_choose_multi_editable_strlist(Widget caller, const char *label, int mode, THD_STRING_LIST *strings,
                                       const int *initial, KDX_choose_callback cb, void *data) {
  Widget *shell = shell_slot(KDX_SHELL_EDITABLE);
  if (caller == nullptr) {
    close_shell(shell);
    editable_record.shell = nullptr;
    return;
  }
  if (refuse_unrealized(caller, "\n*** illegal call to KDX_choose_strlist %s\n")) return;
  // Without the caller's array there is nowhere to keep new entries: refused by name.
  if (strings == nullptr) {
    std::fprintf(stderr, "\n*** KDX_choose_editable_strlist %s: no string array given\n", XtName(caller));
    return;
  }
  // The limit is cached on first use, and KDX_chooser_visible_rows asks for it without passing a
  // display. Asking here first lets the display's own setting count.
  KDX_chooser_list_limit(XtDisplay(caller));
  const bool single = mode == KDX_LIST_SINGLE;
  // Resizing is allowed because KDX_stradd_CB raises the number of visible rows while the window
  // is up, and the shell must follow.
  Widget rc = new_shell(caller, shell, kMoveAndClose, true);
  KDX_free_arrowval(selmode_field);
  selmode_field = nullptr;

  Widget title = title_label(rc, list_title(mode, label, true).c_str(), true);
  separator(rc, true);
  Widget list = scrolled_list(rc, strings->num, strings->ar, mode);
  select_initial(list, strings->num, initial);
  KDX_register_help(list, single ? kSingleHelp : kMultipleHelp);
  KDX_register_help(title, single ? kSingleHelp : kMultipleHelp);
  if (single) XtAddCallback(list, XmNdefaultActionCallback, KDX_choose_CB, &editable_record);

  // start_record clears the whole record, so choice_widget, strings and entry_field have to be set
  // after it. The callback added above is not affected, since it holds just the record's address.
  start_record(&editable_record, KDX_CHOOSE_STRLIST, *shell, caller, cb, data);
  editable_record.choice_widget = list;
  editable_record.strings = strings;
  action_row(rc, kActions, 3, KDX_choose_CB, &editable_record);

  if (!single) {
    separator(rc, true);
    selmode_field = selection_mode_menu(rc, list);
  }
  separator(rc, false);
  // The row stays unmanaged until both children, their help and their hints are in place, so it is
  // laid out once.
  Widget row = XtVaCreateWidget(KDX_widget_name("menu"), xmRowColumnWidgetClass, rc, XmNorientation, XmHORIZONTAL,
                                XmNpacking, XmPACK_TIGHT, XmNtraversalOn, True, XmNinitialResourcesPersistent, False,
                                nullptr);
  Widget field = XtVaCreateManagedWidget(
      KDX_widget_name("menu"), xmTextFieldWidgetClass, row, XmNcolumns, 24, XmNeditable, True, XmNmaxLength, 128,
      XmNresizeWidth, False, XmNmarginHeight, 1, XmNmarginWidth, 1, XmNcursorPositionVisible, True, XmNblinkRate, 0,
      XmNautoShowCursorPosition, True, XmNtraversalOn, True, nullptr);
  Widget add = XtVaCreateManagedWidget("Add", xmPushButtonWidgetClass, row, XmNtraversalOn, True, nullptr);
  KDX_set_widget_bg(add, KDX_hotcolor(add), 0);
  // Enter in the field and a press of Add share one handler, which reads the text from the record
  // and not from the widget that called it.
  XtAddCallback(field, XmNactivateCallback, KDX_stradd_CB, &editable_record);
  XtAddCallback(add, XmNactivateCallback, KDX_stradd_CB, &editable_record);
  KDX_reghelp_children(row, "Type an entry and press Add\nor hit Enter to make a new\nentry in the chooser list.");
  KDX_reghint_children(row, "Enter new item into chooser list");
  XtManageChild(row);
  editable_record.entry_field = field;

  int x = 0, y = 0;
  caller_point(caller, 5, &x, &y);
  pop_up(*shell, rc, x, y);
}

void KDX_choose_editable_strlist(Widget caller, const char *label, THD_STRING_LIST *strings, int initial,
                                 KDX_choose_callback cb, void *data) {
  // The selection needs its end mark because select_initial reads on until it meets a value
  // outside the list. A negative initial stops it at once and nothing is selected.
  const int selection[2] = {initial, KDX_LIST_END};
  KDX_choose_multi_editable_strlist(caller, label, KDX_LIST_SINGLE, strings, selection, cb, data);
}

// Adds the typed text to the caller's array and then to the visible list, keeping both in the same
// order, because a choice is reported as a list position and used as an array index. Empty text
// rings the bell. Text already in the array is not added again: its row is selected and scrolled
// into view.
void KDX_stradd_CB(Widget w, XtPointer client_data, XtPointer) {
  auto *rec = static_cast<KDX_chooser_record *>(client_data);
  if (rec == nullptr || rec->entry_field == nullptr || rec->strings == nullptr || rec->choice_widget == nullptr)
    return;
  char *text = XmTextFieldGetString(rec->entry_field);
  if (text == nullptr || text[0] == '\0') {
    XtFree(text);
    XBell(XtDisplay(w), 100);
    return;
  }
  THD_STRING_LIST *sl = rec->strings;
  Widget list = rec->choice_widget;
  for (int i = 0; i < sl->num; ++i) {
    if (sl->ar[i] != nullptr && std::strcmp(sl->ar[i], text) == 0) {
      // Motif counts list positions from 1, so array entry 0 is position 1.
      XmListSetBottomPos(list, i + 1);
      XmListSelectPos(list, i + 1, False);
      XtFree(text);
      return;
    }
  }
  const int before = sl->num;
  append_copy(sl, text);
  // append_copy reports failure only by leaving num alone. Adding a row regardless would put the
  // list one ahead of the array.
  if (sl->num > before) {
    XmString s = XmStringCreateLtoR(text, const_cast<char *>(XmFONTLIST_DEFAULT_TAG));
    // Position 0 means the end of the list in Motif, here and in the two calls below, so the new
    // entry is appended, scrolled to and selected.
    XmListAddItemUnselected(list, s, 0);
    XmStringFree(s);
    XtVaSetValues(list, XmNvisibleItemCount, KDX_chooser_visible_rows(sl->num), nullptr);
    XmListSetBottomPos(list, 0);
    XmListSelectPos(list, 0, False);
  }
  XtFree(text);
}
