// The nodes a drawn ROI covers, from its strokes.
#pragma once

#include "surface/objects/drawn_rois.h"

// The nodes of the ROI's data in path order, the first node of a datum left
// out when it repeats the previous datum's last node (where strokes join);
// with unique the distinct nodes in increasing order.  A new array the
// caller frees; *N its length (0 with null for an empty ROI, -1 with null
// when memory runs out).
int *PLIV_NodesInROI(const PLIV_DrawnROI *D_ROI, int *N, bool unique);
// The smallest (MinMax[0]) and largest (MinMax[1]) node of the ROI; false
// with both -1 for a null or empty ROI.
bool PLIV_MinMaxNodesInROI(const PLIV_DrawnROI *D_ROI, int MinMax[2]);
