// The length of a traced drawn-ROI path: its traced length along the
// nodes, the straight distance between its ends, and the shortest path
// over the mesh between them.
#pragma once

#include <cstdio>

#include "surface/objects/drawn_rois.h"
#include "surface/objects/surface_object.h"

// The distance report of a traced path on SO: traced length d, d / 1.20711,
// straight distance, and in mode 3 the shortest mesh path too.  Written to
// out when given and logged as a text message.  Nothing for fewer than two
// nodes; "Why do you get this here ?" for a mode other than 2 or 3; an
// error for a node index outside the surface.
void PLIV_ReportDrawnROIDatumLength(const PLIV_SurfaceObject *SO, const PLIV_ROI_DATUM *ROId, FILE *out, int mode);
