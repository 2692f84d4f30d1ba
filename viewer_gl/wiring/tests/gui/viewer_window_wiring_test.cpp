// A viewer window's shell carries the title the viewer builds, with the
// process's port bloc in it.
#include <gtest/gtest.h>

#include <string>

#include "runtime/port_offset.h"
#include "tests/support/gui/private_display.h"
#include "viewer/surface_viewer.h"
#include "viewer/viewer_startup.h"
#include "viewer/setup/viewer_title.h"
#include "viewer/wiring/tests/viewer_records.h"
#include "viewer_gl/viewer_gl_startup.h"

// X and Motif after GoogleTest and the viewer records.
#include <X11/Intrinsic.h>
#include <X11/Shell.h>

#include "viewer_gl/controllers/tests/gui/gui_support.h"

namespace {

std::string shell_title(Widget w) {
  char *title = nullptr;
  XtVaGetValues(w, XtNtitle, &title, nullptr);
  return title != nullptr ? title : "";
}

TEST(ViewerWindowWiring, TheShellShowsTheViewersTitleWithThePortBloc) {
  ORNU_REQUIRE_DISPLAY();
  wiring_test::ViewerSession session;
  ASSERT_TRUE(session.ok);
  PLIV_viewer_gl_startup();
  controllers_test::Holder holder;
  wiring_test::ViewerRecords viewers(2);
  viewers[1].X->TOPLEVEL = holder.top;
  const int offset = get_port_offset();
  ASSERT_NE(set_port_bloc(3), 0);
  PLIV_UpdateViewerTitle(&PLIVg_SVv[1]);
  EXPECT_EQ(shell_title(holder.top).rfind("[B3] PLIV", 0), 0u) << shell_title(holder.top);
  EXPECT_EQ(shell_title(holder.top), std::string(PLIVg_SVv[1].X->Title));
  set_port_offset(offset);
}

}  // namespace
