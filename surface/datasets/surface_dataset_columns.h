// Per-column attributes of a dataset's data element: the attribute
// elements "COLMS_LABS" (labels), "COLMS_TYPE" (column type names),
// "COLMS_STATSYM" (statistic texts, "none" for plain columns) and
// "COLMS_RANGE" ("min max row_of_min row_of_max"), each one composite
// string with part k for data column k.  Columns of the index and node-list
// types are handed on to the index-element routines.
//
// Column index rule: a negative index means the last column; an index at or
// past the column count, or a dataset without columns, is refused.
#pragma once

#include "surface/datasets/surface_dataset.h"

// The column type code of data column n, from "COLMS_TYPE" when it has
// part n, else from the stored datum (byte 16, short 22, int 1, float 6,
// complex 24); -1 after "NULL NI element", "Bad index", an unsupported
// datum or "Failed to determine type".
int PLIV_TypeOfDsetColNumb(const PLIV_DSET *dset, int n);

// Sets (insert 0) or inserts (insert 1) part `icol` of the label, type and
// statistic attributes for a column of type ctp; attrs: three parameters of
// a "Cross_Corr_Coeff" column, or null.  1 done; 0 when the dataset has no
// data element or after a refused column index.
int PLIV_AddDsetColAttr(PLIV_DSET *dset, const char *label, int ctp, const float *attrs, int icol, int insert);
// Sets or inserts part `icol` of "COLMS_RANGE": the range of the stored
// column when `col` is given (it only says that data exist), else
// "0 0 -1 -1".  0 after "Null input", a refused index or "Failed to
// calculate range".
int PLIV_AddGenDsetColAttr(PLIV_DSET *dset, int ctp, const void *col, int stride, int icol, int insert);
// A new range text (caller frees) of stored column icol of type ctp (below
// 1: the column's recorded type); a column without filled rows gives
// "0 0 -1 -1".  Null after a message.
char *PLIV_CreateDsetColRangeCompString(PLIV_DSET *dset, int icol, int ctp);
// Recomputes the range part of column icol (every column when negative).
int PLIV_UpdateDsetColRange(PLIV_DSET *dset, int icol);
// Replaces the label part of column icol (every column when negative).
int PLIV_UpdateDsetColLabel(PLIV_DSET *dset, int icol, const char *label);
// Range and rows of column icol from its "COLMS_RANGE" part.
int PLIV_GetDsetColRange(PLIV_DSET *dset, int icol, double range[2], int loc[2]);
// Statistic code and three parameters of column icol (-1 and -1.0 first);
// 0 silently without "COLMS_STATSYM".
int PLIV_GetDsetColStatAttr(PLIV_DSET *dset, int icol, int *statcode, float par[3]);
// A new text (caller frees) with part icol of the group's per-column
// attribute `attrname`, or null.
char *PLIV_GetNgrColStringAttr(const NI_group *ngr, int icol, const char *attrname);
