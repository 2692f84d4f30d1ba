// Drawing a graph dataset in 3-D: one line per edge between the
// coordinates of its two points and one ball per point, following the
// threshold, the current pick and the colour plane's edge and point
// settings; in the pick pass the same geometry in identity colours.
#pragma once

#include "viewer/objects/graph_links.h"
#include "viewer/records/auxiliary_records.h"
#include "viewer/surface_viewer.h"

// Brings the record's segment object up to date and draws it.  True when
// drawn; false after a message.  The GL state is left as found.
bool PLIV_DrawGraphDO_G3D(PLIV_GraphLinkDO *GLDO, PLIV_SurfaceViewer *sv);
// The relief variant: reports "Fill me up", draws nothing, true.
bool PLIV_DrawGraphDO_GRELIEF(PLIV_GraphLinkDO *GLDO, PLIV_SurfaceViewer *sv);
// Draws the segment object of a graph record (edges, the picked edge's
// highlight and the point balls).  False after a message for a record
// without segment object, a segment object that is not node based on both
// ends or has no parent, or a parent without dataset or point coordinates.
bool PLIV_DrawGSegmentDO(PLIV_GRAPH_AUX *G, PLIV_SurfaceViewer *sv);
