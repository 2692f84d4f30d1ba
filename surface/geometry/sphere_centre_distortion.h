// Shape measures of triangulated surfaces: the centre of the sphere through
// four points, the centre of a surface meant to be a sphere, and the
// per-node stretch of edges when a mesh is carried from one surface to
// another (e.g. from an anatomical surface to its sphere).
#pragma once

#include "surface/objects/surface_object.h"

// The centre c (written) of the sphere through p1..p4.  False, with c set to
// (1, -2, 3), when the four points lie in one plane.
bool PLIV_CenterOfSphere(const double p1[3], const double p2[3], const double p3[3], const double p4[3], double c[3]);

// The centre of SO as the mean (cm) and the per-coordinate median (cmm, the
// upper middle for an even count) of the sphere centres of Nquads
// fixed-seed random quadruples of its nodes (Nquads <= 0: all (N_Node-1)/4
// for up to 400 nodes, else 100; never more than (N_Node-1)/4); coplanar
// quadruples are skipped.  The same surface gives the same estimate.  True;
// false after a message when no quadruple gives a centre (fewer than five
// nodes, or all coplanar) or no random order can be drawn, cm then
// (0, 0, 0) and cmm untouched.
bool PLIV_GetCenterOfSphereSurface(const PLIV_SurfaceObject *SO, int Nquads, double cm[3], double cmm[3]);

// Per node of SO1, the mean over its first neighbours (SO1's lists) of
// |edge on SO2| / |edge on SO1| (edges of zero length on SO1 add nothing
// but count); 1 everywhere when SO1 and SO2 are the same object, 0 for a
// node without neighbours.  Builds the edge metrics of a surface that has
// no FN.  A new array of N_Node floats (the caller frees it), or null after
// a message for null input, different node counts or failed metrics.
float *PLIV_SegmentDistortion(PLIV_SurfaceObject *SO1, PLIV_SurfaceObject *SO2);
