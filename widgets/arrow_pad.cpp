/*
 * Lays out five buttons in a grid and turns presses into calls of the owner's callback, at once
 * and then on a timer. AP_press_CB records the press in the pad and calls the owner;
 * schedule_repeat then registers AP_timer_CB, which calls the owner again and goes back to
 * schedule_repeat. The chain ends on disarm, at the repeat limit, or when the owner sets
 * repeat_delay to 0. The paths share repeat_timer, which is non-zero only while a timeout is
 * pending, so code that removes or receives a timeout during the pad's life must zero it.
 */
#include "widgets/arrow_pad.h"

#include <Xm/ArrowB.h>
#include <Xm/Form.h>
#include <Xm/PushB.h>
#include <Xm/Xm.h>

#include "widgets/button_box.h"

namespace {

// Doubles as a marker: schedule_repeat takes a repeat_delay equal to this value to mean that the
// first repeat has not been scheduled yet.
constexpr int kFirstRepeatMs = 1000;
constexpr int kFastRepeatMs = 111;

struct Cell {
  int top, bottom, left, right;
  unsigned char direction;
};
// Rows follow AP_DOWN to AP_MID, because the same index picks the entry in buttons. Positions
// count thirds of the form (XmNfractionBase is 3), so {2, 3, 1, 2} is the bottom row, middle
// column. The centre's direction is not used.
constexpr Cell kCells[5] = {{2, 3, 1, 2, XmARROW_DOWN},
                            {0, 1, 1, 2, XmARROW_UP},
                            {1, 2, 0, 1, XmARROW_LEFT},
                            {1, 2, 2, 3, XmARROW_RIGHT},
                            {1, 2, 1, 2, 0}};

void schedule_repeat(KDX_arrowpad *pad) {
  // Counts the timeouts already scheduled for this press. The 5000th is scheduled with taken at
  // 4999; the next call finds 5000 and stops, so a press that never sees its disarm still ends,
  // after about nine minutes at the default delays.
  const int taken = pad->repeat_count++;
  if (taken >= AP_MAX_REPEATS || pad->form == nullptr) {
    pad->repeat_count = 0;
    return;
  }
  pad->repeat_timer = XtAppAddTimeOut(XtWidgetToApplicationContext(pad->form),
                                      static_cast<unsigned long>(pad->repeat_delay), AP_timer_CB, pad);
  // Done after the registration, so the first wait is still 1000 ms and the change applies from
  // the second one on.
  if (pad->repeat_delay == kFirstRepeatMs)
    pad->repeat_delay = pad->fast_repeat_delay > 0 ? pad->fast_repeat_delay : kFastRepeatMs;
}

void form_destroyed_CB(Widget, XtPointer data, XtPointer) {
  auto *pad = static_cast<KDX_arrowpad *>(data);
  if (pad->repeat_timer != 0) XtRemoveTimeOut(pad->repeat_timer);
  pad->repeat_timer = 0;
  // The record outlives its widgets, as the caller owns it. The null form makes schedule_repeat
  // stop instead of asking a destroyed widget for its application context.
  pad->form = nullptr;
  for (Widget &b : pad->buttons) b = nullptr;
}

}  // namespace

