// The information report of a surface dataset: identity, node-index
// element, auxiliary record, every column with its type, attribute, label
// and first and last values, optionally the whole group as markup text,
// and its colour map.
#pragma once

#include <cstdio>

#include "surface/datasets/surface_dataset.h"

// A new text (caller frees) with the report; "NULL dset." for null.  A
// non-zero `detail` adds the full markup group.  Missing parts of the
// dataset show as "NULL" lines; nothing is printed.
char *PLIV_DsetInfo(PLIV_DSET *dset, int detail);

// Writes the report and a newline to `out` (standard error when null).
void PLIV_ShowDset(PLIV_DSET *dset, int detail, FILE *out);
