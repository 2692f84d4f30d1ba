// The tooltip ("hint") widget: an override shell that shows a one-line
// text below (or above) a watched widget after the pointer has rested on
// it for waitPeriod milliseconds.  One instance serves any number of
// watched widgets; each watch installs enter and leave handlers on its
// widget.  Moving to another watched widget within cancelWaitPeriod of a
// hint going away shows the next hint at once.
//
// Resources: foreground (pixel, "black"), fontSet, font ("fixed"),
// waitPeriod (500) and cancelWaitPeriod (2000).  Every operation below
// that takes a hint widget does nothing (or returns false) for a widget of
// another class.
#pragma once

#include <X11/Intrinsic.h>

extern WidgetClass xcgLiteClueWidgetClass;

#define XgcNwaitPeriod "waitPeriod"
#define XgcCWaitPeriod "WaitPeriod"
#define XgcNcancelWaitPeriod "cancelWaitPeriod"
#define XgcCCancelWaitPeriod "cancelWaitPeriod"

// Watches the widget with the text (length 0: the whole string; the text is
// copied), or replaces the text of a widget already watched.  Nothing
// unless the hint widget has a font.
void clue_add_watch(Widget hint, Widget watched, const char *text, int length);
// Stops watching the widget: handlers removed, the pending show cancelled.
void clue_remove_watch(Widget hint, Widget watched);
// Hints show only for sensitive watches; null: every watch.
void clue_set_sensitive(Widget hint, Widget watched, Boolean sensitive);
// The watch's flag (null: the first watch's); false when not watched.
Boolean clue_get_sensitive(Widget hint, Widget watched);
// Handles an Enter or Leave event of an insensitive watched widget (which
// Xt does not hand to its handlers); true when it was one.
Boolean clue_dispatch_event(Widget hint, XEvent *event);
// True when the widget exists and has a font set or a font.
Boolean clue_has_font(Widget hint);
// True while a hint is shown; test and diagnostic use.
Boolean clue_is_up(Widget hint);