KDX_arrowpad *new_KDX_arrowpad(Widget parent, KDX_arrowpad_callback callback, void *data) {
  if (parent == nullptr) return nullptr;
  auto *pad = reinterpret_cast<KDX_arrowpad *>(XtCalloc(1, sizeof(KDX_arrowpad)));
  pad->form = XtVaCreateWidget(KDX_widget_name("dialog"), xmFormWidgetClass, parent, XmNfractionBase, 3,
                               XmNinitialResourcesPersistent, False, XmNtraversalOn, True, nullptr);
  for (int i = 0; i < 5; ++i) {
    const Cell &c = kCells[i];
    Arg args[20];
    int n = 0;
    XtSetArg(args[n], XmNtopAttachment, XmATTACH_POSITION), ++n;
    XtSetArg(args[n], XmNtopPosition, c.top), ++n;
    XtSetArg(args[n], XmNbottomAttachment, XmATTACH_POSITION), ++n;
    XtSetArg(args[n], XmNbottomPosition, c.bottom), ++n;
    XtSetArg(args[n], XmNleftAttachment, XmATTACH_POSITION), ++n;
    XtSetArg(args[n], XmNleftPosition, c.left), ++n;
    XtSetArg(args[n], XmNrightAttachment, XmATTACH_POSITION), ++n;
    XtSetArg(args[n], XmNrightPosition, c.right), ++n;
    XtSetArg(args[n], XmNwidth, 20), ++n;
    XtSetArg(args[n], XmNheight, 20), ++n;
    XtSetArg(args[n], XmNborderWidth, 0), ++n;
    XtSetArg(args[n], XmNtraversalOn, True), ++n;
    XtSetArg(args[n], XmNinitialResourcesPersistent, False), ++n;
    // The centre button has no arm or disarm callback, only activate, so AP_press_CB gives it a
    // delay of 0 and it never repeats.
    if (i < AP_MID) {
      XtSetArg(args[n], XmNarrowDirection, c.direction), ++n;
      pad->buttons[i] = XtCreateManagedWidget("arrow", xmArrowButtonWidgetClass, pad->form, args, n);
      XtAddCallback(pad->buttons[i], XmNarmCallback, AP_press_CB, pad);
      XtAddCallback(pad->buttons[i], XmNdisarmCallback, AP_press_CB, pad);
    } else {
      XmString blank = XmStringCreateLocalized(const_cast<char *>(" "));
      XtSetArg(args[n], XmNlabelString, blank), ++n;
      XtSetArg(args[n], XmNrecomputeSize, False), ++n;
      pad->buttons[i] = XtCreateManagedWidget("arrow", xmPushButtonWidgetClass, pad->form, args, n);
      XmStringFree(blank);
      XtAddCallback(pad->buttons[i], XmNactivateCallback, AP_press_CB, pad);
    }
  }
  XtManageChild(pad->form);
  XtAddCallback(pad->form, XmNdestroyCallback, form_destroyed_CB, pad);
  pad->callback = callback;
  pad->callback_data = data;
  pad->fast_repeat_delay = kFastRepeatMs;
  return pad;
}

void KDX_free_arrowpad(KDX_arrowpad *pad) {
  if (pad == nullptr) return;
  if (pad->repeat_timer != 0) XtRemoveTimeOut(pad->repeat_timer);
  // The form may outlive the record; left in place, this callback would write to freed memory when
  // the form is destroyed.
  if (pad->form != nullptr) XtRemoveCallback(pad->form, XmNdestroyCallback, form_destroyed_CB, pad);
  XtFree(reinterpret_cast<char *>(pad));
}

void AP_press_CB(Widget w, XtPointer client_data, XtPointer call_data) {
  auto *pad = static_cast<KDX_arrowpad *>(client_data);
  auto *cbs = static_cast<XmAnyCallbackStruct *>(call_data);
  if (pad == nullptr || cbs == nullptr) return;
  if (cbs->reason != XmCR_ACTIVATE && cbs->reason != XmCR_ARM) {
    if (pad->repeat_timer != 0) XtRemoveTimeOut(pad->repeat_timer);
    pad->repeat_timer = 0;
    return;
  }
  int index = -1;
  for (int i = 0; i < 5 && index < 0; ++i)
    if (pad->buttons[i] == w) index = i;
  if (index < 0) return;
  // A new press replaces any repeat still pending from an earlier one.
  if (pad->repeat_timer != 0) XtRemoveTimeOut(pad->repeat_timer);
  pad->repeat_timer = 0;
  pad->pressed_index = index;
  pad->repeat_count = 0;
  const bool pointer = cbs->reason == XmCR_ARM && cbs->event != nullptr && cbs->event->type == ButtonPress;
  // Set before the owner's callback, which may overwrite it, and tested again after it. A press
  // from the keyboard gets 0 and so reports once.
  pad->repeat_delay = pointer ? kFirstRepeatMs : 0;
  if (cbs->event != nullptr) pad->press_event = *cbs->event;
  if (pad->callback != nullptr) pad->callback(pad, pad->callback_data);
  if (pad->repeat_delay > 0) schedule_repeat(pad);
}

void AP_timer_CB(XtPointer client_data, XtIntervalId *) {
  auto *pad = static_cast<KDX_arrowpad *>(client_data);
  if (pad == nullptr) return;
  pad->repeat_timer = 0;  // this timeout has fired
  if (pad->callback != nullptr) pad->callback(pad, pad->callback_data);
  if (pad->repeat_delay <= 0) return;
  schedule_repeat(pad);
}
