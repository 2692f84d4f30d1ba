// Attaching computed arrays to the sub-bricks of an in-memory dataset.
#pragma once

#include "dataset/records.h"

// Sub-brick k of a heap-memory dataset becomes an image of datum kind
// (0..7) holding arr (a new zero-filled array when arr is null). The
// dataset takes ownership of arr; the old image is freed. Refused silently
// (caller keeps arr) for an invalid dataset, a non-heap datablock, a bad k
// or kind, or a missing old image. The scale factor is not touched.
void EDIT_substitute_brick(THD_3DIM_DATASET *dset, int k, int kind, void *arr);
// Stores a float or double array as shorts or bytes with multiplier fac
// (<= 0: chosen automatically) and records the sub-brick factor 1/m. When
// no conversion is needed the array itself is attached (as above);
// otherwise the caller keeps its array (byte storage may zero its negative
// values).
void EDIT_substscale_brick(THD_3DIM_DATASET *dset, int k, int itype, void *arr, int stype, float fac);
