// The row of a colour plane that holds a given node.
//
//   int row = PLIV_GetNodeOverInd(Sover, node);   // -1: not coloured
#pragma once

#include "surface/colour/overlay_record.h"

// The plane's row (index into NodeDef) for `node`, or -1 for a negative
// node, a null plane, or a node the plane does not list.  When row `node`
// lists the node itself (within the filled rows) no search is made;
// otherwise NodeDef is scanned from row 0.
int PLIV_GetNodeOverInd(const PLIV_OVERLAYS *Sover, int node);
// The same for a plane whose NodeDef is in ascending order, searching by
// bisection.
int PLIV_GetSortedNodeOverInd(const PLIV_OVERLAYS *Sover, int node);
