// The actions that close a viewer and, with its last viewer, the program:
// Escape in the viewer window, shift+Escape (closing all), File > Close,
// and the main controller's "done" (a second press, or one press with
// Shift held).  Those that end the program run in a child process of their
// own, which starts its own X server, opens the README's viewer and must
// end with status 0 after saying what the action prints.  Escape answered
// No, and Escape in one of two viewers, keep the program running.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "viewer/common_fields.h"
#include "viewer/surface_viewer.h"
#include "viewer_gl/wiring/tests/gui/actions/actions_support.h"
#include "viewer_gl/controllers/main_controller.h"
#include "widgets/dialogs/modal_question.h"

// X and the toolkit after GoogleTest and the viewer records.
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <Xm/MessageB.h>

using namespace viewer_actions;

namespace {

// The child's own X server and viewer, started without the question before
// closing unless warn (the setting PLIV_WarnBeforeClose that the start-up
// reads).  A child that cannot open them ends with status 3.
ReadmeViewer &child_viewer(bool warn = false) {
  setenv("PLIV_WarnBeforeClose", warn ? "YES" : "NO", 1);
  if (ornu_test::private_display() == nullptr) {
    std::fprintf(stderr, "no private X server: %s\n", ornu_test::private_display_error().c_str());
    std::_Exit(3);
  }
  ReadmeViewer &v = ReadmeViewer::get();
  if (v.sv == nullptr || !v.set_up || PLIVg_CF->X == nullptr) {
    std::fprintf(stderr, "no viewer in the child: %s\n", v.setup_errors.c_str());
    std::_Exit(3);
  }
  if (PLIVg_CF->X->WarnClose != (warn ? 1 : 0)) {
    std::fprintf(stderr, "the start-up did not take PLIV_WarnBeforeClose\n");
    std::_Exit(3);
  }
  return v;
}

// The text of a message box.
std::string label_of_message(Widget box) { return compound_text_of(box, XmNmessageString); }

// Runs the viewer's events for a while: the action is expected to end the
// process meanwhile.  A child still running after it ends with status 2.
[[noreturn]] void run_events_then_fail() {
  for (int i = 0; i < 200; ++i) {
    settle();
    usleep(10000);
  }
  std::fprintf(stderr, "still running\n");
  std::_Exit(2);
}

// Escape typed in the viewer window (with shift when shifted): real key
// events, with the pointer over the drawing area of the raised window.
void send_escape(PLIV_SurfaceViewer *sv, bool shifted) {
  Widget area = static_cast<Widget>(sv->X->GLXAREA);
  Display *dpy = XtDisplay(area);
  Dimension w = 0, h = 0;
  XtVaGetValues(area, XmNwidth, &w, XmNheight, &h, nullptr);
  Position x = 0, y = 0;
  XtTranslateCoords(area, static_cast<Position>(w / 2), static_cast<Position>(h / 2), &x, &y);
  XRaiseWindow(dpy, XtWindow(static_cast<Widget>(sv->X->TOPLEVEL)));
  XTestFakeMotionEvent(dpy, -1, x, y, CurrentTime);
  XSync(dpy, False);
  settle();
  const KeyCode shift = XKeysymToKeycode(dpy, XK_Shift_L), esc = XKeysymToKeycode(dpy, XK_Escape);
  if (shifted) XTestFakeKeyEvent(dpy, shift, True, CurrentTime);
  XTestFakeKeyEvent(dpy, esc, True, CurrentTime);
  XTestFakeKeyEvent(dpy, esc, False, CurrentTime);
  if (shifted) XTestFakeKeyEvent(dpy, shift, False, CurrentTime);
  XFlush(dpy);
}

[[noreturn]] void type_escape(bool shifted) {
  send_escape(child_viewer().sv, shifted);
  run_events_then_fail();
}

// The answer given to the question the viewer asks before closing: the
// question's text is kept, then its Yes (or No) is pressed.  Until the
// question is up the answer waits.
struct Answer {
  bool yes = false;
  std::string question;
  int tries = 0;
};
Answer g_answer;

void answer_question(XtPointer, XtIntervalId *) {
  Widget box = PLIV_ActiveQuestionDialog();
  if (box == nullptr) {
    if (++g_answer.tries < 500) XtAppAddTimeOut(static_cast<XtAppContext>(PLIV_viewer_app_context()), 10, answer_question, nullptr);
    return;
  }
  g_answer.question = label_of_message(box);
  Widget b = XmMessageBoxGetChild(box, g_answer.yes ? XmDIALOG_OK_BUTTON : XmDIALOG_CANCEL_BUTTON);
  XtCallCallbacks(b, XmNactivateCallback, nullptr);
}

[[noreturn]] void escape_answered_yes() {
  ReadmeViewer &v = child_viewer(true);
  g_answer = Answer{true, "", 0};
  XtAppAddTimeOut(static_cast<XtAppContext>(PLIV_viewer_app_context()), 10, answer_question, nullptr);
  send_escape(v.sv, false);
  run_events_then_fail();
}

[[noreturn]] void choose_file_close() {
  ReadmeViewer &v = child_viewer();
  press_item(v.sv->X->FileMenu, 3);
  run_events_then_fail();
}

// A real click (XTest) on widget w, with Shift held when shifted.
void click(Widget w, bool shifted) {
  Display *dpy = XtDisplay(w);
  XRaiseWindow(dpy, XtWindow(XtParent(w)));
  for (Widget s = w; s != nullptr; s = XtParent(s))
    if (XtIsShell(s)) XRaiseWindow(dpy, XtWindow(s));
  Dimension wd = 0, ht = 0;
  XtVaGetValues(w, XmNwidth, &wd, XmNheight, &ht, nullptr);
  Position x = 0, y = 0;
  XtTranslateCoords(w, static_cast<Position>(wd / 2), static_cast<Position>(ht / 2), &x, &y);
  XTestFakeMotionEvent(dpy, -1, x, y, CurrentTime);
  const KeyCode shift = XKeysymToKeycode(dpy, XK_Shift_L);
  if (shifted) XTestFakeKeyEvent(dpy, shift, True, CurrentTime);
  XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
  XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
  if (shifted) XTestFakeKeyEvent(dpy, shift, False, CurrentTime);
  XFlush(dpy);
}

// "done" on the main controller, clicked twice, or once with Shift held.
[[noreturn]] void press_done(bool shifted) {
  ReadmeViewer &v = child_viewer();
  press_item(v.sv->X->ViewMenu, 1);
  PLIV_X_PlivCont *pc = PLIVg_CF->X->PlivCont;
  Widget done = pc != nullptr ? find_child(static_cast<Widget>(pc->AppShell), "done") : nullptr;
  if (done == nullptr || !viewable(pc->AppShell)) {
    std::fprintf(stderr, "no done button\n");
    std::_Exit(3);
  }
  settle();
  click(done, shifted);
  if (!shifted) {
    ornu_test::wait_until([&] { return label_of(done) == "DONE "; }, 5000, nullptr, settle);
    std::fprintf(stderr, "first press: %s\n", label_of(done).c_str());
    click(done, false);
  }
  run_events_then_fail();
}

class ClosingDeathTest : public testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(ClosingDeathTest, EscapeClosesTheOnlyViewerAndEndsTheProgram) {
  EXPECT_EXIT(type_escape(false), testing::ExitedWithCode(0), "");
}

TEST_F(ClosingDeathTest, ShiftEscapeClosesAllViewers) {
  EXPECT_EXIT(type_escape(true), testing::ExitedWithCode(0), "");
}

TEST_F(ClosingDeathTest, EscapeAskedFirstAndAnsweredYesEndsTheProgram) {
  EXPECT_EXIT(escape_answered_yes(), testing::ExitedWithCode(0), "");
}

TEST_F(ClosingDeathTest, FileCloseClosesTheOnlyViewerAndEndsTheProgram) {
  EXPECT_EXIT(choose_file_close(), testing::ExitedWithCode(0), "");
}

TEST_F(ClosingDeathTest, DoneEndsTheProgramOnTheSecondPress) {
  EXPECT_EXIT(press_done(false), testing::ExitedWithCode(0), "first press: DONE");
}

TEST_F(ClosingDeathTest, DoneWithShiftEndsTheProgramAtOnce) {
  EXPECT_EXIT(press_done(true), testing::ExitedWithCode(0), "");
}

// Escape asks first when the viewer warns before closing; No leaves the
// viewer open.
TEST(Closing, EscapeAskedFirstAndAnsweredNoKeepsTheViewer) {
  ORNU_REQUIRE_DISPLAY();
  ReadmeViewer &v = ReadmeViewer::get();
  ASSERT_NE(v.sv, nullptr);
  ASSERT_EQ(PLIVg_CF->X->WarnClose, 1) << "the start-up's default";
  g_answer = Answer{false, "", 0};
  testing::internal::CaptureStderr();
  XtAppAddTimeOut(static_cast<XtAppContext>(PLIV_viewer_app_context()), 10, answer_question, nullptr);
  send_escape(v.sv, false);
  ornu_test::wait_until([] { return !g_answer.question.empty(); }, 5000, nullptr, settle);
  settle();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(g_answer.question, "Close This Viewer?");
  EXPECT_EQ(err.find("shift key"), std::string::npos) << "a plain Escape says nothing of the shift key: " << err;
  EXPECT_EQ(v.sv->Open, 1);
  EXPECT_TRUE(viewable(v.sv->X->TOPLEVEL));
}

// With two viewers open, Escape in one closes that one only.
TEST(Closing, EscapeClosesOneOfTwoViewers) {
  ORNU_REQUIRE_DISPLAY();
  ReadmeViewer &v = ReadmeViewer::get();
  ASSERT_NE(v.sv, nullptr);
  testing::internal::CaptureStderr();
  auto other = [&]() -> PLIV_SurfaceViewer * {
    for (int i = 0; i < PLIVg_N_SVv; ++i)
      if (PLIVg_SVv[i].Open && &PLIVg_SVv[i] != v.sv) return &PLIVg_SVv[i];
    return nullptr;
  };
  if (other() == nullptr) PLIV_ButtOpen_pushed(nullptr, nullptr, nullptr);
  settle();
  PLIV_SurfaceViewer *second = other();
  ASSERT_NE(second, nullptr);
  const int open = PLIVg_CF->OpenViewerCount;
  // The question before closing answered Yes.
  g_answer = Answer{true, "", 0};
  XtAppAddTimeOut(static_cast<XtAppContext>(PLIV_viewer_app_context()), 10, answer_question, nullptr);
  send_escape(second, false);
  ornu_test::wait_until([&] { return second->Open == 0; }, 5000, nullptr, settle);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(g_answer.question, "Close This Viewer?") << err;
  EXPECT_EQ(second->Open, 0) << err;
  EXPECT_FALSE(viewable(second->X->TOPLEVEL));
  EXPECT_EQ(PLIVg_CF->OpenViewerCount, open - 1);
  EXPECT_EQ(v.sv->Open, 1);
  EXPECT_TRUE(viewable(v.sv->X->TOPLEVEL));
}

}  // namespace
