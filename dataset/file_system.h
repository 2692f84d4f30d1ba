// Dataset checks next to the file-system helpers: sub-brick counters, loaded
// subsets, duplicate dataset names and two-sided statistic codes.  The pure
// file-system helpers are the runtime's (runtime/file_system.h).
#pragma once

#include "dataset/records.h"
#include "runtime/file_system.h"

// Sub-brick counters; -1 for a null or wrong-kind datablock or no image array.
int THD_count_databricks(THD_DATABLOCK *dblk);
int THD_count_potential_databricks(THD_DATABLOCK *dblk);
int THD_subset_loaded(THD_3DIM_DATASET *dset, int nlist, const int *list);
int THD_check_for_duplicates(int nnames, char **names, int warn);
int THD_stat_is_two_sided(int statcode);
