// Placement of popups, menus and dialogs wholly on one monitor.
//
// The monitor layout comes from the X resource ORNU.xinerama or the
// variable ORNU_xinerama: a count, then per monitor five integers (index,
// x, y, width, height), with commas, colons, semicolons and underscores
// counting as blanks.  Fewer than two monitors, or ORNU_XINERAMA=no: the
// whole default screen is one monitor.  The layout is read once.
#pragma once

#include <vector>

#include <X11/Intrinsic.h>
#include <X11/Xlib.h>

// The top-left corner (*xn, *yn) that puts the ww x hh rectangle at
// (xx, yy) on one monitor, with a 5-pixel margin.  Outputs untouched for a
// negative size, a null display or null outputs.
void XVQ_xineramize(Display *dpy, int xx, int yy, int ww, int hh, int *xn, int *yn);
// Moves the widget (normally a shell) so that it is fully visible.
void XVQ_visibilize_widget(Widget w);
// Map callback of popup menus and dialogs: moves the shell 3 ms later,
// unless ORNU_DONT_MOVE_MENUS is yes.
void XVQ_visibilize_CB(Widget w, XtPointer client_data, XtPointer call_data);
void XVQ_visibilize_timeout_CB(XtPointer shell, XtIntervalId *id);

// One monitor of a layout (exclusive top edges).
struct XVQ_monitor {
  int xbot, ybot, xtop, ytop;
};
// The monitors a layout text describes: every complete group up to its
// count (empty for a count below two).  The list grows with the groups read,
// so a huge count in the text reserves nothing.
std::vector<XVQ_monitor> XVQ_parse_monitor_layout(const char *text);
// The fitting of XVQ_xineramize over an explicit list of monitors.
void XVQ_fit_to_monitors(const XVQ_monitor *mon, int n, int xx, int yy, int ww, int hh, int *xn, int *yn);
