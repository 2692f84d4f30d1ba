// The viewer's dialogs on its window.  A key's prompt: F11 opens the
// display-order prompt over the viewer's shell; a text its check refuses
// keeps the prompt up and changes nothing, an accepted one sets the viewer's
// order; pressing the key again raises the same prompt instead of making a
// second one.  The replay's pause waits for OK over the viewer, stops the
// replay when closed, and does not wait without a window.  Without a
// window on screen a question counts as No and a prompt is not shown.
// Key 8, which comes without a viewer, asks for the foreground smoothing
// count over the first viewer with a window, and does nothing without one.
// clang-format off
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/gui/private_display.h"
#include "tests/support/gui/real_startups.h"
#include "viewer/common_fields.h"
#include "viewer/keys/clip_planes.h"
#include "surface/formats/format_upcalls.h"
#include "viewer/keys/key_handlers.h"
#include "viewer/keys/key_window.h"
#include "viewer/objects/object_display_order.h"
#include "viewer/surface_viewer.h"
#include "viewer/viewer_startup.h"
#include "viewer_gl/dialogs/viewer_dialogs.h"
#include "viewer_gl/viewer_gl_startup.h"
#include "viewer_gl/windows/viewer_window.h"

// The X headers come after GoogleTest's and the viewer's.
#include <X11/Intrinsic.h>
#include <X11/IntrinsicP.h>
#include <X11/Shell.h>
#include <Xm/PushB.h>
#include <Xm/SelectioB.h>
#include <Xm/Text.h>
#include <Xm/Xm.h>

#include "widgets/dialogs/tests/gui/question_answerer.h"
// clang-format on

namespace {

// The program's viewer window, made once by the window code after the real
// start-ups; its shell, title and application are the window's own.
class ViewerDialogs : public testing::Test {
 protected:
  void SetUp() override {
    ORNU_REQUIRE_DISPLAY();
    if (sv_ == nullptr) make();
    ASSERT_NE(sv_, nullptr);
    shell_ = static_cast<Widget>(sv_->X->TOPLEVEL);
    ASSERT_NE(shell_, nullptr);
    app_ = static_cast<XtAppContext>(PLIV_viewer_app_context());
    dpy_ = XtDisplay(shell_);
    pump();
  }
  static void make() {
    ASSERT_TRUE(ornu_test::run_real_startups());
    testing::internal::CaptureStderr();
    const bool made = PLIV_X_SurfaceViewer_Create();
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(made) << err;
    ASSERT_EQ(PLIVg_SVv[0].Open, 1);
    sv_ = &PLIVg_SVv[0];
  }
  void pump() {
    XSync(dpy_, False);
    while (XtAppPending(app_) != 0) XtAppProcessEvent(app_, XtIMAll);
  }
  // The prompt boxes now over the viewer's shell.
  std::vector<Widget> prompts() {
    std::vector<Widget> found;
    for (Cardinal i = 0; i < shell_->core.num_popups; ++i)
      if (Widget w = XtNameToWidget(shell_->core.popup_list[i], "ornuPrompt")) found.push_back(w);
    return found;
  }
  void answer(Widget box, const char *text) {
    XmTextSetString(XmSelectionBoxGetChild(box, XmDIALOG_TEXT), const_cast<char *>(text));
    XmPushButtonCallbackStruct cbs{};
    cbs.reason = XmCR_ACTIVATE;
    XtCallCallbacks(XmSelectionBoxGetChild(box, XmDIALOG_OK_BUTTON), XmNactivateCallback, &cbs);
    pump();
  }
  std::string typed(Widget box) {
    char *t = XmTextGetString(XmSelectionBoxGetChild(box, XmDIALOG_TEXT));
    std::string s = t != nullptr ? t : "";
    XtFree(t);
    return s;
  }

