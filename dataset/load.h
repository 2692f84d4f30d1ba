// Loading a datablock's sub-bricks into memory (heap, memory map or shared
// memory), byte order helpers, voxel access, and the value selection,
// zero-fill and brick-patching steps that finish an opened dataset.
#pragma once

#include <cstdint>

#include "dataset/records.h"

// Reads every sub-brick; true when all have data afterwards. On failure
// the datablock holds no partial data and a message names the file.
bool THD_load_datablock(THD_DATABLOCK *blk);
bool THD_alloc_datablock(THD_DATABLOCK *blk);
// Zeroed arrays for the sub-bricks without data (a foreign-format reader
// filling them itself); false, every sub-brick's array freed after the
// message "failed to malloc N <what> bricks out of M", when any fails (raw on
// standard error, or as an error message when as_error is set).
bool THD_alloc_missing_bricks(THD_DATABLOCK *blk, const char *what, bool as_error = false);
void THD_set_memory_type(THD_DATABLOCK *blk, int mem_type);
void THD_set_load_verbose(int flag);
void THD_forbid_mmap(void);
// A routine of the program that frees memory it holds elsewhere, called
// when a brick cannot be mapped or allocated; the load is then tried once
// more.  None by default (null removes it): the load fails at once.
void THD_set_freeup_callback(void (*freeup)(void));
#define DSET_load(ds) THD_load_datablock((ds)->dblk)
#define DSET_LOADED(ds) (THD_count_databricks((ds)->dblk) == DSET_NVALS(ds))

int mri_short_order(void);
int mri_int_order(void);
// Byte swaps of n values (counts of any size: a sub-brick may exceed 2^31
// values).
void mri_swap2(int64_t n, short *ar);
void mri_swap4(int64_t n, int *ar);
void mri_swap8(int64_t n, void *ar);
// Swaps every sub-brick of the datablock whose datum is wider than a byte
// (short, int, float, double, complex), in place.
void THD_swap_datablock(THD_DATABLOCK *blk);

int THD_bricks_same_type(THD_DATABLOCK *blk);
float THD_voxel_value(THD_3DIM_DATASET *dset, int64_t ijk, int ival);
float THD_voxel_value_at_dicom(THD_3DIM_DATASET *dset, int ival, float x, float y, float z);

// Value selection, zero fill, spacing patch.
void THD_apply_master_limits(THD_DATABLOCK *blk);
void THD_apply_master_value_list(THD_DATABLOCK *blk);
void THD_zerofill_dataset(THD_3DIM_DATASET *dset);
void THD_patch_brickim(THD_3DIM_DATASET *dset);
