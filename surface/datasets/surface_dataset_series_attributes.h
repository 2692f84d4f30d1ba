// Attributes of a surface dataset that describe its values as a whole: the
// time step between successive columns ("ni_timestep" of the data
// element), the sorted distinct values of a data column
// ("UNIQUE_VALS_%06d") or of an index column ("UNIQUE_INDICES_%06d"), and
// the two label tables carried over from a label or atlas volume.
// Elements returned belong to the dataset's group.
#pragma once

#include "surface/datasets/surface_dataset.h"

// True when every column is numeric and the data element has a time step
// of 0 or more.  *TR (when given) receives -1 first, then the step read: a
// step above 100 warns that it may be in msec, and one above 360 is
// divided by 1000 with a second warning.
bool PLIV_is_TimeSeries_dset(const PLIV_DSET *dset, double *TR);
// Sets "ni_timestep" ("%f") of an all-numeric dataset; false (nothing
// changed) for a missing dataset or data element, a negative step or a
// non-numeric column.
bool PLIV_SetDsetTR(PLIV_DSET *dset, double TR);

// Makes "UNIQUE_VALS_%06d" of data column `icol` (int, byte or short
// columns; byte values ordered as signed bytes).  An existing attribute is
// kept, or with `replace` made anew.  True when it exists afterwards.
bool PLIV_SetUniqueValsAttr(PLIV_DSET *dset, int icol, int replace);
NI_element *PLIV_GetUniqueValsAttr(const PLIV_DSET *dset, int icol);
// Makes "UNIQUE_INDICES_%06d" of every index column; without `replace`
// an existing one ends the work at once (true).
bool PLIV_SetUniqueIndicesAttr(PLIV_DSET *dset, int replace);
NI_element *PLIV_GetUniqueIndicesAttr(const PLIV_DSET *dset, int icol);
// The values of that attribute (its row count is their number), or null.
int *PLIV_GetUniqueIndicesVec(const PLIV_DSET *dset, int icol);

// The "ATLAS_LABEL_TABLE" / "VALUE_LABEL_DTABLE" attribute elements, or
// null ("NUll input " for a missing dataset or group).
NI_element *PLIV_GetAtlasLabelTable(const PLIV_DSET *dset);
NI_element *PLIV_GetValueLabelTable(const PLIV_DSET *dset);
