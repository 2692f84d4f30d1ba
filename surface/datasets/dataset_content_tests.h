// What a surface dataset holds: tests on the storage types of its columns,
// its numeric data columns, label columns and unique label values, and the
// map kinds (visual-field ratio, phase, retinotopic angle) that choose a
// colour map.  "Numeric" means a value type from byte to double (0..4);
// complex, text and invalid types are not numeric.
//
// The PLIV_is_ tests answer 1 (true) or 0 (false), and 0 for a null
// argument; none changes the dataset except PLIV_UniqueValuesInLabelDset,
// which may attach the unique-values attribute of column 0.
#pragma once

#include "markup/ni_element.h"
#include "surface/datasets/surface_dataset.h"

// 1 when every column's value type equals `ctp` (also with no columns).
int PLIV_is_AllConsistentCastType_dset(PLIV_DSET *dset, int ctp);
// 1 when all columns share one numeric value type, written to *vtype
// (-1 for a dataset without columns); *vtype is untouched when 0.
int PLIV_is_AllConsistentNumeric_dset(PLIV_DSET *dset, int *vtype);
// The column type shared by all columns, or -1 (null, no columns, mixed).
int PLIV_GetConsistentColType_dset(PLIV_DSET *dset);
// 1 when column `icol` is the label column of a label dataset: type
// Node_Index_Label, dataset type Node_Label and a label-table group.
int PLIV_is_Label_dset_col(PLIV_DSET *dset, int icol);
// Map kinds, decided by column 0: its column type VFR, its column type
// Phase, or (retinotopic angle) its label holding "Polar Angle" or
// "Eccentricity", or beginning with "Phz@" or "Phz_D".
int PLIV_is_VFR_dset(PLIV_DSET *dset);
int PLIV_is_Phase_dset(PLIV_DSET *dset);
int PLIV_is_RetinoAngle_dset(PLIV_DSET *dset);
// The unique label values of a label dataset (computed and attached on the
// first call) and their number in *N (0 when there are none).  The array
// belongs to the dataset's attribute element: do not free it.  Null for a
// null argument or a dataset that is not a label dataset.
int *PLIV_UniqueValuesInLabelDset(PLIV_DSET *dset, int *N);
// A new array (caller frees) of the numbers of the columns that hold
// numeric data, in increasing order, in PLIV_FindNumericDataDsetCols
// (surface_dataset_column_writes.h), which this module builds on.
//
// 1 when every data column of a dataset group that is not yet wrapped in a
// record is numeric (also with no columns); 0 for a null group or one
// without its data element.
int PLIV_is_AllNumeric_ngr(NI_group *ngr);
// 1 when every column of an older single-element dataset is numeric (by
// its "TypeCol_%d" attributes or storage type).
int PLIV_is_AllNumeric_nel(NI_element *nel);
