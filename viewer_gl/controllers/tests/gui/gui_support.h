// A realized shell to build controller widgets in, on the widget kit's
// test connection to the private server.
#pragma once

#include <X11/Intrinsic.h>

#include <string>

#include "widgets/tests/gui/widget_kit_support.h"

namespace controllers_test {

using widget_kit_test::pump;

// The text of a label's (or button's) label string, line breaks dropped.
std::string label_text(Widget w);

// The text of a text field; typing text into it and pressing Return (the
// field's activate callbacks run).
std::string text_of(Widget w);
void type_into(Widget w, const char *text);

// Real pointer events (XTest).  A press and release of button 1 on the
// middle of w (a widget or gadget), queued: the caller pumps.
void xtest_click(Widget w);
// True when w's window (a gadget's: its parent's) is mapped and viewable.
bool viewable(Widget w);
// Chooses item in option_menu as a user does: a click on the menu's
// button posts the pull-down, a click on the item chooses it; the item's
// callbacks have run when it returns true.
bool xtest_choose(Widget option_menu, Widget item);

// A realized application shell holding a vertical row-column `area`.
struct Holder {
  Widget top = nullptr;
  Widget area = nullptr;
  Holder();
  ~Holder();
};

}  // namespace controllers_test
