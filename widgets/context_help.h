// Context help and hints of the widget kit.
//
// A control can carry a help text, shown in the one shared help window when
// the user asks for help on it (the help key, or click-for-help), and a hint,
// shown as a tooltip by the one shared hint widget.  Both texts are copied
// (the help copy lives until the widget is destroyed).  Turning help off
// affects only later registrations.
#pragma once

#include <X11/Intrinsic.h>

void KDX_register_help(Widget w, const char *text);
// The same for the widget and each of its direct children.
void KDX_reghelp_children(Widget w, const char *text);
// Removes every help callback of the widget.
void KDX_unregister_help(Widget w);
// Attaches a tooltip text.  The first call decides whether hints are killed
// for the process (ORNU_HINTS beginning with KILL, kill or Kill) and makes
// the hint widget (font from the X resource ORNU.cluefont, default 10x20).
void KDX_register_hint(Widget w, const char *text);
void KDX_reghint_children(Widget w, const char *text);
void KDX_unregister_hint(Widget w);
void KDX_disable_helps(void);
void KDX_enable_helps(void);
// Switches tooltips off (waitPeriod 999999) or back on (the setting
// waitperiod, at least 100, else 1066).
void KDX_hint_toggle_CB(Widget w, XtPointer client_data, XtPointer call_data);
// Shows the help window with the text (client data) next to the widget or
// at the click of a ButtonRelease in the call data; a null widget pops it
// down.
void KDX_help_CB(Widget w, XtPointer text, XtPointer call_data);
void KDX_unhelp_CB(Widget w, XtPointer shell, XtPointer call_data);
// Lets the user click a control and shows its help (bell when it has none).
void KDX_click_help_CB(Widget w, XtPointer client_data, XtPointer call_data);
// The shared hint widget and help shell (null until made).
Widget KDX_hint_widget(void);
Widget KDX_help_shell(void);
