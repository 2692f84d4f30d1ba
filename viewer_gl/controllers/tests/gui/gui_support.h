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

// A realized application shell holding a vertical row-column `area`.
struct Holder {
  Widget top = nullptr;
  Widget area = nullptr;
  Holder();
  ~Holder();
};

}  // namespace controllers_test
