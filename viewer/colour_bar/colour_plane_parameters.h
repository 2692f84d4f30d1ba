// The numeric parameters of an object's current colour plane: stacking
// order, opacity, dim factor, alpha threshold, node-radius and
// edge-thickness gains, and the gray level of tracts outside masks.  A
// setter stores the value, runs the parameter's follow-up (recolour,
// remix, panel fields) and, unless the call comes from the field itself
// (from_field 1), writes the value back into its field.  The all-objects
// forms repeat order, opacity, dim factor and alpha threshold on the
// matching plane of a surface's twin.
#pragma once

#include "surface/colour/overlay_record.h"

// All-objects setters: plane null means the current plane; another plane
// than the current one is refused ("Will need to switch to current plane
// first. Not ready for this").  1 on success, 0 on failure (silent for a
// null object, no controller or no plane).  When the twin's matching plane
// is not its current plane the result is 0 after the first surface
// changed ("Don't have contralateral as cur colplane...").
int PLIV_ColPlane_NewOrder(void *ado, PLIV_OVERLAYS *plane, int order, int from_field);
int PLIV_ColPlane_NewOpacity(void *ado, PLIV_OVERLAYS *plane, float value, int from_field);
int PLIV_ColPlane_NewDimFact(void *ado, PLIV_OVERLAYS *plane, float value, int from_field);
int PLIV_ColPlane_NewAlphaThresh(void *ado, PLIV_OVERLAYS *plane, float value, int from_field);
int PLIV_ColPlane_NewNodeRadGain(void *ado, PLIV_OVERLAYS *plane, float value, int from_field);
int PLIV_ColPlane_NewEdgeThickGain(void *ado, PLIV_OVERLAYS *plane, float value, int from_field);
// One-object forms.
int PLIV_ColPlane_NewOrder_one(void *ado, PLIV_OVERLAYS *plane, int order, int from_field);
int PLIV_ColPlane_NewOpacity_one(void *ado, PLIV_OVERLAYS *plane, float value, int from_field);
int PLIV_ColPlane_NewDimFact_one(void *ado, PLIV_OVERLAYS *plane, float value, int from_field);
int PLIV_ColPlane_NewAlphaThresh_one(void *ado, PLIV_OVERLAYS *plane, float value, int from_field);
int PLIV_ColPlane_NewNodeRadGain_one(void *ado, PLIV_OVERLAYS *plane, float value, int from_field);
int PLIV_ColPlane_NewEdgeThickGain_one(void *ado, PLIV_OVERLAYS *plane, float value, int from_field);
// The gray level (0 black .. 100 white) of tracts outside the masks.
int PLIV_Tract_NewGray(void *ado, float value, int from_field);
