// Placing a new top-level window next to another one on the screen.
#pragma once

// X after the viewer records.
#include <X11/Intrinsic.h>

// Moves shell relative to the current place of reference:
//   1  just to the right of reference, top edges aligned;
//   4, 8  to the right of reference, or to its left when it would not fit;
//   6  centred horizontally on the pointer, bottom edge 5 pixels below it
//      (reference may be null).
// The position is then kept on the screen.  False, with nothing moved, for
// a null shell, an unknown code, or a reference that is null or not on the
// screen where one is needed.
bool PLIV_PositionWindowRelative_current(Widget shell, Widget reference, int location);
