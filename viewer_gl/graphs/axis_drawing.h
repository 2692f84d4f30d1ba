// Drawing axis objects: three coloured lines through a centre, or a scale
// box whose edges carry minor and major ticks and numeric labels, the
// edges and labels chosen from the viewer's world-axis mode and the
// edges' layout on the screen.
#pragma once

#include <vector>

#include "surface/objects/axis_objects.h"
#include "viewer/graphs/axis_segments.h"
#include "viewer/surface_viewer.h"

// The twelve edges of a box axis as the current projection shows them,
// ordered by code (see PLIV_AxisSegments); empty after a message.
std::vector<PLIV_AxisSegment> PLIV_SortedAxisSegmentList(PLIV_SurfaceViewer *sv, const PLIV_Axis *Ax, int code);
// Draws the axis (nothing in the pick pass).  False after a message for a
// null axis, an unknown stipple option or style.  Line stippling and width
// are left as found.
bool PLIV_DrawAxis(PLIV_Axis *Ax, PLIV_SurfaceViewer *sv);
// One box edge with its ticks and, with label, its tick labels.
bool PLIV_DrawLineAxis(const PLIV_AxisSegment *seg, const PLIV_Axis *Ax, bool label);
// The label of the coordinate along the edge's axis at P ("%.1f").
bool PLIV_AxisText(const PLIV_AxisSegment *seg, const double P[3]);
// Width in pixels of txt up to end (null: its end) in a bitmap font.
int PLIV_BitmapTextWidth(void *font, const char *txt, const char *end);
