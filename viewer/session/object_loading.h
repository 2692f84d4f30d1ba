// Displayable objects loaded from their files: segments, directions,
// vectors, spheres, points, planes, tracts, masks and markup-element
// objects.  The kind is guessed from the file; node-based kinds attach to
// the viewer's focus surface.  The object joins the process's object vector
// and is registered with the viewer (with every viewer in use when none is
// given), which is then drawn.
#pragma once

#include "viewer/surface_viewer.h"

// Loads fname as any object kind.  True when the object was added and
// registered; false after a message otherwise (nothing changes).
bool PLIV_LoadSegDO(const char *fname, PLIV_SurfaceViewer *sv);
// Loads fname as a mask (an unrecognised file is taken as one) or as a
// markup-element object.
bool PLIV_LoadMaskDO(const char *fname, PLIV_SurfaceViewer *sv);
