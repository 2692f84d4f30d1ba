// Small services around dataset elements for reports: the text form of a
// markup element, the per-column "ColumnsAttributes" field of a dataset,
// and the retired node-index column query.  Texts returned are new; the
// caller frees them.
#pragma once

#include "surface/datasets/surface_dataset.h"

// The element or group written as markup text ("NULL nel" for null).
// `detail` is not used.  Null only when no string stream can be opened.
char *PLIV_NI_nel_Info(void *nel, int detail);

// Field `col` of the dataset's "ColumnsAttributes" text (fields split at
// ";"), or null: silently without that attribute or field; after "NULL NI
// element" for a missing dataset or data element, or "Bad index" for a
// column outside 0 .. columns-1.
char *PLIV_AttrOfDsetColNumb(const PLIV_DSET *dset, int col);

// Retired: reports "Function is obsolete. Make do with PLIV_GetNodeDef.\n"
// and returns -1.
int PLIV_GetNodeDefColIndex(const PLIV_DSET *dset);
