// Button boxes: groups of 1 to 31 labelled toggle buttons, read and written
// as one bit mask (bit i is button i), acting as independent check boxes or
// as a radio group.  Inside a popup menu the toolkit gives no radio
// behaviour, so the box enforces it in a wrapper before the caller's
// callback.  Also the kit-wide name for generically named widgets, popup
// detection and a diagnostic ancestor dump.
//
// All run on the one GUI thread.
#pragma once

#include <X11/Intrinsic.h>

#include <cstdint>

#define KDX_BBOX_MAX_BUTTONS 31

// Box kinds.
#define KDX_BBOX_CHECK 1          // independent toggles, all off at creation
#define KDX_BBOX_RADIO_ONE 2      // exactly one on; toggle 0 on at creation
#define KDX_BBOX_RADIO_AT_MOST 3  // at most one on; all off at creation

// One box, owned by the caller (free it with KDX_free_bbox once its widgets
// are gone or no longer used).
struct KDX_bbox {
  Widget frame;       // the frame around the box, or null
  Widget row_column;  // holds the toggles; null for a box in a popup menu
  Widget top;         // outermost widget (frame, row-column, or the popup parent)
  int button_count;   // 1..31
  Widget buttons[KDX_BBOX_MAX_BUTTONS];
  uint32_t state_bits;  // mask last read or set
  void *owner;          // free for the caller
  intptr_t owner_value;
};

// What the wrapper in front of a caller's toggle callback knows; one per
// toggle, released with the toggle.
struct bbox_callback_wrap {
  KDX_bbox *box;
  XtCallbackProc callback;
  XtPointer callback_data;
  Widget parent;
  int in_popup;
  int kind;
};

// Sets the name that generically named kit widgets get instead of "dialog"
// (row-columns, toggles, labels, text fields, push buttons) or "menu"
// (pull-down menus, chooser shells); null or empty returns to those.  The
// text is copied.
void KDX_set_bbox_widget_name(const char *name);
// The kit-wide name when one is set, else the generic name given.
const char *KDX_widget_name(const char *generic);

// Makes a box of `count` managed toggles labelled by `labels` under the
// parent; kind 1..3 as above; frame 1 puts it in an etched frame.  With a
// callback, it runs (toggle, data, toggle callback struct) when a toggle is
// released, after the toggle changed state.  A count outside 1..31, a null
// parent or label array, or a kind outside 1..3 prints a message naming the
// problem on standard error and returns null; nothing is made.
KDX_bbox *new_KDX_bbox(Widget parent, int count, const char *labels[], int kind, int frame,
                       XtCallbackProc callback, XtPointer data);
// Releases the record (not its widgets); null does nothing.
void KDX_free_bbox(KDX_bbox *box);
// Mask of the toggles that are on (also stored in state_bits); 0 for null.
uint32_t KDX_val_bbox(KDX_bbox *box);
// Sets the sensitive toggles to the mask without running callbacks;
// insensitive toggles keep their state.  state_bits becomes the mask.
void KDX_set_bbox(KDX_bbox *box, uint32_t mask);
// Turns off every sensitive toggle except the one at `keep`, without
// callbacks; state_bits becomes the resulting mask.
void KDX_enforce_radio_bbox(KDX_bbox *box, int keep);
// Registers hint i on toggle i for i below the smaller of n and the count.
void KDX_reghint_bbox(KDX_bbox *box, int n, const char *hints[]);
// The disarm callback of every toggle of a box made with a callback.
void new_KDX_bbox_cbwrap(Widget w, XtPointer wrap, XtPointer call_data);
// 1 when the widget or an ancestor is named "popup_menu", else 0.
int is_daddy_popup(Widget w);
// Prints the chain of ancestors on standard error and returns the topmost
// (null for null).
Widget top_parent(Widget w);
