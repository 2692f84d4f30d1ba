// Edge and point index arithmetic of graph datasets: between an edge index
// (a cell's number in the matrix), the data row holding it, its two points
// (first = matrix row i, second = matrix column j) and, for a point, its
// node-list row versus its point index.
//
// Cell layout over M points, column by column (second point j), first
// point ascending within a column:
//   "full"      every i, j < M     edge j M + i
//   "tri"       i > j              edge j (2M - 3 - j) / 2 + i - 1
//   "tri_diag"  i >= j             edge j (2M - 1 - j) / 2 + i
//   "sparse"    the listed edges (index element: edge, P1, P2 per row)
// For the closed shapes the row of an edge is its edge index.  The triangle
// shapes are symmetric: a pair given with the smaller point first is
// swapped.  Nothing here allocates; the bool mappings answer true when
// they found an answer and leave unwritten outputs as they were.
#pragma once

#include "surface/datasets/surface_dataset.h"

bool PLIV_GDSET_EdgeIndex_To_Nodes(PLIV_DSET *dset, int eindex, int *i1, int *i2, int *row);
bool PLIV_GDSET_EdgeRow_To_Nodes(PLIV_DSET *dset, int row, int *i1, int *i2, int *eindex);
// The closed form of the two triangle shapes (M points, M2 = 2M); always
// true, no range check.
bool PLIV_GDSET_TriEdgeIndex_To_Nodes(int eindex, int M, int M2, int with_diag, int *i1, int *i2);

// Edge index (or, for "sparse", row) of the edge (i1, i2); *out is -1
// when there is none.
bool PLIV_GDSET_Nodes_To_EdgeIndex(PLIV_DSET *dset, int i1, int i2, int *eindex);
bool PLIV_GDSET_Nodes_To_EdgeRow(PLIV_DSET *dset, int i1, int i2, int *row);

// The diagonal edge (p, p); outputs -1 when there is none ("tri" has none).
bool PLIV_GDSET_Node_Self_EdgeIndex(PLIV_DSET *dset, int p, int *eindex);
bool PLIV_GDSET_Node_Self_EdgeRow(PLIV_DSET *dset, int p, int *row);
bool PLIV_GDSET_Node_Self_Edge(PLIV_DSET *dset, int p, int *row, int *eindex);

// Row of an edge index (-1 when absent; a negative index is returned as
// is) and edge index of a row (-1 for a row outside the data).
int PLIV_GDSET_EdgeIndex_To_Row(PLIV_DSET *dset, int eindex);
int PLIV_GDSET_EdgeRow_To_Index(PLIV_DSET *dset, int row);

// Point index of a node-list row and back.  Without "Gnode Index" a row is
// its own point index; without a node list -1 (the first after
// "Badness"); a row past the list -1 after a message.
int PLIV_GDSET_Index_To_NodeIndex(PLIV_DSET *dset, int cinode);
int PLIV_GDSET_NodeIndex_To_Index(PLIV_DSET *dset, int node);

// The largest value of the index element's first column, or -1.
int PLIV_GetDsetNodeIndexColMax(PLIV_DSET *dset);
