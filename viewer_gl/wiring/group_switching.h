// Switching a viewer to another group of surfaces: the viewer takes the
// view state of the group's first surface, then every visible viewer goes
// home and is redrawn.
#pragma once

#include "viewer/surface_viewer.h"

// Switches sv to the group named group.  True when done, also when sv
// shows that group already or only one group is known.  False after an
// error ("NULL group", "No such group", "No candidate surface", "Bad! State
// not found.", "Failed to switch states"), printed and logged.  A redraw
// that cannot be queued or run is reported and the others go on.
bool PLIV_SwitchGroups(PLIV_SurfaceViewer *sv, const char *group);
