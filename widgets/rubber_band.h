// Rubber-band drags: called from a button press in a drawing widget, they
// grab the pointer, draw the outline by inversion while a button is held,
// erase it and return the end point or the radius.
#pragma once

#include <X11/Intrinsic.h>

// The opposite corner of the rectangle dragged from (x1, y1) in the
// widget's window; (x1, y1) when the pointer never moved or the grab failed
// (the bell rings then).
void XVQ_drag_rectangle(Widget w, int x1, int y1, int *x2, int *y2);
// The radius of the circle dragged around (x1, y1); 0 when nothing moved
// or the grab failed.
void XVQ_drag_circle(Widget w, int x1, int y1, int *radius);
// The drag cursor (an arrow in yellow on red), made once.
Cursor XVQ_drag_cursor(Display *dpy);
