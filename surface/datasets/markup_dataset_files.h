// Markup dataset files (".zarl.dset"): one surface-dataset group written
// whole by the markup library in text or binary encoding, read back into a
// dataset; the older single-element form is converted to the group form.
// Label and datum-level attributes of a dataset's group.
#pragma once

#include "markup/ni_element.h"
#include "surface/datasets/surface_dataset.h"

// Reads the first markup record of `name` (or of name + ".zarl.dset" when
// only that exists) into a new dataset the caller frees with PLIV_FreeDset.
// Null, after an error naming the file, when the file is missing (message
// only with `verb`), cannot be read, holds no element or group, holds a
// group that is not a sound dataset, or a dataset without node indices.
PLIV_DSET *PLIV_LoadZarlDset(const char *name, int verb);

// Converts a dataset element of the older form (one column per dataset
// column, "TypeCol_<i>"/"LabelCol_<i>" attributes) into a new group of the
// current form.  The element's columns move into the group (its column
// values are copied); the caller still frees the element.  Null after
// "Bad column type." or "Have inel column already...".
NI_group *PLIV_oDsetNel2nDsetNgr(NI_element *nel);

// The dataset of a group just read from GIFTI file `fname`:
// PLIV_ngr_2_dset, then the check that it has a node-index element with at
// least one row (a column is not needed).  Takes the group over in every
// case; null after an error naming the file and the reporting routine.
PLIV_DSET *PLIV_dataset_from_read_group(NI_group *ngr, int verb, const char *routine, const char *fname);

// The dataset's "label" attribute (owned by the group), or "" (static).
const char *PLIV_Dset_Label_attr(const PLIV_DSET *dset);
// Sets "Datum_Level" to lev (0, 1 or 2) and returns 1; 0 otherwise.
int PLIV_Datum_Level_set(PLIV_DSET *dset, int lev);
