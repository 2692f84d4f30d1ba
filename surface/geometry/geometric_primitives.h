// Small geometric routines on points, triangles, planes and affine maps.
//
//   double M[4][4];
//   PLIV_BuildRotationMatrix(centre, axis, angle, M);    // rotation about a line
//   float plane[4];
//   PLIV_Plane_Equation(P1, P2, P3, plane);              // a x + b y + c z + d = 0
#pragma once

// The 4 x 4 matrix (row-major, last row 0 0 0 1) that rotates by `angle`
// radians about the line through `centre` (3 doubles, or null for the
// origin) along `axis` (3 doubles; taken as given: pass a unit vector).
// Returns 1; 0 without writing when axis or M is null.
int PLIV_BuildRotationMatrix(const double *centre, const double *axis, double angle, double M[4][4]);

// The plane (a, b, c, d) through P1, P2, P3 (single precision, not
// normalised: (a, b, c) = (P2 - P1) x (P3 - P1)).  Written to `equation`
// when given and returned; otherwise a new array of 4 floats that the caller
// frees.  Null after "Error PLIV_Plane_Equation: Failed to allocate." when
// that array cannot be had.  Collinear points give (0, 0, 0, 0).
float *PLIV_Plane_Equation(const float *P1, const float *P2, const float *P3, float *equation);

// Sines, cosines and (when `a` is given) angles in radians of the corners
// P1, P2, P3 (index 0, 1, 2).  A corner with a zero-length edge gets -2 for
// all three; an angle whose sine is negative is -2.  Returns 1; 0 without
// writing when a corner, s or c is null.
int PLIV_TriTrig(const float *p1, const float *p2, const float *p3, double *s, double *c, double *a);

// Applies the 3 x 4 row-major affine M (linear part, then translation) to
// the N nodes of NodeList in place, about `center` when given.  Always
// prints the notice "Use PLIV_Apply_Coord_xform instead".  Returns 1; 0
// after the logged error "Bad Entries." for a null list or N < 1.
int PLIV_ApplyAffine(float *NodeList, int N_Node, float M[3][4], const float *center);

// x' = R x + t for every node (the first three of each NodeDim floats) with
// the 3x4 row-major Xform rounded to single precision; with `inverse` the
// inverse affine; with `centre` (3 doubles) the transform acts about it.  An
// exact identity leaves the nodes untouched.  False for a null list.
bool PLIV_Apply_Coord_xform(float *NodeList, int N_Node, int NodeDim, const double *Xform, int inverse,
                            const double *centre);
