// The main controller window on the private server.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/gui/private_display.h"
#include "tests/support/gui/real_startups.h"
#include "viewer/engine/engine.h"
#include "viewer/viewer.h"
#include "viewer_gl/controllers/main_controller.h"
#include "viewer_gl/windows/viewer_window.h"

// X and Motif after GoogleTest and the viewer records.
#include <Xm/PushB.h>
#include <Xm/ToggleB.h>
#include <Xm/Xm.h>

#include "viewer_gl/controllers/tests/gui/gui_support.h"

namespace {

using controllers_test::pump;

TEST(MainController, LockPanelShowsTheStateAndDoneArmsOnTheFirstPress) {
  ORNU_REQUIRE_DISPLAY();
  ASSERT_TRUE(ornu_test::run_real_startups());
  PLIVg_CF->X->ControllerDisplay = widget_kit_test::display();
  PLIV_X_PlivCont *pc = PLIVg_CF->X->PlivCont;
  EXPECT_EQ(PLIV_viewPlivCont(0), 1);  // never built: nothing
  EXPECT_EQ(pc->AppShell, nullptr);
  for (int i = 0; i < PLIV_MAX_SURF_VIEWERS; ++i) PLIVg_CF->ViewerLock[i] = 1;
  PLIVg_CF->ViewerLock[2] = 2;
  PLIVg_CF->ViewPointLocked[3] = 0;
  PLIVg_CF->ViewPointLocked[4] = 1;
  EXPECT_EQ(PLIV_viewPlivCont(1), 1);
  pump();
  ASSERT_NE(pc->AppShell, nullptr);
  Widget shell = static_cast<Widget>(pc->AppShell);
  EXPECT_EQ(PLIV_viewPlivCont(1), 1);  // maps again, builds nothing
  EXPECT_EQ(static_cast<Widget>(pc->AppShell), shell);
  char *title = nullptr;
  XtVaGetValues(shell, XmNtitle, &title, nullptr);
  EXPECT_STREQ(title, "Pliv Controller");
  PLIV_LockRadioGroup *rb = pc->Lock_rbg;
  for (int i = 0; i < PLIV_MAX_SURF_VIEWERS; ++i)
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(XmToggleButtonGetState(static_cast<Widget>(rb->ToggleButtons[i * 3 + k])),
                k == PLIVg_CF->ViewerLock[i])
          << i << " " << k;
  // A mixture of modes shows no mode in "All".
  for (int k = 0; k < 3; ++k) EXPECT_FALSE(XmToggleButtonGetState(static_cast<Widget>(rb->AllToggles[k])));
  EXPECT_TRUE(XmToggleButtonGetState(static_cast<Widget>(pc->ViewLockToggles[4])));
  EXPECT_FALSE(XmToggleButtonGetState(static_cast<Widget>(pc->ViewLockToggles[3])));
  // "All" -> "c" sets every slot.
  XmToggleButtonSetState(static_cast<Widget>(rb->AllToggles[2]), True, True);
  for (int i = 0; i < PLIV_MAX_SURF_VIEWERS; ++i) {
    EXPECT_EQ(PLIVg_CF->ViewerLock[i], 2);
    EXPECT_TRUE(XmToggleButtonGetState(static_cast<Widget>(rb->ToggleButtons[i * 3 + 2])));
  }
  // "done": the first press arms (the second ends the program: the death
  // test below).
  Widget done = XtNameToWidget(shell, "*done");
  ASSERT_NE(done, nullptr);
  XtCallCallbacks(done, XmNactivateCallback, nullptr);
  EXPECT_EQ(controllers_test::label_text(done), "DONE ");
  EXPECT_EQ(pc->QuitAsksFirst, 0);
  testing::internal::CaptureStderr();
  PLIV_cb_createPlivCont(nullptr, nullptr, nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Should not be here."), std::string::npos);
  PLIV_viewPlivCont(0);
  XtDestroyWidget(shell);
  pc->AppShell = nullptr;
  pump();
}

// "Viewer" opens a viewer through the viewer windows' own routine and
// reports, under its own header, a viewer that could not be made.
TEST(MainController, ViewerReportsAViewerThatCouldNotBeMade) {
  ORNU_REQUIRE_DISPLAY();
  ASSERT_TRUE(ornu_test::run_real_startups());
  EXPECT_EQ(PLIV_main_controller_actions().new_viewer, PLIV_X_SurfaceViewer_Create);
  PLIV_MainControllerActionsScope actions;  // a stand-in for the failure
  actions.set({.new_viewer = [] { return false; }, .quit = nullptr});
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  PLIV_cb_newPlivCont(nullptr, nullptr, nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(err.rfind("--     Error PLIV_cb_newPlivCont (", 0), 0u) << err;
  EXPECT_NE(err.find("):\nFailed in PLIV_X_SurfaceViewer_Create.\n"), std::string::npos) << err;
  actions.set({.new_viewer = [] { return true; }, .quit = nullptr});
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  PLIV_cb_newPlivCont(nullptr, nullptr, nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  testing::internal::GetCapturedStdout();
}

// One engine command from the program (not from a widget).
void run_command(PLIV_ENGINE_CODE code, int *i) {
  DList *list = PLIV_CreateList();
  EngineData *ED = PLIV_InitializeEngineListData(code);
  ASSERT_NE(PLIV_RegisterEngineListCommand(list, ED, i ? SEF_i : SEF_Empty, i, SES_Pliv, nullptr, false, SEI_AtHead,
                                           nullptr),
            nullptr);
  ASSERT_TRUE(PLIV_Engine(&list));
}

TEST(MainController, LockRowsTheAllRowAndTheEngineAgree) {
  ORNU_REQUIRE_DISPLAY();
  ASSERT_TRUE(ornu_test::run_real_startups());
  PLIVg_CF->X->ControllerDisplay = widget_kit_test::display();
  PLIV_X_PlivCont *pc = PLIVg_CF->X->PlivCont;
  for (int i = 0; i < PLIV_MAX_SURF_VIEWERS; ++i) PLIVg_CF->ViewPointLocked[i] = 0, PLIVg_CF->ViewerLock[i] = 0;
  ASSERT_EQ(PLIV_viewPlivCont(1), 1);
  pump();
  Widget all_v = static_cast<Widget>(pc->AllViewLockToggle);
  ASSERT_NE(all_v, nullptr);
  EXPECT_STREQ(XtName(all_v), "v");
  EXPECT_STREQ(XtName(XtParent(static_cast<Widget>(pc->Lock_rbg->AllToggles[0]))), "radiobox");
  ASSERT_NE(all_v, nullptr);
  auto row_v = [&](int i) { return static_cast<Widget>(pc->ViewLockToggles[i]); };
  // Turning on every row's "v" turns on All's with the tenth; one off
  // leaves it on until all are off.
  for (int i = 0; i < PLIV_MAX_SURF_VIEWERS; ++i) {
    EXPECT_FALSE(XmToggleButtonGetState(all_v)) << i;
    XmToggleButtonSetState(row_v(i), True, True);
    EXPECT_EQ(PLIVg_CF->ViewPointLocked[i], 1);
  }
  EXPECT_TRUE(XmToggleButtonGetState(all_v));
  XmToggleButtonSetState(row_v(0), False, True);
  EXPECT_TRUE(XmToggleButtonGetState(all_v));
  for (int i = 1; i < PLIV_MAX_SURF_VIEWERS; ++i) XmToggleButtonSetState(row_v(i), False, True);
  EXPECT_FALSE(XmToggleButtonGetState(all_v));
  // All's "v" gives its state to every row and view lock.
  XmToggleButtonSetState(all_v, True, True);
  for (int i = 0; i < PLIV_MAX_SURF_VIEWERS; ++i) {
    EXPECT_EQ(PLIVg_CF->ViewPointLocked[i], 1) << i;
    EXPECT_TRUE(XmToggleButtonGetState(row_v(i))) << i;
  }
  // The engine's commands from elsewhere show on the buttons.
  int row = 3;
  run_command(SE_ToggleLockView, &row);
  EXPECT_EQ(PLIVg_CF->ViewPointLocked[3], 0);
  EXPECT_FALSE(XmToggleButtonGetState(row_v(3)));
  testing::internal::CaptureStderr();
  run_command(SE_ToggleLockAllCrossHair, nullptr);
  testing::internal::GetCapturedStderr();
  PLIV_LockRadioGroup *rb = pc->Lock_rbg;
  for (int i = 0; i < PLIV_MAX_SURF_VIEWERS; ++i)
    EXPECT_TRUE(XmToggleButtonGetState(static_cast<Widget>(rb->ToggleButtons[i * 3 + 1]))) << i;
  EXPECT_TRUE(XmToggleButtonGetState(static_cast<Widget>(rb->AllToggles[1])));
  // A row's own button: the All row shows no mode for a mixture.
  testing::internal::CaptureStderr();
  XmToggleButtonSetState(static_cast<Widget>(rb->ToggleButtons[1 * 3 + 2]), True, True);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Viewer B Lock=2."), std::string::npos);
  EXPECT_EQ(PLIVg_CF->ViewerLock[1], 2);
  for (int k = 0; k < 3; ++k) EXPECT_FALSE(XmToggleButtonGetState(static_cast<Widget>(rb->AllToggles[k])));
  int mode = 0;
  run_command(SE_SetLockAllCrossHair, &mode);
  EXPECT_TRUE(XmToggleButtonGetState(static_cast<Widget>(rb->AllToggles[0])));
  EXPECT_TRUE(XmToggleButtonGetState(static_cast<Widget>(rb->ToggleButtons[1 * 3 + 0])));
  PLIV_viewPlivCont(0);
  XtDestroyWidget(static_cast<Widget>(pc->AppShell));
  pc->AppShell = nullptr;
  pump();
}

// In a child process: the main controller of the real start-ups, "done"
// pressed twice.  The real quit ends the process with status 0; anything
// else ends it otherwise.
[[noreturn]] void press_done_twice() {
  if (ornu_test::private_display() == nullptr || !ornu_test::run_real_startups()) std::_Exit(3);
  PLIVg_CF->X->ControllerDisplay = widget_kit_test::display();
  PLIV_viewPlivCont(1);
  pump();
  PLIV_X_PlivCont *pc = PLIVg_CF->X->PlivCont;
  Widget done = pc->AppShell != nullptr ? XtNameToWidget(static_cast<Widget>(pc->AppShell), "*done") : nullptr;
  if (done == nullptr) std::_Exit(4);
  XtCallCallbacks(done, XmNactivateCallback, nullptr);
  std::fprintf(stderr, "first press: %s\n", controllers_test::label_text(done).c_str());
  XtCallCallbacks(done, XmNactivateCallback, nullptr);
  std::fprintf(stderr, "still running after the second press\n");
  std::_Exit(5);
}

TEST(MainControllerDeathTest, DoneEndsTheProgramOnTheSecondPress) {
  ORNU_REQUIRE_DISPLAY();
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child ends through exit(0): its leak report would change the status.
  setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
  EXPECT_EXIT(press_done_twice(), testing::ExitedWithCode(0), "first press: DONE ");
}

}  // namespace
