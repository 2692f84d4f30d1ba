// Shared set-up of the widget-kit GUI tests.
#include "tests/support/gui/private_display.h"

#include <X11/Shell.h>
#include <X11/StringDefs.h>

#include "widgets/tests/gui/widget_kit_support.h"

namespace widget_kit_test {

namespace {
// Opens one toolkit connection to the private server on first use and shares it with the tests,
// which get it through app or display.
XtAppContext app_context = nullptr;
Display *dpy = nullptr;
}  // namespace

XtAppContext app() {
  if (app_context == nullptr && ornu_test::private_display() != nullptr) {
    XtToolkitInitialize();
    app_context = XtCreateApplicationContext();
    int argc = 0;
    dpy = XtOpenDisplay(app_context, ornu_test::private_display_name().c_str(), "kit", "Kit", nullptr, 0, &argc,
                        nullptr);
  }
  return app_context;
}

Display *display() {
  app();
  return dpy;
}

Widget shell(int x, int y, int width, int height) {
  if (display() == nullptr) return nullptr;
  // The shell is left unrealized, so that callers can add children first.
  Widget s = XtVaAppCreateShell("kit", "Kit", applicationShellWidgetClass, dpy, XtNx, x, XtNy, y, XtNwidth, width,
                                XtNheight, height, nullptr);
  return s;
}

void pump() {
  if (app_context == nullptr) return;
  // XSync waits until the server has handled earlier requests, so the events they caused are
  // queued before the loop drains them.
  XSync(dpy, False);
  while (XtAppPending(app_context) != 0) XtAppProcessEvent(app_context, XtIMAll);
}

}  // namespace widget_kit_test