  XtAppContext app_ = nullptr;
  Display *dpy_ = nullptr;
  Widget shell_ = nullptr;
  static inline PLIV_SurfaceViewer *sv_ = nullptr;
};

TEST_F(ViewerDialogs, DisplayOrderPromptIsAnsweredOnTheViewer) {
  int before[PLIV_MAX_OTSEQ];
  std::memcpy(before, sv_->otseq, sizeof before);
  const int n_before = sv_->N_otseq;
  EXPECT_EQ(PLIV_F11_Key(sv_, "f11", "interactive", nullptr), 1);
  pump();
  std::vector<Widget> shown = prompts();
  ASSERT_EQ(shown.size(), 1u);
  Widget box = shown[0];
  EXPECT_TRUE(XtIsManaged(box));
  EXPECT_EQ(typed(box), "VSG");

  testing::internal::CaptureStderr();
  answer(box, "QQQ");
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(XtIsManaged(box));
  EXPECT_EQ(sv_->N_otseq, n_before);
  EXPECT_EQ(std::memcmp(before, sv_->otseq, sizeof before), 0);

  int want[PLIV_MAX_OTSEQ] = {0};
  const int n = PLIV_SetObjectDisplayOrder("GSV", want);
  ASSERT_GT(n, 0);
  answer(box, "GSV");
  EXPECT_FALSE(XtIsManaged(box));
  ASSERT_EQ(sv_->N_otseq, n);
  for (int i = 0; i < n; ++i) EXPECT_EQ(sv_->otseq[i], want[i]) << i;

  // Opened again, and again while up: the same prompt, with its default.
  EXPECT_EQ(PLIV_F11_Key(sv_, "f11", "interactive", nullptr), 1);
  EXPECT_EQ(PLIV_F11_Key(sv_, "f11", "interactive", nullptr), 1);
  pump();
  shown = prompts();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], box);
  EXPECT_TRUE(XtIsManaged(box));
  EXPECT_EQ(typed(box), "VSG");
}

// Key 8 comes without a viewer: its prompt goes over the first viewer with
// a window, shows the current count, and "2.9" makes the count 2.
TEST_F(ViewerDialogs, ForegroundSmoothingPromptIsAnsweredOnTheViewer) {
  const std::vector<Widget> before = prompts();
  PLIVg_CF->X->NumForeSmoothing = 0;
  EXPECT_EQ(PLIV_Numeral_Key(nullptr, "8", "interactive"), 1);
  pump();
  Widget box = nullptr;
  for (Widget w : prompts())
    if (std::find(before.begin(), before.end(), w) == before.end()) box = w;
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(XtIsManaged(box));
  EXPECT_EQ(typed(box), "0");
  testing::internal::CaptureStderr();
  answer(box, "2.9");
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(PLIVg_CF->X->NumForeSmoothing, 2);
}

// w in clipping-plane mode asks for the plane file's name in a dialog
// titled as the viewer's window (the title its creation gave it), with the
// dated default name; cancelled, the dialog goes and nothing is written.
TEST_F(ViewerDialogs, ClipPlaneFilePromptIsTitledAsTheViewer) {
  ASSERT_NE(sv_->X->Title, nullptr);
  const std::string want = sv_->X->Title;
  ASSERT_EQ(want.rfind("[A", 0), 0u) << want;
  // The prompts earlier tests left over the window stay theirs.
  const std::vector<Widget> before = prompts();
  auto added = [&] {
    std::vector<Widget> out;
    for (Widget w : prompts())
      if (std::find(before.begin(), before.end(), w) == before.end()) out.push_back(w);
    return out;
  };
  PLIV_clip_planes()->clippingPlaneMode = 1;
  EXPECT_EQ(PLIV_W_Key(sv_, "w", "interactive"), 1);
  PLIV_clip_planes()->clippingPlaneMode = 0;
  pump();
  std::vector<Widget> shown = added();
  ASSERT_EQ(shown.size(), 1u);
  Widget box = shown[0];
  XmString xs = nullptr;
  XtVaGetValues(box, XmNdialogTitle, &xs, nullptr);
  char *title = nullptr;
  ASSERT_TRUE(XmStringGetLtoR(xs, const_cast<char *>(XmFONTLIST_DEFAULT_TAG), &title));
  EXPECT_EQ(std::string(title), want);
  XtFree(title);
  XmStringFree(xs);
  EXPECT_NE(typed(box).find("/clippingPlane"), std::string::npos) << typed(box);
  XmPushButtonCallbackStruct cbs{};
  cbs.reason = XmCR_ACTIVATE;
  XtCallCallbacks(XmSelectionBoxGetChild(box, XmDIALOG_CANCEL_BUTTON), XmNactivateCallback, &cbs);
  pump();
  EXPECT_TRUE(added().empty());
}

