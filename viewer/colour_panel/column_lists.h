// The entries of the column selection lists: one row per dataset column,
// "<index>: <label>", the last column first, each row standing for its
// column index.  Needs no display.
#pragma once

#include "surface/datasets/surface_dataset.h"
#include "viewer/objects/assemble_lists.h"

// A new list of the columns of dset (row N-1-c holds column c; its object
// is the column index c), whose Content_idcode is the dataset's
// identifier; null for a dataset without columns.  The caller frees it
// with PLIV_FreeAssembleListStruct.
PLIV_ASSEMBLE_LIST_STRUCT *PLIV_AssembleDsetColList(PLIV_DSET *dset);
// The column a row of such a list stands for; -1 outside the list.
int PLIV_DsetColListColumn(const PLIV_ASSEMBLE_LIST_STRUCT *list, int row);
