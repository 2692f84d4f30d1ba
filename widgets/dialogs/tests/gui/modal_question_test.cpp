// The modal yes/no question and the pause: each answered from a time-out
// that finds the open dialog while the question's own event loop runs, by
// its buttons and by the window manager's close request; the default button
// the caller chose.
// clang-format off
#include <gtest/gtest.h>

#include <memory>

#include "tests/support/gui/private_display.h"

#include <X11/Intrinsic.h>
#include <X11/Shell.h>

#include "widgets/dialogs/modal_question.h"
#include "widgets/dialogs/tests/gui/question_answerer.h"
#include "widgets/tests/gui/widget_kit_support.h"
// clang-format on

namespace {

using dialogs_test::Act;
using dialogs_test::Answerer;
using widget_kit_test::pump;

// Gives each test a realized shell to ask from. TearDown runs even when SetUp stopped early, hence
// its test for a null top.
class ModalQuestion : public testing::Test {
 protected:
  void SetUp() override {
    ORNU_REQUIRE_DISPLAY();
    top = widget_kit_test::shell(10, 10, 200, 100);
    ASSERT_NE(top, nullptr);
    XtRealizeWidget(top);
    pump();
  }
  void TearDown() override {
    if (top != nullptr) XtDestroyWidget(top);
    pump();
  }
  Widget top = nullptr;
};

// The rows vary the default apart from the button pressed, so the result must come from the press:
// with No as the default, pressing Yes still gives 1. Closing gives 0 although Yes is the default
// there.
TEST_F(ModalQuestion, AnswersByButtonAndClose) {
  struct Case {
    const char *what;
    int default_answer;
    Act act;
    int expected;
  } cases[] = {
      {"Yes pressed", 1, Act::Ok, 1},
      {"No pressed", 1, Act::Cancel, 0},
      {"Yes pressed, No the default", 0, Act::Ok, 1},
      {"No pressed, No the default", 0, Act::Cancel, 0},
      {"window closed", 1, Act::Close, 0},
  };
  for (const Case &c : cases) {
    // Must be armed before the question, which does not return until it is answered; the time-out
    // fires inside the question's own loop. Leaving the loop body disarms it for the next row.
    Answerer a(widget_kit_test::app(), c.act);
    EXPECT_EQ(PLIV_ForceUser_YesNo(top, "Overwrite existing file?", c.default_answer, 0), c.expected) << c.what;
    EXPECT_TRUE(a.asked) << c.what;
    EXPECT_EQ(a.ok_is_default, c.default_answer == 1) << c.what;
    EXPECT_EQ(a.ok_label, "Yes") << c.what;
    EXPECT_EQ(a.cancel_label, "No") << c.what;
    EXPECT_EQ(a.title, "Question") << c.what;                   // a title for the user, not a widget's name
    EXPECT_EQ(PLIV_ActiveQuestionDialog(), nullptr) << c.what;  // taken down
    pump();
  }
}

// Nothing is armed to answer here, so these calls have to return by themselves. The default passed
// is 1, so a 0 cannot be the default coming back.
TEST_F(ModalQuestion, NoWindowOrNoQuestionCountsAsNo) {
  EXPECT_EQ(PLIV_ForceUser_YesNo(nullptr, "Close All Viewers?", 1, 0), 0);
  EXPECT_EQ(PLIV_ForceUser_YesNo(top, "", 1, 0), 0);
  EXPECT_EQ(PLIV_ForceUser_YesNo(top, nullptr, 1, 0), 0);
  EXPECT_EQ(PLIV_ActiveQuestionDialog(), nullptr);
}

TEST_F(ModalQuestion, ParentDestroyedWhileAskingCountsAsNo) {
  Widget parent = XtVaCreatePopupShell("parent", topLevelShellWidgetClass, top, XtNwidth, 50, XtNheight, 50, nullptr);
  XtPopup(parent, XtGrabNone);
  pump();
  // Fires after 1 ms, inside the question's event loop, and destroys the shell the question hangs
  // from. top is left alone for TearDown.
  XtAppAddTimeOut(
      widget_kit_test::app(), 1, [](XtPointer p, XtIntervalId *) { XtDestroyWidget(static_cast<Widget>(p)); }, parent);
  EXPECT_EQ(PLIV_ForceUser_YesNo(parent, "Replace?", 1, 0), 0);
  EXPECT_EQ(PLIV_ActiveQuestionDialog(), nullptr);
}

// Running out of time counts as going on, 1, like OK, while Cancel and closing give 0.
TEST_F(ModalQuestion, PauseEndsOnOkCancelOrItsTimeLimit) {
  struct Case {
    const char *what;
    int with_cancel, timeout_s;
    Act act;
    int expected;
  } cases[] = {
      {"OK pressed", 0, -1, Act::Ok, 1},
      {"Cancel pressed", 1, -1, Act::Cancel, 0},
      {"closed", 0, -1, Act::Close, 0},
      {"time limit", 1, 0, Act::Nothing, 1},
  };
  for (const Case &c : cases) {
    std::unique_ptr<Answerer> a;
    // The time limit row gets no Answerer, so only the limit itself can end that pause; an
    // Answerer would take the dialog away after some 200 firings.
    if (c.act != Act::Nothing) a = std::make_unique<Answerer>(widget_kit_test::app(), c.act);
    XtAppContext app = widget_kit_test::app();
    EXPECT_EQ(PLIV_PauseForUser(top, "Pausing at key", 6, &app, c.with_cancel, c.timeout_s), c.expected) << c.what;
    // Without an Answerer nothing was noted about the dialog, so there is nothing to compare.
    if (a == nullptr) continue;
    EXPECT_TRUE(a->asked) << c.what;
    EXPECT_EQ(a->ok_label, "OK") << c.what;
    EXPECT_EQ(a->title, "Pause") << c.what;
    // The Cancel button must show only in the row that asks for it.
    EXPECT_EQ(a->cancel_shown, c.with_cancel != 0) << c.what;
  }
}

}  // namespace
