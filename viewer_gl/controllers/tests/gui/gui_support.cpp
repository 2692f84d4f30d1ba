#include "viewer_gl/controllers/tests/gui/gui_support.h"

#include <Xm/RowColumn.h>
#include <Xm/TextF.h>
#include <Xm/Xm.h>

namespace controllers_test {

std::string label_text(Widget w) {
  XmString s = nullptr;
  XtVaGetValues(w, XmNlabelString, &s, nullptr);
  char *t = static_cast<char *>(XmStringUnparse(s, nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0, XmOUTPUT_ALL));
  std::string out = t ? t : "";
  XtFree(t);
  XmStringFree(s);
  return out;
}

std::string text_of(Widget w) {
  char *t = XmTextFieldGetString(w);
  std::string s = t ? t : "";
  XtFree(t);
  return s;
}

void type_into(Widget w, const char *text) {
  XmTextFieldSetString(w, const_cast<char *>(text));
  XmAnyCallbackStruct cbs{};
  cbs.reason = XmCR_ACTIVATE;
  XtCallCallbacks(w, XmNactivateCallback, &cbs);
}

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
