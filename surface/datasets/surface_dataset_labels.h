// Column labels of a surface dataset (parts of "COLMS_LABS"), with the
// fall-backs for incomplete datasets, the lookup of a column by its label,
// and the label of a column of a bare markup element.  With the prefix
// flag a result starts with the column index and ": ".
#pragma once

#include "markup/ni_element.h"
#include "surface/datasets/surface_dataset.h"

// A new text (caller frees): part k of "COLMS_LABS"; when that part is
// missing the group's "label", "filename", "dset_type" or "bone"; "no_label"
// without a "COLMS_LABS" element.  Null for a missing dataset or a column
// index outside 0 .. columns-1.
char *PLIV_DsetColLabelCopy(const PLIV_DSET *dset, int icol, int addcolnum);
// At most 63 characters of the label in one of five rotating static
// buffers (valid for four further calls; do not free); "" when none.
char *PLIV_DsetColLabel_static(const PLIV_DSET *dset, int icol);
// A new null-terminated array of every column's label; free it with
// PLIV_FreeAllDsetColLabels.  Null for a missing dataset.
char **PLIV_AllDsetColLabels(const PLIV_DSET *dset);
char **PLIV_FreeAllDsetColLabels(char **labels);
// Index of the first column labelled exactly `label`, or -1 ("NULL input"
// for a null argument or a dataset without labels).
int PLIV_FindDsetColLabeled(const PLIV_DSET *dset, const char *label);
// A new text with part k of the per-column attribute `attrname`, or null.
char *PLIV_DsetColStringAttrCopy(const PLIV_DSET *dset, int icol, int addcolnum, const char *attrname);
// A new text with the label of column k of a bare element: "LabelCol_<k>",
// "label", "filename", the element's name or "bone".  Null for a null
// element or a negative index.
char *PLIV_ColLabelCopy(const NI_element *nel, int icol, int addcolnum);
