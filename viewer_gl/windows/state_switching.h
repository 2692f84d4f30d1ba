// Switching what a viewer shows: another view state (carrying overlay
// planes, the selected node and the cross hair over to the corresponding
// surfaces), another surface in focus, and the viewing geometry after the
// registered objects changed.
#pragma once

#include "viewer/objects/display_objects.h"
#include "viewer/surface_viewer.h"

// Switches sv to state s of group (see the view-state commands).  False
// after a message when a step fails; the steps done before stay done.
bool PLIV_SwitchState(PLIV_DO *dov, int N_dov, PLIV_SurfaceViewer *sv, int s, const char *group);
// Replaces surface cur by next in sv and makes next the focus.
bool PLIV_SwitchSO(PLIV_DO *dov, int N_dov, int cur, int next, PLIV_SurfaceViewer *sv);
// Best standard view, rotation centre, view point, eye axis, camera and
// world axis of sv for its registered objects.
bool PLIV_NewGeometryInViewer(PLIV_DO *dov, int N_dov, PLIV_SurfaceViewer *sv);
// Resets the eye axis to its standard geometry; true.
bool PLIV_OpenGLStateReset(PLIV_DO *dov, int N_dov, PLIV_SurfaceViewer *sv);
