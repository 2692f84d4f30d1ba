// The outlines a colour plane draws as contours, made as drawn ROIs from
// the plane's data points: the routine behind
// PLIV_colour_upcalls().columns_to_drawn_rois (plane_contours.h).
//
//   int N = 0;
//   PLIV_DrawnROI **c = PLIV_ColumnsToContourROIs(n, nodes, rows, cm, 1, cp->Label, parent_id, &N);
#pragma once

#include "surface/colour/colour_map_record.h"
#include "surface/objects/drawn_rois.h"

// One ROI per distinct value of `values` (null: one ROI of every point)
// over the n points `nodes` (null: points 0..n-1), coloured by the map row
// of the value (direct 1: the value itself; 0: the row keyed by it), on
// the surface parent_id as registered (PLIV_object_registry()), without
// stroke lists; label names them.  A new array of new ROIs the caller
// frees, *N_out their count; null after a message (no points, a negative
// node index).
PLIV_DrawnROI **PLIV_ColumnsToContourROIs(int n, const int *nodes, const int *values, PLIV_COLOR_MAP *cm, int direct,
                                          const char *label, const char *parent_id, int *N_out);
