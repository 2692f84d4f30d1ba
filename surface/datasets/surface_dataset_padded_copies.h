// Padded, coerced and concatenated copies of a surface dataset.  Each copy
// is a new dataset owned by the caller (PLIV_FreeDset); the source stays
// unchanged.
#pragma once
#include "markup/ni_rowtype.h"
#include "surface/datasets/surface_dataset.h"

// A copy with one row for every node 0..MaxNodeIndex (node-index column
// 0, 1, ...), the source's values in the rows of their nodes and zeros
// elsewhere; named after the source with "padded" appended.  Null after
// "Null input", "Not ready for CIFTI", "No node index element!",
// "MaxNodeIndex =%d but dset has nodes up to %d" or a failed column.
PLIV_DSET *PLIV_PaddedCopyofDset(PLIV_DSET *src, int MaxNodeIndex);

// A copy of the selected columns of an all-numeric source converted to int
// (vartype 2, Generic_Int columns, truncated, unscaled) or float (vartype
// 3, Generic_Float columns, scale factors applied), with all rows and node
// indices.  Null after a message.
PLIV_DSET *PLIV_CoercedCopyofDset(PLIV_DSET *src, int vartype, const unsigned char *colmask);

// A copy with one data column: the (masked) rows of every selected column,
// one column after another; its label is column 0's followed by "...".
// The columns must share one type.  Null after a message.
PLIV_DSET *PLIV_VcatDset(PLIV_DSET *src, const unsigned char *rowmask, const unsigned char *colmask,
                         int masked_rows_only, int keep_unmasked_indices);

// Appends the part-column copy of a column (see PLIV_Copy_Part_Column) to
// the joined column *joined (null before the first call; the caller frees
// it), of kind *joined_kind and *joined_rows rows.  1 appended; 0 after a
// message with the joined column as it was.
int PLIV_Append_Copy_Part_Column(const void *col, const NI_rowtype *kind, int N, const unsigned char *rowmask,
                                 int masked_rows_only, void **joined, int *joined_kind, int *joined_rows);
