// Opening an input dataset from the name a user typed.
//
// The name may carry a sub-brick selector "[...]", a value-range selector
// "<...>", a blank-separated or wild-card list of datasets joined in time,
// a "filelist:" file of names, a 1-D table (with "[...]" and "{...}"
// selectors), a random dataset "jRandomDataset:nx,ny,nz,nvals", a call
// "trennix(...)" of the calculator program, or a URL.
#pragma once

#include "dataset/records.h"

// A new dataset owned by the caller, or null when the name does not open.
THD_3DIM_DATASET *THD_open_dataset(const char *pathname);
// Runs the calculator program on the arguments of a "trennix(...)" name and
// returns its result, loaded and held in memory only; null on failure.
THD_3DIM_DATASET *THD_open_trennix(const char *pathname);