TEST_F(ViewerDialogs, ReplayPauseWaitsForTheUser) {
  using dialogs_test::Act;
  using dialogs_test::Answerer;
  {
    Answerer ok(app_, Act::Ok);
    EXPECT_TRUE(PLIV_viewer_pause_for_user(sv_, "Pausing Pelvane at Key b, rep=0, N_rep=2"));
    EXPECT_TRUE(ok.asked);
    EXPECT_EQ(ok.ok_label, "OK");
    EXPECT_FALSE(ok.cancel_shown);
  }
  {
    Answerer closed(app_, Act::Close);
    EXPECT_FALSE(PLIV_viewer_pause_for_user(sv_, "Pausing Pelvane at Key b, rep=1, N_rep=2"));
    EXPECT_TRUE(closed.asked);
  }
  {
    // the surface library's pause (skull stripping) reaches the same dialog
    Answerer ok(app_, Act::Ok);
    ASSERT_NE(PLIV_format_upcalls().pause_for_user, nullptr);
    EXPECT_TRUE(PLIV_format_upcalls().pause_for_user("About to be in stage 1"));
    EXPECT_TRUE(ok.asked);
  }
  sv_->X->TOPLEVEL = nullptr;  // no window: nothing to wait on
  EXPECT_TRUE(PLIV_viewer_pause_for_user(sv_, "Pausing"));
  EXPECT_FALSE(PLIV_format_upcalls().pause_for_user("About to be in stage 1"));  // the text form pauses instead
  sv_->X->TOPLEVEL = shell_;
}

// Closing the program's last window ends the program, so the state with no
// window on screen is made by taking the shell from the record.
TEST_F(ViewerDialogs, WithoutAWindowQuestionsAreNoAndPromptsNotShown) {
  sv_->X->TOPLEVEL = nullptr;
  ASSERT_NE(PLIV_format_upcalls().ask_yes_no, nullptr);
  EXPECT_EQ(PLIV_format_upcalls().ask_yes_no("Overwrite existing file?", 1), 0);
  EXPECT_EQ(PLIV_format_upcalls().drawn_roi_display.ask_replace("Replace ROI?"), 2);  // no: this ROI is skipped
  ASSERT_NE(PLIV_key_window().ask_yes_no, nullptr);
  EXPECT_EQ(PLIV_key_window().ask_yes_no(sv_, "Close This Viewer?"), 0);
  void *kept = nullptr;
  const PLIV_KeyPrompt p = {"Label", "", [](char *, void *) {}, sv_, nullptr, 0, &kept, nullptr};
  EXPECT_EQ(PLIV_Key_Prompt(sv_, p), PLIV_KEY_PROMPT_NO_SHELL);
  EXPECT_EQ(kept, nullptr);
  // Key 8 finds no viewer with a window: nothing happens and nothing is said.
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_Numeral_Key(sv_, "8", "interactive"), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // An unrealized shell is no window either.
  Widget hidden = XtVaAppCreateShell("hidden", "Keys", applicationShellWidgetClass, dpy_, nullptr);
  sv_->X->TOPLEVEL = hidden;
  EXPECT_EQ(PLIV_key_window().ask_yes_no(sv_, "Close This Viewer?"), 0);
  sv_->X->TOPLEVEL = shell_;
  XtDestroyWidget(hidden);
}

}  // namespace
