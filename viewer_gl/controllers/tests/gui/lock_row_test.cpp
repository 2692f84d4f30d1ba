// The "All" row of the main controller's cross-hair locks shows the mode
// whose tenfold is the sum of the ten viewers' modes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/gui/private_display.h"
#include "viewer/viewer.h"
#include "viewer/viewer_startup.h"
#include "viewer_gl/controllers/main_controller.h"
#include "viewer_gl/viewer_gl_startup.h"

// X and Motif after GoogleTest and the viewer records.
#include <Xm/ToggleB.h>
#include <Xm/Xm.h>

#include "viewer_gl/controllers/tests/gui/gui_support.h"

namespace {

TEST(MainControllerLocks, AllRowFollowsTheSumOfTheModes) {
  ORNU_REQUIRE_DISPLAY();
  ASSERT_TRUE(PLIV_viewer_startup());
  PLIV_viewer_gl_startup();
  PLIVg_CF->X->ControllerDisplay = widget_kit_test::display();
  PLIV_X_PlivCont *pc = PLIVg_CF->X->PlivCont;
  ASSERT_EQ(PLIV_viewPlivCont(1), 1);
  controllers_test::pump();
  ASSERT_NE(pc->AppShell, nullptr);
  PLIV_LockRadioGroup *rb = pc->Lock_rbg;
  ASSERT_NE(rb, nullptr);
  const struct {
    std::vector<int> locks;
    const char *shown;  // "-", "i", "c", or "" for none
  } cases[] = {
      {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "-"}, {{1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, "i"},
      {{0, 2, 1, 1, 1, 1, 1, 1, 1, 1}, "i"},  // a mixture whose sum is 10
      {{2, 2, 2, 2, 2, 0, 0, 0, 0, 0}, "i"}, {{2, 2, 2, 2, 2, 2, 2, 2, 2, 2}, "c"},
      {{1, 2, 1, 1, 1, 1, 1, 1, 1, 1}, ""},  {{1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, ""},
  };
  const char *names[] = {"-", "i", "c"};
  for (const auto &c : cases) {
    for (int i = 0; i < PLIV_MAX_SURF_VIEWERS; ++i) PLIVg_CF->ViewerLock[i] = c.locks[static_cast<size_t>(i)];
    PLIV_set_Lock_arb(rb);
    std::string shown;
    for (int k = 0; k < 3; ++k)
      if (XmToggleButtonGetState(static_cast<Widget>(rb->AllToggles[k]))) shown += names[k];
    EXPECT_EQ(shown, c.shown) << c.locks[0] << " " << c.locks[1] << " " << c.locks[2];
  }
  PLIV_viewPlivCont(0);
  XtDestroyWidget(static_cast<Widget>(pc->AppShell));
  pc->AppShell = nullptr;
  controllers_test::pump();
}

}  // namespace
