// Releasing sub-brick data from memory (the images stay, so the data can
// be loaded again), and scans that zero NaN and infinite values.
#pragma once

#include <cstdint>

#include "dataset/records.h"
#include "image/mri_nonfinite.h"

// 1 when the data were released: the datablock's malloc_type must share a
// bit with mask (2 heap, 4 memory-mapped) and it must not be locked.
// Shared-memory data are never released here.
int THD_purge_datablock(THD_DATABLOCK *blk, int mem_type);
// 1 when heap sub-brick k was released.
int THD_purge_one_brick(THD_DATABLOCK *blk, int k);

// Each returns the number of float values replaced by 0 (the array and
// image scans are in image/mri_nonfinite.h).
int64_t THD_zero_nonfinite_imarr(MRI_IMARR *imar);
int64_t THD_zero_nonfinite_datablock(THD_DATABLOCK *blk);
int64_t THD_zero_nonfinite_dataset(THD_3DIM_DATASET *dset);
