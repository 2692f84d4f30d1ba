// Drawing of mask objects through their drawing surfaces, and the simple
// mesh drawing these use: one surface with per-node colours in its own
// render and transparency modes, the GL state as found afterwards.
#pragma once

#include "surface/objects/mask_objects.h"
#include "surface/objects/surface_object.h"
#include "viewer/surface_viewer.h"

// Draws SO with colours (4 floats per node; null: its permanent colours;
// none at all: blue) in its PolyMode and TransMode (0: the viewer's).
// Nothing for a hidden or invisible surface, or a viewer that hides all or
// picks.  sv may be null.
void PLIV_SimpleDrawMesh(PLIV_SurfaceObject *SO, const float *colours, PLIV_SurfaceViewer *sv);
// Draws mask mdo in viewer sv: filled, or as a wire mesh while the viewer
// is moving this very mask; boxes are drawn with six square faces each.
// "VURAZO" masks are not drawn.  False after a message for a null viewer or
// mask or a mask without a drawing surface.
bool PLIV_DrawMaskDO(PLIV_MaskDO *mdo, PLIV_SurfaceViewer *sv);
// The coordinates SO is displayed with: the applied visual transform's
// copy, or NodeList (with a warning when the transform records disagree).
// Owned by SO; null for null.
float *PLIV_VisX_CoordPointer(PLIV_SurfaceObject *SO);
