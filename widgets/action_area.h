// Action areas: the row of equally wide push buttons of a dialog.
#pragma once

#include <X11/Intrinsic.h>

// One button of an action area.  After KDX_action_area the data field holds
// the created button instead of the client data it held before.
struct KDX_action_item {
  const char *label;      // button name, shown as its label
  XtCallbackProc callback;
  XtPointer data;         // client data of the callback (then the button)
  const char *help_text;  // or null
  const char *hint_text;  // or null
  int emphasis;           // > 0 hot colour background; < 0 insensitive
};

// A managed form of n buttons sharing its width under the parent; null for
// a null parent or n below 1.  The caller attaches the form in its dialog.
Widget KDX_action_area(Widget parent, KDX_action_item *items, int n);
