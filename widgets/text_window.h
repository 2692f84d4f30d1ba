// Text windows: a (possibly long) text in a scrolled popup sized to fit,
// next to a widget, with a "Quit" button and, for the editable kind, a
// "Set" button.
#pragma once

#include <X11/Intrinsic.h>

struct KDX_textwin {
  Widget shell, form, action_area, scroller, text;
  void (*kill_func)(void *);  // run once when the window closes, or null
  void *kill_data;
  int shell_width, shell_height;  // the size last given to the shell
};

#define KDX_TEXTWIN_EDITABLE 2

// Opens a text window next to the widget (type 2: editable, with "Set");
// null when the widget is null or has no window.  The record is freed when
// the window closes ("Quit" or the window manager); do not use it after.
KDX_textwin *new_KDX_textwin_2001(Widget w, const char *text, int type, void (*kill_func)(void *), void *kill_data);
// "Set" of an editable window rings the bell and leaves it open.
KDX_textwin *new_KDX_textwin(Widget w, const char *text, int type);
// Names the widgets of the next window: "bigtext" (positive), "font8"
// (negative) or "menu" (0), so that X resources can choose fonts.
void KDX_textwin_setbig(int big);
// Replaces the text (null: a single blank) and resizes the window.
void KDX_textwin_alter(KDX_textwin *tw, const char *text);
// The size a text asks for, before the screen limits.
void KDX_textwin_text_size(Widget text_widget, const char *text, int *width, int *height);
void KDX_textwin_action_CB(Widget w, XtPointer tw, XtPointer call_data);
void KDX_textwin_kill_CB(Widget w, XtPointer tw, XtPointer call_data);
