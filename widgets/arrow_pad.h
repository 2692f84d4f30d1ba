// The arrow pad: four arrow buttons (down, up, left, right) around a blank
// centre button in a 3 x 3 form.  Every press is reported to one owner
// callback; an arrow held with the mouse reports at once, after one second
// and then about nine times a second until released.
//
// All run on the one GUI thread.
//
// Names: the fields below hold; code written with the short names reads
// `pressed` as pressed_index and `event` as press_event, and its "repeat
// delay of 111 ms" is fast_repeat_delay (repeat_delay is the delay in force,
// 1000 ms before the first repeat).
#pragma once

#include <X11/Intrinsic.h>
#include <X11/Xlib.h>

#include <cstdint>

struct KDX_arrowpad;
typedef void (*KDX_arrowpad_callback)(KDX_arrowpad *pad, void *data);

#define AP_DOWN 0
#define AP_UP 1
#define AP_LEFT 2
#define AP_RIGHT 3
#define AP_MID 4
#define AP_MAX_REPEATS 5000

// One pad, owned by the caller (KDX_free_arrowpad); its widgets go with
// their parent.
struct KDX_arrowpad {
  Widget form;
  Widget buttons[5];  // AP_DOWN .. AP_MID
  XtIntervalId repeat_timer;  // 0 when none is pending
  int pressed_index;          // button of the latest press
  KDX_arrowpad_callback callback;
  void *callback_data;
  int repeat_delay;       // ms before the next repeat; 0 or less: none
  int fast_repeat_delay;  // ms after the first repeat (111 at creation)
  int repeat_count;
  XEvent press_event;  // copy of the latest press
  void *owner;
  intptr_t owner_value;
};

// Makes the managed pad under the parent; null for a null parent.  The
// callback may change repeat_delay (0 stops this press's repetition) or
// fast_repeat_delay.
KDX_arrowpad *new_KDX_arrowpad(Widget parent, KDX_arrowpad_callback callback, void *data);
// Removes a pending repeat and releases the record; null does nothing.
void KDX_free_arrowpad(KDX_arrowpad *pad);
// Arm, disarm and activate callback of the five buttons.
void AP_press_CB(Widget w, XtPointer pad, XtPointer call_data);
// The repeat timeout.
void AP_timer_CB(XtPointer pad, XtIntervalId *id);
