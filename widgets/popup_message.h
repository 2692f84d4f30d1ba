// Transient windows next to a widget: popup messages (clicked away, or
// removed by the caller or a timer), notices a user sees only once
// (remembered in ~/.ornu.recordings), and a thin progress meter.
#pragma once

#include <X11/Intrinsic.h>

// Message types (bit fields).
#define KDX_POPUP_CALLER_CLOSES 1
#define KDX_POPUP_CLICK_CLOSES 2
#define KDX_POPUP_TIMER_LONG 0x400
#define KDX_POPUP_TIMER_SHORT 0x800
#define KDX_POPUP_LONG_MS 22111
#define KDX_POPUP_SHORT_MS 7111

// Shows the message next to the widget and returns its shell, drawn before
// the call returns.  Null for an empty message, or after printing the
// message on standard error when the widget has no window.
Widget KDX_popup_message(Widget w, const char *message, int type);
// Replaces the text of a message shell in place (the shell keeps its size).
void KDX_message_alter(Widget shell, const char *message);
// Shows a click-to-close message unless this user has seen the notice with
// that code (null or longer than 66 characters: a digest of the message)
// or the expiry date ("Jan 15 2030" or "15 Jan 2030") is today or earlier.
// The notice is recorded only when it was shown, and only under $HOME.
void KDX_popup_message_once(Widget w, const char *message, const char *expiry, const char *code);
// True when the expiry text is a usable date on or before today.
bool KDX_notice_expired(const char *expiry);
// The recordings file ($HOME/.ornu.recordings); "" when HOME is unset or
// empty, and then no notice is recorded as seen.
const char *KDX_recordings_file(void);
// A progress meter above (position 2: as wide as the widget) or below
// (3; 4: as wide as the widget) the widget; returns its scale, or null.
Widget KDX_popup_meter(Widget w, int position);
// Moves the meter to percent (0..100), with the next hue of the walk.
void KDX_set_meter(Widget scale, int percent);
void KDX_popdown_meter(Widget scale);
// The hue the next meter move shows (index 0..29).
int KDX_meter_hue_index(void);
void KDX_message_click_CB(Widget w, XtPointer client_data, XtPointer call_data);
void KDX_message_timeout_CB(XtPointer shell, XtIntervalId *id);
