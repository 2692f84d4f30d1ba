// The edges of a scale-box axis with their world and screen geometry,
// ordered for drawing, and the places of their ticks and labels, without a
// display (the screen projection of the eight corners is given).
#pragma once

#include <vector>

#include "surface/objects/axis_objects.h"

typedef struct {
  double world_length;
  double screen_delta[2];
  double screen_depth_delta;
  double screen_length;
  double P0[3], P1[3];
  int edge;
  int corners[2];
  int faces[2];
  int quadrants[2];
  double tick_dir1[3], tick_dir2[3];
  double near_distance;
  double middle_distance;
  int axis;  // 0 x, 1 y, 2 z
  int corner_end;
  double corner_distance;
  double label_dir[3];
} PLIV_AxisSegment;

// The eight box corners of the axis (corner c takes BR's second value along
// x when c & 1, along y when c & 2, along z when c & 4), 3 per corner.
void PLIV_AxisBoxCorners(const PLIV_Axis *Ax, double corners[24]);

// The twelve edge records of a box axis from the corners' screen
// coordinates (x, y from the top, depth; 3 per corner) and quadrant codes,
// the selection-line near point and the window height, ordered by code (1
// near distance, 2 middle distance, 3 corner distance, 4 edges seen whole
// last, 0 first edge first).  Empty after a message for an axis that is not
// a box or a code above 4.
std::vector<PLIV_AxisSegment> PLIV_AxisSegments(const PLIV_Axis *Ax, const double screen[24], const int quad[8],
                                                const double near_pt[3], int window_height, int code);

// |cos| of the angle between two edges on the screen; 0 for a missing one
// or an edge of no screen length.
double PLIV_AxisSegmentsCosine(const PLIV_AxisSegment *a, const PLIV_AxisSegment *b);

// Distances from an edge's first end of the ticks of spacing t along an
// edge of length L starting at P0: the first at a multiple of t from the
// origin within 1000 spacings.  No ticks for a spacing below 0.001 (which
// would have no start) or more than 100000 ticks.
std::vector<double> PLIV_AxisTickOffsets(const double P0[3], double L, double t, double *start_offset);

// Which of the first three edges (screen lengths and deltas) carry labels:
// the longest on screen, and others not running nearly parallel to an edge
// already labelled.
void PLIV_AxisLabelFlags(const PLIV_AxisSegment *const three[3], bool flags[3]);
