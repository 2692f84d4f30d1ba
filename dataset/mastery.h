// Mastery: making a freshly opened, not yet loaded dataset look as if its
// file held only a selected list of its sub-bricks (the loader then reads
// only those), and copies of selected sub-bricks built on it.
#pragma once

#include "dataset/records.h"
#include "runtime/file_name_lists.h"

// dlist is a count-first list of file sub-brick indices. 0 on success; 1
// for an invalid dataset or empty list; 2 when data are already loaded; 3
// for an index outside 0..nvals-1. Nothing changes unless 0 is returned.
int THD_setup_mastery(THD_3DIM_DATASET *dset, const int *dlist);
// A new in-memory dataset holding copies of the listed sub-bricks (the
// source is loaded and stays loaded); null after a message.
THD_3DIM_DATASET *THD_copy_dset_subs(THD_3DIM_DATASET *dset, const int *dlist);
THD_3DIM_DATASET *THD_copy_dset_one_sub(THD_3DIM_DATASET *dset, int sub);
// For "name[selector]": one text "name[k]" per selected sub-brick; null
// without a selector or on error. The caller destroys the list.
THD_STRING_LIST *THD_multiplex_dataset(const char *pathname);
