// Adding columns to a surface dataset together with their attribute parts:
// data columns go into the data element (appended or inserted), index
// types into the index element, node-list types of a graph dataset into
// its node-list element.  Values are copied (row r from entry r * stride);
// the caller keeps its array.  Columns stored as short are refused.
#pragma once

#include "surface/datasets/surface_dataset.h"

// Appends a column: PLIV_InsertDsetNelCol at position -1.
int PLIV_AddDsetNelCol(PLIV_DSET *dset, const char *label, int ctp, const void *col, const float *attrs, int stride);
// Inserts a data column at `icol` (negative or past the end: appended) and
// inserts its label, type, statistic and range parts at the same place.
// 1 added; 0 after "Null input", "Error <routine>: Bad column type." or
// when the element cannot take the column.
int PLIV_InsertDsetNelCol(PLIV_DSET *dset, const char *label, int ctp, const void *col, const float *attrs, int stride,
                          int icol);
// Appends an index column (Node_Index, Edge_P1_Index, Edge_P2_Index) to the
// index element.  A Node_Index column gets "sorted_node_def" ("Yes", "No",
// "Unknown" without values) and is refused when an index is negative or
// appears twice.  MD_Node_Index is refused.
int PLIV_AddDsetNelIndexCol(PLIV_DSET *dset, const char *label, int ctp, const void *col, const float *attrs,
                            int stride);
// Appends a node-list column to a graph dataset's node-list element.
int PLIV_AddGDsetNelXYZCol(PLIV_DSET *dset, const char *label, int ctp, const void *col, const float *attrs,
                           int stride);
// Gives the dataset its node-index column (0 .. rows-1 when `nodes` is
// null, except for graph and multi-domain datasets) and a graph its two
// end-point columns.  0 after a message; columns added before a failing
// step stay.
int PLIV_AddDsetIndexCol(PLIV_DSET *dset, const int *nodes, const int *p1, const int *p2);
