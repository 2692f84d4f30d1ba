// What every derived copy of a surface dataset shares: the new record with
// the source's identity carried over, and the attributes a copy keeps.
#pragma once
#include "surface/datasets/surface_dataset.h"

// A new dataset of `rows` rows named after the source's "filename" with
// `suffix` appended directly (just `suffix` without one), a fresh id code,
// the source's "dset_type" and "domain_parent_idcode".  Owned by the caller
// (PLIV_FreeDset); null when the record cannot be made.
PLIV_DSET *PLIV_NewDerivedDset(const PLIV_DSET *src, const char *suffix, int rows);

// Copies the dataset-wide attributes a copy keeps: the time step
// ("ni_timestep" of the data element) and the label table group
// "ORNU_labeltable" (replacing one the copy has).  False when either
// dataset lacks its group.
bool PLIV_CopyDsetWideAttrsForCopy(const PLIV_DSET *src, PLIV_DSET *dst);

// Copies the statistic entry ("COLMS_STATSYM") and the single-column
// "FDRCURVE" attribute of source column scol to column dcol of dst.  False
// when a column index is refused or an entry cannot be stored.
bool PLIV_CopyDsetColAttrsForCopy(const PLIV_DSET *src, int scol, PLIV_DSET *dst, int dcol);

// The node-index values of a dataset (column 0 of its index element, an
// int column; owned by the dataset), or null when it has none.
int *PLIV_DsetNodeIndexValues(const PLIV_DSET *dset);
