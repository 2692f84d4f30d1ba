// The plane-switch list of an object's controller: one row per colour
// plane, background planes first, each stack from bottom to top.
#pragma once

// Rebuilds the plane-switch list of the controller of ado from
// PLIV_AssembleColorPlaneList ("bk:<label>" and "fg:<label>" rows) and
// shows it.  Nothing without a controller or a switch list.  "Error
// assembling list." (logged, pop-up) when no list is made; "No Color planes
// to choose from." (notice, pop-up) for an object without planes, whose
// window is then left as it was.
void PLIV_RefreshDsetList(void *ado);
