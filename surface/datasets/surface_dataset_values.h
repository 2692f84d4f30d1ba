// Single values out of the columns of a surface dataset: one value at a
// row as a number or as text, one value at a node, one node's values
// across columns, and the convexity column of a surface from a list of
// datasets.  Nothing here changes a dataset.  Messages go to standard
// error ("Error %s (%s:%d):" heads naming the routine).
//
// Conversion by the column's value type: byte, short, int, float and
// double give their value; complex gives its magnitude as a number and
// "%f i%f" (real, imaginary) as text; text columns give a copy of the text
// (and the number 0) and are refused by the numeric getters.
#pragma once

#include "markup/ni_element.h"
#include "surface/datasets/surface_dataset.h"
#include "surface/log/lists.h"

// The value of data column `icol` at row `ival` as a double; 0 after
// "NULL input", "Bad column index", "ival < 0", "ival too large" or "This
// type is not supported.\n" (text and unknown columns).  Never allocates.
double PLIV_GetDsetValInCol2(const PLIV_DSET *dset, int icol, int ival);

// A new text of the value (the caller frees it) and the number beside it
// through `dval`; null, with *dval untouched, after "NULL input", "Bad
// index", "ival too large" (also for a negative row) or "This type is not
// supported yet.\n".
char *PLIV_GetDsetValInCol(const PLIV_DSET *dset, int icol, int ival, double *dval);

// The value of column `icol` at the row of `node` (Max_Node_Index as for
// the node-row lookup); 0, without a message of its own, when the node has
// no row.
double PLIV_GetDsetValInCol_at_node(const PLIV_DSET *dset, int icol, int node, int Max_Node_Index);

// A new zero-filled array (the caller frees it) of output value type
// `otype` (2 int, 3 float, 4 double) with the node's value in each column
// of `cols` (null: every column, `N_cols` ignored), in list order; a list
// entry outside the columns gives 0.  The count goes through `N_vals` (-1
// first).  Null after "NULL input", "Bad otype", "no columns selected",
// "More columns than in dset", "Failed to allocate", or silently when the
// node has no row.
void *PLIV_GetDsetAllNodeValsInCols2(const PLIV_DSET *dset, const int *cols, int N_cols, int node, int Max_Node_Index,
                                     int *N_vals, int otype);

// Older single-element form (a bare data element whose column types are
// "TypeCol_<n>" attributes).  Every call warns "Obsolete, check caller".
// As the dataset twins; neither supports short columns, the numeric one
// no text columns.
double PLIV_GetValInCol2(NI_element *nel, int icol, int ival);
char *PLIV_GetValInCol(NI_element *nel, int icol, int ival, double *dval);

// Obsolete: reports "Obsolete, check caller" and returns null.
float *PLIV_Col2Float(NI_element *nel, int icol, int FilledOnly);

// The convexity of the surface with id code `SO_idcode` from the datasets
// of `DsetList`: the first listed "Node_Convexity" dataset whose
// "geometry_parent_idcode" is the surface's and that has a domain.  With
// flag 0 its "Convexity" column (the dataset's own floats; do not free),
// else the dataset itself (owned by the list).  Null when none matches, or
// after "PLIV_NODE_CX not found." / "more than 1 PLIV_NODE_CX found.";
// warns when several datasets match.
void *PLIV_GetCx(const char *SO_idcode, DList *DsetList, int ReturnDsetPointer);
