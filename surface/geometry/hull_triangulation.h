// Convex hulls and Delaunay triangulations computed by the Qhull package's
// programs "qhull" and "qdelaunay".  The points go to the program through a
// private temporary file (mkstemp, owner-only, removed before returning) on
// its standard input; the program runs with an argument vector (found on
// the search path, no shell) and its facet list ("i" output: a count, then
// three vertex indices per facet) is read back from its standard output.
//
//   int *tri = nullptr;
//   int nt = PLIV_qhull_wrap(n, xyz, &tri, 0, nullptr);  // hull triangles
//   ...
//   free(tri);
#pragma once

// Triangles (three point indices each, 0-based) of the program prog run
// with the blank-separated option words qopt on the npt points xyz (three
// floats per point; the first dim = 2 or 3 coordinates are used).
// fliporient reverses the winding of every triangle.  On success *ijk gets
// a new array of 3 x result ints (the caller frees it) and the facet count
// is returned.  0 after a message, with *ijk untouched, for: fewer than 3
// points, null arguments, dim other than 2 or 3, points that do not span
// dim dimensions (all on a line, or in one plane for dim 3), a program that
// cannot be run, a program that fails or prints no facets, short output,
// or an index outside the points.
int PLIV_q_wrap(int npt, const float *xyz, int **ijk, int fliporient, const char *qprog, const char *qopt, int dim);

// Convex hull of 3-D points with "qhull"; qopt null or "convex_hull"
// selects "QJ i" (joggled input, triangular facets), any other text is used
// as given after a notice.  Returns the triangle count as PLIV_q_wrap.
int PLIV_qhull_wrap(int npt, const float *xyz, int **ijk, int fliporient, const char *qopt);

// Delaunay triangulation of the points' x and y with "qdelaunay"; qopt null
// or "triangulate_xy" selects "Qt i".  Returns the triangle count as
// PLIV_q_wrap.
int PLIV_qdelaunay_wrap(int npt, const float *xyz, int **ijk, int fliporient, const char *qopt);
