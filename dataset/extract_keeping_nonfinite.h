// One sub-brick as plain float values with the scale factor applied, NaN
// and infinities kept (THD_extract_to_float sets them to 0), for programs
// that apply their own policy to non-finite input.
#pragma once

#include "dataset/records.h"

// A new malloc'ed array of the DSET_NVOX values of sub-brick iv (the
// caller frees it), loading the dataset when needed; null on failure.
// Float, double and complex (magnitude) sub-bricks keep non-finite values;
// other kinds are read as THD_extract_to_float reads them.
float *THD_extract_to_float_keep_nonfinite(int iv, THD_3DIM_DATASET *dset);
