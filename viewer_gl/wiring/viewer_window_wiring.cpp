// The viewer records come before the X headers (their macros clash).
#include "viewer_gl/wiring/viewer_window_wiring.h"

#include "viewer/setup/viewer_title.h"
// X after the viewer records.
#include <X11/Intrinsic.h>
#include <X11/Shell.h>

#include "widgets/widget_helpers.h"

namespace {

void set_widget_cursor(PLIV_Widget w, int cursor) {
  if (w != nullptr) KDX_set_widget_cursor(static_cast<Widget>(w), cursor);
}

void set_shell_title(PLIV_Widget shell, const char *title) {
  if (shell != nullptr && title != nullptr) XtVaSetValues(static_cast<Widget>(shell), XtNtitle, title, nullptr);
}

}  // namespace

void PLIV_install_viewer_window_wiring(void) {
  PLIV_ViewerWindowHooks window = PLIV_viewer_window_hooks();
  window.set_widget_cursor = set_widget_cursor;
  window.set_shell_title = set_shell_title;
  PLIV_install_viewer_window_hooks(window);
}
