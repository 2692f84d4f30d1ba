// A viewer window made by the window code carries on its shell the title
// the viewer builds, with the process's port bloc in it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/port_offset.h"
#include "tests/support/gui/private_display.h"
#include "tests/support/gui/real_startups.h"
#include "viewer/surface_viewer.h"
#include "viewer_gl/windows/viewer_window.h"

// X after GoogleTest and the viewer records.
#include <X11/Intrinsic.h>
#include <X11/Shell.h>

namespace {

std::string shell_title(Widget w) {
  char *title = nullptr;
  XtVaGetValues(w, XtNtitle, &title, nullptr);
  return title != nullptr ? title : "";
}

// The viewers open now, by their place in the records.
std::vector<int> open_viewers() {
  std::vector<int> out;
  for (int i = 0; PLIVg_SVv != nullptr && i < PLIVg_N_SVv; ++i)
    if (PLIVg_SVv[i].Open) out.push_back(i);
  return out;
}

TEST(ViewerWindowWiring, TheShellShowsTheViewersTitleWithThePortBloc) {
  ORNU_REQUIRE_DISPLAY();
  ASSERT_TRUE(ornu_test::run_real_startups());
  const int offset = get_port_offset();
  ASSERT_NE(set_port_bloc(3), 0);
  const std::vector<int> before = open_viewers();
  testing::internal::CaptureStderr();
  const bool made = PLIV_X_SurfaceViewer_Create();
  const std::string err = testing::internal::GetCapturedStderr();
  set_port_offset(offset);
  ASSERT_TRUE(made) << err;
  const std::vector<int> after = open_viewers();
  ASSERT_EQ(after.size(), before.size() + 1);
  int ic = -1;
  for (int i : after)
    if (std::find(before.begin(), before.end(), i) == before.end()) ic = i;
  ASSERT_GE(ic, 0);
  PLIV_SurfaceViewer *sv = &PLIVg_SVv[ic];
  ASSERT_NE(sv->X->TOPLEVEL, nullptr);
  Widget shell = static_cast<Widget>(sv->X->TOPLEVEL);
  // The viewer's letter, then the bloc.
  const std::string head = std::string("[") + static_cast<char>('A' + ic) + "3] PLIV";
  EXPECT_EQ(shell_title(shell).rfind(head, 0), 0u) << shell_title(shell);
  EXPECT_EQ(shell_title(shell), std::string(sv->X->Title));
}

}  // namespace
