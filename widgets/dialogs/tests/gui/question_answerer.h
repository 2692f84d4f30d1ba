// Answers the next modal question from a time-out, as a user would while
// the question's own event loop runs: it looks for the open question every
// 20 ms, notes what the dialog shows and presses its OK ("Yes") or Cancel
// ("No") button, or sends the window manager's close request.  A question
// still open some seconds after it was answered (or one never answered) is
// taken away, so that a broken dialog fails the test instead of hanging it.
#pragma once

#include <X11/Intrinsic.h>
#include <Xm/MessageB.h>
#include <Xm/PushB.h>
#include <Xm/Xm.h>

#include <string>

#include "widgets/dialogs/modal_question.h"

namespace dialogs_test {

enum class Act { Ok, Cancel, Close, Nothing };

inline std::string label_of(Widget button) {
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

inline void activate(Widget button) {
  XmPushButtonCallbackStruct cbs{};
  cbs.reason = XmCR_ACTIVATE;
  cbs.click_count = 1;
  XtCallCallbacks(button, XmNactivateCallback, &cbs);
}

// The window manager's close request, as a window manager sends it.
inline void close_request(Widget shell) {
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

// Armed on construction; disarmed when it goes out of scope.
class Answerer {
 public:
  Answerer(XtAppContext app, Act act) : app_(app), act_(act) { timer_ = XtAppAddTimeOut(app_, 1, fire, this); }
  ~Answerer() {
    if (timer_ != 0) XtRemoveTimeOut(timer_);
  }
  Answerer(const Answerer &) = delete;
  Answerer &operator=(const Answerer &) = delete;

  // What the dialog showed when it was answered.
  bool asked = false;
  bool ok_is_default = false;
  bool cancel_shown = false;
  std::string ok_label, cancel_label;
  std::string title;  // the window's title

 private:
  static void fire(XtPointer data, XtIntervalId *) {
    auto *a = static_cast<Answerer *>(data);
    a->timer_ = 0;
    Widget box = PLIV_ActiveQuestionDialog();
    if (++a->firings_ > 200) {
      if (box != nullptr) XtDestroyWidget(XtParent(box));
      return;
    }
    a->timer_ = XtAppAddTimeOut(a->app_, 20, fire, a);
    if (box == nullptr || !XtIsRealized(XtParent(box)) || a->asked) return;
    a->asked = true;
    Widget ok = XmMessageBoxGetChild(box, XmDIALOG_OK_BUTTON);
    Widget cancel = XmMessageBoxGetChild(box, XmDIALOG_CANCEL_BUTTON);
    Widget def = nullptr;
    XtVaGetValues(box, XmNdefaultButton, &def, nullptr);
    a->ok_is_default = def == ok;
    a->ok_label = label_of(ok);
    a->cancel_label = label_of(cancel);
    a->cancel_shown = XtIsManaged(cancel);
    char *title = nullptr;
    XtVaGetValues(XtParent(box), XmNtitle, &title, nullptr);
    a->title = title != nullptr ? title : "";
    switch (a->act_) {
      case Act::Ok: activate(ok); break;
      case Act::Cancel: activate(cancel); break;
      case Act::Close: close_request(XtParent(box)); break;
      case Act::Nothing: break;
    }
  }

  XtAppContext app_;
  Act act_;
  XtIntervalId timer_ = 0;
  int firings_ = 0;
};

}  // namespace dialogs_test
