// Superseded column routines for a bare markup element (one element per
// dataset, attributes "LabelCol_<k>", "TypeCol_<k>", "AttrCol_<k>" and
// "RangeCol_<k>" on the element itself).  Each warns "Obsolete, use new
// version." unless the quiet switch is on (PLIV_set_dset_quiet).
#pragma once

#include "markup/ni_element.h"

// Sets the label (when given), type name and attribute marker of column
// icol (negative: the last).  0 for a null element or a refused index.
int PLIV_AddColAttr(NI_element *nel, const char *label, int ctp, const float *attrs, int icol);
// Sets "RangeCol_<icol>" from the given values (entries 0, stride, ...)
// or to "0 0 -1 -1" without values.  0 after "Null Nel", a refused index or
// "Bad column type.".
int PLIV_AddGenColAttr(NI_element *nel, int ctp, const void *col, int stride, int icol);
// Reads "RangeCol_<icol>" into range and rows.  0 after a message.
int PLIV_GetColRange(NI_element *nel, int icol, double range[2], int loc[2]);
// Appends a column of type ctp with its attributes; a Node_Index column
// gets "sorted_node_def" and is refused with negative or repeated indices.
int PLIV_AddNelCol(NI_element *nel, const char *label, int ctp, const void *col, const float *attrs, int stride);
