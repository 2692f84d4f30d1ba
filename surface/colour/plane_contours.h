// Contours of colour planes: the outline of each group of data points that
// one colour-map row coloured (or that share one label key), and the
// outline of the rows a threshold removed, kept in the plane's Contours.
//
//   (void)PLIV_ContourateDsetOverlay(Sover, SV);   // after a recolouring
//
// The outlines are made by the drawn-ROI builder of table columns, reached
// through PLIV_colour_upcalls().columns_to_drawn_rois; without it a plane gets no
// contours (its old ones are still dropped where the rules say so).
#pragma once

#include "surface/colour/colour_map_record.h"
#include "surface/colour/overlay_record.h"
#include "surface/objects/drawn_rois.h"

// Rebuilds the plane's contours: with SV, one outline per map row that
// coloured entries (rows from SV's VCont, over the entries both the plane
// and SV hold, with a warning when their counts differ); without SV, from
// the label keys of a label dataset or the intensity column of any other.
// False for a null plane, a plane without dataset, or an SV without
// contour rows (contours untouched); true otherwise.
bool PLIV_ContourateDsetOverlay(PLIV_OVERLAYS *cp, PLIV_COLOR_SCALED_VECT *SV);

// The outline of the n data points `rows` (the rows that failed the
// threshold) as the plane's contours, its first colour 0, 0, 0, 0.  False,
// with the contours untouched, for a null plane, a plane without dataset,
// or a plane whose BoxOutlineRecompute is not set; true otherwise.
bool PLIV_ContourateDsetOverlay_Box(int n, const int *rows, PLIV_OVERLAYS *cp);
