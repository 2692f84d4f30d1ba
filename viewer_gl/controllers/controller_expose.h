// The structure-notify handlers that redraw the controller forms and the
// file dialog once after a resize.
#pragma once

#include <X11/Intrinsic.h>

// Structure-notify handler of controller forms: drains queued configure
// events, keeps the first height a form was given, and redraws once.
void PLIV_surfcont_expose_EV(Widget w, XtPointer client, XEvent *ev, Boolean *continue_to_dispatch);
// Structure-notify handler of the file dialog: drains queued configure
// events and redraws once.
void PLIV_file_expose_EV(Widget w, XtPointer client, XEvent *ev, Boolean *continue_to_dispatch);
