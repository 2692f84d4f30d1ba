// 1-D and 3-D text datasets.
//
// A ".1D" table is a dataset of one voxel per file row and one sub-brick per
// file column, on a grid of rows x 1 x 1.  A ".3D" file is one markup
// element "ORNU_3D_dataset" whose header gives the grid, spacing, origin,
// axes, time step and statistics and whose rows are voxels (text or
// binary).  Both open as headers and load their data on demand.
#pragma once

#include "dataset/records.h"
#include "markup/ni_element.h"

// A new dataset header from a 1-D table name (selectors, a final quote and
// "1D:" inline tables allowed), or null.  A file holding a 3-D element is
// opened as such.
THD_3DIM_DATASET *THD_open_1D(const char *pathname);
// Reads the table of a 1-D datablock into its sub-bricks.
void THD_load_1D(THD_DATABLOCK *dblk);
// A new dataset header from a ".3D" file, or null.
THD_3DIM_DATASET *THD_open_3D(const char *pathname);
// A new dataset header from an "ORNU_3D_dataset" element (always freed).
THD_3DIM_DATASET *THD_3D_zarl_to_dataset(NI_element *nel, const char *pathname);
// Reads the data of a 3-D datablock into its empty sub-bricks.
void THD_load_3D(THD_DATABLOCK *dblk);
// Writes a dataset in memory as a 1-D table or a 3-D file (chosen by the
// name), to standard output for "-" names.  Scale factors are applied and
// every datum kind is written with its values.  The file is written beside
// its name and renamed into place; true when it was written, false after a
// message.
bool THD_write_1D(const char *sname, const char *pname, THD_3DIM_DATASET *dset);
bool THD_write_3D(const char *sname, const char *pname, THD_3DIM_DATASET *dset);
// Sets the disk pointer's storage mode (codes 0..16) of a valid dataset.
void THD_set_dset_storage_mode(THD_3DIM_DATASET *dset, int mode);
