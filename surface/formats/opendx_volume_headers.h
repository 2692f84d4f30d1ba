// The header of a volume stored as an OpenDX field (positions on a regular
// grid, data in a binary file beside it), as the CRUISE program writes
// them: the dataset record and the command line of the dataset-creation
// program that would build the same dataset from the data file.
//
//   THD_3DIM_DATASET *dset = EDIT_empty_copy(nullptr);
//   char *cmd = PLIV_OpenDX_Read_CruiseVolHead("vol.dx", dset, 1);
//   ...; free(cmd);
#pragma once

#include "dataset/records.h"

// Sets the header of dset (prefix from the file name, grid, voxel sizes,
// origin and orientation from the positions object with the OpenDX axis
// order reversed, datum from the data type, an anatomical bucket in the
// original view) and, with LoadData, reads the data file into sub-brick 0.
// Returns the command line ("mekra [swap] -xFOV ... -prefix P 3Df:off:0:nx:ny:nz:file "),
// a new text the caller frees, also when reading the data failed.  Null
// after a logged error for a null argument, an unsafe prefix or an existing
// output, an unreadable file, no unique field, positions or data object,
// text data, no data file, counts or deltas that do not describe three
// axes, an unsupported data type, or a header the editor refuses.
char *PLIV_OpenDX_Read_CruiseVolHead(const char *fname, THD_3DIM_DATASET *dset, int LoadData);
