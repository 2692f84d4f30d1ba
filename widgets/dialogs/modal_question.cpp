#include "widgets/dialogs/modal_question.h"

#include <Xm/DialogS.h>
#include <Xm/MessageB.h>
#include <Xm/Protocols.h>
#include <Xm/Xm.h>
#include <unistd.h>

#include <climits>
#include <cstdio>

namespace {

// One question waiting for its answer; questions asked while another one
// waits stack up through outer.
struct Pending {
  int answer = -1;  // -1 while unanswered
  Widget box = nullptr;
  bool destroyed = false;  // the dialog went away with its parent
  XtIntervalId timer = 0;
  Pending *outer = nullptr;
};

Pending *g_active = nullptr;

void answered_ok(Widget, XtPointer data, XtPointer) { static_cast<Pending *>(data)->answer = 1; }
void answered_cancel(Widget, XtPointer data, XtPointer) { static_cast<Pending *>(data)->answer = 0; }
void box_destroyed(Widget, XtPointer data, XtPointer) {
  auto *p = static_cast<Pending *>(data);
  p->destroyed = true;
  if (p->answer < 0) p->answer = 0;
}
void timed_out(XtPointer data, XtIntervalId *) {
  auto *p = static_cast<Pending *>(data);
  p->timer = 0;
  if (p->answer < 0) p->answer = 1;
}

XmString text_of(const char *s) { return XmStringCreateLtoR(const_cast<char *>(s), XmFONTLIST_DEFAULT_TAG); }

void set_label(Widget box, const char *resource, const char *label) {
  XmString s = text_of(label);
  XtVaSetValues(box, resource, s, nullptr);
  XmStringFree(s);
}

// Pops up a modal message box over parent and waits for its answer: 1 for
// the OK button (or the time-out), 0 for the cancel button or a closed or
// destroyed dialog.
int ask(Widget parent, XtAppContext app, const char *title, const char *text, const char *ok, const char *cancel,
        bool ok_default, int timeout_ms) {
  Pending p;
  p.box = XmCreateQuestionDialog(parent, const_cast<char *>("ornuQuestion"), nullptr, 0);
  Widget shell = XtParent(p.box);
  // The window's title for the user; without it the shell's widget name shows.
  XtVaSetValues(shell, XmNtitle, title, nullptr);
  set_label(p.box, XmNmessageString, text);
  set_label(p.box, XmNokLabelString, ok);
  if (cancel != nullptr) set_label(p.box, XmNcancelLabelString, cancel);
  XtVaSetValues(p.box, XmNdialogStyle, XmDIALOG_FULL_APPLICATION_MODAL, XmNdefaultButtonType,
                ok_default ? XmDIALOG_OK_BUTTON : XmDIALOG_CANCEL_BUTTON, nullptr);
  XtUnmanageChild(XmMessageBoxGetChild(p.box, XmDIALOG_HELP_BUTTON));
  if (cancel == nullptr) XtUnmanageChild(XmMessageBoxGetChild(p.box, XmDIALOG_CANCEL_BUTTON));
  XtAddCallback(p.box, XmNokCallback, answered_ok, &p);
  XtAddCallback(p.box, XmNcancelCallback, answered_cancel, &p);
  XtAddCallback(p.box, XmNdestroyCallback, box_destroyed, &p);
  // The window manager's close button answers No instead of only hiding
  // the dialog (which would leave the loop below waiting forever).
  XtVaSetValues(shell, XmNdeleteResponse, XmDO_NOTHING, nullptr);
  XmAddWMProtocolCallback(shell, XmInternAtom(XtDisplay(shell), const_cast<char *>("WM_DELETE_WINDOW"), False),
                          answered_cancel, &p);
  if (app == nullptr) app = XtWidgetToApplicationContext(parent);
  if (timeout_ms >= 0) p.timer = XtAppAddTimeOut(app, static_cast<unsigned long>(timeout_ms), timed_out, &p);

  p.outer = g_active;
  g_active = &p;
  XtManageChild(p.box);
  while (p.answer < 0) XtAppProcessEvent(app, XtIMAll);
  g_active = p.outer;

  if (p.timer != 0) XtRemoveTimeOut(p.timer);
  if (!p.destroyed) {
    XtRemoveCallback(p.box, XmNdestroyCallback, box_destroyed, &p);
    XtRemoveCallback(p.box, XmNokCallback, answered_ok, &p);
    XtRemoveCallback(p.box, XmNcancelCallback, answered_cancel, &p);
    XtDestroyWidget(shell);
  }
  return p.answer;
}

}  // namespace

int PLIV_ForceUser_YesNo(Widget parent, const char *question, int default_answer, int /*placement*/) {
  if (parent == nullptr || question == nullptr || question[0] == '\0') return 0;
  return ask(parent, nullptr, "Question", question, "Yes", "No", default_answer == 1, -1);
}

int PLIV_PauseForUser(Widget parent, const char *text, int /*position*/, XtAppContext *app, int with_cancel,
                      int timeout_s) {
  if (text == nullptr) text = "";
  if (parent == nullptr) {
    // Only a terminal is waited on: a pipe or file on standard input holds
    // the program's data, not the user's answer.
    std::printf("Pausing: %s  ...", text);
    std::fflush(stdout);
    if (isatty(STDIN_FILENO)) (void)std::getchar();
    std::printf("\n");
    std::fflush(stdout);
    return 1;
  }
  const int ms = timeout_s < 0 ? -1 : (timeout_s > INT_MAX / 1000 ? INT_MAX : timeout_s * 1000);
  return ask(parent, app != nullptr ? *app : nullptr, "Pause", text, "OK", with_cancel ? "Cancel" : nullptr, true, ms);
}

Widget PLIV_ActiveQuestionDialog(void) { return g_active != nullptr ? g_active->box : nullptr; }
