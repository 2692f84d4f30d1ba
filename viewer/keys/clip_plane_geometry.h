// Plane and box helpers of the clipping planes kept beside the squares:
// dimensions of a square's box, a bounding box from the registered
// objects, the closest point of a plane to the origin, a point projected
// onto a plane, another placement of a square's corners, and a field by
// field comparison of two surfaces.
//
//   float p[3];
//   PLIV_PlaneClosestPoint(eq, p);     // (d / |n|^2) n
#pragma once

#include <cstdio>

#include "surface/objects/surface_object.h"

// MaxDims, MinDims, aMinDims and aMaxDims of SO from the state's square box.
void PLIV_ClipPlane_SquareDims(PLIV_SurfaceObject *SO);
// The dimensions of SO from every registered object: per axis the largest
// MaxDims at most 500 and the smallest MinDims at least -500 (-100..100 for
// an axis with none); aMaxDims and aMinDims the largest and smallest of
// these, limited to 100 and -100 when they span more than 1000.
void PLIV_ClipPlane_InscribeDims(PLIV_SurfaceObject *SO);
// Over the registered 3-D surfaces: the smallest aMinDims and largest
// aMaxDims (*m, *M) and per axis the smallest and largest MaxDims (lo, hi);
// all -100 and 100 when none or the first pair ends inverted.
void PLIV_ClipPlane_SurfaceBounds(float *m, float *M, float lo[3], float hi[3]);
// Sets the state's scroll step to the largest extent of the box (xmin,
// xmax, ymin, ymax, zmin, zmax) / 40.
void PLIV_ClipPlane_ScrollIncFromBox(const float box[6]);
// (d / (a^2 + b^2 + c^2)) (a, b, c); the origin for a zero normal.
void PLIV_PlaneClosestPoint(const float eq[4], float out[3]);
// p + ((d - n.p) / |n|^2) n; p itself for a zero normal.
void PLIV_PlaneProjectPoint(const float eq[4], const float p[3], float out[3]);
// out = a x b (out may not alias a or b).
void PLIV_CrossProduct3(const float a[3], const float b[3], float out[3]);
// Four corners on the plane at offsets of +-50 along the two axes other
// than the normal's largest component, d moved one unit toward 0 first;
// false (corners untouched) for a zero normal.
bool PLIV_ClipPlane_AltSquare(const float eq[4], float corners[12]);
// "Beginning surface comparison", a " (1) = " and a " (2) = " line per
// field of the two surfaces, "Ending surface comparison" on out.
void PLIV_CompareSurfaceObjects(const PLIV_SurfaceObject *a, const PLIV_SurfaceObject *b, FILE *out);
