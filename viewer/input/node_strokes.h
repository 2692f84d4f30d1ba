// Node strokes: a brush stroke traced over the focus surface into a chain
// of nodes, each adjacent to the next, and the paths that bridge two nodes
// along the cut of the mesh by the plane of the view.
#pragma once

#include "surface/log/lists.h"
#include "surface/objects/drawn_rois.h"
#include "viewer/surface_viewer.h"

// Gives every datum of sv->BS a node and triangle of the focus surface: the
// first takes the surface's selected node, each next one is found by
// walking from node to neighbouring node along the fan the datum's line
// crosses; halfway lines are inserted where the pointer moved too far,
// data that add no node are dropped, and a whole-surface intersection
// takes over when the walk is stuck or oscillates.  False for no focus
// surface, a mesh that is not triangular, an empty stroke, a node with
// fewer than three neighbours or no memory; a trace stopped midway is true
// (later data keep SurfNode -1).
bool PLIV_BrushStrokeToNodeStroke(PLIV_SurfaceViewer *sv);
// A new path datum (Type 4; caller frees) of the traced nodes of sv->BS,
// gaps bridged so that consecutive nodes share an edge; tPath holds the
// first node's triangle only.  Null without a focus surface.
PLIV_ROI_DATUM *PLIV_NodeStrokeToConnectedNodes(PLIV_SurfaceViewer *sv);
// A new path datum from node to the node of the stroke element's datum,
// along the plane through both and the datum's near point; null on
// failure.
PLIV_ROI_DATUM *PLIV_LinkThisNodeToNodeInStroke(PLIV_SurfaceViewer *sv, int node, DListElmt *el);
// The same from the ROI's tail node (last node of its last datum) to the
// stroke's first traced node; null when either is missing or no path is
// found.
PLIV_ROI_DATUM *PLIV_LinkTailNodeToNodeStroke(PLIV_SurfaceViewer *sv, const PLIV_DrawnROI *ROI);
