// The builder of a volume's controller: its slices, volume rendering and
// dataset controls.
#pragma once

// The viewer records come before the X headers, whose macros (CursorShape)
// clash with their field names.
#include "viewer/surface_viewer.h"
// X after the viewer records.
#include <X11/Intrinsic.h>

// Builds the controller of ado (w: a widget of the calling window); refused
// with a message for an object of another kind or one the controller cannot
// be made for.
void PLIV_cb_createSurfaceCont_VO(Widget w, XtPointer ado, XtPointer data);
