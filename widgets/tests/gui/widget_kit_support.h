// A toolkit connection and application shell on the private server for the
// widget-kit tests, and a pump of its events.
#pragma once

#include <X11/Intrinsic.h>

namespace widget_kit_test {

// The shared application context (made on first use; null without a server).
XtAppContext app();
Display *display();
// A new realized application shell of the given size at (x, y).
Widget shell(int x, int y, int width, int height);
// Dispatches every pending toolkit event.
void pump();

}  // namespace widget_kit_test
