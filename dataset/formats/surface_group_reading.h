// Surface-dataset markup groups read as datasets: a group "ORNU_dataset"
// holding "ORNU_atr" header attributes, an "INDEX_LIST" of node indices,
// a "SPARSE_DATA" element (one row per node, one column per sub-brick)
// and optionally an "ORNU_labeltable" group becomes a one-dimensional
// dataset (nx = rows, ny = nz = 1) with float or complex sub-bricks.
#pragma once

#include "dataset/records.h"
#include "markup/ni_element.h"

// A new dataset (caller frees with THD_free_dataset) holding the header
// that the group describes: grid, datum, sub-brick count, time axis, node
// list, labels, statistic codes, identifier code and value-label table;
// no sub-brick data.  Null after a "** ERROR: " message when the group
// describes data that cannot be read (unknown data type, a bad node list,
// columns of unusable types), and null without a message for a record
// that is not a group.  The group stays the caller's.
THD_3DIM_DATASET *THD_ni_surf_dset_to_ornu(void *nini);

// Fills the sub-bricks of dset from the group's SPARSE_DATA (columns
// selected by the dataset's mastering list when it has one).  Returns
// the number of sub-bricks filled (nvals), or 0 after a message; on
// failure no sub-brick keeps data from this call.  For a dataset that is
// not mastered each column's data are taken out of the group.
int THD_add_sparse_data(THD_3DIM_DATASET *dset, NI_group *ngr);

// Makes *slist a new array of n new strings (free each and the array)
// from the string attribute atr cut at ';' and NUL: field i gives string
// i (at most 37 characters); empty or missing fields give "#i".  Returns
// the number of fields copied; 0 with *slist null when atr is null, and 0
// after a message for bad arguments.
int nsd_string_atr_to_slist(char ***slist, int n, THD_ATR *atr);
