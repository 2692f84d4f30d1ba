// What every derived copy of a surface dataset shares: the new record with
// the source's identity carried over, and the attributes a copy keeps.
#pragma once
#include "surface/datasets/surface_dataset.h"

// A new dataset of `rows` rows named after the source's "filename" with
// `suffix` appended directly (just `suffix` without one), a fresh id code,
// the source's "dset_type" and "domain_parent_idcode".  Owned by the caller
// (PLIV_FreeDset); null when the record cannot be made.
PLIV_DSET *PLIV_NewDerivedDset(const PLIV_DSET *src, const char *suffix, int rows);

// Attribute lists for PLIV_CopyDsetAttributes: what a copy keeps of the
// whole dataset (the time step and the label table), of each copied
// column (its statistic entry and false-discovery curve), and of the single
// column of a vertical concatenation (its statistic entry).
inline char *const PLIV_COPY_WIDE_ATTRS[] = {const_cast<char *>("TR"), const_cast<char *>("ORNU_labeltable"), nullptr};
inline char *const PLIV_COPY_COLUMN_ATTRS[] = {const_cast<char *>("COLMS_STATSYM"), const_cast<char *>("FDRCURVE"),
                                               nullptr};
inline char *const PLIV_COPY_STATSYM_ATTR[] = {const_cast<char *>("COLMS_STATSYM"), nullptr};

// The node-index values of a dataset (column 0 of its index element, an
// int column; owned by the dataset), or null when it has none.
int *PLIV_DsetNodeIndexValues(const PLIV_DSET *dset);
