// The text chooser.
#include <Xm/TextF.h>
#include <Xm/Xm.h>

#include <cstring>

#include "widgets/button_box.h"
#include "widgets/chooser_frame.h"
#include "widgets/choosers.h"

namespace {

using namespace chooser_frame;

// Asks for one line of text in a popup. KDX_choose_string sizes the field from its label and
// default text, then fills the static record that the buttons and Enter pass to KDX_choose_CB; a
// second request reuses that record.
KDX_chooser_record string_record;

}  // namespace

void KDX_choose_string(Widget caller, const char *label, const char *default_text, KDX_choose_callback cb,
                       void *data) {
  Widget *shell = shell_slot(KDX_SHELL_STRING);
  if (caller == nullptr) {
    close_shell(shell);
    return;
  }
  // A gadget is turned away silently, before the check that prints a message.
  if (!XtIsWidget(caller)) return;
  if (refuse_unrealized(caller, "\n*** illegal call to KDX_choose_string: %s\n")) return;
  Widget rc = new_shell(caller, shell, kMoveOnly);
  int width = 0;
  if (label != nullptr && label[0] != '\0') {
    title_label(rc, label, false);
    // The label counts up to its first line break: "Name:\nas stored" gives 5.
    const char *nl = std::strchr(label, '\n');
    width = static_cast<int>(nl != nullptr ? nl - label : std::strlen(label));
  }
  if (default_text != nullptr && default_text[0] != '\0') {
    const int n = static_cast<int>(std::strlen(default_text));
    if (n > width) width = n;
  }
  // A label of 6 and a default text of 15 characters give 15 columns and room for 79 characters.
  const int columns = width > 9 ? width : 9;
  Widget text = XtVaCreateManagedWidget(
      KDX_widget_name("menu"), xmTextFieldWidgetClass, rc, XmNcolumns, columns, XmNeditable, True, XmNmaxLength,
      columns + 64, XmNresizeWidth, False, XmNmarginHeight, 1, XmNmarginWidth, 1, XmNcursorPositionVisible, True,
      XmNblinkRate, 0, XmNautoShowCursorPosition, True, XmNtraversalOn, True, XmNinitialResourcesPersistent, False,
      nullptr);
  // A default text of blanks widens the field but is not put into it.
  if (default_text != nullptr && default_text[std::strspn(default_text, " ")] != '\0')
    XmTextFieldSetString(text, const_cast<char *>(default_text));
  XtAddCallback(text, XmNactivateCallback, KDX_choose_CB, &string_record);
  start_record(&string_record, KDX_CHOOSE_STRING, *shell, caller, cb, data);
  string_record.choice_widget = text;
  const char *const actions[] = {"Quit", "Apply", "Set", "Clear"};
  action_row(rc, actions, 4, KDX_choose_CB, &string_record);
  int x = 0, y = 0;
  caller_point(caller, 5, &x, &y);
  pop_up(*shell, rc, x, y);
}
