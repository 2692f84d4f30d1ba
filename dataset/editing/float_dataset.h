// Converting a dataset to float with its scale factors applied, and the
// datum kind shared by all its sub-bricks.
#pragma once

#include "dataset/records.h"

// Loads the dataset into malloc memory and makes every sub-brick float with
// its factor applied; all factors become 0.  Nothing for an invalid
// dataset; a message and no change when it cannot be loaded.
void EDIT_floatize_dataset(THD_3DIM_DATASET *dset);
// The datum kind of all sub-bricks, or -1 when they differ (or invalid).
int DSET_pure_type(THD_3DIM_DATASET *dset);
