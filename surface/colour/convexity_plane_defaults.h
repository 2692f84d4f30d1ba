// The look of a surface's "Convexity" plane when the surface is prepared
// for display: colour map, brightness, opacity, background placement and
// an intensity range from the 5th and 95th percentiles of the convexity.
//
//   (void)PLIV_SetConvexityPlaneDefaults(SO, PLIV_CommonDsetList());
#pragma once

#include "surface/log/lists.h"
#include "surface/objects/surface_object.h"

// Sets the defaults of SO's plane "Convexity": colour map (a random map of
// the database for group "DeDe", else PLIV_ConvColorMap when it names a
// known map, else "ngray20"), BrightFact (PLIV_ConvBrightFactor, 0.5 when
// unset or negative), GlobalOpacity (PLIV_ConvexityDsetOpacity, 0.8),
// ShowMode 1, background, nearest-neighbour mapping with clipping, columns
// 0, and IntRange and ForceIntRange from the percentiles of the convexity
// values of DsetList (symmetric about 0 when both signs occur; IntRange
// also symmetric when the plane's SymIrange is set).  True, also when no
// colour maps could be built (the plane is then untouched); false after a
// logged error when SO has no "Convexity" plane or no convexity values.
bool PLIV_SetConvexityPlaneDefaults(PLIV_SurfaceObject *SO, DList *DsetList);
