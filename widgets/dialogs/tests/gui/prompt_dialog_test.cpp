// The prompt dialog: a text the check refuses keeps the dialog up and calls
// nothing; an accepted one reaches the answer routine with its data (Apply
// keeps the dialog, OK closes it); Clear and Cancel; a kept record is raised
// again, never duplicated; a record that is not kept goes when its dialog
// closes or its parent goes.
// clang-format off
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/gui/private_display.h"

#include <X11/Intrinsic.h>
#include <X11/IntrinsicP.h>
#include <X11/Shell.h>
#include <Xm/PushB.h>
#include <Xm/SelectioB.h>
#include <Xm/Text.h>
#include <Xm/Xm.h>

#include "runtime/number_strings.h"
#include "widgets/dialogs/prompt_dialog.h"
#include "widgets/tests/gui/widget_kit_support.h"
// clang-format on

namespace {

using widget_kit_test::pump;

// What the routines of a prompt received.
struct Calls {
  // Copies of the answers, since the dialog's text is gone once the answer routine returns.
  std::vector<std::string> answers;
  // The data pointer of each answer, to be compared with the address of the Calls it was
  // registered with.
  std::vector<void *> answer_data;
  int cancels = 0;
  int checks = 0;
  int releases = 0;
};

void answer(char *text, void *data) {
  auto *c = static_cast<Calls *>(data);
  c->answers.emplace_back(text);
  c->answer_data.push_back(data);
}
void cancelled(void *data) { ++static_cast<Calls *>(data)->cancels; }
void released(void *data) { ++static_cast<Calls *>(data)->releases; }

// The check routine's data slot carries a count, so it reaches the running test's Calls through
// this pointer. SetUp sets it and TearDown clears it.
Calls *g_calls = nullptr;
// One number, as the numeric prompts check (the count comes as the data).
int one_number(char *text, void *count) {
  ++g_calls->checks;
  // The count travels inside the pointer value itself: make passes 1 cast to void *, and nothing
  // is ever dereferenced.
  return PLIV_CleanNumString(text, static_cast<int>(reinterpret_cast<intptr_t>(count)));
}

// Runs the button's activate callbacks directly, without a pointer event. child is one of Motif's
// XmDIALOG_..._BUTTON numbers. rec is not read after the callbacks, because OK or Cancel may have
// released it. A failed ASSERT here leaves only this helper, not the test.
void press(PLIV_PromptDialog *rec, unsigned char child) {
  Widget b = XmSelectionBoxGetChild(rec->Dialog, child);
  ASSERT_NE(b, nullptr);
  XmPushButtonCallbackStruct cbs{};
  cbs.reason = XmCR_ACTIVATE;
  cbs.click_count = 1;
  XtCallCallbacks(b, XmNactivateCallback, &cbs);
  pump();
}

// Replaces the whole field instead of adding to it.
void type(PLIV_PromptDialog *rec, const char *text) {
  XmTextSetString(PLIV_PromptDialogText(rec), const_cast<char *>(text));
}

std::string typed(PLIV_PromptDialog *rec) {
  char *t = XmTextGetString(PLIV_PromptDialogText(rec));
  std::string s = t != nullptr ? t : "";
  XtFree(t);
  return s;
}

// The prompt dialogs now under w.
int prompts_under(Widget w) {
  // Dialog shells are popups and not ordinary children, so they are found on the core part's popup
  // list, which needs IntrinsicP.h. Only popups directly on w are counted, by the box name that
  // make_dialog gives.
  int n = 0;
  for (Cardinal i = 0; i < w->core.num_popups; ++i)
    if (XtNameToWidget(w->core.popup_list[i], "ornuPrompt") != nullptr) ++n;
  return n;
}

// Tests put a preserved record in kept, and TearDown frees it. A record made with preserve 0 must
// stay out of kept, since it releases itself on closing and would be freed twice.
class PromptDialog : public testing::Test {
 protected:
  void SetUp() override {
    ORNU_REQUIRE_DISPLAY();
    top = widget_kit_test::shell(10, 10, 200, 100);
    ASSERT_NE(top, nullptr);
    XtRealizeWidget(top);
    g_calls = &calls;
    pump();
  }
  void TearDown() override {
    // Comes before top is destroyed and while calls still exists, as the release routine counts
    // into it. Null, when a test kept nothing, is ignored.
    PLIV_FreePromptDialogStruct(kept);
    if (top != nullptr) XtDestroyWidget(top);
    pump();
    g_calls = nullptr;
  }
  PLIV_PromptDialog *make(int preserve, PLIV_PromptDialog *previous = nullptr, const char *def = "10") {
    PLIV_PromptDialog *rec = PLIV_CreatePromptDialogStruct(
        PLIV_PROMPT_FOUR_BUTTONS, "Foreground smoothing iterations", def, top, preserve, 1, answer, &calls, cancelled,
        &calls, nullptr, nullptr, one_number, reinterpret_cast<void *>(1), previous);
    if (rec != nullptr) {
      // The release routine is no argument of the create call, so it is set on the record
      // afterwards.
      rec->ReleaseCallback = released;
      rec->ReleaseData = &calls;
    }
    return rec;
  }
  Widget top = nullptr;
  Calls calls;
  PLIV_PromptDialog *kept = nullptr;
};

TEST_F(PromptDialog, RefusedTextStaysAndAcceptedTextIsAnswered) {
  kept = make(1);
  ASSERT_NE(kept, nullptr);
  ASSERT_EQ(PLIV_CreatePromptDialog("Foreground smoothing iterations", kept), kept);
  pump();
  ASSERT_NE(kept->Dialog, nullptr);
  EXPECT_TRUE(XtIsManaged(kept->Dialog));
  EXPECT_EQ(typed(kept), "10");
  // The four buttons, no Help.
  EXPECT_TRUE(XtIsManaged(XmSelectionBoxGetChild(kept->Dialog, XmDIALOG_APPLY_BUTTON)));
  EXPECT_FALSE(XtIsManaged(XmSelectionBoxGetChild(kept->Dialog, XmDIALOG_HELP_BUTTON)));
  ASSERT_NE(XtNameToWidget(kept->Dialog, "Clear"), nullptr);

  // The steps share one dialog, so their order matters: the only step that closes it comes last.
  // "1 2" is refused because the check is asked for one number, and " 7 " shows that blanks around
  // a number are accepted.
  struct Step {
    const char *text;
    unsigned char button;
    bool answered, still_up;
  } steps[] = {
      {"abc", XmDIALOG_OK_BUTTON, false, true},
      {"1 2", XmDIALOG_APPLY_BUTTON, false, true},
      {"12", XmDIALOG_APPLY_BUTTON, true, true},
      {" 7 ", XmDIALOG_OK_BUTTON, true, false},
  };
  for (const Step &s : steps) {
    // Only answers is emptied per step; answer_data runs on, which is why it holds 2 entries after
    // the four steps.
    calls.answers.clear();
    const int checks = calls.checks;
    type(kept, s.text);
    press(kept, s.button);
    // Each press runs the check exactly once, whether the text is accepted or refused.
    EXPECT_EQ(calls.checks, checks + 1) << s.text;
    EXPECT_EQ(calls.answers.size(), s.answered ? 1u : 0u) << s.text;
    if (s.answered) {
      EXPECT_EQ(calls.answer_data.back(), &calls) << s.text;
    }
    EXPECT_EQ(kept->Dialog != nullptr && XtIsManaged(kept->Dialog), s.still_up) << s.text;
  }
  ASSERT_EQ(calls.answer_data.size(), 2u);
  EXPECT_EQ(calls.cancels, 0);
  EXPECT_EQ(calls.releases, 0);  // kept: closing only hides it
}

TEST_F(PromptDialog, ClearEmptiesAndCancelCloses) {
  kept = make(1);
  ASSERT_NE(PLIV_CreatePromptDialog(nullptr, kept), nullptr);
  Widget clear = XtNameToWidget(kept->Dialog, "Clear");
  ASSERT_NE(clear, nullptr);
  // Clear is an extra child with no XmDIALOG number, so press cannot reach it. Its callback
  // ignores the call data, so null will do.
  XtCallCallbacks(clear, XmNactivateCallback, nullptr);
  EXPECT_EQ(typed(kept), "");
  EXPECT_TRUE(XtIsManaged(kept->Dialog));
  press(kept, XmDIALOG_CANCEL_BUTTON);
  EXPECT_EQ(calls.cancels, 1);
  EXPECT_TRUE(calls.answers.empty());
  EXPECT_FALSE(XtIsManaged(kept->Dialog));
}

TEST_F(PromptDialog, KeptPromptIsRaisedNotDuplicated) {
  kept = make(1);
  ASSERT_NE(PLIV_CreatePromptDialog("Iterations", kept), nullptr);
  pump();
  Widget first = kept->Dialog;
  type(kept, "33");
  // Opened again while up: the same dialog, with what was typed.
  PLIV_PromptDialog *again = make(1, kept, "5");
  ASSERT_EQ(again, kept);
  ASSERT_EQ(PLIV_CreatePromptDialog("Iterations", again), kept);
  pump();
  EXPECT_EQ(kept->Dialog, first);
  EXPECT_EQ(prompts_under(top), 1);
  EXPECT_EQ(typed(kept), "33");
  // Closed and opened again: the same dialog with the new default text.
  press(kept, XmDIALOG_CANCEL_BUTTON);
  ASSERT_EQ(PLIV_CreatePromptDialog("Iterations", make(1, kept, "5")), kept);
  pump();
  EXPECT_EQ(kept->Dialog, first);
  EXPECT_TRUE(XtIsManaged(first));
  EXPECT_EQ(prompts_under(top), 1);
  EXPECT_EQ(typed(kept), "5");
  // Another mode cannot reuse the record, which stays as it was.
  EXPECT_EQ(PLIV_CreatePromptDialogStruct(PLIV_PROMPT_OK_APPLY_CANCEL, "x", "y", top, 1, 1, nullptr, nullptr, nullptr,
                                          nullptr, nullptr, nullptr, nullptr, nullptr, kept),
            nullptr);
  EXPECT_STREQ(kept->DefaultText, "5");
  EXPECT_EQ(calls.releases, 0);
}

TEST_F(PromptDialog, UnkeptPromptGoesWhenClosedOrItsParentGoes) {
  PLIV_PromptDialog *rec = make(0);
  ASSERT_NE(PLIV_CreatePromptDialog(nullptr, rec), nullptr);
  type(rec, "4");
  // rec dangles from here until it is assigned again below; only calls may be looked at.
  press(rec, XmDIALOG_OK_BUTTON);  // the record is released here
  ASSERT_EQ(calls.answers, std::vector<std::string>{"4"});
  EXPECT_EQ(calls.releases, 1);
  EXPECT_EQ(prompts_under(top), 0);

  // A shell of its own, so that it can be destroyed while top lives on.
  Widget parent = XtVaCreatePopupShell("parent", topLevelShellWidgetClass, top, XmNwidth, 50, XmNheight, 50, nullptr);
  XtPopup(parent, XtGrabNone);
  rec = PLIV_CreatePromptDialogStruct(PLIV_PROMPT_FOUR_BUTTONS, "Name", "", parent, 0, 1, answer, &calls, nullptr,
                                      nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(rec, nullptr);
  rec->ReleaseCallback = released;
  rec->ReleaseData = &calls;
  ASSERT_NE(PLIV_CreatePromptDialog(nullptr, rec), nullptr);
  pump();
  XtDestroyWidget(parent);
  pump();
  // One release from the OK above and one from the parent's end, which reaches the record through
  // dialog_gone. The test must not free rec itself.
  EXPECT_EQ(calls.releases, 2);
  EXPECT_EQ(calls.answers.size(), 1u);
}

// A record without a parent can be filled but not shown. It is not put in kept, so the test frees
// it.
TEST_F(PromptDialog, NoParentShowsNothing) {
  PLIV_PromptDialog *rec =
      PLIV_CreatePromptDialogStruct(PLIV_PROMPT_FOUR_BUTTONS, "Name", nullptr, nullptr, 1, 1, answer, &calls, nullptr,
                                    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(rec, nullptr);
  EXPECT_STREQ(rec->DefaultText, "");
  EXPECT_EQ(PLIV_CreatePromptDialog("Name", rec), nullptr);
  EXPECT_EQ(rec->Dialog, nullptr);
  PLIV_FreePromptDialogStruct(rec);
  EXPECT_EQ(PLIV_CreatePromptDialog("Name", nullptr), nullptr);
}

}  // namespace
