// Coordinate bias of colour planes: the nodes a plane coloured are moved
// along x, y, z or their normal by the plane's bias amounts, through the
// "CoordBias" displacement of each showing surface's VisX chain (placed
// just before "Prying", or at the head of the chain).  Only the drawn copy
// of the coordinates moves; the surface's own NodeList never changes.
//
//   (void)PLIV_RemoveCoordBias(Sover);
//   (void)PLIV_SetCoordBias(Sover, bias, PLIV_BIAS_Z);  // Sover owns bias now
//
// The surfaces that show a plane come from PLIV_colour_upcalls().registered_surface and
// applying or undoing a chain goes through PLIV_colour_upcalls().apply_visx, both
// installed by the viewer; without them only the plane's options and the
// surfaces given to the per-surface routines change.
#pragma once

#include "surface/colour/overlay_record.h"
#include "surface/objects/surface_object.h"

// Bias directions (PLIV_HUEMARK_OPT.BiasMode).
enum PLIV_BiasDirection { PLIV_BIAS_NONE = 1, PLIV_BIAS_X = 2, PLIV_BIAS_Y = 3, PLIV_BIAS_Z = 4, PLIV_BIAS_N = 5 };

// Gives the plane the bias vector `bias` (one amount per row; the options
// own it from then on) in direction `dir` on every surface that shows it,
// re-applying their chains.  True (null plane: nothing done); false, after
// "Can't have Non NULL bias here" and the plane's description, when the
// plane already has a bias (nothing taken or changed).
bool PLIV_SetCoordBias(PLIV_OVERLAYS *ovr, float *bias, int dir);
// The same for one surface, without applying or undoing its chain.  False
// after "NULL ovr" / "NULL ovr->NodeDef".
bool PLIV_SetSO_CoordBias(PLIV_SurfaceObject *SO, PLIV_OVERLAYS *ovr, float *bias, int dir);
// Writes the displacement of the plane's listed nodes into SO's
// "CoordBias" entry (made when missing; other nodes and components keep
// their values).  Rows naming a node outside 0..N_Node-1 write nothing.
// False after a message when SO has no VisX chain, its NodeDim is not 3,
// a normal bias is asked of a surface without normals, or memory runs out.
bool PLIV_AddVisX_CoordBias(PLIV_SurfaceObject *SO, PLIV_OVERLAYS *ovr, int dir, const float *bias);
// Removes the plane's bias from every surface that shows it (their chains
// are left undone), frees the vector, BiasVect null and BiasMode 1.  True.
bool PLIV_RemoveCoordBias(PLIV_OVERLAYS *ovr);
// Empties SO's "CoordBias" entry (kind identity, no offsets; the entry
// stays in the chain).  False after "Dim dim diM" for null arguments.
bool PLIV_RemoveSO_CoordBias(PLIV_SurfaceObject *SO, PLIV_OVERLAYS *ovr);
// Moves a present bias to direction `dir` on every surface that shows the
// plane (the chains are not re-applied here).  True.
bool PLIV_TransferCoordBias(PLIV_OVERLAYS *ovr, int dir);
bool PLIV_TransferSO_CoordBias(PLIV_SurfaceObject *SO, PLIV_OVERLAYS *ovr, int dir);

// True when the plane is one of the object's planes (the same record).
bool PLIV_isOverlayOfDO(void *ado, const PLIV_OVERLAYS *ovr);
// The registered surface on which the plane's dataset is defined, or null.
PLIV_SurfaceObject *PLIV_SO_of_ColPlane(const PLIV_OVERLAYS *ovr);
// Prints the planes' description and a line end on standard error.  True.
bool PLIV_Show_ColorOverlayPlanes(PLIV_OVERLAYS **Overlays, int N_Overlays, int detail);
// Recomputes SO's centre and extremes from its coordinates (PLIV_SetSODims)
// and asks the viewers to recompute their view (PLIV_colour_upcalls().new_geometry).
// True (false for a null surface).
bool PLIV_NewSurfaceGeometry(PLIV_SurfaceObject *SO);
