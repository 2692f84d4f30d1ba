// Text labels of graph points and edges, as the viewer shows them when a
// graph point or edge is selected.  A point's name is its "Gnode Label" in
// the node list, found by point index through "Gnode Index".
#pragma once

#include "surface/datasets/surface_dataset.h"

// The name of point `node` (owned by the dataset, not to be freed), or null
// (a missing dataset, a negative or unknown point, no names column).
char *PLIV_GDSET_Node_Label(PLIV_DSET *dset, int node);

// "<prefix><first point's name><sep><second point's name>" of edge
// `eindex` (sep "," when null; a missing name counts as empty).  A new text
// that the caller frees, or null for a missing dataset, an edge index out
// of range or a dataset without a three-column edge list.
char *PLIV_GDSET_Edge_Label(PLIV_DSET *dset, int eindex, const char *prefix, const char *sep);
