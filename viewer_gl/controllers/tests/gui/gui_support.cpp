#include "viewer_gl/controllers/tests/gui/gui_support.h"

#include <Xm/RowColumn.h>

namespace controllers_test {

Holder::Holder() {
  top = widget_kit_test::shell(10, 10, 400, 300);
  if (top == nullptr) return;
  area = XtVaCreateManagedWidget("area", xmRowColumnWidgetClass, top, nullptr);
  XtRealizeWidget(top);
  pump();
}

Holder::~Holder() {
  if (top != nullptr) XtDestroyWidget(top);
  pump();
}

}  // namespace controllers_test
