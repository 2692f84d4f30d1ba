// Distances from lists of points (three floats per point) to a point, a
// line and the triangles of a mesh, and the two points at a distance from a
// point along a direction.
#pragma once

// d2[k] = squared distance of point k to P1; *d2min/*i2min the smallest and
// its point (the first of equal minima).  1, or 0 after a message for N < 1
// or a null d2 (or other null argument).
int PLIV_Point_To_Point_Distance(const float *NodeList, int N_points, const float *P1, float *d2, float *d2min,
                                 int *i2min);
// As above for the line through P1 and P2 (0 also when P1 == P2).
int PLIV_Point_To_Line_Distance(const float *NodeList, int N_points, const float *P1, const float *P2, float *d2,
                                float *d2min, int *i2min);

// Closest-point distance of every point to the triangle P0, P1, P2 (index
// itri, normal tri_norm or null).  *distp must be given: a null array there
// is made (N floats of -1, owned by the caller); *itrip and *sidep are made
// likewise (N ints of -1, N zero bytes) when the address is given.  Each
// point keeps the smaller of its stored and new value (squared, or
// city-block with city), with the triangle and its side (1 on the normal's
// side, 2 behind or in the plane); ties keep the earlier triangle.  A
// degenerate triangle is measured by its edges.  Returns 1, or 0 after a
// message for null arguments, N < 1 or when memory runs out.
int PLIV_Point_To_Triangle_Distance(const float *Points, int N, const float *P0, const float *P1, const float *P2,
                                    int itri, const float *tri_norm, float **distp, int **itrip, unsigned char **sidep,
                                    unsigned char city);
// The same over the N_tri triangles of a mesh (normals three floats per
// triangle, or null).  Without triangles the outputs are left as they were.
// Returns 1, or 0 after a message on bad input (null arguments, a negative
// node index).
int PLIV_Shortest_Point_To_Triangles_Distance(const float *Points, int N, const float *NodeList, const int *FaceSetList,
                                              int N_tri, const float *FaceNormList, float **distp, int **itrip,
                                              unsigned char **sidep, unsigned char city);

// The two points at distance d from P1 on the line along U: row 0 on the
// side U points to, row 1 on the other.  New 2x3 array from PLIV_allocate2D
// (release with PLIV_free2D(.., 2)), or null after a message (d == 0, a
// zero direction, no real solution, no memory).  U and P1 are not changed.
float **PLIV_Point_At_Distance(const float *U, const float *P1, float d);
double **PLIV_dPoint_At_Distance(const double *U, const double *P1, double d);
