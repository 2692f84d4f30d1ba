// Placing a new top-level window next to another one on the screen, and
// redrawing a window once after it is resized.
#pragma once

// X after the viewer records.
#include <X11/Intrinsic.h>

// Moves shell relative to the current place of reference:
//   1  just to the right of reference, top edges aligned;
//   4, 8  to the right of reference, or to its left when it would not fit;
//   5, 6  centred horizontally on the pointer, bottom edge 5 pixels below
//      it (reference may be null; 5 is the code of the dataset lists).
// The position is then kept on the screen.  Beside a reference the window
// never covers it: when it fits on neither side it goes below the
// reference, or above it, and when it fits nowhere it is left where the
// window manager puts it (false, nothing moved).  False, with nothing
// moved, also for a null shell, an unknown code, or a reference that is
// null or not on the screen where one is needed.
bool PLIV_PositionWindowRelative_current(Widget shell, Widget reference, int location);

// The place of a window of w x h beside the box (rx, ry, rw, rh) on a screen
// of sw x sh, in the order of preference right, left (when left_too),
// below, above, 5 pixels apart.  Where it fits whole in none, the one that,
// kept on the screen, covers the least of the box; false when every one
// lies inside the box.
bool PLIV_PlaceBesideBox(int rx, int ry, int rw, int rh, int w, int h, int sw, int sh, bool left_too, int *x,
                         int *y);

// Structure-notify handler: a ConfigureNotify redraws the tree of w (the
// handler's widget) once; nested calls return at once.
void PLIV_expose_EV(Widget w, void *client_data, void *event, char *cont);
