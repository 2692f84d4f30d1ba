// The routines through which the geometry utilities call back into the
// viewer and the surface saving above them.  The record starts with a routine of this part in
// every member, doing what a run without a viewer does (the comment of
// each member says what); the viewer installs its own at start-up, and
// installing a record with a member left null puts that member's default
// back, so a member is never null.
#pragma once

#include "runtime/upcall_scope.h"
#include "surface/geometry/surface_plane_intersection.h"
#include "surface/geometry/tract_mask_selection.h"

typedef struct {
  // Masks of the tract-selection expression (see tract_mask_selection.h).
  // Default: no masks (mask-change counter -1), the expression is not
  // evaluated (false), and turning it off only prints the error
  // (PLIV_TractMaskExpressionOffWithoutViewer): every tract is shown; a
  // mask is looked up among the hooks' masks.
  PLIV_TractMaskHooks tract_masks;
  // Registration and redisplay of plane-intersection objects.  Default:
  // they are not registered (false), and there is nothing to redisplay.
  PLIV_SPIViewerHooks plane_intersection;
  // Writes SO to name as a surface file of the given type and format (the
  // codes of surface/objects/surface_file_codes.h); true when written.
  // Default: nothing is written (false).  The surface saving installs its
  // writer (PLIV_install_surface_saving_upcall), called by the program and
  // viewer start-ups.
  bool (*save_surface)(const char *name, PLIV_SurfaceObject *SO, int type, int format);
} PLIV_GeometryUpcalls;

// The record in force; a reference stays valid for the whole run, its
// members change when a record is installed.
const PLIV_GeometryUpcalls &PLIV_geometry_upcalls(void);
// The record of a run without a viewer.
const PLIV_GeometryUpcalls &PLIV_default_geometry_upcalls(void);
// Installs a copy of record, with the default in each null member.
void PLIV_install_geometry_upcalls(const PLIV_GeometryUpcalls &record);

using PLIV_GeometryUpcallScope =
    ORNU_UpcallScope<PLIV_GeometryUpcalls, PLIV_geometry_upcalls, PLIV_install_geometry_upcalls>;
