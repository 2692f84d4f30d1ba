// Node vectors of a surface dataset: the transpose of its columns, one
// vector per node holding that node's values across a chosen set of
// columns, all of one value type (0 byte, 1 short, 2 int, 3 float, 4
// double; complex is refused).  Values convert as the machine does:
// floating to integer truncates toward zero (to byte and short by way of a
// 32-bit int), a narrower integer keeps the low bits.  Messages go to
// standard error ("Error %s (%s:%d):" heads naming the routine).
#pragma once

#include "surface/datasets/surface_dataset.h"

// A new array of one vector per listed node (node list null: the nodes of
// the node-index column in row order; N_nodes ignored), each of one value
// per listed column (column list null: every column; N_cols ignored) in
// list order.  The caller frees every vector and then the array.  The
// vector length goes through `vec_len` (-1 first).  A listed node without
// a row gives zeros.  Null after "NULL input", "Nothing to work with",
// "Node indices out or range", "Bad column index", "No support for
// complex types yet", "Bad otype", "no columns selected", "More columns
// than in dset", "Type not supported." (a column that is not byte, short,
// int, float or double; nothing is allocated) or "Failed to allocate".
void **PLIV_Dset2VecArray(const PLIV_DSET *dset, const int *cols, int N_cols, const int *nodes, int N_nodes,
                          int Max_Node_Index, int *vec_len, int otype);

// Writes node vectors of value type `vtype` (as made above, with the same
// lists) back into the columns of `dset`, converted to each column's
// type; listed nodes without a row are skipped.  No attribute changes.
// The dataset itself on success and, unchanged, after an input error
// ("NULL input" for a dataset without data element, "Nothing to work
// with", "Node indices out or range", "Bad column index", "Complex type
// not supported", "no columns selected", "More columns than in dset",
// "Bad otype"); null for a null dataset ("Not ready to create a new dset
// from scratch") and, with nothing written, for a column of an unsupported
// type ("Type not supported.").
PLIV_DSET *PLIV_VecArray2Dset(void **vecs, PLIV_DSET *dset, const int *cols, int N_cols, const int *nodes, int N_nodes,
                              int Max_Node_Index, int vtype);
