// The interactive-tracking set-up record kept by the viewer's common
// fields: the grid dataset on which interactive tracking runs.
#pragma once

struct THD_3DIM_DATASET;

// The record owns grid_dset (null in a new record).
typedef struct PLIV_TractSetup {
  THD_3DIM_DATASET *grid_dset;
} VIMBO_TRACT_SETUP;

// Empties `setup` and returns it, or returns a new empty record (the caller
// frees it with Free_Vimbo_Tract_Setup and free); null when memory runs
// out.
VIMBO_TRACT_SETUP *New_Vimbo_Tract_Setup(VIMBO_TRACT_SETUP *setup);
// Deletes the grid dataset (no file is removed) and keeps the record.  1,
// or 0 for a null record.
int Free_Vimbo_Tract_Setup(VIMBO_TRACT_SETUP *setup);
