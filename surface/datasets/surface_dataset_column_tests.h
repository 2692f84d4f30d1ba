// Column-level services of surface datasets: whole-dataset type tests,
// conversion of a data column to a new int or float array, the lookup of
// the columns of a column type, refilling a column from caller data, and
// the scan for NaN and infinite values in the floating-point columns.
//
// Column index rule: a negative index means the last column; an index at or
// past the column count is refused.  Every array returned is new and
// belongs to the caller (free it with free).
#pragma once
#include "markup/ni_element.h"
#include "surface/datasets/surface_dataset.h"

// 1 when every data column is stored as byte, short, int, float or double
// (also when there are no columns); 0 otherwise and for a null dataset.
int PLIV_is_AllNumeric_dset(const PLIV_DSET *dset);

// 1 when all data columns share one column type and, for ctp >= 0, that
// type is ctp (a dataset without columns passes); 0 otherwise or for null.
int PLIV_is_AllConsistentColType_dset(const PLIV_DSET *dset, int ctp);

// Data column icol as new ints (filled rows only when filled_only, else all
// rows): int copied, float truncated toward zero, no scale factor.  Null
// silently for a null dataset; after "Bad index", "Failed to allocate for
// V." or "This type is not supported." otherwise.
int *PLIV_DsetCol2Int(const PLIV_DSET *dset, int icol, int filled_only);

// Data column icol as new floats: byte and short times the column's scale
// factor (0 counts as 1), int, double and float unscaled, complex as
// magnitudes.  Failures as for PLIV_DsetCol2Int.
float *PLIV_DsetCol2Float(const PLIV_DSET *dset, int icol, int filled_only);

// New array of the indices of the data columns of type ctp, their number in
// *N.  Null with *N 0 when none matches; null with *N untouched after
// "Function cannot be called for column type PLIV_NODE_INDEX" (index types)
// or "NULL input".
int *PLIV_GetDsetColIndex(const PLIV_DSET *dset, int ctp, int *N);

// Superseded form over a bare element (warns "Obsolete, use new version.").
int *PLIV_GetColIndex(NI_element *nel, int ctp, int *N);

// Refills the one data column of type ctp from vals (entries 0, stride,
// 2 stride ...) over the filled rows, then recomputes its range and records
// label, type and col_attr.  Index types go to PLIV_FillDsetNelNodeIndexCol.
// 1 filled; -1 unless exactly one column has that type ("Found more than
// one column."); 0 for a type whose datum cannot be filled (short, rgb).
int PLIV_FillDsetNelCol(PLIV_DSET *dset, const char *label, int ctp, const void *vals, const float *col_attr,
                        int stride);

// Refills the index column of type ctp: Node_Index is index column 0 (and
// sets "sorted_node_def": "Yes", "No", or "Unknown" for null vals),
// Edge_P1_Index column 1, Edge_P2_Index column 2 (refused when the element
// has no such column).  1 filled, 0 after "NULL input", "Not for you!",
// "Error <routine>: Bad column type." or a missing column.
int PLIV_FillDsetNelNodeIndexCol(PLIV_DSET *dset, const char *label, int ctp, const void *vals, const float *col_attr,
                                 int stride);

// Superseded form over a bare element; results as PLIV_FillDsetNelCol.
int PLIV_FillNelCol(NI_element *nel, const char *label, int ctp, const void *vals, const float *ignored, int stride);

// Counts (and with zero_bad sets to 0) the NaN values (scan_nan) and the
// infinite values (scan_inf) in the filled rows of the float, double and
// complex data columns; fix_range implies zero_bad and recomputes the range
// of each column that had bad values.  0 after "Null input" or "Nothing to
// do".
int PLIV_FloatScanDset(PLIV_DSET *dset, int scan_nan, int scan_inf, int zero_bad, int fix_range);
