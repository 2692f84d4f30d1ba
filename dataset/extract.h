// One sub-brick (or all of them) as plain float, double or int values with
// the scale factor applied.  The dataset is not changed (the float
// extractor may load it).
#pragma once

#include "dataset/records.h"

// New images of the sub-brick's axis lengths, or null (bad dataset or
// index silently; an unsupported datum kind after a message).
MRI_IMAGE *THD_extract_float_brick(int iv, THD_3DIM_DATASET *dset);
MRI_IMAGE *THD_extract_double_brick(int iv, THD_3DIM_DATASET *dset);
MRI_IMAGE *THD_extract_int_brick(int iv, THD_3DIM_DATASET *dset);
// New malloc'ed arrays of one sub-brick (iv >= 0) or of all sub-bricks one
// after another (iv == -1); null on failure.
float *THD_extract_to_float(int iv, THD_3DIM_DATASET *dset);
double *THD_extract_to_double(int iv, THD_3DIM_DATASET *dset);
int *THD_extract_to_int(int iv, THD_3DIM_DATASET *dset);
