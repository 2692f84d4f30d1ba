// Interactive clustering from the cluster table of a surface controller:
// the "Clst" title turns it on and off, the wheel over the "Conn" and
// "Area" values steps them, and the setters carry every change over to the
// matching plane of the contralateral surface.  The values live in the
// plane's cluster options; the table only shows them.
#pragma once

#include <X11/Intrinsic.h>

#include "surface/colour/overlay_record.h"

// A title press on one plane of ado (null: the current plane): a left press
// (button 1) on "Clst" (row 1, column 0) turns the plane's clustering over,
// asks for the clusters to be recomputed, recolours and redraws; the title
// of a current plane shows the state.  Any press refreshes the label
// field.  False without object, controller, plane or cluster table.
bool PLIV_SetClustTableTit_one(void *ado, PLIV_OVERLAYS *plane, int i, int j, int button);
// The same on ado's current plane (a plane given must be it), then on the
// contralateral twin plane, which is brought to the same clustering state.
// False when the change could not be made on ado; a failure on the twin
// is reported and does not undo ado's change.
bool PLIV_SetClustTableTit(void *ado, PLIV_OVERLAYS *plane, int i, int j, int button);

// Cluster values on one plane and on its contralateral twin, with the
// arguments of PLIV_SetClustValue_one (the twin's table rewritten when it
// shows the plane).  The result is that of ado's plane: 1 set, -1 refused
// (a value that is not a finite number; *reset then holds the value in
// force), 0 not applied.
int PLIV_SetClustValue(void *ado, PLIV_OVERLAYS *plane, int row, int col, float x, float y, int update_cells,
                       int redisplay, float *reset);

// Presses on the value cells of the cluster table (client data: the
// table): the wheel (buttons 4 and 6 down, 5 and 7 up) steps the value
// under the pointer (PLIV_ClustWheelValue), sets it on both hemispheres
// and redraws the visible viewers; button 2 releases the pointer grab.
void PLIV_SetClustTableCell_EV(Widget w, XtPointer table, XEvent *ev, Boolean *continue_to_dispatch);
