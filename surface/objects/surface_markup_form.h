// The markup form of a surface (SO->aSO): the "SurfaceObject" group a
// surface read from or written to a markup surface file keeps, and its
// release, which the surface releaser's member for markup forms starts
// with.
#pragma once

#include "markup/ni_element.h"

// The markup form of a surface, held in PLIV_SurfaceObject::aSO and
// released with the surface.
struct PLIV_ORNU_SURFACE {
  NI_group *ngr;  // the "SurfaceObject" group
};

// Releases a markup form and its group (null: nothing); returns null.  The
// surface releaser's member for markup forms starts with it.
PLIV_ORNU_SURFACE *PLIV_FreeOrnuSurfaceForm(PLIV_ORNU_SURFACE *form);
