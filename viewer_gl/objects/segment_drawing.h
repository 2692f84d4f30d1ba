// Drawing of line-segment objects: free segments between two points,
// vectors from nodes of a parent surface, and segments between two nodes,
// with their widths, colours, stipples and the balls of oriented segments;
// in the pick pass each segment in its colour identity.
#pragma once

#include "surface/objects/segment_objects.h"
#include "viewer/surface_viewer.h"

// Draws SDO in viewer sv.  True also when nothing is to be drawn; false
// after a message for a null object or viewer, a node-based object whose
// parent cannot be found, an unknown stipple option, or missing pick
// colours.  The line width, emission and (in the pick pass) the switched-off
// states are as found afterwards.
bool PLIV_DrawSegmentDO(PLIV_SegmentDO *SDO, PLIV_SurfaceViewer *sv);
