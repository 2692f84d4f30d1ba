// Byte arrays of one entry per voxel made from one sub-brick: a threshold
// mask (optionally in absolute value) and a label array that keeps each
// voxel's value modulo 256.  Neither changes the dataset (its datablock may
// be loaded).
#pragma once

#include <cstdint>

#include "dataset/records.h"

// *mask (set to null first) receives a new nvox-byte 0/1 array, owned by
// the caller, of the nonzero voxels whose value reaches thresh (scaled by
// the brick factor; with absflag also those at or below -thresh, except for
// byte bricks).  The count set, or -1 (with a message for an index past
// the last sub-brick or a kind other than byte, short, int and float).
int thd_mask_from_brick(THD_3DIM_DATASET *dset, int ival, float thresh, uint8_t **mask, int absflag);

// *mask (set to null first) receives a new nvox-byte array of each voxel's
// value (times the brick factor when it is neither 0 nor 1, rounded) modulo
// 256.  0, or -1 as thd_mask_from_brick.
int thd_multi_mask_from_brick(THD_3DIM_DATASET *dset, int ival, uint8_t **mask);
