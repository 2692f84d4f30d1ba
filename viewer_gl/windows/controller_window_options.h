// The options of the "surf_cont" and "object_cont" driver command that need
// the controller windows: switching the viewer to the object's state,
// another dataset or colouring mode, the cluster table and its switch, the
// alpha toggle, the one-only toggle, opening or closing the controller,
// the mask controller of a tract, mask files and the help and snapshot
// files of the controllers.  The headless command applies the others.
#pragma once

#include "viewer/surface_viewer.h"

// Applies one option to ado (its controller and current plane) for the
// command's viewer sv (may be null where the option needs none).  True
// when applied; false after the option's message.
bool PLIV_ControllerWindowOption(const char *option, const char *value, void *ado, PLIV_SurfaceViewer *sv);
