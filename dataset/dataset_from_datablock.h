// Building a checked dataset record from a datablock whose header
// attributes and disk pointer are filled, the skip-warp-check switch, the
// cached value-label table, and regridding axes to cubic voxels.
#pragma once

#include "dataset/records.h"

// The label used for label1, label2 and self_name when a header gives none.
extern const char THD_PLACEHOLDER_LABEL[];

// A new dataset owning dblk, or null. A null/wrong-kind datablock or disk
// pointer gives null silently; header errors are printed as
// "*** DATASET error:" lines, then "PURGING dataset ..." and the datablock
// is freed with the half-built dataset.
THD_3DIM_DATASET *THD_3dim_from_block(THD_DATABLOCK *blk);
// While non-zero, a dataset with neither warp nor data on disk is accepted.
void THD_set_skip_warp_check(int flag);
// The dataset's value-label table (cached; built from VALUE_LABEL_DTABLE).
Dtable *THD_get_value_label_table(THD_3DIM_DATASET *dset);
// Copies old axes into new ones and, for vsize > 0, turns the copy into
// cubic voxels of that size over the same extent.
void THD_daxes_regrid(const THD_DATAXES *old_daxes, THD_DATAXES *new_daxes, float vsize);
