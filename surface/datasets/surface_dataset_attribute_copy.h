// Copying attributes from one surface dataset to another, as masked,
// padded, coerced or concatenated copies need: the dataset-wide ones once
// (column indices -1, -1) and those of one column onto a column of the
// destination (indices 0 or more), driven by a null-terminated list of
// attribute names (null: everything).  "TR" in the list selects the time
// step; the name of a sub-group (a label table) selects that sub-group.
#pragma once

#include "surface/datasets/surface_dataset.h"

// Copies the selected attributes of `src` into `dst`'s group.  False,
// silently, when a dataset or its group is missing; true otherwise, also
// when an error ("Should not happen!", "Weird index mismatch", "Cannot add
// Dsetwide attributes with source column != -1", "Should not be here!",
// or a malformed source attribute element) stopped the copy part way (what
// was copied stays).
bool PLIV_CopyDsetAttributes(PLIV_DSET *src, PLIV_DSET *dst, char *const *list, int isrc, int idst);
