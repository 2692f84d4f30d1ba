// The tract controller's "Masks" button: the first press makes the shadow
// mask and a default mask near the tracts and makes the controller's mask
// display settings usable; later presses show the mask controller.
#pragma once

// The viewer records come before the X headers (one of their names is an X macro).
#include "viewer/surface_viewer.h"
#include <X11/Intrinsic.h>

// Activate callback of "Masks" (client data: the tract object).  With a
// null widget or call data (the engine's call), a tract controller that has
// no window yet is opened first.
void PLIV_cb_Mask(Widget w, XtPointer tract, XtPointer call_data);
