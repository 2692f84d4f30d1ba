// Graph datasets: surface datasets whose rows are the edges (cells) of a
// matrix over a set of points, and the node-list element "NODE_COORDS"
// that describes the points (index, coordinates, name, group, colour).
//
// The data element carries "matrix_shape" ("full", "tri", "tri_diag" or
// "sparse") and "matrix_size" (" %d %d"); a sparse graph's index element
// holds the edge index and the two points of every row.
//
//   PLIV_DSET *g = PLIV_FloatVec_to_GDSET(cols, ncols, nrows, "tri", nullptr,
//                                         nullptr, nullptr, nullptr);
//   PLIV_AddGDsetNodeListElement(g, idx, xyz, nullptr, nullptr, names,
//                                nullptr, nullptr, npoints);
//   int n; const int *pi = PLIV_GDSET_GetPointIndexColumn(g, &n, nullptr);
#pragma once

#include "markup/ni_element.h"
#include "surface/datasets/surface_dataset.h"

// Matrix shape codes.
enum PLIV_MATRIX_SHAPE {
  MAT_UNKNOWN = -2,
  MAT_NA = -1,
  MAT_HEEHAW = 0,  // "festus": not yet set
  MAT_FULL = 1,
  MAT_TRI = 2,
  MAT_TRI_DIAG = 3,
  MAT_SPARSE = 4,
};

// Shape code of a name: "full" (and "square", with a notice) 1, "tri" 2,
// "tri_diag" 3, "sparse" 4, "festus" 0, "NA" -1; null or any other -2.
int PLIV_matrix_shape_name2code(const char *name);
// Name of a code (constant text); "unknown" for codes outside -1..4.
const char *PLIV_matrix_shape_code2name(int code);

// A new graph dataset from `vec_num` float columns of `vec_len` values each
// (copied), labelled by `labels` or "Mat%3d", shaped as PLIV_Dset_to_GDSET
// does.  Every dataset made here gets a fresh id code.  The caller frees it
// with PLIV_FreeDset.  Null after a message.
PLIV_DSET *PLIV_FloatVec_to_GDSET(float **vec, int vec_num, int vec_len, const char *mat_shape, char **labels,
                                  const int *ind, const int *i0, const int *i1);

// Makes *dsetp a graph dataset of N rows (N the data element's rows).  A
// graph dataset only gets its auxiliary shape set.  With `stack` and as
// many columns as rows, *dsetp is replaced by a one-column stacked copy
// (the old record freed).  A shape named "full", "tri" (or "lower"),
// "tri_diag" (or "lower_diag") or "sparse" is required of N (a square, a
// triangular number, the point arrays i0 and i1); any other name (or null)
// picks: without point arrays "tri" for a triangular N, then "full" for a
// square N; with both i0 and i1 "sparse" (edge indices `ind`, or
// 0..N-1).  True on success; false after a message (the attributes already
// written stay), or silently without a dataset or data element.
bool PLIV_Dset_to_GDSET(PLIV_DSET **dsetp, const char *mat_shape, int stack, const int *ind, const int *i0,
                        const int *i1);

// Builds the node-list element of a graph dataset with N_Alloc rows (or
// fills an existing empty one of that many rows): "Gnode Index" (I, or
// 0..N-1), "Gnode X/Y/Z" (X, Y, Z; or X alone of interleaved triplets),
// "Gnode Label" (names, or the indices as text), and with groups "Gnode
// Group" and "Gnode R/G/B" (cols: RGB triplets, required with groups).
// When I is not ascending it is sorted in place, ascending, and every
// other per-point array is read in that order (those arrays themselves are
// not changed).  Returns the element (owned by the dataset), also after a later
// column failed (message given); null after a message for a null dataset,
// groups without colours, a dataset that is not a graph or whose shape
// cannot be set.
NI_element *PLIV_AddGDsetNodeListElement(PLIV_DSET *dset, int *I, const float *X, const float *Y, const float *Z,
                                         char **names, const int *cgroups, const float *cols, int N_Alloc);

// Point columns of the node list, owned by it (valid while the dataset
// lives).  *N_vals gets the row count, or -2 without a node list, -1 when
// the node list lacks the column; *nelxyzr (when given) the node list.
// Null with a message when N_vals is null.
int *PLIV_GDSET_GetPointIndexColumn(PLIV_DSET *dset, int *N_vals, NI_element **nelxyzr);
char **PLIV_GDSET_GetPointNamesColumn(PLIV_DSET *dset, int *N_vals, NI_element **nelxyzr);
int *PLIV_GDSET_GetPointGroupColumn(PLIV_DSET *dset, int *N_vals, NI_element **nelxyzr);
float *PLIV_GDSET_GetPointColumn_f(PLIV_DSET *dset, int *N_vals, NI_element **nelxyzr, const char *label);
