// Choosing a viewer's view state and surface: the first usable
// anatomically correct state, the next and previous usable states of the
// viewer's group, the next surface of the object vector, and the overlay
// planes an upcoming surface shares with its precursor.  A state is usable
// when its name does not begin with "TheShadow".
#pragma once

#include "surface/objects/surface_object.h"
#include "viewer/objects/display_objects.h"
#include "viewer/surface_viewer.h"

// The first named, usable, anatomically correct state; -1 when none.
int PLIV_FirstGoodAnatCorrState(const PLIV_SurfaceViewer *sv);
// The next (previous) usable state of the viewer's group or of group
// "ANY" after (before) the current one, wrapping; the current one when no
// other fits; -1 after a message when the current state is not found.
int PLIV_NextState(const PLIV_SurfaceViewer *sv);
int PLIV_PrevState(const PLIV_SurfaceViewer *sv);
// The index of the next surface after the one with id code idcode in dov
// (wrapping; the surface itself when it is the only one); -1 after a
// message for a non-null SOnxt, an empty vector or an unknown id code.
int PLIV_NextSO(const PLIV_DO *dov, int N_dov, const char *idcode, const PLIV_SurfaceObject *SOnxt);
// Links every overlay plane of prec that next has no plane of the same
// name for into next's planes (shared, not copied) and applies coordinate
// biases the planes carry.  False after a logged error when either is
// missing, they are not closely related, or next has no room for a plane.
bool PLIV_GetOverlaysFromParent(PLIV_SurfaceObject *next, PLIV_SurfaceObject *prec);
