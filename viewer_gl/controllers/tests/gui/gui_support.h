// A realized shell to build controller widgets in, on the widget kit's
// test connection to the private server.
#pragma once

#include <X11/Intrinsic.h>

#include "widgets/tests/gui/widget_kit_support.h"

namespace controllers_test {

using widget_kit_test::pump;

// A realized application shell holding a vertical row-column `area`.
struct Holder {
  Widget top = nullptr;
  Widget area = nullptr;
  Holder();
  ~Holder();
};

}  // namespace controllers_test
