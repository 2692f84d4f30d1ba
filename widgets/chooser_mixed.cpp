// The mixed-value chooser: a small form of integer spinners, text fields,
// option menus over lists of texts and No/Yes menus, delivered as one value
// per item.
#include <Xm/Label.h>
#include <Xm/RowColumn.h>
#include <Xm/TextF.h>
#include <Xm/Xm.h>

#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "runtime/messages.h"
#include "widgets/button_box.h"
#include "widgets/chooser_frame.h"
#include "widgets/choosers.h"
#include "widgets/option_menu.h"
#include "widgets/widget_helpers.h"

namespace {

using namespace chooser_frame;

// Builds a small form from a variable argument list and hands its contents to one callback.
// KDX_choose_stuff closes the previous form, reads one description after another and stores a
// control with its code in items; KDX_stuff_CB later walks items in the same order to fill the
// value array. Caller, callback, data and items are file-wide state, so one form exists at a time
// and a new request replaces the old one. The shell sits in the slot KDX_SHELL_STUFF and is closed
// before the items are freed.
struct StuffItem {
  int code;
  void *control;  // KDX_arrowval* for codes 1, 3, 4; the text field for 2
};

Widget stuff_caller = nullptr;
KDX_stuff_callback stuff_callback = nullptr;
void *stuff_data = nullptr;
std::vector<StuffItem> items;
// The No/Yes menu gets this array as the data of its text function, so it has to outlive
// KDX_choose_stuff. Index 0, "No", is the initial choice.
const char *const kNoYes[] = {"No", "Yes"};
const char *const kActions[] = {"Quit", "Apply", "Set"};

// Codes 1, 3 and 4 hold a KDX_arrowval that has to be freed; a text field is a plain widget and
// goes away with its shell.
void free_items() {
  for (StuffItem &it : items)
    if (it.code != KDX_STUFF_TEXT) KDX_free_arrowval(static_cast<KDX_arrowval *>(it.control));
  items.clear();
}

// The row is managed after its children, so it is laid out with both in place. The field shows 16
// columns but takes up to 31 characters.
Widget text_item(Widget rc, const char *label) {
  Widget row = XtVaCreateWidget(KDX_widget_name("menu"), xmRowColumnWidgetClass, rc, XmNorientation, XmHORIZONTAL,
                                XmNpacking, XmPACK_TIGHT, XmNtraversalOn, True, XmNinitialResourcesPersistent, False,
                                nullptr);
  title_label(row, label != nullptr ? label : "", false);
  Widget field = XtVaCreateManagedWidget(
      KDX_widget_name("menu"), xmTextFieldWidgetClass, row, XmNcolumns, 16, XmNeditable, True, XmNmaxLength, 31,
      XmNresizeWidth, False, XmNmarginHeight, 1, XmNmarginWidth, 1, XmNcursorPositionVisible, True, XmNblinkRate, 0,
      XmNautoShowCursorPosition, True, XmNtraversalOn, True, nullptr);
  XtAddCallback(field, XmNactivateCallback, KDX_stuff_CB, nullptr);
  XtManageChild(row);
  return field;
}

}  // namespace

Widget KDX_stuff_shell(void) { return *shell_slot(KDX_SHELL_STUFF); }

int KDX_stuff_item_count(void) { return static_cast<int>(items.size()); }

void *KDX_stuff_item_control(int i) {
  return i >= 0 && i < static_cast<int>(items.size()) ? items[static_cast<size_t>(i)].control : nullptr;
}

