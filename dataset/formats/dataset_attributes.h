// Bringing a dataset's header attribute list up to date from its record
// before the header leaves memory, the statistic-symbol text, the
// anonymize-on-write switch, and the cluster-simulation table readers.
#pragma once

#include "dataset/records.h"

// Sets, replaces or erases every standard attribute from the record, in a
// fixed order. Nothing for an invalid dataset or one without a disk pointer.
void THD_set_dataset_attributes(THD_3DIM_DATASET *dset);
// Statistic symbols of sub-brick sb (all when sb < 0) joined by ";", or
// null when no sub-brick in range has a statistic. The caller frees it.
char *thd_make_statsym_string(THD_3DIM_DATASET *dset, int sb);
void THD_set_anonymize_on_write(int flag);
// Smoothness widths from the ORNU_VESKARD_NN1 table ((0,0,0) when absent).
THD_fvec3 THD_simtable_atr_fwhmxyz(THD_3DIM_DATASET *dset);
// New copy of the table's mask identifier code, or null.
char *THD_simtable_atr_mask_idcode(THD_3DIM_DATASET *dset);
