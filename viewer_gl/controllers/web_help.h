// Online help of the controller windows: the WHelp buttons let the user
// click a control and open, in the web browser, the page of the help name
// registered for it (or for the nearest of its containers that has one).
#pragma once

#include <X11/Intrinsic.h>

#include <string>

// Activate callback of a WHelp button (client data: the button's own help
// name, unused).  Tracks a click with the coffee-cup cursor; the clicked
// control's help page is opened through the browser run with an argument
// vector.  Without a registered name there: the notice "Could not find web
// help where you clicked (%s).Try again in vicinity.".
void PLIV_click_webhelp_CB(Widget w, XtPointer name, XtPointer call);

// The help text of every WHelp button.
extern const char PLIV_WebHelpButtonHelp[];
