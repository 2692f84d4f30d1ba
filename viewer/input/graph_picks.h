// Picks of graph links: the edge or point of a graph drawn in 3-D that a
// colour id names, located on the screen, and the cell, row or column of
// a graph drawn as a matrix that the selection line crosses on its frame.
#pragma once

#include "viewer/objects/graph_links.h"
#include "viewer/records/pick_result.h"
#include "viewer/surface_viewer.h"

// Locates the pick PR of graph link GLDO that a colour id decoded into
// (primitive and primitive_index set): for a point ("balls"), iAltSel[0]
// the point and pick_xyz its position; for an edge ("segments"), the
// fraction *f along the edge from its first point nearest the selection
// line on the screen (the world_to_screen upcall), pick_xyz there, and the
// nearer point first in iAltSel[0..1]; datum the edge index, the reverse
// edge when the far half was picked, or -1 within 1% of either end.
// An edge the record shows as its bundle (ShowBundles, PLIV_GSeg_pick)
// is located on the bundle's tract nearest the pick pixel instead: pick_xyz
// on that tract, *f the part of the tract's length up to it (no tract
// near: pick_xyz 0 0 0, *f 0, no edge).
// False (after a message) when the pick cannot be located and no report
// of it should be made; true otherwise, located or not.
bool PLIV_LocateGraphLinkPick(PLIV_SurfaceViewer *sv, PLIV_GraphLinkDO *GLDO, PLIV_PICK_RESULT *PR, float *f);

// The pick of the matrix drawing of the graph link at PLIVg_DOv entry
// iDO where sv's selection line crosses its frame surface in front of the
// eye: a new record (the caller owns it) naming the link, pick_xyz the
// crossing; on the matrix area primitive "segments", iAltSel[0..1] the
// cell's first and second point and datum (and primitive_index) its edge,
// -1 when the cell has no edge or lies on the border; on the bands beside
// the matrix primitive "balls" and iAltSel[0] the point of that row or
// column.  The link comes into sv's focus.  Null for an entry that is not
// a link drawn as a matrix (variant "GMATRIX"), when the line misses the
// frame, and after a message on failure.
PLIV_PICK_RESULT *PLIV_WhatWasPicked_FrameSO(PLIV_SurfaceViewer *sv, int iDO);
