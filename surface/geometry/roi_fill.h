// ROI content that does not come from tracing: the flood fill of a closed
// outline on a surface, and the conversion of a node list with one label
// value into a finished drawn ROI.
//
//   PLIV_ROI_DATUM *d = PLIV_FillToMask(SO, outline_mask, seed);
//   PLIV_DrawnROI *roi = PLIV_1DROI_to_DrawnROI(nodes, n, 3, SO->idcode_str, "lab",
//                                               fill, edge, 3, dov, N_dov, 0);
#pragma once

#include "surface/mesh/first_neighbours.h"
#include "surface/objects/drawn_rois.h"

// Every node reached from seed over mesh edges without entering a node
// whose Mask entry is non-zero, as a new datum of Type 1 with the nodes in
// ascending order (the caller frees it with PLIV_FreeROIDatum).  Null after
// "NULL Mask.", "seed is on the edge.", an error for a seed outside the
// surface or a surface without neighbour lists, or an allocation error.
PLIV_ROI_DATUM *PLIV_FillToMask(const PLIV_SurfaceObject *SO, const int *Mask, int nseed);
// The fill itself, with an explicit stack of at most N_Node entries: marks
// (Visited[n] = 1) and counts (*N_Visited) the seed and every node it
// reaches through unmarked nodes outside Mask.  Nodes already marked are
// neither counted nor crossed; neighbour indices outside 0..N_Node-1 are
// skipped.
void PLIV_FillToMask_Engine(const PLIV_NODE_FIRST_NEIGHB *FN, int *Visited, const int *Mask, int nseed, int *N_Visited,
                            int N_Node);
// The same fill in the depth-first order of a recursive descent (the
// start node is marked and counted without looking at its mark, then each
// unmarked neighbour outside Mask in FirstNeighb order is filled from in
// turn), run on an explicit stack so that a large region cannot exhaust
// the call stack.  Node indices are those of FN (0..FN->N_Node-1).
void PLIV_FillToMask_Engine_recursive(const PLIV_NODE_FIRST_NEIGHB *FN, int *Visited, const int *Mask, int nseed,
                                      int *N_Visited);
// A new finished drawn ROI (Type 3, DrawStatus 1) over Parent_idcode_str
// holding one datum (Type 1, action 0) with the distinct nodes of the list
// in ascending order, the given colours and thickness.  With ForDisplay the
// nodes are checked against the parent surface found in dov and the
// contour is computed (PLIV_DrawnROI_Contour).  Null
// for no node array (silently), after "Failed to allocate" for an empty
// list, "No surface found" or "Nodes in ROI negative, or >= SO->N_Node"
// (nothing is left allocated).  The caller frees it with PLIV_freeDrawnROI.
PLIV_DrawnROI *PLIV_1DROI_to_DrawnROI(const int *Node, int N_Node, int Value, const char *Parent_idcode_str,
                                      const char *Label, const float *FillColor, const float *EdgeColor,
                                      int EdgeThickness, PLIV_DO *dov, int N_dov, bool ForDisplay);

// Contour of a node set on a surface (PLIV_GetContour in mode 0,
// surface/geometry/patch_contours.h): a new block of contour edges the caller owns
// and their count in *N_CE, or null.
void *PLIV_DrawnROI_Contour(const PLIV_SurfaceObject *SO, const int *Nodes, int N_Nodes, int *N_CE);
