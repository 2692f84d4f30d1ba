// The common ending of a dataset opener whose header items the item editor
// refused: the file is named, the half-made dataset freed, and nothing is
// returned (never a dataset left on the empty copy's default grid).
#pragma once

#include "dataset/records.h"

// Prints "File <name>: its header does not describe a dataset that can be
// made", frees dset (null is allowed) and returns null.
THD_3DIM_DATASET *THD_refuse_dataset_header(THD_3DIM_DATASET *dset, const char *fname);
