// The modal yes/no question and the pause: each answered from a time-out
// that finds the open dialog while the question's own event loop runs, by
// its buttons and by the window manager's close request; the default button
// the caller chose.
// clang-format off
#include <gtest/gtest.h>

#include <string>

#include "tests/support/gui/private_display.h"

#include <X11/Intrinsic.h>
#include <Xm/MessageB.h>
#include <Xm/PushB.h>
#include <Xm/Xm.h>

#include "widgets/dialogs/modal_question.h"
#include "widgets/tests/gui/widget_kit_support.h"
// clang-format on

namespace {

using widget_kit_test::pump;

enum class Act { Yes, No, Close, Nothing };

// What the time-out saw of the dialog and did to it.
struct Answerer {
  Act act = Act::Nothing;
  bool found = false;
  bool yes_is_default = false;
  std::string ok_label, cancel_label;
  bool cancel_shown = false;
  bool acted = false;
  int firings = 0;
  XtIntervalId timer = 0;
};

std::string label_of(Widget button) {
  XmString s = nullptr;
  XtVaGetValues(button, XmNlabelString, &s, nullptr);
  char *t =
      s != nullptr
          ? static_cast<char *>(XmStringUnparse(s, nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0, XmOUTPUT_ALL))
          : nullptr;
  std::string out = t != nullptr ? t : "";
  XtFree(t);
  XmStringFree(s);
  return out;
}

void activate(Widget button) {
  XmPushButtonCallbackStruct cbs{};
  cbs.reason = XmCR_ACTIVATE;
  cbs.click_count = 1;
  XtCallCallbacks(button, XmNactivateCallback, &cbs);
}

// The window manager's close request, as a window manager sends it.
void close_request(Widget shell) {
  Display *dpy = XtDisplay(shell);
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.display = dpy;
  ev.xclient.window = XtWindow(shell);
  ev.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
  ev.xclient.data.l[1] = CurrentTime;
  XSendEvent(dpy, XtWindow(shell), False, NoEventMask, &ev);
}

// Answers the question once it is up; meanwhile, and after answering, it
// comes back every 20 ms, and takes a dialog still up after some seconds
// away, so that a broken answer fails the test instead of hanging it.
void answer_now(XtPointer data, XtIntervalId *) {
  auto *a = static_cast<Answerer *>(data);
  a->timer = 0;
  Widget box = PLIV_ActiveQuestionDialog();
  if (++a->firings > 200) {
    if (box != nullptr) XtDestroyWidget(XtParent(box));
    return;
  }
  a->timer = XtAppAddTimeOut(widget_kit_test::app(), 20, answer_now, a);
  if (box == nullptr || !XtIsRealized(XtParent(box)) || a->acted) return;
  a->found = a->acted = true;
  Widget ok = XmMessageBoxGetChild(box, XmDIALOG_OK_BUTTON);
  Widget cancel = XmMessageBoxGetChild(box, XmDIALOG_CANCEL_BUTTON);
  Widget def = nullptr;
  XtVaGetValues(box, XmNdefaultButton, &def, nullptr);
  a->yes_is_default = def == ok;
  a->ok_label = label_of(ok);
  a->cancel_label = label_of(cancel);
  a->cancel_shown = XtIsManaged(cancel);
  switch (a->act) {
    case Act::Yes: activate(ok); break;
    case Act::No: activate(cancel); break;
    case Act::Close: close_request(XtParent(box)); break;
    case Act::Nothing: break;
  }
}

void answer_soon(Answerer *a) { a->timer = XtAppAddTimeOut(widget_kit_test::app(), 1, answer_now, a); }
// Stops the answerer once its question has returned.
void done(Answerer *a) {
  if (a->timer != 0) XtRemoveTimeOut(a->timer);
  a->timer = 0;
}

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

TEST_F(ModalQuestion, AnswersByButtonAndClose) {
  struct Case {
    const char *what;
    int default_answer;
    Act act;
    int expected;
  } cases[] = {
      {"Yes pressed", 1, Act::Yes, 1},
      {"No pressed", 1, Act::No, 0},
      {"Yes pressed, No the default", 0, Act::Yes, 1},
      {"No pressed, No the default", 0, Act::No, 0},
      {"window closed", 1, Act::Close, 0},
  };
  for (const Case &c : cases) {
    Answerer a;
    a.act = c.act;
    answer_soon(&a);
    EXPECT_EQ(PLIV_ForceUser_YesNo(top, "Overwrite existing file?", c.default_answer, 0), c.expected) << c.what;
    done(&a);
    EXPECT_TRUE(a.found) << c.what;
    EXPECT_EQ(a.yes_is_default, c.default_answer == 1) << c.what;
    EXPECT_EQ(a.ok_label, "Yes") << c.what;
    EXPECT_EQ(a.cancel_label, "No") << c.what;
    EXPECT_EQ(PLIV_ActiveQuestionDialog(), nullptr) << c.what;  // taken down
    pump();
  }
}

TEST_F(ModalQuestion, NoWindowOrNoQuestionCountsAsNo) {
  EXPECT_EQ(PLIV_ForceUser_YesNo(nullptr, "Close All Viewers?", 1, 0), 0);
  EXPECT_EQ(PLIV_ForceUser_YesNo(top, "", 1, 0), 0);
  EXPECT_EQ(PLIV_ForceUser_YesNo(top, nullptr, 1, 0), 0);
  EXPECT_EQ(PLIV_ActiveQuestionDialog(), nullptr);
}

TEST_F(ModalQuestion, ParentDestroyedWhileAskingCountsAsNo) {
  Widget parent = XtVaCreatePopupShell("parent", topLevelShellWidgetClass, top, XmNwidth, 50, XmNheight, 50, nullptr);
  XtPopup(parent, XtGrabNone);
  pump();
  XtAppAddTimeOut(
      widget_kit_test::app(), 1, [](XtPointer p, XtIntervalId *) { XtDestroyWidget(static_cast<Widget>(p)); }, parent);
  EXPECT_EQ(PLIV_ForceUser_YesNo(parent, "Replace?", 1, 0), 0);
  EXPECT_EQ(PLIV_ActiveQuestionDialog(), nullptr);
}

TEST_F(ModalQuestion, PauseEndsOnOkCancelOrItsTimeLimit) {
  struct Case {
    const char *what;
    int with_cancel, timeout_s;
    Act act;
    int expected;
  } cases[] = {
      {"OK pressed", 0, -1, Act::Yes, 1},
      {"Cancel pressed", 1, -1, Act::No, 0},
      {"closed", 0, -1, Act::Close, 0},
      {"time limit", 1, 0, Act::Nothing, 1},
  };
  for (const Case &c : cases) {
    Answerer a;
    a.act = c.act;
    if (c.act != Act::Nothing) answer_soon(&a);
    XtAppContext app = widget_kit_test::app();
    EXPECT_EQ(PLIV_PauseForUser(top, "Pausing at key", 6, &app, c.with_cancel, c.timeout_s), c.expected) << c.what;
    done(&a);
    if (c.act == Act::Nothing) continue;
    EXPECT_TRUE(a.found) << c.what;
    EXPECT_EQ(a.ok_label, "OK") << c.what;
    EXPECT_EQ(a.cancel_shown, c.with_cancel != 0) << c.what;
  }
}

}  // namespace
