#include "viewer_gl/windows/window_parts.h"

#include <Xm/ToggleB.h>
#include <Xm/Xm.h>

void PLIV_set_toggle_widget(PLIV_Widget w, unsigned char value, unsigned char notify) {
  if (w == nullptr) return;
  XmToggleButtonSetState(static_cast<Widget>(w), value ? True : False, notify ? True : False);
}

void PLIV_destroy_widget(PLIV_Widget w) {
  if (w != nullptr) XtDestroyWidget(static_cast<Widget>(w));
}
