// The polygons in which planes cut a box (the eight corners of a volume's
// bounding box), for drawing volumes as stacks of textured polygons.
// Corners 0-3 go round one face, 4-7 round the opposite face in the same
// order, corner k + 4 joined to corner k.  A polygon is six vertex slots
// P0..P5 (18 floats) in order round its boundary, a slot repeating its
// neighbour where the polygon has fewer than six corners.
//
//   float poly[18];
//   int n = PLIV_PlaneBoxIntersect(eye, plane, corners, poly);  // n > 2: draw
#pragma once

// The polygon of plane (a, b, c, d: a x + b y + c z + d = 0) in the box of
// corners (24 floats) into PlanePoints (18 floats).  eye (3 floats, or
// null for (1, 1, 1)) picks the front corner, where the vertex paths start.
// A corner on the plane counts with the non-negative side.  Result: the
// number of distinct vertices, 3 to 6; 0, 1 or 2 when the plane misses the
// box (then only P0, P2, P4 are written, up to the first one not found,
// which is set to 0).  No failure.
int PLIV_PlaneBoxIntersect(const float *eye, const float *plane, const float *corners, float *PlanePoints);

// nslc planes of plane's orientation spaced evenly from the corner
// farthest along the normal (excluded) to the nearest one (included): slice
// k lies at n.x = n.c_back - (k + 1) step.  plane[3] is overwritten and
// left at the last slice's constant.  With pv (18 floats per slice) and
// hits (one int per slice) each slice's polygon and vertex count are
// stored, the result the largest count; with slice_d (one float per slice)
// the plane constants are stored (result 1 when pv is not given).  -1 for
// a null eye, plane or corners, after "Must have both or none of pv and
// hits" or "Nothing to do!", and for nslc < 1 with pv.
int PLIV_PlaneBoxSlice(const float *eye, float *plane, const float *corners, float *pv, int *hits, float *slice_d,
                       int nslc);
