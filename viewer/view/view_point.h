// The point a viewer looks at, its eye position and its rotation centre:
// weighted means of the centres of the objects registered with the viewer,
// written into the geometry-view record of the standard view in use.
//
// Surfaces weigh with their ViewCenterWeight (view point) and
// RotationWeight (rotation centre) and centre on Center, SphereCenter for
// spheres whose VisX chain is not applied, or patchCenter when the viewer
// centres on patches; an applied VisX chain moves that point.  The other
// kinds (volumes, tracts, graph links, masks, domains) are weighed by the
// view_centre routine of their kind's record (object_view_centres.h); an
// object of a kind without one does not count.
#pragma once

#include "surface/datasets/object_kind_queries.h"
#include "viewer/objects/display_objects.h"
#include "viewer/view/standard_views.h"

// Looks again at the viewer's registered objects of dov (N_dov entries):
// ViewCenter becomes their weighted centre ((0, 0, 0) when nothing counts),
// the eye moves over it in x and y, and in z to 300 / DimSclFac in front of
// it, or with KeepZoom by as much as the centre moved (ViewDistance kept);
// the home eye and centre follow.  False after an error (a null viewer, no
// record for StdView, a view-centre routine that failed), nothing written.
bool PLIV_UpdateViewPoint(PLIV_SurfaceViewer *sv, const PLIV_DO *dov, int N_dov, int KeepZoom);
// RotaCenter of the view in use becomes the weighted centre of the
// registered objects ((0, 0, 0) when nothing counts).  False as above.
bool PLIV_UpdateRotaCenter(PLIV_SurfaceViewer *sv, const PLIV_DO *dov, int N_dov);
// For each viewer of PLIVg_SVv in which ado is registered (by identifier
// code): PLIV_UpdateViewPoint over PLIVg_DOv, then PLIV_SetGLHome; their
// results do not matter.  False only for a null object.
bool PLIV_UpdateViewPoint_RegisteredADO(const void *ado, int KeepZoom);
