// Writing per-node results back into a surface dataset column, and checks
// on a dataset's columns.
//
//   float *v = PLIV_DsetCol2FloatFullSortedColumn(dset, icol, &mask, 0.0f, N, &n_in, true);
//   ... compute on v (one value per node) ...
//   if (!PLIV_Float2DsetCol(dset, icol, v, 1, mask, N)) ... nothing was written
//
// Writes go row by row through the node-index column (without one, row r
// belongs to node r): row r of the column takes the vector's entry for its
// node, unless a node mask is given and clears that node.  Every test comes
// before the first value is written, so a refused write leaves the dataset
// as it was; a write that succeeds refreshes the column's stored range.
#pragma once

#include "surface/datasets/surface_dataset.h"

// Writes V (N_V floats, one per node; the node mask, when given, has N_V
// bytes too) into column icol over its filled rows (filled_only non-zero)
// or all its rows: float columns store the value, int columns its
// truncation toward zero.  False silently for a null dataset; after "Bad
// col index (%d/%d)", a null vector, a row whose node index lies outside
// [0, N_V) or a missing node index, or "This type is not supported.\n"
// (any other column type).
bool PLIV_Float2DsetCol(PLIV_DSET *dset, int icol, const float *V, int filled_only, const unsigned char *mask, int N_V);

// The same for a vector of value type vtype (2 int, 3 float, 4 double):
// into a float column double rounds to the nearest float and int converts
// to the nearest float; into an int column float and double truncate
// toward zero; any other pair is refused ("This type is not supported.\n").
// "NULL V" and "Bad col index" as errors.
bool PLIV_Vec2DsetCol(PLIV_DSET *dset, int icol, const void *V, int vtype, int filled_only, const unsigned char *mask,
                      int N_V);

// True when the two datasets have the same number of columns and the same
// column types: the two "COLMS_TYPE" texts when both have one, else the
// decoded rowtype lists of the data elements ("ni_type").  False after
// "NULL Dsets" or "Failed to determine types", and silently otherwise.
bool PLIV_isSameDsetColTypes(const PLIV_DSET *dset1, const PLIV_DSET *dset2);

// A new array (caller frees) of the numbers of the columns holding numeric
// data (value type byte to double, not an index, label, group or text
// column), in increasing order; *N (optional) gets their number, possibly
// 0.  Null with *N -1 for a null dataset or one without data element, or
// after "Failed to allocate".
int *PLIV_FindNumericDataDsetCols(const PLIV_DSET *dset, int *N);
