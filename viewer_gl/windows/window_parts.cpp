#include "viewer_gl/windows/window_parts.h"

#include <Xm/RowColumn.h>
#include <Xm/ToggleB.h>
#include <Xm/Xm.h>

void PLIV_set_toggle_widget(PLIV_Widget w, unsigned char value, unsigned char notify) {
  if (w == nullptr) return;
  XmToggleButtonSetState(static_cast<Widget>(w), value ? True : False, notify ? True : False);
}

void PLIV_destroy_widget(PLIV_Widget w) {
  if (w == nullptr) return;
  Widget menu = static_cast<Widget>(w), pane = nullptr;
  // An option menu's pull-down pane hangs off the menu's parent, not off
  // the menu: it goes with the menu.  Left, every rebuilt menu kept its old
  // pane and buttons alive (some 5 kB each, on every dataset switch).
  if (XmIsRowColumn(menu)) {
    unsigned char type = 0;
    XtVaGetValues(menu, XmNrowColumnType, &type, nullptr);
    if (type == XmMENU_OPTION) XtVaGetValues(menu, XmNsubMenuId, &pane, nullptr);
  }
  XtDestroyWidget(menu);
  if (pane != nullptr) XtDestroyWidget(pane);
}