void KDX_choose_stuff(Widget caller, const char *label, KDX_stuff_callback cb, void *data, ...) {
  Widget *shell = shell_slot(KDX_SHELL_STUFF);
  if (caller == nullptr) {
    close_shell(shell);
    free_items();
    stuff_caller = nullptr;
    return;
  }
  if (refuse_unrealized(caller, "\n*** illegal call to KDX_choose_stuff: %s\n")) return;
  close_shell(shell);
  free_items();
  Widget rc = new_shell(caller, shell, kMoveOnly);
  stuff_caller = caller;
  stuff_callback = cb;
  stuff_data = data;
  if (label != nullptr && label[0] != '\0') {
    title_label(rc, label, false);
    separator(rc, true);
  }

  va_list ap;
  va_start(ap, data);
  // The argument list carries no types, so a case has to read exactly the arguments of its code,
  // in order. A code of 0 or below ends the list.
  for (int code = va_arg(ap, int); code >= 1; code = va_arg(ap, int)) {
    const char *item_label = va_arg(ap, const char *);
    switch (code) {
      case KDX_STUFF_INTEGER: {
        const int bottom = va_arg(ap, int);
        const int top_given = va_arg(ap, int);
        int initial = va_arg(ap, int);
        // The range must span at least two values: bottom 5 with top 5 gives top 6, and an initial
        // value of 9 is then pulled back to 6.
        const int top = bottom < top_given ? top_given : bottom + 1;
        if (initial < bottom) initial = bottom;
        if (initial > top) initial = top;
        KDX_arrowval *av = new_KDX_arrowval(rc, item_label, 1, bottom, top, initial, AVTEXT_EDITABLE, 0, nullptr,
                                            nullptr, nullptr, nullptr);
        av->wrap_allowed = 1;
        items.push_back({code, av});
        break;
      }
      case KDX_STUFF_TEXT:
        items.push_back({code, text_item(rc, item_label)});
        break;
      case KDX_STUFF_MENU: {
        const int count = va_arg(ap, int);
        const int initial = va_arg(ap, int);
        char **texts = va_arg(ap, char **);
        // The arguments are read even when the menu is left out, so that the next code is found at
        // the right place. Three texts give the indices 0 to 2.
        if (item_label != nullptr && count >= 2 && texts != nullptr)
          items.push_back({code, new_KDX_optmenu(rc, item_label, 0, count - 1, initial, 0, nullptr, nullptr,
                                                 AV_strlist_text_CB, texts)});
        break;
      }
      case KDX_STUFF_YESNO:
        if (item_label != nullptr)
          items.push_back({code, new_KDX_optmenu(rc, item_label, 0, 1, 0, 0, nullptr, nullptr, AV_strlist_text_CB,
                                                 const_cast<char **>(kNoYes))});
        break;
      default:
        va_end(ap);
        ERROR_message("Illegal code %d in KDX_choose_stuff()", code);
        return;
    }
  }
  va_end(ap);
  action_row(rc, kActions, 3, KDX_stuff_CB, nullptr);
  int x = 0, y = 0;
  caller_point(caller, 2, &x, &y);
  pop_up(*shell, rc, x, y);
}

void KDX_stuff_CB(Widget w, XtPointer, XtPointer) {
  if (*shell_slot(KDX_SHELL_STUFF) == nullptr || items.empty() || w == nullptr) return;
  const char *name = XtName(w);
  // Apply leaves the form up. Another name pops it down first: Quit then stops, while Set, or
  // Enter in a text field, goes on to deliver the values.
  if (std::strcmp(name, "Apply") != 0) {
    XVQ_XtPopdown(w);
    if (std::strcmp(name, "Quit") == 0) return;
  }
  std::vector<void *> values(items.size(), nullptr);
  for (size_t i = 0; i < items.size(); ++i) {
    const StuffItem &it = items[i];
    if (it.code == KDX_STUFF_TEXT) {
      values[i] = XmTextFieldGetString(static_cast<Widget>(it.control));
    } else {
      auto *av = static_cast<KDX_arrowval *>(it.control);
      // An integer travels inside the pointer itself, and intptr_t keeps its sign, so -3 reads
      // back as -3. A menu gives the arrowval's own text_value, which the callback must not free.
      values[i] = it.code == KDX_STUFF_INTEGER ? reinterpret_cast<void *>(static_cast<intptr_t>(av->int_value))
                                               : static_cast<void *>(av->text_value);
    }
  }
  // The value array is local, so the callback has to take what it needs before it returns. The
  // items are not read after this call.
  if (stuff_callback != nullptr) stuff_callback(stuff_caller, stuff_data, static_cast<int>(values.size()), values.data());
}
