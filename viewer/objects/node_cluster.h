// The cluster of a colour plane's interactive clustering that holds a
// node.
#pragma once

#include "surface/colour/overlay_record.h"
#include "surface/geometry/surface_clusters.h"
#include "surface/objects/surface_object.h"

// The rank (1-based position in the plane's ClustList) of the cluster that
// holds node, 0 for none: no plane, a negative node, no surface (SO null:
// the plane's own surface), no clusters, or a node past the surface's
// nodes.  With ND given, *ND gets the cluster's record (null first, and
// for rank 0).  Where several clusters hold a node the later one counts.
int PLIV_NodeClustNumber(const PLIV_OVERLAYS *Sover, int node, const PLIV_SurfaceObject *SO, PLIV_CLUST_DATUM **ND);
