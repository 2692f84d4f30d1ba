// Releasing datasets and datablocks (and, on request, their files).
#pragma once

#include "dataset/records.h"

// Releases what the dataset owns (not the record itself); with kill_files
// removes the header and brick files of a native dataset.
void THD_delete_3dim_dataset(THD_3DIM_DATASET *dset, bool kill_files);
void THD_delete_datablock(THD_DATABLOCK *dblk);
