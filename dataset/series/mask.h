// Byte masks from dataset sub-bricks: one byte per voxel of the 3-D grid
// (x fastest), nonzero = in the mask. Masks made here hold 0 and 1; the
// caller owns and frees (free) a returned mask.
#pragma once

#include <cstdint>

#include "dataset/records.h"

// True when the dataset record passes the shared validity test.
bool THD_mask_dset_ok(const THD_3DIM_DATASET *dset);
// True when the dataset is valid and 0 <= ival < nvals.
bool THD_mask_brick_ok(const THD_3DIM_DATASET *dset, int ival);

// A new mask: 1 where sub-brick ival is nonzero and, when bot <= top, its
// value lies in [bot, top] (bounds in scaled units). Loads the datablock;
// null for an invalid dataset or index, unloaded data, or a datum kind other
// than byte, short or float ("makemask: bad brick type %d").
uint8_t *THD_makemask(THD_3DIM_DATASET *dset, int ival, float bot, float top);
// Turns sub-brick ival into a 0/1 mask in place (also requiring cmask when
// given) and clears its scale factor; the number of ones, or -1.
int THD_binarize_subbrick(THD_3DIM_DATASET *dset, int ival, uint8_t *cmask, float bot, float top);
// Replaces every sub-brick by its byte mask; 0 on success, 1 on failure.
int THD_dset_to_mask(THD_3DIM_DATASET *dset, float bot, float top);
// Zeroes every value outside the mask; the count zeroed, 0 for a null mask,
// -1 for a null dataset.
int THD_applydsetmask(THD_3DIM_DATASET *dset, const uint8_t *cmask);
// The number of nonzero bytes among the first n (0 for n <= 0 or null).
int THD_count_mask_voxels(int n, const uint8_t *mask);
// Clears set voxels none of whose in-grid face neighbours are set; the count.
int THD_mask_clear_lone_voxels(int nx, int ny, int nz, uint8_t *mask);
