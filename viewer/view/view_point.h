// The point a viewer looks at, its eye position and its rotation centre:
// weighted means of the centres of the objects registered with the viewer,
// written into the geometry-view record of the standard view in use.
//
// Surfaces weigh with their ViewCenterWeight (view point) and
// RotationWeight (rotation centre) and centre on Center, SphereCenter for
// spheres whose VisX chain is not applied, or patchCenter when the viewer
// centres on patches; an applied VisX chain moves that point.  The other
// kinds (volumes, tracts, graph links, masks, domains) are weighed by
// their own modules, which install a centre source for their kind; an
// object of a kind without a source does not count.
#pragma once

#include "viewer/objects/display_objects.h"
#include "viewer/view/standard_views.h"

// What a centre source reports for one object.
enum PLIV_ViewCentreResult {
  PLIV_CENTRE_FAILED = -1,  // a fatal lack (a graph link without its dataset): the source has
                            // printed its error and the computation ends, nothing written
  PLIV_CENTRE_SKIP = 0,     // the object does not count
  PLIV_CENTRE_OK = 1        // centre and weights filled
};
// Centre (3 floats) of the object and its weights for the view point and
// for the rotation centre (0 for "does not count" in that computation).
typedef int (*PLIV_ViewCentreSource)(const void *OP, float centre[3], int *view_weight, int *rota_weight);
// Installs (null removes) the centre source of a kind of object; surfaces
// are built in and cannot be replaced.  False for a kind outside 0..29.
bool PLIV_set_view_centre_source(int ObjectType, PLIV_ViewCentreSource source);

// Looks again at the viewer's registered objects of dov (N_dov entries):
// ViewCenter becomes their weighted centre ((0, 0, 0) when nothing counts),
// the eye moves over it in x and y, and in z to 300 / DimSclFac in front of
// it, or with KeepZoom by as much as the centre moved (ViewDistance kept);
// the home eye and centre follow.  False after an error (a null viewer, no
// record for StdView, a centre source that failed), nothing written.
bool PLIV_UpdateViewPoint(PLIV_SurfaceViewer *sv, const PLIV_DO *dov, int N_dov, int KeepZoom);
// RotaCenter of the view in use becomes the weighted centre of the
// registered objects ((0, 0, 0) when nothing counts).  False as above.
bool PLIV_UpdateRotaCenter(PLIV_SurfaceViewer *sv, const PLIV_DO *dov, int N_dov);
// For each viewer of PLIVg_SVv in which ado is registered (by identifier
// code): PLIV_UpdateViewPoint over PLIVg_DOv, then PLIV_SetGLHome; their
// results do not matter.  False only for a null object.
bool PLIV_UpdateViewPoint_RegisteredADO(const void *ado, int KeepZoom);
