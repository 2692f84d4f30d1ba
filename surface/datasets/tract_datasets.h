// The test whether a surface dataset holds tracts.
#pragma once

#include "surface/datasets/surface_dataset.h"

// True for a tract dataset: the auxiliary record's kind is 2, set when the
// group's "dset_type" is Tract_Bucket (the auxiliary record is made when
// missing).  A record once marked a tract dataset stays one.  False for a
// missing dataset or group, or after "Bad news, this should not fail".
bool PLIV_isTractDset(PLIV_DSET *dset);
